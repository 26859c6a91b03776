/*
 * Gives the format-neutral reader and source interfaces their shared helpers, which work by column
 * or table name, and opens the concrete source that matches the format detected for a file. Name
 * matching is case-insensitive throughout.
 */
#include "records/TableSource.h"

#include "records/Database.h"
#include "records/JetChildSource.h"
#include "records/SqliteTableSource.h"

#include <QDir>

bool TableReader::hasColumn(const QString &column) const {
  return columns().contains(column, Qt::CaseInsensitive);
}

int TableReader::columnIndex(const QString &column) const {
  // columns() is fetched on every call; callers resolve an index once and then read rows by
  // position.
  const QStringList names = columns();
  for (int i = 0; i < names.size(); ++i)
    if (names.at(i).compare(column, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QVariant TableReader::value(int column) const {
  const QStringList names = columns();
  // An index out of range, including the -1 that columnIndex returns for a missing column, gives
  // an invalid QVariant, the same as a NULL value.
  return column >= 0 && column < names.size() ? value(names.at(column)) : QVariant();
}

bool TableSource::hasTable(const QString &table) const {
  return tableNames().contains(table, Qt::CaseInsensitive);
}

std::unique_ptr<TableSource> OpenTableSource(const QString &path, QString *error, bool privateCopy) {
  switch (DetectFileFormat(path)) {
  case FileFormat::Sqlite: return SqliteTableSource::open(path, error, privateCopy);
  // privateCopy is passed on only for SQLite files; Jet files are opened without it.
  case FileFormat::Jet: return JetChildSource::open(path, error);
  case FileFormat::Missing:
    if (error)
      *error = QStringLiteral("数据库文件 %1 不存在。").arg(QDir::toNativeSeparators(path));
    return nullptr;
  // An unknown format leaves the switch and gets the message for a file that is of another kind or
  // damaged.
  case FileFormat::Unknown: break;
  }
  if (error)
    *error = QStringLiteral("数据库文件 %1 不是数据库文件或已损坏。").arg(QDir::toNativeSeparators(path));
  return nullptr;
}
