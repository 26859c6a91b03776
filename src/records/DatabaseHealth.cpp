/*
 * Judges and protects the working database. DatabaseErrorText turns SQLite result codes into
 * messages for the user, and FullCheckDatabaseFile runs a full integrity check on a separate
 * connection. Backups are written with VACUUM INTO to a .part file, checked, renamed into backups/
 * and pruned by BackupsToKeep. At start, CheckAndBackUpWorkingDatabase quick-checks the working
 * file; if it is damaged, it offers to restore the newest sound backup, sets the damaged file
 * aside and reopens. It then makes the day's backup. Sounds and messages go through Context.
 */
#include "records/DatabaseHealth.h"

#include "base/Clock.h"
#include "base/Context.h"
#include "base/DataFolder.h"
#include "records/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum : int { kBusy = 5, kLocked = 6, kReadOnly = 8, kIoErr = 10, kCorrupt = 11, kFull = 13, kCantOpen = 14, kNotADb = 26 };

// Sound only when all rows together give exactly one line, "ok". Otherwise *problem gets the query
// error or the first five reported lines.
bool runCheck(QSqlDatabase db, const char *pragma, QString *problem) {
  QSqlQuery q(db);
  if (!q.exec(QString::fromLatin1(pragma))) {
    if (problem)
      *problem = q.lastError().text();
    return false;
  }
  QStringList lines;
  // One row may hold many lines; the user is shown the first few.
  while (q.next())
    lines << q.value(0).toString().split(u'\n', Qt::SkipEmptyParts);
  if (lines == QStringList{QStringLiteral("ok")})
    return true;
  if (problem)
    *problem = lines.mid(0, 5).join(u'\n');
  return false;
}

} // namespace

QString DatabaseErrorText(const QSqlError &error, const QString &file) {
  const QString name = QDir::toNativeSeparators(file);
  bool ok = false;
  // Extended codes are reduced to their primary code; for example, SQLITE_IOERR_READ, 266, gives
  // 266 & 0xFF = 10, the disk error case. A non-numeric code leaves ok false and yields the
  // generic message.
  const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
  const QString technical = error.text().trimmed();
  QString cause;
  if (ok) {
    switch (code) {
    case kFull:
      cause = QStringLiteral("磁盘已满，数据库文件 %1 无法写入。请删除不需要的文件以腾出磁盘空间，然后再试一次。");
      break;
    case kReadOnly:
      cause = QStringLiteral("数据库文件 %1 是只读的，无法写入。请确认磁盘未被写保护，并且目前的使用者对该文件及其资料夹有写入权限。");
      break;
    case kCorrupt:
    case kNotADb:
      cause = QStringLiteral("数据库文件 %1 已损坏。请结束本系统，以自动备份还原（重新启动时系统会提供还原），或联络技术支援。");
      break;
    case kBusy:
    case kLocked:
      cause = QStringLiteral("数据库文件 %1 正被其他程序使用而被锁定。请关闭其他使用此文件的程序，然后再试一次。");
      break;
    case kCantOpen:
      cause = QStringLiteral("无法开启数据库文件 %1。请确认文件存在，并且目前的使用者有读写权限。");
      break;
    case kIoErr:
      cause = QStringLiteral("读写数据库文件 %1 时发生磁盘错误。请检查磁盘，然后再试一次。");
      break;
    default:
      break;
    }
  }
  if (cause.isEmpty())
    cause = QStringLiteral("数据库文件 %1 发生错误。");
  cause = cause.arg(name);
  // SQLite's own text, when there is any, is appended in parentheses after the message the user
  // reads.
  return technical.isEmpty() ? cause : cause + QStringLiteral("\n（") + technical + u'）';
}

bool FullCheckDatabaseFile(const QString &path, QString *problem) {
  if (!QFileInfo(path).isFile()) {
    if (problem)
      *problem = QStringLiteral("文件不存在");
    return false;
  }
  // A UUID makes the connection name unique even for nested or repeated checks; the block ends the
  // handle before CloseDatabaseConnection removes it.
  const QString conn = QStringLiteral("sova-check-") + QUuid::createUuid().toString(QUuid::Id128);
  bool sound = false;
  {
    QString err;
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadOnly, conn, &err);
    if (!db.isOpen()) {
      if (problem)
        *problem = err;
    } else {
      sound = runCheck(db, "PRAGMA integrity_check", problem);
    }
  }
  CloseDatabaseConnection(conn);
  return sound;
}

QString BackupFolder(const QString &dataFolder) { return WithTrailingSlash(dataFolder) + QStringLiteral("backups/"); }

QString BackupFilePath(const QString &dataFolder, const QDate &date) {
  return BackupFolder(dataFolder) + QStringLiteral("Sova6-") + date.toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(".mdb");
}

QList<QDate> BackupDates(const QString &dataFolder) {
  // Only names of exactly the form Sova6-yyyy-MM-dd.mdb count; a name such as one with month 13
  // matches the pattern but fails QDate and is skipped.
  static const QRegularExpression name(QStringLiteral("^Sova6-(\\d{4}-\\d{2}-\\d{2})\\.mdb$"));
  QList<QDate> dates;
  for (const QString &f : QDir(BackupFolder(dataFolder)).entryList(QDir::Files)) {
    const QRegularExpressionMatch m = name.match(f);
    if (!m.hasMatch())
      continue;
    const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
      dates << d;
  }
  std::sort(dates.begin(), dates.end(), std::greater<QDate>());
  return dates;
}

// Dates are sorted newest first and duplicates removed. The seven newest stay, then at most four
// more, each the newest of an earlier Monday-based week than the last date kept. With twenty
// consecutive daily backups, the seven newest remain plus one for each of the next four older
// weeks, at most eleven.
QList<QDate> BackupsToKeep(const QList<QDate> &input) {
  QList<QDate> dates = input;
  std::sort(dates.begin(), dates.end(), std::greater<QDate>());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  QList<QDate> keep = dates.mid(0, 7);
  if (dates.size() <= 7)
    return keep;
  const auto weekStart = [](const QDate &d) { return d.addDays(1 - d.dayOfWeek()); };
  QDate week = weekStart(keep.last());
  int weeks = 0;
  for (int i = 7; i < dates.size() && weeks < 4; ++i) {
    const QDate w = weekStart(dates[i]);
    if (w == week)
      continue; // the newest of this week is kept already, or it is a daily week
    keep << dates[i]; // dates run newest first: the first of a week is its newest
    week = w;
    ++weeks;
  }
  return keep;
}

BackupResult BackupWorkingDatabase(QSqlDatabase working, const QString &dataFolder, const QDate &today, bool force) {
  BackupResult r;
  r.path = BackupFilePath(dataFolder, today);
  // An existing backup for today counts as done, with ok set but made left false, unless force is
  // given.
  if (!force && QFileInfo::exists(r.path)) {
    r.ok = true;
    return r;
  }
  if (!QDir().mkpath(BackupFolder(dataFolder))) {
    r.error = QStringLiteral("无法建立备份资料夹 %1。").arg(QDir::toNativeSeparators(BackupFolder(dataFolder)));
    return r;
  }
  // VACUUM INTO writes a compacted copy of the live database to the .part file, and only a copy
  // that passes the full check is renamed to a backup name.
  const QString temp = r.path + QStringLiteral(".part");
  QFile::remove(temp);
  QSqlQuery q(working);
  q.prepare(QStringLiteral("VACUUM INTO ?"));
  q.addBindValue(temp);
  if (!q.exec()) {
    QFile::remove(temp);
    r.error = QStringLiteral("备份未能写入。") + DatabaseErrorText(q.lastError(), temp);
    return r;
  }
  QString problem;
  if (!FullCheckDatabaseFile(temp, &problem)) {
    QFile::remove(temp);
    r.error = QStringLiteral("写入的备份 %1 未通过检查：%2").arg(QDir::toNativeSeparators(r.path), problem);
    return r;
  }
  // QFile::rename does not overwrite, so any file already at the path is deleted first.
  QFile::remove(r.path);
  if (!QFile::rename(temp, r.path)) {
    QFile::remove(temp);
    r.error = QStringLiteral("无法将备份改名为 %1。").arg(QDir::toNativeSeparators(r.path));
    return r;
  }
  r.ok = r.made = true;
  const QList<QDate> all = BackupDates(dataFolder);
  const QList<QDate> keep = BackupsToKeep(all);
  // Pruning runs only after a successful backup, and deletes every dated file that BackupsToKeep
  // did not return.
  for (const QDate &d : all)
    if (!keep.contains(d))
      QFile::remove(BackupFilePath(dataFolder, d));
  return r;
}

// Backups are tried newest first, each with the full check; the first sound one is returned, or an
// empty string when none passes. *checked collects the names tried.
QString NewestSoundBackup(const QString &dataFolder, QString *checked) {
  for (const QDate &d : BackupDates(dataFolder)) {
    const QString path = BackupFilePath(dataFolder, d);
    if (checked)
      *checked += QFileInfo(path).fileName() + u'\n';
    if (FullCheckDatabaseFile(path, nullptr))
      return path;
  }
  return {};
}

bool DataFolderWritable(const QString &dataFolder, QString *message) {
  // The probe has a UUID name so it cannot clash with an existing file; it tests whether the
  // folder accepts new files.
  QFile probe(WithTrailingSlash(dataFolder) + QStringLiteral(".sova-write-test-") +
              QUuid::createUuid().toString(QUuid::Id128));
  if (probe.open(QIODevice::WriteOnly)) {
    probe.close();
    probe.remove();
    return true;
  }
  if (message)
    *message = QStringLiteral("资料夹 %1 是只读的，无法储存任何资料。请确认磁盘未被写保护，并且目前的使用者对该资料夹有写入权限，"
                              "然后重新启动本系统。\n（%2）")
                   .arg(QDir::toNativeSeparators(dataFolder), probe.errorString());
  return false;
}

// Returns false when the working file is damaged and either no sound backup exists, the user
// declines the restore or the restore fails; those messages tell the user the system will end.
bool CheckAndBackUpWorkingDatabase(Context &ctx) {
  Database &db = ctx.database();
  const QString path = db.working().databaseName();
  QString problem;
  QSqlDatabase working = db.working();
  if (!CheckDatabaseIntegrity(working, &problem)) {
    const QString name = QDir::toNativeSeparators(path);
    const QString backup = NewestSoundBackup(ctx.dataFolder);
    if (backup.isEmpty()) {
      ctx.sound(3);
      ctx.ShowMessageBox(6, QStringLiteral("工作数据库 %1 已损坏，而且没有可用的备份。系统将结束，请联络技术支援。\n（%2）")
                                .arg(name, problem));
      return false;
    }
    ctx.sound(2);
    if (!ctx.ShowMessageBox(2, QStringLiteral("工作数据库 %1 已损坏。要以最新的备份 %2 还原吗？\n"
                                              "损坏的文件会另存保留；选择「否」将结束本系统。\n（%3）")
                                   .arg(name, QFileInfo(backup).fileName(), problem)))
      return false;
    // All connections are closed before the damaged file is renamed and replaced; db.open reopens
    // all three on the restored file.
    db.close();
    const QString aside =
        path + QStringLiteral(".damaged-") + ctx.clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString error;
    if (!QFile::rename(path, aside) || !QFile::copy(backup, path) || !db.open(ctx.dataFolder, &error)) {
      ctx.sound(3);
      ctx.ShowMessageBox(6, QStringLiteral("无法以备份 %1 还原工作数据库 %2。损坏的文件保留为 %3。\n%4")
                                .arg(QDir::toNativeSeparators(backup), name, QDir::toNativeSeparators(aside), error));
      return false;
    }
    // QFile::copy carries over the backup's permissions, so the owner is given read and write
    // access to the restored working file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ctx.ShowMessageBox(5, QStringLiteral("工作数据库已以备份 %1 还原；损坏的文件保留为 %2。")
                              .arg(QFileInfo(backup).fileName(), QDir::toNativeSeparators(aside)));
  }
  // Runs after every start that gets this far, including right after a restore; a failed backup
  // only warns, and the function still returns true.
  const BackupResult b = BackupWorkingDatabase(db.working(), ctx.dataFolder, ctx.clock().now().date());
  if (!b.ok) {
    ctx.sound(2);
    ctx.ShowMessageBox(5, QStringLiteral("今天的自动备份未能完成，资料仍可正常使用。\n") + b.error);
  }
  return true;
}
