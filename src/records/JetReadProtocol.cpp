/*
 * Encodes and decodes the frames exchanged with the Jet reading process. JetFrameWriter appends
 * frames to one buffer: begin() leaves a zero length that end() fills in once the payload is
 * written. JetFrameReader walks one frame's payload. Each read goes through take(), which checks
 * it against the end, and the first overrun makes ok() false for good. ParseJetListing decodes the
 * 'L' payload with such a reader.
 */
#include "records/JetReadProtocol.h"

#include <QtEndian>

void JetFrameWriter::begin(char tag) {
  m_buf.append(tag);
  m_frameStart = m_buf.size();
  u32(0);
}

void JetFrameWriter::end() {
  // The payload is everything after the four length bytes: a 15-byte buffer whose length field
  // sits at 1 gives 15 - 1 - 4 = 10. There is one saved position, so only one frame is open at a
  // time.
  setU32(m_frameStart, quint32(m_buf.size() - m_frameStart - 4));
  m_frameStart = -1;
}

void JetFrameWriter::u32(quint32 v) {
  char b[4];
  qToLittleEndian<quint32>(v, b);
  m_buf.append(b, 4);
}

void JetFrameWriter::setU32(qsizetype at, quint32 v) {
  qToLittleEndian<quint32>(v, m_buf.data() + at);
}

void JetFrameWriter::i64(qint64 v) {
  char b[8];
  qToLittleEndian<qint64>(v, b);
  m_buf.append(b, 8);
}

void JetFrameWriter::text(const QString &s) {
  // The count is in UTF-16 code units, the same units QString::size counts, so each unit takes two
  // bytes.
  u32(quint32(s.size()));
  const qsizetype at = m_buf.size();
  m_buf.resize(at + 2 * s.size());
  qToLittleEndian<quint16>(s.utf16(), s.size(), m_buf.data() + at);
}

void JetFrameWriter::value(const QVariant &v) {
  if (!v.isValid() || v.isNull()) {
    u8(quint8(JetValueKind::Null));
    return;
  }
  switch (v.typeId()) {
  case QMetaType::Bool: u8(quint8(v.toBool() ? JetValueKind::True : JetValueKind::False)); return;
  case QMetaType::Int:
    u8(quint8(JetValueKind::Int));
    // Stored as the int's 32-bit pattern; the reader's int(u32()) turns it back, negatives
    // included.
    u32(quint32(v.toInt()));
    return;
  case QMetaType::Double: {
    u8(quint8(JetValueKind::Double));
    char b[8];
    qToLittleEndian<double>(v.toDouble(), b);
    m_buf.append(b, 8);
    return;
  }
  case QMetaType::QByteArray: {
    const QByteArray b = v.toByteArray();
    u8(quint8(JetValueKind::Bytes));
    u32(quint32(b.size()));
    m_buf.append(b);
    return;
  }
  default:
    u8(quint8(JetValueKind::Text));
    text(v.toString());
    return;
  }
}

bool JetFrameReader::take(qint64 n) {
  // Only checks; callers advance m_p themselves. Once a check fails, every later one fails too.
  if (!m_ok || n < 0 || m_end - m_p < n) {
    m_ok = false;
    return false;
  }
  return true;
}

quint8 JetFrameReader::u8() {
  return take(1) ? *m_p++ : 0;
}

quint32 JetFrameReader::u32() {
  if (!take(4))
    return 0;
  const quint32 v = qFromLittleEndian<quint32>(m_p);
  m_p += 4;
  return v;
}

qint64 JetFrameReader::i64() {
  if (!take(8))
    return 0;
  const qint64 v = qFromLittleEndian<qint64>(m_p);
  m_p += 8;
  return v;
}

QString JetFrameReader::text() {
  const qint64 n = u32();
  if (!take(2 * n))
    return QString();
  QString s(n, Qt::Uninitialized);
  qFromLittleEndian<quint16>(m_p, n, s.data());
  m_p += 2 * n;
  return s;
}

void JetFrameReader::value(QVariant *v) {
  switch (JetValueKind(u8())) {
  case JetValueKind::Null: *v = QVariant(); break;
  case JetValueKind::False: *v = false; break;
  case JetValueKind::True: *v = true; break;
  case JetValueKind::Int: *v = int(u32()); break;
  case JetValueKind::Double:
    if (take(8)) {
      *v = qFromLittleEndian<double>(m_p);
      m_p += 8;
    }
    break;
  case JetValueKind::Text: *v = text(); break;
  case JetValueKind::Bytes: {
    const qint64 n = u32();
    if (take(n)) {
      *v = QByteArray(reinterpret_cast<const char *>(m_p), n);
      m_p += n;
    }
    break;
  }
  default: m_ok = false;
  }
  // Any failure, including a Double or Bytes value cut short, leaves the value null.
  if (!m_ok)
    *v = QVariant();
}

bool ParseJetListing(const QByteArray &payload, QList<JetListedTable> *tables) {
  JetFrameReader in(payload);
  tables->clear();
  const quint32 count = in.u32();
  for (quint32 i = 0; i < count && in.ok(); ++i) {
    JetListedTable t;
    t.name = in.text();
    if (in.u8()) {
      t.rows = in.i64();
      const quint32 columns = in.u32();
      for (quint32 c = 0; c < columns && in.ok(); ++c)
        t.columns << in.text();
    } else {
      t.error = in.text();
    }
    tables->append(t);
  }
  // False also when bytes remain after the last table; tables keeps every entry read before a
  // failure, the partial one included.
  return in.ok() && in.atEnd();
}
