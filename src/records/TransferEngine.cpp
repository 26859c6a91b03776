/*
 * Moves the programme tables (SoPro, SoPrDt) and the subject tables (SoCust, SoData) between the
 * working database and a transfer file in a folder the user picks. Export copies the template, or
 * a newly created working database file, to a scratch file in the data folder, fills it in one
 * transaction, copies it into the target as a .part file and renames that over the transfer file.
 * Import copies the transfer file to the same scratch name, reads it through OpenTableSource and
 * writes into the working database in one transaction, keeping existing programme and subject
 * numbers. Both report progress through Run, and every error passes through failed(), which builds
 * the message and removes the scratch file.
 */
#include "records/TransferEngine.h"

#include "records/Database.h"
#include "records/DbSchema.h"
#include "records/DbTransaction.h"
#include "records/RowCopy.h"
#include "records/SqliteTableSource.h"
#include "records/TableSource.h"
#include "base/DataFolder.h"
#include "base/FileOps.h"
#include "base/SubjectNumber.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>

namespace {

// The fields each table carries, and its later fields (absent from the
// transfer files of earlier versions: imported empty).
struct CopiedTable {
  // A function that returns the schema; the two lists name the columns copied and the later
  // columns that may be missing from older files.
  const TableDef &(*def)();
  QStringList fields, guarded;
};

// Numbered("SO", 3) gives SO1, SO2 and SO3; a count of 0 gives an empty list.
QStringList Numbered(const char *stem, int count) {
  QStringList l;
  for (int i = 1; i <= count; ++i)
    l << QLatin1String(stem) + QString::number(i);
  return l;
}

const CopiedTable &ProgrammeTable() {
  // Each table description is built once, on first use, as a function-local static.
  static const CopiedTable t{&SoProTable,
                             {"ProNo", "ProName", "ProData", "ProPict", "ProScal", "PrtFG"},
                             QStringList{"ProFn"} + Numbered("ProScrp", 4) + Numbered("ProPrg", 4) +
                                 Numbered("ProParm", 4)};
  return t;
}
const CopiedTable &ConditionTable() {
  static const CopiedTable t{&SoPrDtTable,
                             {"ProNo", "ProSubN", "ProNote", "ProAnd", "ProCond", "ProEng", "ProFlg", "PrtFG"},
                             {"ProAGL", "ProAGH"}};
  return t;
}
const CopiedTable &SubjectTable() {
  static const CopiedTable t{&SoCustTable,
                             {"CustNo", "Name", "Sex", "DBirth", "Addr", "Tel", "Tel2", "Tel3", "EMail", "BType",
                              "Height", "Weight", "Memo", "CustCat", "CustFG", "PrtFG"},
                             {"PRESOA"}};
  return t;
}
const CopiedTable &MeasurementTable() {
  static const CopiedTable t{&SoDataTable,
                             QStringList{"CustNo", "SoDate", "SoVota", "MEMO1", "MEMO2", "AutoKey"} +
                                 Numbered("SO", 24) + QStringList{"PrtFG"},
                             {"STD"}};
  return t;
}

// Subject numbers longer than this, counted in UTF-16 units, abort an import.
constexpr int kMaxNumberLength = 15;
const QString kRetryExport = QStringLiteral(" 请排除问题后重新导出数据。");
const QString kRetryImport = QStringLiteral(" 请排除问题后重新汇入数据。");
const QString kNothingChanged = QStringLiteral("\n导入已取消，系统中原有的资料没有任何改动。");

// Programme numbers compare as the working database compares them.
QString ProgrammeKey(const QString &proNo) {
  return SubjectNumberKey(proNo);
}

QString ListText(const QStringList &items) {
  constexpr int kShown = 20;
  // At most 20 items are joined. With 25 items the first 20 are shown, followed by a note giving
  // the total of 25.
  QString s = items.mid(0, kShown).join(QStringLiteral("，"));
  if (items.size() > kShown)
    s += QStringLiteral(" 等 %1 项").arg(items.size());
  return s;
}

// Empties a table; the rows removed, or -1.
qint64 DeleteAll(QSqlDatabase db, const char *table, QString *error) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)))) {
    *error = DescribeDbError(db, q.lastError());
    return -1;
  }
  // The count of deleted rows becomes the removed figure of the result.
  return q.numRowsAffected();
}

bool Exec(QSqlDatabase db, const QString &sql, QString *error) {
  QSqlQuery q(db);
  if (q.exec(sql))
    return true;
  *error = DescribeDbError(db, q.lastError());
  return false;
}

// A private connection that is closed when it goes out of scope.
struct Connection {
  QString name;
  QSqlDatabase db;
  ~Connection() {
    // The handle kept here is released first, so that no copy of it is still held when the named
    // connection is closed.
    db = QSqlDatabase();
    if (!name.isEmpty())
      CloseDatabaseConnection(name);
  }
};

} // namespace

struct TransferEngine::Run {
  TransferObserver *observer = nullptr;
  TransferResult result;
  qint64 done = 0, total = 0;
  // Each step counts one unit of work and passes done and total to the observer; total is fixed
  // before the copying starts.
  void step() {
    ++done;
    if (observer)
      observer->progress(done, total);
  }
};

TransferEngine::TransferEngine(QSqlDatabase working, const QString &dataFolder, TransferObserver *observer)
    : m_working(working), m_folder(WithTrailingSlash(dataFolder)), m_observer(observer) {}

int TransferEngine::copyFile(const QString &from, const QString &to, bool flush) const {
  // Returns a system error number, 0 on success; a copy function set in m_copy takes the place of
  // the file copy.
  return m_copy ? m_copy(from, to) : CopyFileReportingError(from, to, flush);
}

QString TransferEngine::TemporaryFileName() {
  // The same fixed name in the data folder serves both directions, so each run first removes
  // whatever an earlier run left behind.
  return QStringLiteral("SoTran-transfer.tmp");
}

QString TransferEngine::SystemErrorText(int error, bool exporting) {
  // Known errno values get fixed messages; any other value gets the general export or import
  // message with the code in brackets.
  switch (error) {
  case ENOENT: return QStringLiteral("来源的档案数据不存在 !!");
  case EACCES:
  case EPERM: return QStringLiteral("磁盘或档案是只读格式 !!");
  case EROFS: return QStringLiteral("磁盘片写保护 !!");
  case ENODEV:
  case ENXIO:
  case ENOMEDIUM: return QStringLiteral("磁盘驱动器尚未准备妥当，或没有磁盘 !!");
  case EIO: return QStringLiteral("无法读取指定装置，或磁盘格式化错误 !!");
  case ENOSPC:
  case EDQUOT: return QStringLiteral("磁盘容量不足 !!");
  default:
    return (exporting ? QStringLiteral("数据导出错误 !! ErrorCode[") : QStringLiteral("数据汇入错误 !! ErrorCode[")) +
           QString::number(error) + QStringLiteral("]，");
  }
}

QString TransferEngine::EmptyGroupText(TransferGroup group) {
  return group == TransferGroup::Programmes ? QStringLiteral("来源的 [专家疗程] 数据是空的，将跳过汇入动作。")
                                            : QStringLiteral("来源的 [病历检测] 数据是空的，将跳过汇入动作。");
}

QString TransferEngine::ExportQuestion() {
  return QStringLiteral("请确定目的地的磁盘或磁盘空间容量许可，确定导出数据，请按确认键。");
}

QString TransferEngine::ImportQuestion(bool replace) {
  return replace ? QStringLiteral("执行本功能将会取代现有的数据，原有的数据将删除而且无法回复！您确定要汇入吗 ?")
                 : QStringLiteral("执行本功能会将数据附加至现有的数据中，您确定要汇入吗 ?");
}

TransferResult TransferEngine::failed(Run &run, int systemError, const QString &detail, bool exporting) {
  // The counts gathered so far are kept in the result. A nonzero system error chooses the errno
  // text, otherwise detail is used; import failures also add the note that nothing was changed.
  TransferResult r = std::move(run.result);
  r.ok = false;
  r.systemError = systemError;
  if (systemError)
    r.message = SystemErrorText(systemError, exporting) + (exporting ? kRetryExport : kRetryImport);
  else
    r.message = (exporting ? QStringLiteral("数据导出错误 !! ") : QStringLiteral("数据汇入错误 !! ")) + detail +
                (exporting ? kRetryExport : kRetryImport);
  if (!exporting)
    r.message += kNothingChanged;
  // The scratch file is removed on every failure, whichever step failed.
  RemoveFileReportingError(m_folder + TemporaryFileName());
  return r;
}

namespace {

// Copies every row of reader into table through copy; count.copied grows.
bool CopyAll(TableReader &reader, RowCopy &copy, TransferCount &count, const std::function<void()> &step,
             QString *error) {
  while (reader.next()) {
    copy.read(reader);
    if (!copy.insert(error))
      return false;
    ++count.copied;
    step();
  }
  // next() also returns false on a read error, so errorText is what tells the end of the rows
  // apart from a failure.
  if (!reader.errorText().isEmpty()) {
    *error = reader.errorText();
    return false;
  }
  return true;
}

bool Prepare(RowCopy &copy, QSqlDatabase target, const CopiedTable &table, const TableReader &reader,
             const QString &file, QString *error) {
  if (copy.prepare(target, table.def(), table.fields, table.guarded, reader, error))
    return true;
  *error = QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(file), *error);
  return false;
}

} // namespace

TransferResult TransferEngine::Export(const QString &targetFolder, const TransferOptions &options) {
  Run run;
  run.observer = m_observer;
  // When no data group is selected, the export fails before any file is touched.
  if (!options.programmes && !options.subjects)
    return failed(run, 0, QStringLiteral("没有选择要导出的资料。"), true);
  const QString temp = m_folder + TemporaryFileName();
  QString error;
  if (int e = RemoveFileReportingError(temp))
    return failed(run, e, QString(), true);

  // The transfer file starts as a copy of the empty template.
  const QString templ = FindFileNoCase(m_folder, QLatin1String(DbFile::Template));
  // The template is searched for without regard to case; when it is absent, a new working database
  // file provides the same tables.
  if (QFileInfo::exists(templ)) {
    if (int e = copyFile(templ, temp, false))
      return failed(run, e, QString(), true);
  } else if (!CreateDatabaseFile(temp, DatabaseKind::Working, &error)) {
    return failed(run, 0, error, true);
  }

  {
    Connection transfer;
    // The engine's address, in hex, gives each engine its own connection name.
    transfer.name = QStringLiteral("sova-transfer-export-%1").arg(quintptr(this), 0, 16);
    const DatabaseKind kind = DatabaseKind::Working;
    transfer.db = OpenDatabaseFile(temp, OpenMode::ReadWrite, transfer.name, &error, &kind);
    if (!transfer.db.isValid())
      return failed(run, 0, error, true);
    // A scratch file: it is flushed once, when it is copied out, and
    // removed when anything fails.
    UseAsScratchFile(transfer.db);

    struct Source {
      const CopiedTable *table;
      TransferCount *count;
      const char *order;
      std::unique_ptr<TableReader> reader;
    };
    std::vector<Source> sources;
    // Programmes are copied before their conditions and subjects before their measurements; SoPro
    // and SoCust are read in number order, the others in rowid order.
    if (options.programmes) {
      sources.push_back({&ProgrammeTable(), &run.result.SoPro, "ProNo", nullptr});
      sources.push_back({&ConditionTable(), &run.result.SoPrDt, "rowid", nullptr});
    }
    if (options.subjects) {
      sources.push_back({&SubjectTable(), &run.result.SoCust, "CustNo", nullptr});
      sources.push_back({&MeasurementTable(), &run.result.SoData, "rowid", nullptr});
    }
    // Two extra steps are counted, one after the commit and one after the file is copied out; each
    // table's rows are added to them. With 3 programmes and 10 conditions the total is 15.
    run.total = 2;
    for (Source &s : sources) {
      s.reader = SqliteTableSource::ReadTable(m_working, QLatin1String(s.table->def().name),
                                              QLatin1String(s.order), &error);
      if (!s.reader)
        return failed(run, 0, error, true);
      run.total += s.reader->rowCount();
    }

    DbTransaction tx(transfer.db);
    if (!tx.begin(&error))
      return failed(run, 0, error, true);
    for (Source &s : sources) {
      RowCopy copy;
      DeferredIndexes indexes;
      // Each table's indexes are dropped for the bulk insert and rebuilt as soon as that table is
      // full, all inside the one transaction.
      if (!indexes.drop(transfer.db, QLatin1String(s.table->def().name), s.reader->rowCount(), &error) ||
          !Prepare(copy, transfer.db, *s.table, *s.reader, m_working.databaseName(), &error) ||
          !CopyAll(*s.reader, copy, *s.count, [&] { run.step(); }, &error) || !indexes.rebuild(&error))
        return failed(run, 0, error, true);
    }
    if (!tx.commit(&error))
      return failed(run, 0, error, true);
  }
  // The block has ended, so the transfer connection is closed and the file is complete before it
  // is copied.
  run.step();

  // Into the target under a temporary name, then renamed over the old file
  // in one step.
  const QString target = WithTrailingSlash(targetFolder);
  const QString part = target + QLatin1String(DbFile::Transfer) + QStringLiteral(".part");
  // This copy, unlike the scratch copy, is flushed, because it is the file that stays on the
  // target medium.
  if (int e = copyFile(temp, part, true))
    return failed(run, e, QString(), true);
  // The rename replaces an existing transfer file found without regard to case; if it fails, the
  // partial file is removed.
  if (int e = RenameFileReportingError(part, FindFileNoCase(target, QLatin1String(DbFile::Transfer)))) {
    RemoveFileReportingError(part);
    return failed(run, e, QString(), true);
  }
  RemoveFileReportingError(temp);
  run.step();
  run.result.ok = true;
  run.result.message = QStringLiteral("资料导出成功 !!");
  return std::move(run.result);
}

TransferResult TransferEngine::Import(const QString &sourceFolder, const TransferOptions &options) {
  Run run;
  run.observer = m_observer;
  if (!options.programmes && !options.subjects)
    return failed(run, 0, QStringLiteral("没有选择要导入的资料。"), false);
  const QString temp = m_folder + TemporaryFileName();
  // The transfer file is found without regard to case.
  const QString source = FindFileNoCase(WithTrailingSlash(sourceFolder), QLatin1String(DbFile::Transfer));
  QString error;
  if (int e = RemoveFileReportingError(temp))
    return failed(run, e, QString(), false);
  if (int e = copyFile(source, temp, false))
    return failed(run, e, QString(), false);

  {
    // The file is read from a local private copy, so the SQLite source may use a memory map
    // (privateCopy is true).
    std::unique_ptr<TableSource> file = OpenTableSource(temp, &error, true);
    if (!file)
      return failed(run, 0, error.replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(source)),
                    false);
    auto open = [&](const CopiedTable &t) {
      std::unique_ptr<TableReader> r = file->openTable(QLatin1String(t.def().name), &error);
      if (r)
        run.total += r->rowCount();
      return r;
    };
    // One step is reserved for the end of the import; open() adds the row count of each table it
    // opens.
    run.total = 1;
    std::unique_ptr<TableReader> pro, prdt, cust, data;
    // Both tables of a selected group must open, otherwise the import fails before the transaction
    // starts.
    if (options.programmes && (!(pro = open(ProgrammeTable())) || !(prdt = open(ConditionTable()))))
      return failed(run, 0, error, false);
    if (options.subjects && (!(cust = open(SubjectTable())) || !(data = open(MeasurementTable()))))
      return failed(run, 0, error, false);

    DbTransaction tx(m_working);
    if (!tx.begin(&error))
      return failed(run, 0, error, false);
    const auto step = [&] { run.step(); };
    const QString shown = source;

    if (pro) {
      // An empty SoPro skips the whole group: its conditions are not read and, in replace mode,
      // the existing rows are not deleted.
      if (pro->rowCount() == 0) {
        run.result.emptyGroups << TransferGroup::Programmes;
        if (m_observer)
          m_observer->emptyGroup(TransferGroup::Programmes);
      } else {
        TransferResult &r = run.result;
        QSet<QString> before, imported, skipped;
        // Replace empties both tables first; append gathers the keys of the programme numbers that
        // already exist.
        if (options.replace) {
          if ((r.SoPro.removed = DeleteAll(m_working, "SoPro", &error)) < 0 ||
              (r.SoPrDt.removed = DeleteAll(m_working, "SoPrDt", &error)) < 0)
            return failed(run, 0, error, false);
        } else {
          QSqlQuery q(m_working);
          if (!q.exec(QStringLiteral("SELECT ProNo FROM SoPro")))
            return failed(run, 0, DescribeDbError(m_working, q.lastError()), false);
          while (q.next())
            before.insert(ProgrammeKey(q.value(0).toString()));
        }
        RowCopy copy;
        DeferredIndexes indexes;
        if (!indexes.drop(m_working, QStringLiteral("SoPro"), pro->rowCount(), &error) ||
            !Prepare(copy, m_working, ProgrammeTable(), *pro, shown, &error))
          return failed(run, 0, error, false);
        const int no = copy.field(QStringLiteral("ProNo"));
        while (pro->next()) {
          copy.read(*pro);
          const QString number = copy.value(no).toString();
          const QString key = ProgrammeKey(number);
          // If the database holds P2 and the file holds P1 twice and P2 once, the first P1 is
          // inserted, the second P1 is skipped, and P2 is skipped along with its conditions.
          if (before.contains(key) || imported.contains(key)) {
            // An existing programme keeps its conditions; a repeated one in
            // the file leaves its conditions to the first.
            if (before.contains(key))
              skipped.insert(key);
            ++r.SoPro.skipped;
            r.skippedProgrammes << number;
          } else {
            if (!copy.insert(&error))
              return failed(run, 0, error, false);
            imported.insert(key);
            ++r.SoPro.copied;
          }
          step();
        }
        if (!pro->errorText().isEmpty())
          return failed(run, 0, pro->errorText(), false);
        if (!indexes.rebuild(&error))
          return failed(run, 0, error, false);

        RowCopy conditions;
        DeferredIndexes conditionIndexes;
        if (!conditionIndexes.drop(m_working, QStringLiteral("SoPrDt"), prdt->rowCount(), &error) ||
            !Prepare(conditions, m_working, ConditionTable(), *prdt, shown, &error))
          return failed(run, 0, error, false);
        const int cno = conditions.field(QStringLiteral("ProNo"));
        while (prdt->next()) {
          conditions.read(*prdt);
          // Only the conditions of programmes that already existed are dropped; all other
          // conditions are inserted.
          if (skipped.contains(ProgrammeKey(conditions.value(cno).toString()))) {
            ++r.SoPrDt.skipped;
          } else {
            if (!conditions.insert(&error))
              return failed(run, 0, error, false);
            ++r.SoPrDt.copied;
          }
          step();
        }
        if (!prdt->errorText().isEmpty())
          return failed(run, 0, prdt->errorText(), false);
        if (!conditionIndexes.rebuild(&error))
          return failed(run, 0, error, false);
      }
    }

    if (cust) {
      // An empty SoCust skips both subject tables, even when SoData has rows.
      if (cust->rowCount() == 0) {
        run.result.emptyGroups << TransferGroup::Subjects;
        if (m_observer)
          m_observer->emptyGroup(TransferGroup::Subjects);
      } else {
        TransferResult &r = run.result;
        if (options.replace) {
          if ((r.SoCust.removed = DeleteAll(m_working, "SoCust", &error)) < 0 ||
              (r.SoData.removed = DeleteAll(m_working, "SoData", &error)) < 0)
            return failed(run, 0, error, false);
        }
        // Number key -> the number as the working database holds it.
        QHash<QString, QString> numbers;
        {
          QSqlQuery q(m_working);
          q.setForwardOnly(true);
          if (!q.exec(QStringLiteral("SELECT CustNo FROM SoCust")))
            return failed(run, 0, DescribeDbError(m_working, q.lastError()), false);
          while (q.next()) {
            const QString n = q.value(0).toString();
            numbers.insert(SubjectNumberKey(n), n);
          }
        }
        QSet<QString> touched, merged;
        RowCopy copy;
        DeferredIndexes indexes;
        if (!indexes.drop(m_working, QStringLiteral("SoCust"), cust->rowCount(), &error) ||
            !Prepare(copy, m_working, SubjectTable(), *cust, shown, &error))
          return failed(run, 0, error, false);
        const int no = copy.field(QStringLiteral("CustNo"));
        qint64 row = 0;
        while (cust->next()) {
          // The 1-based row number in file order, used in messages.
          ++row;
          copy.read(*cust);
          const QString number = copy.value(no).toString();
          // A blank or overlong number aborts the import, and the transaction is never committed.
          if (number.trimmed().isEmpty())
            return failed(run, 0, QStringLiteral("来源档案第 %1 位病例没有病历编号。").arg(row), false);
          if (number.size() > kMaxNumberLength)
            return failed(run, 0,
                          QStringLiteral("来源档案第 %1 位病例的病历编号 %2 超过 %3 个字符。")
                              .arg(row)
                              .arg(number)
                              .arg(kMaxNumberLength),
                          false);
          const QString key = SubjectNumberKey(number);
          const auto existing = numbers.constFind(key);
          // An existing number is not inserted again. Every such row counts as merged, each
          // subject is listed once, and the stored spelling is what is marked as touched.
          if (existing != numbers.cend()) {
            ++r.SoCust.merged;
            if (!merged.contains(key)) {
              merged.insert(key);
              r.mergedSubjects << *existing;
            }
            touched.insert(*existing);
          } else {
            if (!copy.insert(&error))
              return failed(run, 0, error, false);
            // The new number is registered, so a later row in the file with the same key merges
            // into this one.
            numbers.insert(key, number);
            touched.insert(number);
            ++r.SoCust.copied;
          }
          step();
        }
        if (!cust->errorText().isEmpty())
          return failed(run, 0, cust->errorText(), false);
        if (!indexes.rebuild(&error))
          return failed(run, 0, error, false);

        RowCopy measurements;
        DeferredIndexes measurementIndexes;
        if (!measurementIndexes.drop(m_working, QStringLiteral("SoData"), data->rowCount(), &error) ||
            !Prepare(measurements, m_working, MeasurementTable(), *data, shown, &error))
          return failed(run, 0, error, false);
        const int mno = measurements.field(QStringLiteral("CustNo"));
        // The measurements of one subject mostly follow each other.
        QString given, stored;
        bool first = true;
        while (data->next()) {
          measurements.read(*data);
          // Attached to the subject that carries the number in the working database.
          QVariant &number = measurements.value(mno);
          // The lookup runs again only when the number changes from the previous row. For rows a1,
          // a1, b2 that is two lookups.
          if (first || number.toString() != given) {
            first = false;
            given = number.toString();
            // A number with no matching subject keeps its own spelling.
            stored = numbers.value(SubjectNumberKey(given), given);
            touched.insert(stored);
          }
          // The reference rewrites the value in the copy buffer, so the row is inserted under the
          // stored spelling.
          number = stored;
          if (!measurements.insert(&error))
            return failed(run, 0, error, false);
          ++r.SoData.copied;
          step();
        }
        if (!data->errorText().isEmpty())
          return failed(run, 0, data->errorText(), false);
        // Before PRESOA, which looks the measurements up by number.
        if (!measurementIndexes.rebuild(&error))
          return failed(run, 0, error, false);

        // PRESOA follows the latest measurement of every subject touched.
        if (options.replace) {
          // After a replace every subject is recalculated; a subject with no measurements gets 0,
          // because MAX over no rows is NULL.
          if (!Exec(m_working,
                    QStringLiteral("UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData "
                                   "WHERE SoData.CustNo = SoCust.CustNo), 0)"),
                    &error))
            return failed(run, 0, error, false);
        } else {
          // In append mode, only the touched subjects are updated, through one prepared statement
          // that binds the same number twice.
          QSqlQuery q(m_working);
          if (!q.prepare(QStringLiteral("UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData "
                                        "WHERE SoData.CustNo = ?), 0) WHERE CustNo = ?")))
            return failed(run, 0, DescribeDbError(m_working, q.lastError()), false);
          for (const QString &n : std::as_const(touched)) {
            q.bindValue(0, n);
            q.bindValue(1, n);
            if (!q.exec())
              return failed(run, 0, DescribeDbError(m_working, q.lastError()), false);
          }
        }
      }
    }

    // One commit covers both groups, so a failure anywhere earlier leaves the working database as
    // it was.
    if (!tx.commit(&error))
      return failed(run, 0, error, false);
  }
  // The source is closed when the block ends, and only then is the scratch copy removed.
  RemoveFileReportingError(temp);
  run.step();

  TransferResult r = std::move(run.result);
  r.ok = true;
  r.message = options.replace ? QStringLiteral("数据汇入成功，原有的数据已被取代 !!")
                              : QStringLiteral("数据汇入成功，数据已经附加 !!");
  // Merged subjects and skipped programmes are added to the message, each list shortened to 20
  // items by ListText.
  if (!r.mergedSubjects.isEmpty())
    r.message += QStringLiteral("\n下列 %1 位病例的病历编号已存在，保留原有病例资料，汇入的检测资料已并入：%2")
                     .arg(r.mergedSubjects.size())
                     .arg(ListText(r.mergedSubjects));
  if (!r.skippedProgrammes.isEmpty())
    r.message += QStringLiteral("\n下列专家疗程编号已存在，保留原有疗程，未汇入：%1").arg(ListText(r.skippedProgrammes));
  return r;
}
