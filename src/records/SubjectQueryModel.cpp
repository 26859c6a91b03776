/*
 * Opens SoCust in the paged model, either in rowid order or by the field that SubjectSortField
 * picks from a signed sort code, descending when the code is negative. Five computed columns are
 * filled for each row from the stored fields, and the age is measured against an injected clock.
 */
#include "records/SubjectQueryModel.h"

#include "records/CalculatedFields.h"
#include "base/DayNumber.h"

SubjectQueryModel::SubjectQueryModel(QObject *parent) : PagedQueryModel(parent) {}

bool SubjectQueryModel::openAll(QSqlDatabase db) {
  return openStatement(db, QStringLiteral("SoCust"), QString(), {}, QString(), false,
                       QStringLiteral("rowid"));
}

bool SubjectQueryModel::openSorted(QSqlDatabase db, int sortCode) {
  // Zero is read as -1, as in SubjectList, and the code actually used is kept in m_sortCode.
  if (sortCode == 0)
    sortCode = -1;
  m_sortCode = sortCode;
  return openStatement(db, QStringLiteral("SoCust"), QString(), {}, SubjectSortField(sortCode), sortCode < 0,
                       QStringLiteral("rowid"));
}

QStringList SubjectQueryModel::calculatedFields() const {
  return {QStringLiteral("RENO"), QStringLiteral("Sex_S"), QStringLiteral("DBIRTH_C"),
          QStringLiteral("SoAge"), QStringLiteral("PRESOA_C")};
}

QVariant SubjectQueryModel::calculated(int row, const QString &field, const QSqlRecord &r, int role) const {
  // RENO is the row's 1-based position in the current order, so it changes whenever the list is
  // sorted differently.
  if (field == u"RENO")
    return QString::number(row + 1);
  if (field == u"Sex_S")
    return ListSexText(r.value(QStringLiteral("Sex")).toInt() != 0);
  const double birth = r.value(QStringLiteral("DBirth")).toDouble();
  if (field == u"DBIRTH_C") {
    // When no birth date is given, the edit role returns a null value and the display role an
    // empty string.
    if (!IsDateGiven(birth))
      return role == Qt::EditRole ? QVariant() : QVariant(QString());
    return role == Qt::EditRole ? QVariant(DateFromDayNumber(birth)) : QVariant(ShortDateText(birth));
  }
  if (field == u"SoAge")
    return ListAgeText(birth, ToDayNumber(m_now ? m_now() : QDateTime::currentDateTime()));
  if (field == u"PRESOA_C")
    return ListDateTimeText(r.value(QStringLiteral("PRESOA")).toDouble());
  return QVariant();
}
