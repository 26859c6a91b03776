/*
 * Maps SoCust subject rows and SoData measurement rows to typed records and carries out the reads
 * and writes on them. Every statement goes through run, which prepares it, binds the values in
 * order and puts the driver's message in *error. A subject is found by CustKey, the
 * SubjectNumberKey of its number, usually through subjectRow, which also tells whether the lookup
 * itself failed. Writes that touch several rows open a DbTransaction and return before tx.commit
 * on any failure. Writes that change measurements then bring the subject's PRESOA, its latest
 * SoDate, up to date, either by raising it or by recomputing it with kPresoaToLatest.
 */
#include "records/RecordStore.h"

#include "base/SubjectNumber.h"
#include "records/Database.h"
#include "records/DbTransaction.h"
#include "records/StabilityText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// error may be null; a failure is then told only by the false result.
bool run(const QSqlDatabase &db, QSqlQuery &q, const QString &sql, const QVariantList &binds,
         QString *error) {
  if (!q.prepare(sql)) {
    if (error)
      *error = DescribeDbError(db, q.lastError());
    return false;
  }
  for (const QVariant &v : binds)
    q.addBindValue(v);
  if (!q.exec()) {
    if (error)
      *error = DescribeDbError(db, q.lastError());
    return false;
  }
  return true;
}

QString soName(int k) {
  return QStringLiteral("SO%1").arg(k);
}

// Bound twice with the subject's key.
const QString kPresoaToLatest = QStringLiteral(
    "UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData WHERE SoData.CustKey = ?), 0) "
    "WHERE CustKey = ?");

// The seventeen values line up one by one with kSubjectColumns and with the SET list of
// UpdateSubject. Every text except Memo is trimmed, yes/no fields become 1 or 0, and CustKey is
// computed by SubjectNumberKey from s.CustNo.
QVariantList subjectValues(const SubjectRecord &s) {
  return {s.CustNo.trimmed(), SubjectNumberKey(s.CustNo), s.Name.trimmed(),
          s.Sex ? 1 : 0,      s.DBirth,
          s.Addr.trimmed(),   s.Tel.trimmed(),
          s.Tel2.trimmed(),   s.Tel3.trimmed(),
          s.EMail.trimmed(),  s.Memo,
          s.BType.trimmed(),  s.Height,
          s.Weight,           s.CustCat.trimmed(),
          s.CustFG.trimmed(), s.PrtFG ? 1 : 0};
}
const QString kSubjectColumns =
    QStringLiteral("CustNo, CustKey, Name, Sex, DBirth, Addr, Tel, Tel2, Tel3, EMail, Memo, BType, Height, Weight, "
                   "CustCat, CustFG, PrtFG");

// rowid of the subject numbered custNo as numbers compare (base/SubjectNumber.h).
std::optional<qint64> subjectRow(QSqlDatabase &db, const QString &custNo, QString *error, bool *failed) {
  // *failed tells a query failure (with *error already set) apart from no such subject, since both
  // give nullopt. ORDER BY rowid picks the oldest row when several rows share one key.
  QSqlQuery q(db);
  *failed = false;
  if (!run(db, q, QStringLiteral("SELECT rowid FROM SoCust WHERE CustKey = ? ORDER BY rowid LIMIT 1"),
           {SubjectNumberKey(custNo)}, error)) {
    *failed = true;
    return std::nullopt;
  }
  if (q.next())
    return q.value(0).toLongLong();
  return std::nullopt;
}

} // namespace

// Missing or NULL fields come out as empty, 0 or false through QVariant's conversions.
SubjectRecord SubjectRecord::fromSql(const QSqlRecord &r) {
  SubjectRecord s;
  s.CustNo = r.value(QStringLiteral("CustNo")).toString();
  s.Name = r.value(QStringLiteral("Name")).toString();
  s.Sex = r.value(QStringLiteral("Sex")).toInt() != 0;
  s.DBirth = r.value(QStringLiteral("DBirth")).toDouble();
  s.Addr = r.value(QStringLiteral("Addr")).toString();
  s.Tel = r.value(QStringLiteral("Tel")).toString();
  s.Tel2 = r.value(QStringLiteral("Tel2")).toString();
  s.Tel3 = r.value(QStringLiteral("Tel3")).toString();
  s.EMail = r.value(QStringLiteral("EMail")).toString();
  s.Memo = r.value(QStringLiteral("Memo")).toString();
  s.PRESOA = r.value(QStringLiteral("PRESOA")).toDouble();
  s.BType = r.value(QStringLiteral("BType")).toString();
  s.Height = r.value(QStringLiteral("Height")).toDouble();
  s.Weight = r.value(QStringLiteral("Weight")).toDouble();
  s.CustCat = r.value(QStringLiteral("CustCat")).toString();
  s.CustFG = r.value(QStringLiteral("CustFG")).toString();
  s.PrtFG = r.value(QStringLiteral("PrtFG")).toInt() != 0;
  return s;
}

// Copies only the fields a Subject has; PRESOA, Memo, BType, Height, Weight, CustCat, CustFG and
// PrtFG keep their defaults.
SubjectRecord SubjectRecord::fromSubject(const Subject &su) {
  SubjectRecord s;
  s.CustNo = su.CustNo;
  s.Name = su.Name;
  s.Sex = su.MaleSubject;
  s.DBirth = su.BirthDate;
  s.Addr = su.Addr;
  s.Tel = su.Tel;
  s.Tel2 = su.Tel2;
  s.Tel3 = su.Tel3;
  s.EMail = su.EMail;
  return s;
}

Subject SubjectRecord::toSubject() const {
  Subject s;
  s.CustNo = CustNo;
  s.Name = Name;
  s.MaleSubject = Sex;
  s.BirthDate = DBirth;
  s.Addr = Addr;
  s.Tel = Tel;
  s.Tel2 = Tel2;
  s.Tel3 = Tel3;
  s.EMail = EMail;
  return s;
}

MeasurementRecord MeasurementRecord::fromSql(const QSqlRecord &r) {
  MeasurementRecord m;
  m.MKEY = r.value(QStringLiteral("MKEY")).toLongLong();
  m.CustNo = r.value(QStringLiteral("CustNo")).toString();
  m.SoDate = r.value(QStringLiteral("SoDate")).toDouble();
  m.SoVota = r.value(QStringLiteral("SoVota")).toInt() != 0;
  for (int k = 1; k <= 24; ++k)
    m.SO[size_t(k)] = r.value(soName(k)).toDouble();
  m.MEMO1 = r.value(QStringLiteral("MEMO1")).toString();
  m.MEMO2 = r.value(QStringLiteral("MEMO2")).toString();
  m.STD = r.value(QStringLiteral("STD")).toString();
  m.AutoKey = r.value(QStringLiteral("AutoKey")).toString();
  m.PrtFG = r.value(QStringLiteral("PrtFG")).toInt() != 0;
  return m;
}

// SO[0] is cleared because only slots 1..24 are stored; MEMO2, AutoKey and PrtFG keep their
// defaults.
MeasurementRecord MeasurementRecord::fromMeasurement(const Measurement &me, const QString &custNo) {
  MeasurementRecord m;
  m.MKEY = me.StoredKey;
  m.CustNo = custNo;
  m.SoDate = me.MeasurementDate;
  m.SoVota = me.HighPotential;
  m.SO = me.PointValue;
  m.SO[0] = 0;
  m.MEMO1 = me.Note.join(u'\n');
  m.STD = BuildStabilityText(me.Stability);
  return m;
}

Measurement MeasurementRecord::toMeasurement() const {
  Measurement me;
  me.MeasurementDate = SoDate;
  me.HighPotential = SoVota;
  // An empty MEMO1 gives no lines rather than one empty line. CRLF, CR and LF all split, so notes
  // with any of these line ends read back as lines.
  me.Note = MEMO1.isEmpty() ? QStringList() : MEMO1.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  me.PointValue = SO;
  me.Stability = ParseStabilityText(STD);
  me.StoredKey = int(MKEY);
  me.PointsTaken = 0;
  return me;
}

std::optional<SubjectRecord> FindSubject(QSqlDatabase db, const QString &custNo, QString *error) {
  QSqlQuery q(db);
  if (!run(db, q, QStringLiteral("SELECT * FROM SoCust WHERE CustKey = ? ORDER BY rowid LIMIT 1"),
           {SubjectNumberKey(custNo)}, error))
    return std::nullopt;
  if (!q.next())
    return std::nullopt;
  return SubjectRecord::fromSql(q.record());
}

std::optional<MeasurementRecord> FindMeasurement(QSqlDatabase db, qint64 mkey, QString *error) {
  QSqlQuery q(db);
  if (!run(db, q, QStringLiteral("SELECT * FROM SoData WHERE MKEY = ?"), {mkey}, error) || !q.next())
    return std::nullopt;
  return MeasurementRecord::fromSql(q.record());
}

QList<MeasurementRecord> MeasurementsOf(QSqlDatabase db, const QString &custNo, QString *error) {
  QList<MeasurementRecord> list;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Newest first; MKEY breaks ties between measurements with the same SoDate.
  if (!run(db, q, QStringLiteral("SELECT * FROM SoData WHERE CustKey = ? ORDER BY SoDate DESC, MKEY DESC"),
           {SubjectNumberKey(custNo)}, error))
    return list;
  while (q.next())
    list << MeasurementRecord::fromSql(q.record());
  return list;
}

int CountSubjects(QSqlDatabase db) {
  QSqlQuery q(db);
  // A failed query and an empty table both give 0.
  return q.exec(QStringLiteral("SELECT COUNT(*) FROM SoCust")) && q.next() ? q.value(0).toInt() : 0;
}

int CountMeasurements(QSqlDatabase db, const QString &custNo) {
  QSqlQuery q(db);
  return run(db, q, QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustKey = ?"), {SubjectNumberKey(custNo)},
             nullptr) &&
                 q.next()
             ? q.value(0).toInt()
             : 0;
}

bool InsertSubject(QSqlDatabase db, const SubjectRecord &s, QString *error) {
  const QString no = s.CustNo.trimmed();
  // The check runs on the trimmed number, so a number made only of blanks is refused too.
  if (no.isEmpty()) {
    if (error)
      *error = QStringLiteral("受测者编号不可空白。");
    return false;
  }
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  bool failed = false;
  // A found row means the number is taken. When the lookup failed, run has already written *error,
  // so the taken message is set only when the lookup succeeded.
  if (subjectRow(db, no, error, &failed) || failed) {
    if (!failed && error)
      *error = QStringLiteral("受测者编号 %1 已经使用。").arg(no);
    return false;
  }
  QSqlQuery q(db);
  QVariantList values = subjectValues(s);
  // PRESOA is the eighteenth value, matching the eighteen marks; UpdateSubject never writes it.
  values << s.PRESOA;
  if (!run(db, q,
           QStringLiteral(
               "INSERT INTO SoCust (%1, PRESOA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
               .arg(kSubjectColumns),
           values, error))
    return false;
  return tx.commit(error);
}

bool UpdateSubject(QSqlDatabase db, const QString &oldCustNo, const SubjectRecord &s, QString *error) {
  const QString no = s.CustNo.trimmed();
  if (no.isEmpty()) {
    if (error)
      *error = QStringLiteral("受测者编号不可空白。");
    return false;
  }
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  bool failed = false;
  const std::optional<qint64> row = subjectRow(db, oldCustNo, error, &failed);
  if (failed)
    return false;
  if (!row) {
    if (error)
      *error = QStringLiteral("找不到受测者 %1。").arg(oldCustNo);
    return false;
  }
  QSqlQuery q(db);
  // The subject's own row is excluded, so keeping the number, or changing it to a spelling with
  // the same key, passes; only another subject with that key causes a refusal.
  if (!run(db, q, QStringLiteral("SELECT 1 FROM SoCust WHERE CustKey = ? AND rowid <> ? LIMIT 1"),
           {SubjectNumberKey(no), *row}, error))
    return false;
  if (q.next()) {
    if (error)
      *error = QStringLiteral("受测者编号 %1 已经使用。").arg(no);
    return false;
  }
  // The measurements first, while the row still has the old key.
  if (no != oldCustNo &&
      !run(db, q,
           QStringLiteral("UPDATE SoData SET CustNo = ?, CustKey = ? WHERE CustKey = "
                          "(SELECT CustKey FROM SoCust WHERE rowid = ?)"),
           {no, SubjectNumberKey(no), *row}, error))
    return false;
  // The rowid is bound last, for the WHERE clause. PRESOA is not in the SET list, so it keeps its
  // value.
  QVariantList values = subjectValues(s);
  values << *row;
  if (!run(db, q,
           QStringLiteral(
               "UPDATE SoCust SET CustNo = ?, CustKey = ?, Name = ?, Sex = ?, DBirth = ?, Addr = ?, Tel = ?, "
               "Tel2 = ?, "
               "Tel3 = ?, EMail = ?, Memo = ?, BType = ?, Height = ?, Weight = ?, CustCat = ?, "
               "CustFG = ?, PrtFG = ? WHERE rowid = ?"),
           values, error))
    return false;
  return tx.commit(error);
}

bool DeleteSubject(QSqlDatabase db, const QString &custNo, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  bool failed = false;
  const std::optional<qint64> row = subjectRow(db, custNo, error, &failed);
  if (failed)
    return false;
  QSqlQuery q(db);
  // Measurements are deleted by key even when no subject row was found; the call then still
  // commits and returns true.
  if (!run(db, q, QStringLiteral("DELETE FROM SoData WHERE CustKey = ?"), {SubjectNumberKey(custNo)}, error))
    return false;
  if (row && !run(db, q, QStringLiteral("DELETE FROM SoCust WHERE rowid = ?"), {*row}, error))
    return false;
  return tx.commit(error);
}

qint64 AppendMeasurement(QSqlDatabase db, const MeasurementRecord &m, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return 0;
  // Every measurement belongs to an existing subject.
  bool failed = false;
  const std::optional<qint64> subject = subjectRow(db, m.CustNo, error, &failed);
  if (!subject) {
    if (!failed && error)
      *error = QStringLiteral("找不到受测者 %1。").arg(m.CustNo.trimmed());
    return 0;
  }
  QSqlQuery q(db);
  // Stored under the subject's own spelling of the number.
  if (!run(db, q, QStringLiteral("SELECT CustNo FROM SoCust WHERE rowid = ?"), {*subject}, error) || !q.next())
    return 0;
  // The subject's stored number is used, so a measurement given under another spelling with the
  // same key is stored under the subject's own spelling.
  const QString no = q.value(0).toString();
  QStringList cols{QStringLiteral("CustNo"), QStringLiteral("CustKey"), QStringLiteral("SoDate"),
                   QStringLiteral("SoVota")};
  // Columns and values are built side by side, 4 first, then SO1..SO24, then 5 more, 33 in all;
  // marks gets one ? for each column.
  QVariantList values{no, SubjectNumberKey(no), m.SoDate, m.SoVota ? 1 : 0};
  for (int k = 1; k <= 24; ++k) {
    cols << soName(k);
    values << m.SO[size_t(k)];
  }
  cols << QStringLiteral("MEMO1") << QStringLiteral("MEMO2") << QStringLiteral("STD")
       << QStringLiteral("AutoKey") << QStringLiteral("PrtFG");
  values << m.MEMO1 << m.MEMO2 << m.STD << m.AutoKey << (m.PrtFG ? 1 : 0);
  QStringList marks;
  for (int i = 0; i < cols.size(); ++i)
    marks << QStringLiteral("?");
  if (!run(db, q,
           QStringLiteral("INSERT INTO SoData (%1) VALUES (%2)").arg(cols.join(u", "), marks.join(u", ")),
           values, error))
    return 0;
  // Read right after the INSERT, before q runs the PRESOA statement.
  const qint64 key = q.lastInsertId().toLongLong();
  // PRESOA only rises: with PRESOA 45000, a SoDate of 45010 sets it to 45010, while 44990 changes
  // nothing.
  if (!run(db, q, QStringLiteral("UPDATE SoCust SET PRESOA = ? WHERE rowid = ? AND PRESOA < ?"),
           {m.SoDate, *subject, m.SoDate}, error))
    return 0;
  // A failed commit also gives 0, the same result as any other failure.
  return tx.commit(error) ? key : 0;
}

bool UpdateMeasurement(QSqlDatabase db, const MeasurementRecord &m, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  QSqlQuery q(db);
  // The owner's CustKey is read first, so PRESOA can be recomputed after the rewrite.
  if (!run(db, q, QStringLiteral("SELECT CustKey FROM SoData WHERE MKEY = ?"), {m.MKEY}, error))
    return false;
  if (!q.next()) {
    if (error)
      *error = QStringLiteral("找不到这笔经络能量数据。");
    return false;
  }
  const QString key = q.value(0).toString();
  QStringList sets{QStringLiteral("SoDate = ?"), QStringLiteral("SoVota = ?"), QStringLiteral("MEMO1 = ?")};
  QVariantList values{m.SoDate, m.SoVota ? 1 : 0, m.MEMO1};
  for (int k = 1; k <= 24; ++k) {
    sets << soName(k) + QStringLiteral(" = ?");
    values << m.SO[size_t(k)];
  }
  values << m.MKEY;
  // PRESOA is recomputed rather than raised, because moving a date earlier can lower the subject's
  // latest date.
  if (!run(db, q, QStringLiteral("UPDATE SoData SET %1 WHERE MKEY = ?").arg(sets.join(u", ")), values,
           error) ||
      !run(db, q, kPresoaToLatest, {key, key}, error))
    return false;
  return tx.commit(error);
}

// One statement, with no transaction; numRowsAffected of 0 is taken to mean no row has that MKEY.
bool UpdateMeasurementNote(QSqlDatabase db, qint64 mkey, const QString &memo1, QString *error) {
  QSqlQuery q(db);
  if (!run(db, q, QStringLiteral("UPDATE SoData SET MEMO1 = ? WHERE MKEY = ?"), {memo1, mkey}, error))
    return false;
  if (q.numRowsAffected() == 0) {
    if (error)
      *error = QStringLiteral("找不到这笔经络能量数据。");
    return false;
  }
  return true;
}

bool DeleteMeasurement(QSqlDatabase db, qint64 mkey, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  QSqlQuery q(db);
  // The key has to be read before the DELETE, because afterwards the row that names the owner is
  // gone.
  if (!run(db, q, QStringLiteral("SELECT CustKey FROM SoData WHERE MKEY = ?"), {mkey}, error))
    return false;
  if (!q.next())
    return tx.commit(error); // already gone
  const QString key = q.value(0).toString();
  if (!run(db, q, QStringLiteral("DELETE FROM SoData WHERE MKEY = ?"), {mkey}, error) ||
      !run(db, q, kPresoaToLatest, {key, key}, error))
    return false;
  return tx.commit(error);
}

bool SetPresoaToLatest(QSqlDatabase db, const QString &custNo, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  QSqlQuery q(db);
  // Computed once and bound twice, for the subquery and for the WHERE clause.
  const QString key = SubjectNumberKey(custNo);
  if (!run(db, q, kPresoaToLatest, {key, key}, error))
    return false;
  return tx.commit(error);
}

bool RecomputeAllPresoa(QSqlDatabase db, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  QSqlQuery q(db);
  // One correlated statement updates every subject; subjects with no measurements get 0 through
  // COALESCE.
  if (!run(db, q,
           QStringLiteral("UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData "
                          "WHERE SoData.CustKey = SoCust.CustKey), 0)"),
           {}, error))
    return false;
  return tx.commit(error);
}
