/*
 * Builds the fixed column lists of the five tables and turns them into SQLite CREATE TABLE and
 * CREATE INDEX statements. It also inserts rows by column name. Each make* builder runs on the
 * first call of its *Table accessor, and the result is kept in a function-local static, so all
 * callers share one TableDef. TablesOf picks which definitions a database kind holds. CreateSchema
 * and CreateIndexes run the statements for those tables inside one DbTransaction, and InsertRow
 * finds its table through FindTableDef, checks every key against the fields and binds the values.
 */
#include "records/DbSchema.h"

#include "base/SubjectNumber.h"
#include "records/DbTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Makes count fields of one type, size and later flag from the first count names, keeping their
// order; count must not exceed the array's length. For example, the 24 SO names give SO1 to SO24
// as Double columns.
std::vector<FieldDef> numbered(const char *const *names, int count, FieldType type, int size, bool later) {
  std::vector<FieldDef> v;
  for (int i = 0; i < count; ++i)
    v.push_back({names[i], type, size, later});
  return v;
}

// Order matters: field order becomes column order in CREATE TABLE and decides the positions
// fieldIndex returns.
void append(std::vector<FieldDef> &to, const std::vector<FieldDef> &more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Entries without a size take FieldDef's defaults, size 0 (free text for Text) and later false.
TableDef makeSoCust() {
  return {"SoCust",
          {{"CustNo", FieldType::Text, 15},
           {"Name", FieldType::Text, 50},
           {"Sex", FieldType::YesNo},
           {"DBirth", FieldType::DateTime},
           {"Addr", FieldType::Text, 100},
           {"Tel", FieldType::Text, 30},
           {"Tel2", FieldType::Text, 30},
           {"Tel3", FieldType::Text, 30},
           {"EMail", FieldType::Text, 50},
           {"Memo", FieldType::Memo},
           {"PRESOA", FieldType::DateTime, 0, true},
           {"BType", FieldType::Text, 20},
           {"Height", FieldType::Double},
           {"Weight", FieldType::Double},
           {"CustCat", FieldType::Text, 20},
           {"CustFG", FieldType::Text, 10},
           {"PrtFG", FieldType::YesNo},
           {"CustKey", FieldType::Text, 0, true}}};
}

TableDef makeSoData() {
  static const char *const so[] = {"SO1",  "SO2",  "SO3",  "SO4",  "SO5",  "SO6",  "SO7",  "SO8",
                                   "SO9",  "SO10", "SO11", "SO12", "SO13", "SO14", "SO15", "SO16",
                                   "SO17", "SO18", "SO19", "SO20", "SO21", "SO22", "SO23", "SO24"};
  TableDef t{
      "SoData",
      {{"CustNo", FieldType::Text, 15}, {"SoDate", FieldType::DateTime}, {"SoVota", FieldType::YesNo}}};
  // SO1 to SO24 follow CustNo, SoDate and SoVota, so they sit at field positions 3 to 26 and MEMO1
  // at 27.
  append(t.fields, numbered(so, 24, FieldType::Double, 0, false));
  // MKEY is AutoNumber, so SQLite assigns SoData's key on insert; CustKey stays last and InsertRow
  // fills it from CustNo.
  append(t.fields, {{"MEMO1", FieldType::Memo},
                    {"MEMO2", FieldType::Memo},
                    {"STD", FieldType::Text, 200, true},
                    {"MKEY", FieldType::AutoNumber},
                    {"AutoKey", FieldType::Text, 50},
                    {"PrtFG", FieldType::YesNo},
                    {"CustKey", FieldType::Text, 0, true}});
  return t;
}

TableDef makeSoPro() {
  static const char *const scrp[] = {"ProScrp1", "ProScrp2", "ProScrp3", "ProScrp4"};
  static const char *const prg[] = {"ProPrg1", "ProPrg2", "ProPrg3", "ProPrg4"};
  static const char *const parm[] = {"ProParm1", "ProParm2", "ProParm3", "ProParm4"};
  static const char *const hel[] = {"ProHel1", "ProHel2", "ProHel3", "ProHel4", "ProHel5"};
  TableDef t{"SoPro",
             {{"MKEY", FieldType::AutoNumber},
              {"ProNo", FieldType::Text, 20},
              {"ProName", FieldType::Text, 100},
              {"ProData", FieldType::Memo},
              {"ProPict", FieldType::Picture},
              {"ProScal", FieldType::YesNo},
              {"ProFn", FieldType::Text, 4, true}}};
  append(t.fields, numbered(scrp, 4, FieldType::Text, 255, true));
  append(t.fields, numbered(prg, 4, FieldType::Text, 255, true));
  append(t.fields, numbered(parm, 4, FieldType::Text, 255, true));
  append(t.fields, numbered(hel, 5, FieldType::Memo, 0, true));
  // PrtFG comes after the 17 numbered fields (4 + 4 + 4 + 5).
  t.fields.push_back({"PrtFG", FieldType::YesNo});
  return t;
}

TableDef makeSoPrDt() {
  return {"SoPrDt",
          {{"ProNo", FieldType::Text, 20},
           {"ProSubN", FieldType::Text, 20},
           {"ProNote", FieldType::Text, 255},
           {"ProAnd", FieldType::Text, 50},
           {"ProCond", FieldType::Text, 50},
           {"ProEng", FieldType::Double},
           {"ProAGL", FieldType::Double, 0, true},
           {"ProAGH", FieldType::Double, 0, true},
           {"ProFlg", FieldType::YesNo},
           {"PrtFG", FieldType::YesNo}}};
}

TableDef makeSomtdb() {
  static const char *const texts[] = {"DtEA1",  "DtEA2",  "DtEA3", "DtEA4", "DtEA5", "DtPot1",
                                      "DtPot2", "DtPot3", "DtMA1", "DtMA2", "DtMA3", "DtMH1",
                                      "DtMH4",  "DtMH5",  "DtML1", "DtML4", "DtML5"};
  // SOMTDB has no AutoNumber: its MKEY is a Long, which columnSql makes an INTEGER PRIMARY KEY, so
  // whoever inserts a row supplies the key.
  TableDef t{"SOMTDB", {{"MKEY", FieldType::Long}}};
  // std::size keeps the count in step with the array, here 17 names.
  append(t.fields, numbered(texts, int(std::size(texts)), FieldType::Memo, 0, false));
  t.fields.push_back({"DtGpM", FieldType::Picture});
  return t;
}

// Gives one column clause: the quoted name, then its SQLite type and constraints, e.g. Text size
// 20 for BType gives "BType" VARCHAR(20) COLLATE NOCASE. SQLite does not enforce the VARCHAR
// length, so size states the longest value the program writes rather than limiting it. The table
// argument is not consulted.
QString columnSql(const TableDef &t, const FieldDef &f) {
  QString s = QStringLiteral("\"%1\" ").arg(QLatin1String(f.name));
  switch (f.type) {
  case FieldType::Text:
    s += f.size > 0 ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(f.size)
                    : QStringLiteral("TEXT COLLATE NOCASE");
    break;
  case FieldType::Memo: s += QStringLiteral("TEXT"); break;
  // YesNo and DateTime are NOT NULL DEFAULT 0: an insert that omits them stores 0, while binding
  // an explicit null to them makes the insert fail.
  case FieldType::YesNo: s += QStringLiteral("INTEGER NOT NULL DEFAULT 0"); break;
  case FieldType::DateTime: s += QStringLiteral("REAL NOT NULL DEFAULT 0"); break;
  case FieldType::Double: s += QStringLiteral("REAL DEFAULT 0"); break;
  case FieldType::Long:
    // SOMTDB's MKEY is its key, given by the content.
    s += qstricmp(f.name, "MKEY") == 0 ? QStringLiteral("INTEGER PRIMARY KEY")
                                       : QStringLiteral("INTEGER DEFAULT 0");
    break;
  // AUTOINCREMENT keeps SQLite from reusing the key of a deleted last row, so an MKEY once handed
  // out is not given again.
  case FieldType::AutoNumber: s += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); break;
  case FieldType::Picture: s += QStringLiteral("BLOB"); break;
  }
  Q_UNUSED(t);
  return s;
}

// Picks the statements by an exact, case-sensitive match on the definition's name; SOMTDB matches
// none and gets an empty list. IF NOT EXISTS makes running them again harmless.
QStringList indexSql(const TableDef &t) {
  const QString n = QLatin1String(t.name);
  if (n == u"SoCust") {
    // One index per sort column of the subject list: a sorted page, a jump
    // to the end of the list and the position of a found row stay quick.
    QStringList l;
    // Each index is named after the table plus its column, e.g. SoCustName on SoCust(Name).
    for (const char *f :
         {"CustNo", "Name", "Sex", "DBirth", "PRESOA", "Tel", "Addr", "EMail", "Tel2", "Tel3"})
      l << QStringLiteral("CREATE INDEX IF NOT EXISTS SoCust%1 ON SoCust(%1)").arg(QLatin1String(f));
    return l << QStringLiteral("CREATE INDEX IF NOT EXISTS SoCustKey ON SoCust(CustKey)");
  }
  // Both composite indexes put SoDate second, so the rows of one CustNo or one CustKey can be
  // found and ordered by date from the index alone.
  if (n == u"SoData")
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS SoDataCustDate ON SoData(CustNo, SoDate)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS SoDataKeyDate ON SoData(CustKey, SoDate)")};
  if (n == u"SoPro")
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS SoProB ON SoPro(ProNo)")};
  if (n == u"SoPrDt")
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS SoPrDtProNo ON SoPrDt(ProNo)")};
  return {};
}

} // namespace

// Linear search where the first case-insensitive match wins; the position is also the column's
// place in the created table.
int TableDef::fieldIndex(const QString &field) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (field.compare(QLatin1String(fields[i].name), Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

QStringList TableDef::fieldNames() const {
  QStringList l;
  for (const FieldDef &f : fields)
    l << QLatin1String(f.name);
  return l;
}

// Built on the first call and kept for the program's life; initialisation of a function-local
// static is thread-safe in C++11, so the reference stays valid for all callers.
const TableDef &SoCustTable() {
  static const TableDef t = makeSoCust();
  return t;
}
const TableDef &SoDataTable() {
  static const TableDef t = makeSoData();
  return t;
}
const TableDef &SoProTable() {
  static const TableDef t = makeSoPro();
  return t;
}
const TableDef &SoPrDtTable() {
  static const TableDef t = makeSoPrDt();
  return t;
}
const TableDef &SomtdbTable() {
  static const TableDef t = makeSomtdb();
  return t;
}

// Tries the five definitions in turn with a case-insensitive compare, so "somtdb" finds SOMTDB.
const TableDef *FindTableDef(const QString &table) {
  for (const TableDef *t : {&SoCustTable(), &SoDataTable(), &SoProTable(), &SoPrDtTable(), &SomtdbTable()})
    if (table.compare(QLatin1String(t->name), Qt::CaseInsensitive) == 0)
      return t;
  return nullptr;
}

// Working and Programme files share the SoPro and SoPrDt definitions, so a change to either table
// affects both kinds. The list order is the order in which tables are created.
QList<const TableDef *> TablesOf(DatabaseKind kind) {
  switch (kind) {
  case DatabaseKind::Working: return {&SoCustTable(), &SoDataTable(), &SoProTable(), &SoPrDtTable()};
  case DatabaseKind::Reference: return {&SomtdbTable()};
  case DatabaseKind::Programme: return {&SoProTable(), &SoPrDtTable()};
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

// Runs only the index statements. On the first failing statement it returns without committing and
// puts that statement's error text in *error.
bool CreateIndexes(QSqlDatabase &db, DatabaseKind kind, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  QSqlQuery q(db);
  for (const TableDef *t : TablesOf(kind)) {
    for (const QString &s : indexSql(*t)) {
      if (!q.exec(s)) {
        if (error)
          *error = q.lastError().text();
        return false;
      }
    }
  }
  return tx.commit(error);
}

// A table that already exists keeps its old columns: fields marked later are not added to it by
// CREATE TABLE IF NOT EXISTS.
bool CreateSchema(QSqlDatabase &db, DatabaseKind kind, QString *error, bool indexes) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  QSqlQuery q(db);
  for (const TableDef *t : TablesOf(kind)) {
    QStringList cols;
    for (const FieldDef &f : t->fields)
      cols << columnSql(*t, f);
    // For SoPrDt this gives CREATE TABLE IF NOT EXISTS "SoPrDt" ("ProNo" VARCHAR(20) COLLATE
    // NOCASE, "ProSubN" ...).
    QStringList statements{QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
                               .arg(QLatin1String(t->name), cols.join(u", "))};
    if (indexes)
      statements += indexSql(*t);
    for (const QString &s : statements) {
      if (!q.exec(s)) {
        if (error)
          *error = q.lastError().text();
        return false;
      }
    }
  }
  return tx.commit(error);
}

// Values are bound and never spliced into the SQL; only names taken from the definition appear in
// the statement text.
bool InsertRow(QSqlDatabase &db, const QString &table, const QVariantMap &values, QString *error,
               qint64 *rowId) {
  const TableDef *t = FindTableDef(table);
  if (!t) {
    if (error)
      *error = QStringLiteral("未知的数据表：%1").arg(table);
    return false;
  }
  QStringList cols, marks;
  QVariantList binds;
  QVariantMap all = values;
  // Of the five definitions, only SoCust and SoData have CustKey.
  if (t->fieldIndex(QStringLiteral("CustKey")) >= 0) {
    // The key travels with the number, whoever writes the row.
    bool hasNo = false, hasKey = false;
    QVariant no;
    // The keys are scanned rather than looked up, because a QVariantMap compares case-sensitively
    // and a caller may write custno or CUSTNO.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      if (it.key().compare(u"CustNo", Qt::CaseInsensitive) == 0) {
        hasNo = true;
        no = it.value();
      }
      hasKey = hasKey || it.key().compare(u"CustKey", Qt::CaseInsensitive) == 0;
    }
    // An explicit CustKey, even a null one, is left untouched; a null CustNo gives a null CustKey.
    if (hasNo && !hasKey)
      all.insert(QStringLiteral("CustKey"), no.isNull() ? QVariant() : QVariant(SubjectNumberKey(no.toString())));
  }
  // The first key with no matching field stops the insert before any SQL runs.
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    const int i = t->fieldIndex(it.key());
    if (i < 0) {
      if (error)
        *error = QStringLiteral("数据表 %1 没有栏位 %2").arg(QLatin1String(t->name), it.key());
      return false;
    }
    // The column is written with the definition's spelling, whatever case the caller used.
    cols << QStringLiteral("\"%1\"").arg(QLatin1String(t->fields[size_t(i)].name));
    marks << QStringLiteral("?");
    binds << it.value();
  }
  QSqlQuery q(db);
  // An empty map inserts a row of column defaults; for SoData that means an assigned MKEY and
  // zeros in SoDate, SoVota, PrtFG and the SO fields.
  const QString sql = cols.isEmpty()
                          ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(QLatin1String(t->name))
                          : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(QLatin1String(t->name), cols.join(u", "), marks.join(u", "));
  if (!q.prepare(sql)) {
    if (error)
      *error = q.lastError().text();
    return false;
  }
  for (const QVariant &v : binds)
    q.addBindValue(v);
  if (!q.exec()) {
    if (error)
      *error = q.lastError().text();
    return false;
  }
  // lastInsertId gives the SQLite rowid, which is MKEY where MKEY is an INTEGER PRIMARY KEY.
  if (rowId)
    *rowId = q.lastInsertId().toLongLong();
  return true;
}
