#pragma once
// Keeping the working database safe: a check cheap enough for every start, a
// full check, daily backups with rotation, restoring from a backup, and the
// messages that tell the user in Chinese what went wrong with a database file.
//
// Backups live in the data folder's "backups" subfolder as
// "Sova6-YYYY-MM-DD.mdb": a consistent copy of the open database (VACUUM
// INTO), written under a temporary name, fully checked, then renamed. The last
// 7 daily copies and the newest copy of each of the 4 weeks before them are kept.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// A database error as the user reads it: the cause (disk full, read-only,
// damaged, locked, cannot open) with what to do, naming the file, then the
// technical text.
QString DatabaseErrorText(const QSqlError &error, const QString &file);

// The full check of a database file (integrity_check), opened on its own.
bool FullCheckDatabaseFile(const QString &path, QString *problem);

QString BackupFolder(const QString &dataFolder);
QString BackupFilePath(const QString &dataFolder, const QDate &date);
// The dates of the backups in the folder, newest first.
QList<QDate> BackupDates(const QString &dataFolder);
// Which of the backup dates to keep on `today`: the newest 7, and the newest
// of each of the 4 calendar weeks (Monday to Sunday) before the week of the
// oldest of those 7. Pure, for the rotation and its tests.
QList<QDate> BackupsToKeep(const QList<QDate> &dates);

struct BackupResult {
  bool ok = false;
  bool made = false; // false when today's backup already existed
  QString path;
  QString error;
};
// Today's backup of the open working database, unless it exists; then the
// rotation. `force` makes a new copy even when today's exists.
BackupResult BackupWorkingDatabase(QSqlDatabase working, const QString &dataFolder, const QDate &today,
                                   bool force = false);
// The newest backup that passes the full check, or empty.
QString NewestSoundBackup(const QString &dataFolder, QString *checked = nullptr);

class Context;
// Whether files can be created in the data folder itself (a read-only folder
// with writable files would otherwise fail only at the first save).
bool DataFolderWritable(const QString &dataFolder, QString *message);
// At start, on the open shared connections: the quick check of the working
// database (on damage the user is offered the newest sound backup, the damaged
// file kept aside; declining ends the program) and the day's backup. Returns
// false when the program cannot run.
bool CheckAndBackUpWorkingDatabase(Context &ctx);
