#include "records/DatabasePreparation.h"
#include "records/DatabaseHealth.h"

#include "records/Database.h"
#include "records/DbSchema.h"
#include "records/DbTransaction.h"
#include "records/JetWorkingFiles.h"
#include "records/RowCopy.h"
#include "records/TableSource.h"
#include "base/Context.h"
#include "base/Clock.h"
#include "base/DataFolder.h"
#include "base/DayNumber.h"
#include "base/FileOps.h"
#include "base/StartupView.h"
#include "base/SubjectNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
using Colour = StartupView::Colour;

const QString kTemplateMissing = QStringLiteral("您没有完全安装 S.O.V.A.，数据库不存在！请重新安装S.O.V.A.");
const QString kConnectionsFailed =
    QStringLiteral("S.O.V.A.数据库启动错误！如果您的操作系统是 Windows 98, SE 或 NT 4.0，请先安装 Microsoft ADO 驱动程序再执行");

struct ConvertedTable {
  const char *name;
  QStringList fields;
  QStringList guarded; // later fields: absent from older files
};

// The four tables in conversion order, with the fields each carries over.
const std::vector<ConvertedTable> &convertedTables() {
  static const std::vector<ConvertedTable> tables = [] {
    QStringList so;
    for (int k = 1; k <= 24; ++k)
      so << QStringLiteral("SO%1").arg(k);
    std::vector<ConvertedTable> t;
    t.push_back({"SoCust",
                 {"CustNo", "Name", "Sex", "DBirth", "Addr", "Tel", "Tel2", "Tel3", "EMail", "BType", "Height",
                  "Weight", "Memo", "CustCat", "CustFG", "PrtFG"},
                 {}});
    t.push_back({"SoData", QStringList{"CustNo", "SoDate", "SoVota", "MEMO1", "MEMO2", "AutoKey"} + so +
                               QStringList{"PrtFG"},
                 {"STD"}});
    t.push_back({"SoPro",
                 {"ProNo", "ProName", "ProData", "ProPict", "ProScal", "PrtFG"},
                 {"ProFn", "ProScrp1", "ProScrp2", "ProScrp3", "ProScrp4", "ProPrg1", "ProPrg2", "ProPrg3", "ProPrg4",
                  "ProParm1", "ProParm2", "ProParm3", "ProParm4"}});
    t.push_back({"SoPrDt",
                 {"ProNo", "ProSubN", "ProNote", "ProAnd", "ProCond", "ProEng", "ProFlg", "PrtFG"},
                 {"ProAGL", "ProAGH"}});
    return t;
  }();
  return tables;
}

const QString kConverting = QStringLiteral("S.O.V.A. 数据库转换中，请稍候..");

// The old file as it was converted: its size and modification time.
struct Fingerprint {
  qint64 size = -1;
  qint64 modified = 0; // ms since the epoch
};
Fingerprint FingerprintOf(const QString &path) {
  const QFileInfo info(path);
  return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

const QString kConversionTable = QStringLiteral("SoConversion");

bool WasConverted(QSqlDatabase db, const Fingerprint &f) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(kConversionTable)) ||
      !q.next())
    return false;
  q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE FileSize = ? AND FileTime = ?").arg(kConversionTable));
  q.addBindValue(f.size);
  q.addBindValue(f.modified);
  return q.exec() && q.next();
}

// The temporary file with the journal a killed process may have left.
void RemoveConversionFile(const QString &temp) {
  for (const char *suffix : {"-journal", "-wal", "-shm", ""})
    RemoveFileReportingError(temp + QLatin1String(suffix));
}

// Flushes a file, or with O_DIRECTORY the names in a folder, to the medium;
// the error number, or 0.
int Sync(const QString &path, int flags = 0) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0)
    return errno;
  const int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return e;
}

} // namespace

DatabasePreparation::DatabasePreparation(Context &ctx, StartupView &view) : m_ctx(ctx), m_view(view) {}
DatabasePreparation::~DatabasePreparation() = default;

void DatabasePreparation::report(const QString &text) { m_ctx.ShowMessageBox(6, text); }

bool DatabasePreparation::renameFile(const QString &from, const QString &to, QString *error) {
  const QString folder = m_ctx.dataFolder;
  const QString source = FindFileNoCase(folder, from);
  // The names were always compared without regard to case; a target that
  // exists in any spelling is not overwritten.
  if (FileExistsNoCase(folder, to)) {
    *error = QStringLiteral("无法将 %1 改名为 %2：%2 已经存在。").arg(QFileInfo(source).fileName(), to);
    return false;
  }
  QFile f(source);
  if (!f.rename(folder + to)) {
    *error = QStringLiteral("无法将 %1 改名为 %2：%3").arg(QFileInfo(source).fileName(), to, f.errorString());
    return false;
  }
  return true;
}

bool DatabasePreparation::InstallFiles() {
  const QString folder = m_ctx.dataFolder;
  const auto exists = [&](const char *name) { return FileExistsNoCase(folder, QLatin1String(name)); };
  QString error;

  // A working database of the Windows edition cannot be used as it is; it is
  // moved to "sova.mdb" and converted below.
  for (const QString &text : SetAsideJetWorkingFiles(folder))
    report(text);

  m_templateMissing = !exists(DbFile::Template);
  if (m_templateMissing)
    report(kTemplateMissing);

  // A delivery of the Windows edition is never installed; it waits until
  // SetAsideJetWorkingFiles can move it to "sova.mdb".
  if (exists(DbFile::Delivered) &&
      DetectFileFormat(FindFileNoCase(folder, QLatin1String(DbFile::Delivered))) != FileFormat::Jet) {
    // The working database in use becomes the old one, converted below into
    // the delivered file.
    bool freed = true;
    if (exists(DbFile::Working))
      freed = renameFile(QLatin1String(DbFile::Working), QLatin1String(DbFile::Old), &error);
    else if (exists(DbFile::Old4))
      freed = renameFile(QLatin1String(DbFile::Old4), QLatin1String(DbFile::Old), &error);
    if (freed)
      freed = renameFile(QLatin1String(DbFile::Delivered), QLatin1String(DbFile::Working), &error);
    if (!freed)
      report(error);
  } else if (exists(DbFile::Old4)) {
    if (!renameFile(QLatin1String(DbFile::Old4), QLatin1String(DbFile::Old), &error))
      report(error);
  }

  if (!exists(DbFile::Working) && !m_templateMissing) {
    const QString target = folder + QLatin1String(DbFile::WorkingCreated);
    QFile tmpl(FindFileNoCase(folder, QLatin1String(DbFile::Template)));
    if (!tmpl.copy(target))
      report(QStringLiteral("无法由数据库模板 %1 建立 %2：%3")
                 .arg(QLatin1String(DbFile::Template), QLatin1String(DbFile::WorkingCreated), tmpl.errorString()));
    else
      QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
  }
  return !m_templateMissing;
}

bool DatabasePreparation::OpenConnections() {
  m_view.setLightColour(1, Colour::Green);
  m_view.setLightOn(2, true);
  QString error;
  Database &db = m_ctx.database();
  db.close();
  if (!db.open(m_ctx.dataFolder, &error)) {
    report(error.isEmpty() ? kConnectionsFailed : kConnectionsFailed + u'\n' + error);
    return false;
  }
  m_view.setLightColour(2, Colour::Green);
  return true;
}

bool DatabasePreparation::Run() {
  m_view.setAllLights(Colour::Yellow);
  m_view.setLightOn(1, true);
  for (int k = 2; k <= 7; ++k)
    m_view.setLightOn(k, false);

  QString readOnly;
  if (!DataFolderWritable(m_ctx.dataFolder, &readOnly)) {
    report(readOnly);
    return false;
  }
  bool ready = InstallFiles();
  if (!OpenConnections())
    ready = false;
  if (ready && !CheckAndBackUpWorkingDatabase(m_ctx))
    return false;
  // Told only of a file that passed the check (or was restored): on a damaged
  // one the check's own message says what matters.
  if (ready && !m_ctx.database().openNotice().isEmpty())
    report(m_ctx.database().openNotice());
  if (ready)
    ConvertOldDatabase();
  return ready;
}

QString DatabasePreparation::ConversionFileName() {
  return QStringLiteral("sova6-converting.tmp");
}

QString DatabasePreparation::RefusedFileName(const QDateTime &when) {
  return QStringLiteral("sova_无法读取_%1.mdb").arg(when.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

void DatabasePreparation::showProgress(qint64 tableDone, qint64 tableRows, qint64 done, qint64 total, bool force) {
  // The window follows the rows without paying for a repaint per row.
  if (!force && m_ctx.clock().elapsedSince(m_lastShown) < 100)
    return;
  m_lastShown = m_ctx.clock().tick();
  m_view.setProgress(int(tableDone * 100 / (tableRows + 1)));
  m_view.setStatusText(kConverting + QStringLiteral(" %1 / %2").arg(done).arg(total));
  m_ctx.clock().processPending();
}

bool DatabasePreparation::ConvertOldDatabase() {
  const QString folder = m_ctx.dataFolder;
  const QString temp = folder + ConversionFileName();
  // A temporary file is what a conversion cut short left: never half-used.
  const bool interrupted = QFileInfo::exists(temp);
  if (interrupted)
    RemoveConversionFile(temp);
  if (!FileExistsNoCase(folder, QLatin1String(DbFile::Old)))
    return true;
  const QString oldPath = FindFileNoCase(folder, QLatin1String(DbFile::Old));

  m_view.setLightOn(3, true);
  m_view.setRowLabel(QStringLiteral("DBT Prog:"));
  m_view.setStatusText(kConverting);

  QString error;
  // Converted before the process ended: only the move to the backup is left.
  if (WasConverted(m_ctx.database().working(), FingerprintOf(oldPath))) {
    for (int k = 3; k <= 7; ++k)
      m_view.setLightColour(k, Colour::Green);
    if (!finishMove(oldPath, &error)) {
      report(error);
      return false;
    }
    m_converted = true;
    return true;
  }

  QString told;
  // The counts follow the rows while they are copied; the text stays after.
  struct StatusBack {
    StartupView &view;
    ~StatusBack() { view.setStatusText(kConverting); }
  } statusBack{m_view};
  if (interrupted)
    told = QStringLiteral("上次启动时旧数据库 %1 的转换没有完成（未完成的部分已清除），这次重新转换。\n")
               .arg(QFileInfo(oldPath).fileName());
  switch (convert(oldPath, &error)) {
  case Outcome::Stopped: return false;
  case Outcome::SourceRefused: {
    // Set aside, never deleted, so the next start does not stumble over it.
    const QString aside = RefusedFileName(m_ctx.clock().now());
    const bool moved = RenameFileReportingError(oldPath, folder + aside) == 0;
    report(told + QStringLiteral("旧数据库 %1 无法读取，没有转换，工作数据库没有任何改动。\n%2\n")
                      .arg(QFileInfo(oldPath).fileName(), error) +
           (moved ? QStringLiteral("该文件已改名为 %1，保留在数据目录 %2 中。")
                        .arg(aside, QDir::toNativeSeparators(folder))
                  : QStringLiteral("该文件无法改名，仍保留在数据目录 %1 中。").arg(QDir::toNativeSeparators(folder))));
    return false;
  }
  case Outcome::Failed:
    report(told + QStringLiteral("旧数据库 %1 未能转换，工作数据库没有任何改动，旧数据库原样保留，下次启动时将再次转换。\n%2")
                      .arg(QFileInfo(oldPath).fileName(), error));
    return false;
  case Outcome::Done: break;
  }
  m_converted = true;
  if (!m_renames.isEmpty())
    told += QStringLiteral("旧数据库中下列受测者编号与其他编号重复（只差字母大小写或尾部空格），已改用新编号，"
                           "各自的检测资料不变：\n") +
            m_renames.join(u'\n');
  if (!told.isEmpty())
    report(told.trimmed());
  return true;
}

DatabasePreparation::Outcome DatabasePreparation::convert(const QString &oldPath, QString *error) {
  const QString folder = m_ctx.dataFolder;
  const QString working = FindFileNoCase(folder, QLatin1String(DbFile::Working));
  const QString temp = folder + ConversionFileName();
  const Fingerprint fingerprint = FingerprintOf(oldPath);
  m_taken.clear();
  m_renamedTo.clear();
  m_firstOfKey.clear();
  m_renames.clear();

  // Read the old file before anything is written: a file that cannot be
  // read is told as such.
  std::unique_ptr<TableSource> source = OpenTableSource(oldPath, error);
  if (!source)
    return Outcome::SourceRefused;
  qint64 total = 0, done = 0;
  for (const ConvertedTable &t : convertedTables()) {
    if (!source->hasTable(QLatin1String(t.name))) {
      *error = QStringLiteral("数据库文件 %1 缺少数据表 %2。").arg(QDir::toNativeSeparators(oldPath), QLatin1String(t.name));
      return Outcome::SourceRefused;
    }
  }

  RemoveConversionFile(temp);
  if (int e = CopyFileReportingError(working, temp)) {
    *error = QStringLiteral("无法复制工作数据库：%1").arg(QString::fromLocal8Bit(strerror(e)));
    return Outcome::Failed;
  }
  if (m_stopAfter == 1)
    return Outcome::Stopped;

  const QString connection = QStringLiteral("sova-conversion-%1").arg(quintptr(this), 0, 16);
  const Outcome filled = [&]() -> Outcome {
    const DatabaseKind kind = DatabaseKind::Working;
    QSqlDatabase target = OpenDatabaseFile(temp, OpenMode::ReadWrite, connection, error, &kind);
    if (!target.isValid())
      return Outcome::Failed;
    // The temporary file is thrown away unless the whole conversion commits,
    // and it is flushed once before it replaces the working database.
    UseAsScratchFile(target);
    {
      QSqlQuery q(target);
      q.setForwardOnly(true);
      if (q.exec(QStringLiteral("SELECT CustNo FROM SoCust")))
        while (q.next())
          m_taken.insert(SubjectNumberKey(q.value(0).toString()), q.value(0).toString());
    }
    DbTransaction tx(target);
    if (!tx.begin(error))
      return Outcome::Failed;
    // Row counts for the progress, from the readers.
    for (const ConvertedTable &t : convertedTables()) {
      std::unique_ptr<TableReader> r = source->openTable(QLatin1String(t.name), error);
      if (!r)
        return Outcome::SourceRefused;
      total += r->rowCount();
    }
    const auto &tables = convertedTables();
    for (int t = 0; t < int(tables.size()); ++t) {
      bool sourceError = false;
      if (!convertTable(t, target, *source, total, &done, error, &sourceError))
        return sourceError ? Outcome::SourceRefused : Outcome::Failed;
      m_view.setLightColour(3 + t, Colour::Green);
      m_view.setLightOn(4 + t, true);
    }
    source.reset(); // the old file is closed here, before it is renamed
    m_view.setLightOn(7, true);
    if (!rebuildPresoa(target, error))
      return Outcome::Failed;
    QSqlQuery record(target);
    if (!record.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (FileName TEXT, FileSize INTEGER, FileTime "
                                    "INTEGER, ConvertedAt REAL)")
                         .arg(kConversionTable)) ||
        !record.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(kConversionTable))) {
      *error = DescribeDbError(target, record.lastError());
      return Outcome::Failed;
    }
    record.addBindValue(QFileInfo(oldPath).fileName());
    record.addBindValue(fingerprint.size);
    record.addBindValue(fingerprint.modified);
    record.addBindValue(ToDayNumber(m_ctx.clock().now()));
    if (!record.exec()) {
      *error = DescribeDbError(target, record.lastError());
      return Outcome::Failed;
    }
    if (m_stopAfter == 2)
      return Outcome::Stopped;
    return tx.commit(error) ? Outcome::Done : Outcome::Failed;
  }();
  CloseDatabaseConnection(connection);
  if (filled != Outcome::Done) {
    if (filled != Outcome::Stopped)
      RemoveConversionFile(temp);
    return filled;
  }
  if (int e = Sync(temp)) {
    RemoveConversionFile(temp);
    *error = QStringLiteral("无法写入转换后的数据库：%1").arg(QString::fromLocal8Bit(strerror(e)));
    return Outcome::Failed;
  }
  if (m_stopAfter == 3)
    return Outcome::Stopped;

  // One rename puts every converted row in place; the shared connections
  // follow the new file.
  Database &db = m_ctx.database();
  db.close();
  const int renamed = RenameFileReportingError(temp, working);
  if (renamed == 0)
    Sync(folder, O_DIRECTORY);
  if (!db.open(folder, error)) {
    *error = kConnectionsFailed + u'\n' + *error;
    return Outcome::Failed;
  }
  if (renamed != 0) {
    RemoveConversionFile(temp);
    *error = QStringLiteral("无法以转换后的数据库替换 %1：%2")
                 .arg(QFileInfo(working).fileName(), QString::fromLocal8Bit(strerror(renamed)));
    return Outcome::Failed;
  }
  if (m_stopAfter == 4)
    return Outcome::Stopped;

  if (!finishMove(oldPath, error)) {
    // The rows are in; the next start finds the file recorded and moves it.
    return Outcome::Done;
  }
  m_view.setLightColour(7, Colour::Green);
  return Outcome::Done;
}

bool DatabasePreparation::finishMove(const QString &oldPath, QString *error) {
  // The dated backup replaces one made earlier the same day.
  const QString folder = m_ctx.dataFolder;
  const QString backupName = BackupFileName(m_ctx.clock().now().date());
  const QString earlier = FindFileNoCase(folder, backupName);
  if (QFileInfo::exists(earlier) && earlier != folder + backupName)
    RemoveFileReportingError(earlier);
  if (int e = RenameFileReportingError(oldPath, folder + backupName)) {
    *error = QStringLiteral("无法将 %1 改名为 %2：%3")
                 .arg(QFileInfo(oldPath).fileName(), backupName, QString::fromLocal8Bit(strerror(e)));
    return false;
  }
  return true;
}

bool DatabasePreparation::convertTable(int t, QSqlDatabase target, TableSource &file, qint64 total, qint64 *done,
                                       QString *error, bool *sourceError) {
  const ConvertedTable &table = convertedTables().at(t);
  const QString name = QLatin1String(table.name);
  std::unique_ptr<TableReader> reader = file.openTable(name, error);
  *sourceError = true;
  if (!reader)
    return false;
  TableReader &source = *reader;
  DeferredIndexes indexes;
  if (!indexes.drop(target, name, reader->rowCount(), error)) {
    *sourceError = false;
    return false;
  }
  RowCopy copy;
  if (!copy.prepare(target, *FindTableDef(name), table.fields, table.guarded, source, error)) {
    // A missing field is the old file's fault; a statement that cannot be
    // prepared is the working database's.
    *error = QStringLiteral("旧数据库：%1").arg(*error);
    return false;
  }
  const bool subjects = t == 0, measurements = t == 1;
  const int custNo = subjects || measurements ? copy.field(QStringLiteral("CustNo")) : -1;
  qint64 row = 0;
  const qint64 rows = source.rowCount();
  showProgress(0, rows, *done, total, true);
  while (source.next()) {
    copy.read(source);
    ++row;
    if (subjects) {
      // A number the program would take for another's is renamed, visibly.
      const QString number = copy.value(custNo).toString();
      QString stored = number;
      const QString key = SubjectNumberKey(number);
      if (m_taken.contains(key)) {
        for (int n = 2;; ++n) {
          stored = RenamedSubjectNumber(number, n);
          if (!m_taken.contains(SubjectNumberKey(stored)))
            break;
        }
        m_renames << QStringLiteral("[%1] → [%2]").arg(number, stored);
        copy.value(custNo) = stored;
      }
      m_taken.insert(SubjectNumberKey(stored), stored);
      m_renamedTo.insert(number, stored);
      if (!m_firstOfKey.contains(key))
        m_firstOfKey.insert(key, stored);
    } else if (measurements) {
      // Each measurement stays with the subject of its own spelling.
      const QString number = copy.value(custNo).toString();
      const auto exact = m_renamedTo.constFind(number);
      if (exact != m_renamedTo.cend())
        copy.value(custNo) = *exact;
      else if (const auto first = m_firstOfKey.constFind(SubjectNumberKey(number)); first != m_firstOfKey.cend())
        copy.value(custNo) = *first;
    }
    QString insertError;
    if (!copy.insert(&insertError)) {
      *error = QStringLiteral("表 %1 第 %2 行：%3").arg(name).arg(row).arg(insertError);
      *sourceError = false;
      return false;
    }
    ++*done;
    showProgress(row, rows, *done, total);
  }
  if (!source.errorText().isEmpty()) {
    *error = source.errorText();
    return false;
  }
  showProgress(row, rows, *done, total, true);
  if (!indexes.rebuild(error)) {
    *sourceError = false;
    return false;
  }
  return true;
}

bool DatabasePreparation::rebuildPresoa(QSqlDatabase target, QString *error) {
  // Equality, not a prefix: subject "A1" never takes the date of "A10".
  QSqlQuery q(target);
  if (!q.exec(QStringLiteral("UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData "
                             "WHERE SoData.CustNo = SoCust.CustNo), 0)"))) {
    *error = DescribeDbError(target, q.lastError());
    return false;
  }
  m_view.setProgress(100);
  return true;
}
