/*
 * Opens, creates and checks the SQLite files of the data folder through Qt's QSQLITE driver.
 * DetectFileFormat reads a file's first bytes, and OpenDatabaseFile refuses missing, Access,
 * unrecognised or read-only files before opening them. With an expected kind it either completes
 * the schema (read-write) or checks that the tables exist (read-only). Database keeps three named
 * connections per object, plus private ones listed in m_private so that close() ends them all.
 * Failures return a message naming the file.
 */
#include "records/Database.h"
#include "records/DatabaseHealth.h"

#include "base/DataFolder.h"
#include "records/DbTransaction.h"
#include "records/SubjectKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

// The date becomes eight digits, year, month and day, between "sova_" and "_BAK.mdb".
QString BackupFileName(const QDate &date) {
  return QStringLiteral("sova_%1_BAK.mdb").arg(date.toString(QStringLiteral("yyyyMMdd")));
}

FileFormat DetectFileFormat(const QString &path) {
  QFile f(path);
  if (!f.exists())
    return FileFormat::Missing;
  if (!f.open(QIODevice::ReadOnly))
    return FileFormat::Unknown;
  // At most 32 bytes are read; a shorter file returns fewer, which is why the Access check below
  // first requires 19 bytes before taking 15 bytes from offset 4.
  const QByteArray head = f.read(32);
  if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
    return FileFormat::Sqlite;
  if (head.size() >= 19 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB"))
    return FileFormat::Jet;
  return FileFormat::Unknown;
}

namespace {

QString fileText(const QString &path) {
  return QDir::toNativeSeparators(path);
}

void fail(QString *error, const QString &text) {
  if (error)
    *error = text;
}

// Names are lowercased so that they can be compared with the schema's names without regard to
// case; *ok false means the file could not be read as a database at all.
QSet<QString> tablesOf(QSqlDatabase &db, bool *ok) {
  QSet<QString> names;
  QSqlQuery q(db);
  *ok = q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
  while (*ok && q.next())
    names.insert(q.value(0).toString().toLower());
  return names;
}

// Column 1 of each table_info row is the column name, lowercased; if the query fails, the set is
// empty.
QSet<QString> columnsOf(QSqlDatabase &db, const QString &table) {
  QSet<QString> names;
  QSqlQuery q(db);
  // A table name from the fixed schema list, never from input.
  if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
    while (q.next())
      names.insert(q.value(1).toString().toLower());
  return names;
}

// Adds the tables and later fields that a file of an earlier version lacks
// (all or nothing), then brings the subject-number keys up to date.
bool completeSchema(QSqlDatabase &db, DatabaseKind kind, QString *error, QString *notice) {
  DbTransaction tx(db);
  if (!tx.begin(error) || !CreateSchema(db, kind, error, false))
    return false;
  QSqlQuery q(db);
  for (const TableDef *t : TablesOf(kind)) {
    const QSet<QString> have = columnsOf(db, QLatin1String(t->name));
    for (const FieldDef &f : t->fields) {
      if (have.contains(QString::fromLatin1(f.name).toLower()))
        continue;
      QString type;
      // SQLite refuses to add a NOT NULL column without a non-null default, so YesNo and DateTime
      // get DEFAULT 0, which existing rows then take; text columns compare without regard to case.
      switch (f.type) {
      case FieldType::Text: type = QStringLiteral("TEXT COLLATE NOCASE"); break;
      case FieldType::YesNo: type = QStringLiteral("INTEGER NOT NULL DEFAULT 0"); break;
      case FieldType::DateTime: type = QStringLiteral("REAL NOT NULL DEFAULT 0"); break;
      case FieldType::Double: type = QStringLiteral("REAL DEFAULT 0"); break;
      case FieldType::Long: type = QStringLiteral("INTEGER DEFAULT 0"); break;
      case FieldType::Picture: type = QStringLiteral("BLOB"); break;
      default: type = QStringLiteral("TEXT"); break;
      }
      if (!q.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3")
                      .arg(QLatin1String(t->name), QLatin1String(f.name), type))) {
        fail(error, q.lastError().text());
        return false;
      }
    }
  }
  // The indexes are made after the missing columns are added, so an index on a newly added field
  // finds its column.
  if (!CreateIndexes(db, kind, error) || !tx.commit(error))
    return false;
  // The keys in a transaction of their own: a file damaged where they live
  // still opens, so that what can be read is shown and the damage is told;
  // the next start tries again.
  if (kind == DatabaseKind::Working) {
    QList<SubjectRename> renames;
    QString why;
    if (!UpdateSubjectKeys(db, &renames, &why)) {
      if (notice)
        *notice = QStringLiteral("受测者编号无法检查，数据库文件可能已损坏：%1").arg(why);
    } else if (notice) {
      *notice = SubjectRenameText(renames);
    }
  }
  return true;
}

} // namespace

QSqlDatabase OpenDatabaseFile(const QString &path, OpenMode mode, const QString &connectionName,
                              QString *error, const DatabaseKind *expect, QString *notice) {
  // refuse removes any connection already registered under the name, so a failed open leaves
  // nothing behind and the name can be used again.
  auto refuse = [&](const QString &why) {
    if (QSqlDatabase::contains(connectionName))
      QSqlDatabase::removeDatabase(connectionName);
    fail(error, QStringLiteral("数据库文件 %1 %2").arg(fileText(path), why));
    return QSqlDatabase();
  };
  switch (DetectFileFormat(path)) {
  case FileFormat::Missing: return refuse(QStringLiteral("不存在。"));
  case FileFormat::Jet: return refuse(QStringLiteral("是旧版 Access 格式，须先转换。"));
  case FileFormat::Unknown: return refuse(QStringLiteral("不是数据库文件或已损坏。"));
  case FileFormat::Sqlite: break;
  }
  // Checking writability first gives a clear message, rather than a write error later on a file
  // that opened.
  if (mode == OpenMode::ReadWrite && !QFileInfo(path).isWritable())
    return refuse(QStringLiteral("为只读文件，无法写入。"));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // A read-only connection cannot change the file; the busy timeout makes SQLite wait up to 5000
    // ms for a lock instead of failing at once.
    db.setConnectOptions(mode == OpenMode::ReadOnly
                             ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
      const QString why = db.lastError().text();
      // The local handle is dropped before refuse calls removeDatabase, because Qt warns when a
      // connection is removed while a QSqlDatabase still refers to it.
      db = QSqlDatabase();
      return refuse(QStringLiteral("无法开启：%1").arg(why));
    }
    bool ok = false;
    // SQLite reads the file only on the first query, so a file that is not a database passes
    // open() and first fails here.
    const QSet<QString> tables = tablesOf(db, &ok);
    if (!ok) {
      db.close();
      db = QSqlDatabase();
      return refuse(QStringLiteral("不是数据库文件或已损坏。"));
    }
    if (expect) {
      if (mode == OpenMode::ReadWrite) {
        QString why;
        if (!completeSchema(db, *expect, &why, notice)) {
          db.close();
          db = QSqlDatabase();
          return refuse(QStringLiteral("无法更新数据表：%1").arg(why));
        }
      } else {
        // Read-only files are only checked for the presence of each expected table; their fields
        // are not compared or added.
        for (const TableDef *t : TablesOf(*expect)) {
          if (!tables.contains(QString::fromLatin1(t->name).toLower())) {
            db.close();
            db = QSqlDatabase();
            return refuse(QStringLiteral("缺少数据表 %1。").arg(QLatin1String(t->name)));
          }
        }
      }
    }
  }
  // A fresh handle is taken from Qt's registry after the local one has gone out of scope; false
  // means an already-open connection is not opened again.
  return QSqlDatabase::database(connectionName, false);
}

// The handle lives in its own block so that no QSqlDatabase refers to the connection when it is
// removed; an unknown name does nothing.
void CloseDatabaseConnection(const QString &connectionName) {
  if (!QSqlDatabase::contains(connectionName))
    return;
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName);
}

QString DescribeDbError(const QSqlDatabase &db, const QSqlError &error) {
  return DatabaseErrorText(error, db.databaseName());
}

// The driver's handle is a QVariant holding the sqlite3 pointer; the type-name check rejects other
// drivers, and constData points at the stored pointer.
sqlite3 *SqliteHandle(const QSqlDatabase &db) {
  const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
    return nullptr;
  return *static_cast<sqlite3 *const *>(h.constData());
}

QString DescribeSqliteError(const QSqlDatabase &db, sqlite3 *handle) {
  // The SQLite error code goes in as the native code text, so DatabaseErrorText can choose its
  // message by code, as it does for Qt's own errors.
  return DescribeDbError(db, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)),
                                       QSqlError::StatementError, QString::number(sqlite3_errcode(handle))));
}

bool CheckDatabaseIntegrity(QSqlDatabase &db, QString *error) {
  QSqlQuery q(db);
  // quick_check returns a single row "ok" for a sound file; otherwise it returns rows describing
  // the problems. The first row is already fetched here, hence the do-while below.
  if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
    fail(error,
         QStringLiteral("数据库文件 %1 已损坏：%2").arg(fileText(db.databaseName()), q.lastError().text()));
    return false;
  }
  QStringList lines;
  do
    lines << q.value(0).toString().split(u'\n', Qt::SkipEmptyParts);
  while (q.next());
  if (lines.size() == 1 && lines[0].compare(u"ok", Qt::CaseInsensitive) == 0)
    return true;
  // One row may hold many lines; the user is shown the first few.
  fail(error, QStringLiteral("数据库文件 %1 已损坏：%2").arg(fileText(db.databaseName()), lines.mid(0, 5).join(u'\n')));
  return false;
}

// The connection name comes from the address of the path argument. On failure the half-written
// file is deleted, after its connection has been removed.
bool CreateDatabaseFile(const QString &path, DatabaseKind kind, QString *error) {
  if (QFileInfo::exists(path)) {
    fail(error, QStringLiteral("数据库文件 %1 已存在。").arg(fileText(path)));
    return false;
  }
  const QString conn = QStringLiteral("sova-create-%1").arg(quintptr(&path), 0, 16);
  bool ok = false;
  QString why;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    db.setDatabaseName(path);
    if (!db.open())
      why = db.lastError().text();
    else
      ok = CreateSchema(db, kind, &why);
    db.close();
  }
  QSqlDatabase::removeDatabase(conn);
  if (!ok) {
    QFile::remove(path);
    fail(error, QStringLiteral("无法建立数据库文件 %1：%2").arg(fileText(path), why));
  }
  return ok;
}

bool CreateTemplateDatabase(const QString &folder, QString *error) {
  return CreateDatabaseFile(WithTrailingSlash(folder) + QLatin1String(DbFile::Template),
                            DatabaseKind::Working, error);
}

Database::Database() = default;

Database::~Database() {
  close();
}

// The object's address in hex is part of the name, so each Database gets its own set, for example
// "sova-…-working".
QString Database::name(const char *role) const {
  return QStringLiteral("sova-%1-%2").arg(quintptr(this), 0, 16).arg(QLatin1String(role));
}

// Opening is done in order: working, reference, then programme. Because && stops at the first
// failure, later files stay closed and *error holds that failure's message. close() then ends the
// connections that did open. Only the working file is opened read-write with a notice, so only it
// gets schema completion and subject-key updates.
bool Database::open(const QString &dataFolder, QString *error) {
  close();
  m_folder = WithTrailingSlash(dataFolder);
  m_notice.clear();
  const DatabaseKind working = DatabaseKind::Working, reference = DatabaseKind::Reference,
                     programme = DatabaseKind::Programme;
  const bool ok = OpenDatabaseFile(FindFileNoCase(m_folder, QLatin1String(DbFile::Working)),
                                   OpenMode::ReadWrite, name("working"), error, &working, &m_notice)
                      .isValid() &&
                  OpenDatabaseFile(FindFileNoCase(m_folder, QLatin1String(DbFile::Reference)),
                                   OpenMode::ReadOnly, name("reference"), error, &reference)
                      .isValid() &&
                  OpenDatabaseFile(FindFileNoCase(m_folder, QLatin1String(DbFile::Programme)),
                                   OpenMode::ReadOnly, name("programme"), error, &programme)
                      .isValid();
  m_open = ok;
  if (!ok)
    close();
  return ok;
}

void Database::close() {
  for (const QString &n : std::as_const(m_private))
    CloseDatabaseConnection(n);
  m_private.clear();
  CloseDatabaseConnection(name("working"));
  CloseDatabaseConnection(name("reference"));
  CloseDatabaseConnection(name("programme"));
  m_open = false;
}

QSqlDatabase Database::working() const {
  return QSqlDatabase::database(name("working"), false);
}
QSqlDatabase Database::reference() const {
  return QSqlDatabase::database(name("reference"), false);
}
QSqlDatabase Database::programme() const {
  return QSqlDatabase::database(name("programme"), false);
}

QSqlDatabase Database::openPrivate(const QString &folder, const QString &fileName, OpenMode mode,
                                   QString *error, const DatabaseKind *expect) {
  // The counter is never reset, so every private connection of this object gets a new name even
  // after others have been closed.
  const QString conn = QStringLiteral("%1-private-%2").arg(name("p")).arg(++m_privateCount);
  QSqlDatabase db = OpenDatabaseFile(FindFileNoCase(folder, fileName), mode, conn, error, expect);
  if (db.isValid())
    m_private << conn;
  return db;
}

// The caller's handle is cleared before removal so the connection is not in use. Only names this
// object opened through openPrivate are closed.
void Database::closePrivate(QSqlDatabase &db) {
  const QString conn = db.connectionName();
  db = QSqlDatabase();
  if (m_private.removeAll(conn) > 0)
    CloseDatabaseConnection(conn);
}
