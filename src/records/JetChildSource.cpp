#include "records/JetChildSource.h"

#include "records/JetReadProtocol.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

namespace {

QString Damaged(const QString &path, const QString &detail) {
  return QStringLiteral("数据库文件 %1 已损坏或已加密，无法读取（%2）。").arg(QDir::toNativeSeparators(path), detail);
}

// One run of the reading program and the frames it writes.
class ReaderProcess {
public:
  ReaderProcess(const QString &path, const QStringList &args) : m_path(path) {
    m_in.setDevice(&m_process);
    m_in.setVersion(kJetReadStreamVersion);
    const QString program = JetChildSource::ReaderProgram();
    if (program.isEmpty()) {
      m_error = QStringLiteral("找不到读取 Access 数据库的程序 sova-jetread，无法读取 %1。")
                    .arg(QDir::toNativeSeparators(path));
      return;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([] {
      // A damaged file must not make the reader eat the machine's memory.
      const rlim_t limit = rlim_t(2) << 30;
      struct rlimit r {limit, limit};
      setrlimit(RLIMIT_AS, &r);
      struct rlimit core {0, 0};
      setrlimit(RLIMIT_CORE, &core);
    });
    m_process.start(program, QStringList{path} + args, QIODevice::ReadOnly);
    if (!m_process.waitForStarted()) {
      m_error = QStringLiteral("无法启动读取程序 %1：%2").arg(program, m_process.errorString());
      return;
    }
    QByteArray magic;
    if (!read([&](QDataStream &s) { s >> magic; }) || magic != QByteArray(kJetReadMagic))
      fail(QStringLiteral("读取程序的输出无法识别"));
  }
  ~ReaderProcess() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }

  bool ok() const { return m_error.isEmpty(); }
  QString errorText() const { return m_error; }

  // Reads one frame: its tag, then the payload the tag calls for.
  template <typename Payload> bool read(Payload &&payload) {
    if (!ok())
      return false;
    for (;;) {
      m_in.startTransaction();
      payload(m_in);
      if (m_in.commitTransaction())
        return true;
      if (m_in.status() == QDataStream::ReadCorruptData)
        return fail(QStringLiteral("读取程序的输出无法识别"));
      if (!waitForData())
        return false;
    }
  }
  quint8 tag() {
    quint8 t = 0;
    read([&](QDataStream &s) { s >> t; });
    return ok() ? t : 0;
  }
  bool fail(const QString &detail) {
    if (ok())
      m_error = Damaged(m_path, detail);
    m_process.kill();
    return false;
  }
  void setError(const QString &text) { m_error = text; }

private:
  bool waitForData() {
    if (m_process.waitForReadyRead(JetChildSource::kSilenceMs))
      return true;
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
  QDataStream m_in;
  QString m_error;
};

class ChildTableReader : public TableReader {
public:
  explicit ChildTableReader(std::unique_ptr<ReaderProcess> process) : m_process(std::move(process)) {}

  bool start(QString *error) {
    const quint8 t = m_process->tag();
    if (t == 'C' && m_process->read([&](QDataStream &s) { s >> m_columns >> m_rows; }))
      return true;
    QString failure;
    if (t == 'E' && m_process->read([&](QDataStream &s) { s >> failure; }) && !failure.isEmpty())
      m_process->setError(failure);
    else
      m_process->fail(QStringLiteral("读取程序的输出无法识别"));
    *error = m_process->errorText();
    return false;
  }

  QString name() const override { return m_name; }
  QStringList columns() const override { return m_columns; }
  qint64 rowCount() const override { return m_rows; }

  bool next() override {
    if (m_done)
      return false;
    if (++m_next < m_batch.size()) {
      if (m_batch.at(m_next).size() == m_columns.size())
        return true;
      m_process->fail(QStringLiteral("读取程序的输出无法识别"));
      return finish();
    }
    const quint8 t = m_process->tag();
    if (t == 'B' && m_process->read([&](QDataStream &s) { s >> m_batch; })) {
      m_next = -1;
      return next();
    }
    if (t == 'E') {
      QString error;
      if (m_process->read([&](QDataStream &s) { s >> error; }) && !error.isEmpty())
        m_process->setError(error);
    } else if (m_process->ok()) {
      m_process->fail(QStringLiteral("读取程序的输出无法识别"));
    }
    return finish();
  }

  QVariant value(const QString &column) const override { return value(columnIndex(column)); }
  QVariant value(int column) const override {
    if (m_next < 0 || m_next >= m_batch.size())
      return QVariant();
    const QList<QVariant> &row = m_batch.at(m_next);
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
  }
  QString errorText() const override { return m_process->errorText(); }

  QString m_name;

private:
  std::unique_ptr<ReaderProcess> m_process;
  QStringList m_columns;
  qint64 m_rows = 0;
  bool finish() {
    m_done = true;
    m_batch.clear();
    m_next = -1;
    return false;
  }

  QList<QList<QVariant>> m_batch; // the rows of the last frame
  qsizetype m_next = -1;          // the current row in it
  bool m_done = false;
};

} // namespace

QString JetChildSource::ReaderProgram() {
  const QString env = qEnvironmentVariable("SOVA_JETREAD");
  if (!env.isEmpty())
    return QFileInfo(env).isExecutable() ? env : QString();
  if (QCoreApplication::instance()) {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/sova-jetread");
    if (QFileInfo(beside).isExecutable())
      return beside;
  }
#ifdef SOVA_JETREAD_BUILD_PATH
  if (QFileInfo(QStringLiteral(SOVA_JETREAD_BUILD_PATH)).isExecutable())
    return QStringLiteral(SOVA_JETREAD_BUILD_PATH);
#endif
  return QString();
}

std::unique_ptr<JetChildSource> JetChildSource::open(const QString &path, QString *error) {
  ReaderProcess reader(path, {});
  QStringList tables;
  QString failure;
  if (reader.tag() == 'T' && reader.read([&](QDataStream &s) { s >> tables; }) && reader.tag() == 'E' &&
      reader.read([&](QDataStream &s) { s >> failure; }) && failure.isEmpty()) {
    std::unique_ptr<JetChildSource> s(new JetChildSource);
    s->m_path = path;
    s->m_tables = tables;
    return s;
  }
  if (error)
    *error = !failure.isEmpty() ? failure
             : reader.ok()      ? Damaged(path, QStringLiteral("读取程序的输出无法识别"))
                                : reader.errorText();
  return nullptr;
}

std::unique_ptr<TableReader> JetChildSource::openTable(const QString &table, QString *error) {
  auto reader = std::make_unique<ChildTableReader>(std::make_unique<ReaderProcess>(m_path, QStringList{table}));
  reader->m_name = table;
  if (!reader->start(error))
    return nullptr;
  return reader;
}
