/*
 * Fills in missing CustKey values and settles subjects whose numbers share one key. In one
 * transaction, UpdateSubjectKeys runs fillKeys on SoCust and then on SoData, and finds keys held
 * by more than one subject. It passes each such key to resolveGroup, which renumbers every subject
 * of the group except the lowest rowid, moves their measurements and recomputes PRESOA. Renames
 * reach the caller only after the commit succeeds.
 */
#include "records/SubjectKeys.h"

#include "base/SubjectNumber.h"
#include "records/Database.h"
#include "records/DbTransaction.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool exec(QSqlDatabase &db, QSqlQuery &q, QString *error) {
  if (q.exec())
    return true;
  if (error)
    *error = DescribeDbError(db, q.lastError());
  return false;
}

bool prepare(QSqlDatabase &db, QSqlQuery &q, const QString &sql, QString *error) {
  if (q.prepare(sql))
    return true;
  if (error)
    *error = DescribeDbError(db, q.lastError());
  return false;
}

// Gives every row of table without a key the key of its number.
bool fillKeys(QSqlDatabase &db, const QString &table, QString *error) {
  QSqlQuery read(db);
  read.setForwardOnly(true);
  if (!prepare(db, read, QStringLiteral("SELECT rowid, CustNo FROM %1 WHERE CustKey IS NULL").arg(table),
               error) ||
      !exec(db, read, error))
    return false;
  // Every row is read before any update, so the SELECT never steps over rows that are being
  // rewritten.
  QList<QPair<qint64, QString>> rows;
  while (read.next())
    rows.append({read.value(0).toLongLong(), read.value(1).toString()});
  read.finish();
  if (rows.isEmpty())
    return true;
  QSqlQuery write(db);
  if (!prepare(db, write, QStringLiteral("UPDATE %1 SET CustKey = ? WHERE rowid = ?").arg(table), error))
    return false;
  for (const auto &[rowid, no] : std::as_const(rows)) {
    write.bindValue(0, SubjectNumberKey(no));
    write.bindValue(1, rowid);
    if (!exec(db, write, error))
      return false;
  }
  return true;
}

struct Member {
  qint64 rowid;
  QString no, name;
  QString newNo; // empty: keeps its number
};

bool keyTaken(QSqlDatabase &db, const QString &key, bool *taken, QString *error) {
  QSqlQuery q(db);
  if (!prepare(db, q, QStringLiteral("SELECT 1 FROM SoCust WHERE CustKey = ? LIMIT 1"), error))
    return false;
  q.addBindValue(key);
  if (!exec(db, q, error))
    return false;
  *taken = q.next();
  return true;
}

bool resolveGroup(QSqlDatabase &db, const QString &key, QList<SubjectRename> *renames, QString *error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!prepare(db, q, QStringLiteral("SELECT rowid, CustNo, Name FROM SoCust WHERE CustKey = ? ORDER BY rowid"),
               error))
    return false;
  q.addBindValue(key);
  if (!exec(db, q, error))
    return false;
  QList<Member> members;
  while (q.next())
    members.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), QString()});
  q.finish();
  if (members.size() < 2)
    return true;

  QSqlQuery renameSubject(db);
  if (!prepare(db, renameSubject, QStringLiteral("UPDATE SoCust SET CustNo = ?, CustKey = ? WHERE rowid = ?"),
               error))
    return false;
  // The member with the lowest rowid keeps its number. Each other member tries n = 2, 3, ... until
  // RenamedSubjectNumber gives a number whose key no subject holds. Each rename is written before
  // the next search, so two members cannot get the same new key.
  for (int i = 1; i < members.size(); ++i) {
    Member &m = members[i];
    for (int n = 2;; ++n) {
      const QString candidate = RenamedSubjectNumber(m.no, n);
      bool taken = false;
      if (!keyTaken(db, SubjectNumberKey(candidate), &taken, error))
        return false;
      if (!taken) {
        m.newNo = candidate;
        break;
      }
    }
    renameSubject.bindValue(0, m.newNo);
    renameSubject.bindValue(1, SubjectNumberKey(m.newNo));
    renameSubject.bindValue(2, m.rowid);
    if (!exec(db, renameSubject, error))
      return false;
    if (renames)
      renames->append({m.no, m.newNo, m.name.trimmed()});
  }

  // A measurement goes with the subject stored under its very spelling;
  // otherwise with the first one of that spelling without blanks; otherwise
  // it stays with the subject that keeps the number.
  QHash<QString, int> exact, trimmed;
  // In exact, a later member overwrites an earlier one with the same spelling; trimmed keeps the
  // first.
  for (int i = 0; i < members.size(); ++i) {
    exact.insert(members[i].no, i);
    if (!trimmed.contains(members[i].no.trimmed()))
      trimmed.insert(members[i].no.trimmed(), i);
  }
  QSqlQuery data(db);
  data.setForwardOnly(true);
  if (!prepare(db, data, QStringLiteral("SELECT rowid, CustNo FROM SoData WHERE CustKey = ?"), error))
    return false;
  data.addBindValue(key);
  if (!exec(db, data, error))
    return false;
  QList<QPair<qint64, int>> moves;
  while (data.next()) {
    const QString no = data.value(1).toString();
    // The fallback 0 stands for the subject that keeps its number, so i > 0 picks the rows to
    // move. With members " A1" and "a1", a measurement stored as "a1" matches exactly and moves
    // with the second.
    const int i = exact.value(no, trimmed.value(no.trimmed(), 0));
    if (i > 0)
      moves.append({data.value(0).toLongLong(), i});
  }
  data.finish();
  QSqlQuery move(db);
  if (!prepare(db, move, QStringLiteral("UPDATE SoData SET CustNo = ?, CustKey = ? WHERE rowid = ?"), error))
    return false;
  for (const auto &[rowid, i] : std::as_const(moves)) {
    move.bindValue(0, members[i].newNo);
    move.bindValue(1, SubjectNumberKey(members[i].newNo));
    move.bindValue(2, rowid);
    if (!exec(db, move, error))
      return false;
  }

  // PRESOA becomes the latest SoDate among the measurements with the subject's key, or 0 when
  // there are none. It is recomputed for every member, including the one that kept its number and
  // may have lost measurements.
  QSqlQuery presoa(db);
  if (!prepare(db, presoa,
               QStringLiteral("UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData WHERE "
                              "SoData.CustKey = SoCust.CustKey), 0) WHERE rowid = ?"),
               error))
    return false;
  for (const Member &m : std::as_const(members)) {
    presoa.bindValue(0, m.rowid);
    if (!exec(db, presoa, error))
      return false;
  }
  return true;
}

} // namespace

bool UpdateSubjectKeys(QSqlDatabase db, QList<SubjectRename> *renames, QString *error) {
  DbTransaction tx(db);
  if (!tx.begin(error))
    return false;
  // Keys are filled first, so the grouping sees every row.
  if (!fillKeys(db, QStringLiteral("SoCust"), error) || !fillKeys(db, QStringLiteral("SoData"), error))
    return false;
  QSqlQuery groups(db);
  groups.setForwardOnly(true);
  if (!prepare(db, groups,
               QStringLiteral("SELECT CustKey FROM SoCust WHERE CustKey IS NOT NULL GROUP BY CustKey "
                              "HAVING COUNT(*) > 1"),
               error) ||
      !exec(db, groups, error))
    return false;
  QStringList keys;
  while (groups.next())
    keys << groups.value(0).toString();
  groups.finish();
  // Renames collect in a local list, so a run that fails before commit reports none.
  QList<SubjectRename> done;
  for (const QString &key : std::as_const(keys))
    if (!resolveGroup(db, key, &done, error))
      return false;
  if (!tx.commit(error))
    return false;
  if (renames)
    *renames += done;
  return true;
}

// Empty when there are no renames; otherwise a heading, then one line per rename with the name,
// the old number and the new one.
QString SubjectRenameText(const QList<SubjectRename> &renames) {
  if (renames.isEmpty())
    return QString();
  QString text = QStringLiteral(
      "下列受测者编号与其他受测者的编号只差字母大小写或前后空白，系统视为同一编号，已改为新编号"
      "（各自的检测资料随之移动）：");
  for (const SubjectRename &r : renames)
    text += QStringLiteral("\n[ %1 ] %2  →  %3").arg(r.name, r.from, r.to);
  return text;
}
