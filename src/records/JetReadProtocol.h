#pragma once
// The stream between the Jet reading process (app/sova-jetread.cpp) and
// JetChildSource. Plain bytes rather than QDataStream: rows are the bulk of a
// conversion, and a value costs a tag and its bytes, not a QVariant round trip.
//
// The reader writes kJetReadMagic, then frames: quint8 tag, quint32 length,
// that many bytes. Numbers are little-endian; a text is quint32 length in
// UTF-16 code units, then UTF-16LE; bytes are quint32 length, then the bytes.
//   'L' the tables: quint32 count; each: name, quint8 readable, then either
//       qint64 rows, quint32 columns and their names, or the error text
//   'E' error text: the file cannot be read (instead of 'L'), or the end of a
//       table (empty: every row was read)
//   'R' rows: quint32 count; per row one value per column (JetValueKind and
//       its bytes)
// After 'L' the reader takes table numbers (positions in 'L'), one a line, on
// its standard input and answers each with 'R' frames and an 'E'; it ends at
// the end of its input.
//
// The parent trusts nothing in it: every length is checked against the frame.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

inline constexpr char kJetReadMagic[] = "SOVAJET2";
inline constexpr int kJetReadMagicSize = 8;
// Larger frames are garbage: the reader limits itself far below this.
inline constexpr quint32 kJetReadMaxFrame = 1u << 30;

enum class JetValueKind : quint8 { Null, False, True, Int, Double, Text, Bytes };

// Builds frames in one buffer, written out in large pieces.
class JetFrameWriter {
public:
  void begin(char tag);
  void end(); // fills in the frame's length
  void u8(quint8 v) { m_buf.append(char(v)); }
  void u32(quint32 v);
  void i64(qint64 v);
  void text(const QString &s);
  void value(const QVariant &v);
  // Overwrites a number written earlier (a count known only later).
  void setU32(qsizetype at, quint32 v);
  qsizetype size() const { return m_buf.size(); }
  const QByteArray &bytes() const { return m_buf; }
  void clear() { m_buf.clear(); }

private:
  QByteArray m_buf;
  qsizetype m_frameStart = -1;
};

// Reads the payload of one frame; any read past its end, or a value of an
// unknown kind, makes ok() false for good.
class JetFrameReader {
public:
  JetFrameReader() = default;
  explicit JetFrameReader(const QByteArray &payload)
      : m_p(reinterpret_cast<const uchar *>(payload.constData())), m_end(m_p + payload.size()) {}
  bool ok() const { return m_ok; }
  bool atEnd() const { return m_p == m_end; }
  // Whether the rest can hold so many rows: each value takes at least its
  // kind's byte (a row of no columns counts one), so a count from garbage
  // cannot make a caller loop for long.
  bool rowsFit(quint32 rows, qsizetype columns) const { return qint64(rows) * qMax<qsizetype>(columns, 1) <= m_end - m_p; }
  quint8 u8();
  quint32 u32();
  qint64 i64();
  QString text();
  void value(QVariant *v);

private:
  bool take(qint64 n);
  const uchar *m_p = nullptr;
  const uchar *m_end = nullptr;
  bool m_ok = true;
};

// A table as the 'L' frame lists it.
struct JetListedTable {
  QString name;
  QStringList columns;
  qint64 rows = 0;
  QString error; // the table cannot be read
};
// The 'L' frame's payload; false when it is not one.
bool ParseJetListing(const QByteArray &payload, QList<JetListedTable> *tables);
