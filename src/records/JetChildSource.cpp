/*
 * Reads the tables of a Jet file through a separate reading program, exchanging framed messages
 * over its standard input and output. open starts one ReaderProcess, which checks a magic header,
 * then expects a listing frame ('L') and keeps the process as the idle one in a Shared block. On
 * its first next(), each ChildTableReader takes that idle process, or starts a new one that must
 * list the same table at the same place. It then writes the table's index and reads 'R' frames of
 * rows until an 'E' frame ends them; a clean end hands the process back to Shared for the next
 * table. Silence past kSilenceMs, an early exit, a crash or a malformed frame kills the process
 * and becomes an error text naming the file.
 */
#include "records/JetChildSource.h"

#include "records/JetReadProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>

namespace {

// Wraps detail into the damaged-file message, with the path in the platform's separator style.
QString Damaged(const QString &path, const QString &detail) {
  return QStringLiteral("数据库文件 %1 已损坏或已加密，无法读取（%2）。").arg(QDir::toNativeSeparators(path), detail);
}
QString Unrecognised() {
  return QStringLiteral("读取程序的输出无法识别");
}

// One run of the reading program, serving one table after another.
class ReaderProcess {
public:
  // On any failure here only m_error is set and the object serves only to report it, which ok()
  // tells. The reader's stderr is discarded, so its own messages never reach this program's
  // output.
  explicit ReaderProcess(const QString &path) : m_path(path) {
    const QString program = JetChildSource::ReaderProgram();
    if (program.isEmpty()) {
      m_error = QStringLiteral("找不到读取 Access 数据库的程序 sova-jetread，无法读取 %1。")
                    .arg(QDir::toNativeSeparators(path));
      return;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // The modifier runs in the child between fork and exec, so the limits bind only the reader: 2
    // GiB of address space (2 << 30 bytes) and no core file.
    m_process.setChildProcessModifier([] {
      // A damaged file must not make the reader eat the machine's memory.
      const rlim_t limit = rlim_t(2) << 30;
      struct rlimit r {limit, limit};
      setrlimit(RLIMIT_AS, &r);
      struct rlimit core {0, 0};
      setrlimit(RLIMIT_CORE, &core);
    });
    // The file path is the reader's only argument; its stdin carries the table requests.
    m_process.start(program, QStringList{path}, QIODevice::ReadWrite);
    if (!m_process.waitForStarted()) {
      m_error = QStringLiteral("无法启动读取程序 %1：%2").arg(program, m_process.errorString());
      return;
    }
    char magic[kJetReadMagicSize];
    // A short read has already set the error inside readExact; only a full header with the wrong
    // bytes is reported here.
    if (readExact(magic, kJetReadMagicSize) && memcmp(magic, kJetReadMagic, kJetReadMagicSize) != 0)
      fail(Unrecognised());
  }
  // Kills a reader that is still running, so a reader abandoned in mid-table does not outlive its
  // owner; waits at most 5 s for it to end.
  ~ReaderProcess() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }

  bool ok() const { return m_error.isEmpty(); }
  QString errorText() const { return m_error; }

  // The next frame; false (errorText() set) when the reader fails or ends.
  // The payload is read as it arrives: a length from garbage costs no memory
  // up front.
  bool readFrame(char *tag, QByteArray *payload) {
    // A frame is one tag byte and a 4-byte little-endian length, then that many payload bytes;
    // e.g. 'R' 10 00 00 00 announces a rows frame of 16 bytes.
    char head[5];
    if (!readExact(head, 5))
      return false;
    *tag = head[0];
    const quint32 length = qFromLittleEndian<quint32>(head + 1);
    // A length over kJetReadMaxFrame is refused before anything is reserved.
    if (length > kJetReadMaxFrame)
      return fail(Unrecognised());
    payload->resize(0);
    // At most 4 MiB is reserved ahead; past that the array grows only by the bytes that really
    // arrive.
    payload->reserve(qMin<qsizetype>(length, qsizetype(4) << 20));
    while (payload->size() < qsizetype(length)) {
      const qint64 available = m_process.bytesAvailable();
      if (available <= 0) {
        if (!waitForData())
          return false;
        continue;
      }
      const qsizetype have = payload->size();
      // Never reads past this frame, so the bytes of the next frame stay in QProcess's buffer.
      const qsizetype take = qsizetype(qMin<qint64>(available, qint64(length) - have));
      payload->resize(have + take);
      if (m_process.read(payload->data() + have, take) != take)
        return fail(Unrecognised());
    }
    return true;
  }
  // Asks for the rows of the table at this place of the listing.
  bool request(int table) {
    if (!ok())
      return false;
    // The request is the table's place in the listing as decimal text plus a newline, e.g. "3\n".
    const QByteArray line = QByteArray::number(table) + '\n';
    // A short write, or one not flushed within kSilenceMs, goes to ended(), which kills the reader
    // and sets the error.
    if (m_process.write(line) == line.size() && m_process.waitForBytesWritten(JetChildSource::kSilenceMs))
      return true;
    return ended();
  }
  // Keeps the first error and never overwrites it; it always returns false, so callers can write
  // return fail(...).
  bool fail(const QString &detail) {
    if (ok())
      m_error = Damaged(m_path, detail);
    m_process.kill();
    return false;
  }
  // Unlike fail, replaces any earlier error and keeps the text as given, without the damaged-file
  // wrapper; used for an error the reader reported itself.
  void setError(const QString &text) {
    m_error = text;
    m_process.kill();
  }

private:
  // Loops because QProcess::read may return fewer bytes than asked, waiting for more in between;
  // it returns false once any error is set.
  bool readExact(char *to, qint64 n) {
    while (ok() && n > 0) {
      const qint64 got = m_process.read(to, n);
      if (got < 0)
        return fail(Unrecognised());
      to += got;
      n -= got;
      if (n > 0 && !waitForData())
        return false;
    }
    return ok();
  }
  // Fails when the reader hangs, crashes or ends.
  bool waitForData() {
    return m_process.waitForReadyRead(JetChildSource::kSilenceMs) || ended();
  }
  // A reader still running at this point counts as hung and is killed; otherwise the message tells
  // a crash from an exit and gives the exit code.
  bool ended() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
      return fail(QStringLiteral("读取超过 %1 秒没有进展").arg(JetChildSource::kSilenceMs / 1000));
    }
    if (m_process.exitStatus() == QProcess::CrashExit)
      return fail(QStringLiteral("读取程序因文件内容异常而中止"));
    return fail(QStringLiteral("读取程序提前结束（代码 %1）").arg(m_process.exitCode()));
  }

  QString m_path;
  QProcess m_process;
  QString m_error;
};

} // namespace

// The reading process waiting for its next table, shared by the source and
// its readers. A reader takes it for its rows and gives it back at the end of
// them; a reader that finds it taken (two tables read at once) or gone starts
// a process of its own.
struct JetChildSource::Shared {
  QString path;
  // Null while a reader holds the process, or after the process has been lost to an error.
  std::unique_ptr<ReaderProcess> idle;
};

namespace {

class ChildTableReader : public TableReader {
public:
  // m_values starts with one null QVariant for each listed column.
  ChildTableReader(std::shared_ptr<JetChildSource::Shared> shared, int index, const JetListedTable &table)
      : m_shared(std::move(shared)), m_index(index), m_name(table.name), m_columns(table.columns),
        m_rows(table.rows), m_values(table.columns.size()) {}

  QString name() const override { return m_name; }
  QStringList columns() const override { return m_columns; }
  qint64 rowCount() const override { return m_rows; }

  // m_left counts the rows still unread in the current 'R' frame, and only at 0 is another frame
  // read. An 'R' frame holds a 32-bit row count, then each row as one value per column. An 'E'
  // frame holds one text: empty when the table ended cleanly, otherwise the reader's error.
  bool next() override {
    if (m_done)
      return false;
    while (m_left == 0) {
      // The request is sent only at the first next(), so a reader that is never stepped starts
      // nothing.
      if (!m_process && !start())
        return finish();
      char tag = 0;
      if (!m_process->readFrame(&tag, &m_frame))
        return finish();
      if (tag == 'R') {
        m_in = JetFrameReader(m_frame);
        m_left = m_in.u32();
        // A count of zero, or one that rowsFit rejects for this many columns, is treated as
        // garbage before any value is decoded.
        if (!m_in.ok() || m_left == 0 || !m_in.rowsFit(m_left, m_columns.size()))
          return garbage();
      } else if (tag == 'E') {
        JetFrameReader in(m_frame);
        const QString error = in.text();
        if (!in.ok() || !in.atEnd())
          return garbage();
        // On a clean end the process goes back to Shared only if that slot is empty; otherwise
        // finish drops it, and its destructor kills it.
        if (!error.isEmpty())
          m_process->setError(error);
        else if (!m_shared->idle)
          m_shared->idle = std::move(m_process);
        return finish();
      } else {
        return garbage();
      }
    }
    // Values are decoded straight from the frame, in listing column order.
    for (QVariant &v : m_values)
      m_in.value(&v);
    // After the frame's last row the frame must be used up; bytes left over mean the stream is out
    // of step.
    if (!m_in.ok() || (--m_left == 0 && !m_in.atEnd()))
      return garbage();
    return true;
  }

  QVariant value(const QString &column) const override { return value(columnIndex(column)); }
  QVariant value(int column) const override {
    return column >= 0 && column < m_values.size() ? m_values.at(column) : QVariant();
  }
  QString errorText() const override { return m_error; }

private:
  // A freshly started process must list this table under the same name at the same index before
  // the index is sent. If its first readFrame fails, the error is already set and request() below
  // refuses.
  bool start() {
    if (m_shared->idle) {
      m_process = std::move(m_shared->idle);
    } else {
      m_process = std::make_unique<ReaderProcess>(m_shared->path);
      char tag = 0;
      QList<JetListedTable> tables;
      if (m_process->readFrame(&tag, &m_frame) &&
          (tag != 'L' || !ParseJetListing(m_frame, &tables) || m_index >= tables.size() ||
           tables.at(m_index).name != m_name))
        m_process->fail(Unrecognised());
    }
    if (m_process->request(m_index))
      return true;
    m_error = m_process->errorText();
    return false;
  }
  // Kills the process, so it is never reused with half a frame unread.
  bool garbage() {
    m_process->fail(Unrecognised());
    return finish();
  }
  // Ends this reader for good: next() keeps returning false and the values go back to nulls. A
  // process error is copied into m_error first; a process already handed to Shared is not touched.
  bool finish() {
    if (m_process && !m_process->ok())
      m_error = m_process->errorText();
    m_process.reset();
    m_done = true;
    m_left = 0;
    m_frame.clear();
    m_values = QList<QVariant>(m_columns.size());
    return false;
  }

  std::shared_ptr<JetChildSource::Shared> m_shared;
  const int m_index;
  const QString m_name;
  const QStringList m_columns;
  const qint64 m_rows;
  std::unique_ptr<ReaderProcess> m_process; // while the rows are read
  QByteArray m_frame;                        // the last frame of rows
  JetFrameReader m_in;                       // in it, the next row
  quint32 m_left = 0;                        // rows of it not yet read
  QList<QVariant> m_values;                  // the current row
  QString m_error;
  bool m_done = false;
};

} // namespace

JetChildSource::JetChildSource() = default;
JetChildSource::~JetChildSource() = default;

// Search order: SOVA_JETREAD, which when set must name an executable or nothing is found; then the
// application directory and the optional relative path, tried only when a QCoreApplication exists;
// then the build path.
QString JetChildSource::ReaderProgram() {
  const QString env = qEnvironmentVariable("SOVA_JETREAD");
  if (!env.isEmpty())
    return QFileInfo(env).isExecutable() ? env : QString();
  if (QCoreApplication::instance()) {
    const QString here = QCoreApplication::applicationDirPath() + u'/';
    for (const QString &candidate : {here + QStringLiteral("sova-jetread"),
#ifdef SOVA_JETREAD_FROM_BIN
                                     QDir::cleanPath(here + QStringLiteral(SOVA_JETREAD_FROM_BIN))
#endif
         })
      if (QFileInfo(candidate).isExecutable())
        return candidate;
  }
#ifdef SOVA_JETREAD_BUILD_PATH
  if (QFileInfo(QStringLiteral(SOVA_JETREAD_BUILD_PATH)).isExecutable())
    return QStringLiteral(SOVA_JETREAD_BUILD_PATH);
#endif
  return QString();
}

// The first frame decides. A listing creates the source and hands it the still-running process as
// the idle one. An 'E' frame passes on the reader's own text, and anything else, or an 'E' with an
// empty or malformed text, becomes the damaged-file message.
std::unique_ptr<JetChildSource> JetChildSource::open(const QString &path, QString *error) {
  auto process = std::make_unique<ReaderProcess>(path);
  QString failure;
  char tag = 0;
  QByteArray frame;
  QList<JetListedTable> tables;
  if (!process->readFrame(&tag, &frame)) {
    failure = process->errorText();
  } else if (tag == 'L' && ParseJetListing(frame, &tables)) {
    std::unique_ptr<JetChildSource> s(new JetChildSource);
    s->m_shared = std::make_shared<Shared>();
    s->m_shared->path = path;
    s->m_shared->idle = std::move(process);
    s->m_listed = tables;
    // m_tables keeps listing order, the same order as the indexes sent in requests.
    for (const JetListedTable &t : std::as_const(tables))
      s->m_tables << t.name;
    return s;
  } else {
    JetFrameReader in(frame);
    if (tag == 'E')
      failure = in.text();
    if (!in.ok() || !in.atEnd() || failure.isEmpty())
      failure = Damaged(path, Unrecognised());
  }
  if (error)
    *error = failure;
  return nullptr;
}

QString JetChildSource::path() const {
  return m_shared->path;
}

// The index i passed on is the table's place in the listing, which is what the reader is asked
// for. A table the listing marks with an error is refused here, before any read starts.
std::unique_ptr<TableReader> JetChildSource::openTable(const QString &table, QString *error) {
  for (int i = 0; i < m_listed.size(); ++i) {
    const JetListedTable &t = m_listed.at(i);
    if (t.name.compare(table, Qt::CaseInsensitive) != 0)
      continue;
    if (!t.error.isEmpty()) {
      if (error)
        *error = t.error;
      return nullptr;
    }
    return std::make_unique<ChildTableReader>(m_shared, i, t);
  }
  if (error)
    *error = QStringLiteral("数据库文件 %1 中没有数据表 %2。").arg(QDir::toNativeSeparators(path()), table);
  return nullptr;
}
