/*
 * Lists SoData rows through PagedQueryModel, which counts, sorts and pages them; this class
 * chooses the query and fills in the columns computed from each row.
 */
#include "records/MeasurementQueryModel.h"

#include "records/CalculatedFields.h"
#include "base/DayNumber.h"
#include "base/SubjectNumber.h"

#include <QLocale>

MeasurementQueryModel::MeasurementQueryModel(QObject *parent) : PagedQueryModel(parent) {}

bool MeasurementQueryModel::openAll(QSqlDatabase db) {
  m_birth = 0;
  // No sort field, so rows come by MKEY ascending; m_birth is reset, leaving no birth date for
  // Soa_Age.
  return openStatement(db, QStringLiteral("SoData"), QString(), {}, QString(), false, QStringLiteral("MKEY"));
}

bool MeasurementQueryModel::openByCustNo(QSqlDatabase db) {
  m_birth = 0;
  return openStatement(db, QStringLiteral("SoData"), QString(), {}, QStringLiteral("CustNo"), false,
                       QStringLiteral("MKEY"));
}

bool MeasurementQueryModel::openForSubject(QSqlDatabase db, const QString &custNo, double birth) {
  m_birth = birth;
  // Rows are filtered on CustKey, the key of the number, and come newest first, with MKEY
  // descending breaking ties.
  return openStatement(db, QStringLiteral("SoData"), QStringLiteral("CustKey = ?"), {SubjectNumberKey(custNo)},
                       QStringLiteral("SoDate"), true, QStringLiteral("MKEY"));
}

QStringList MeasurementQueryModel::calculatedFields() const {
  return {QStringLiteral("STNO"),     QStringLiteral("SODATE_C"), QStringLiteral("SODATE_T"),
          QStringLiteral("SOVOTA_C"), QStringLiteral("Soa_Age"),  QStringLiteral("Dta_Avg")};
}

// Matches SO1 to SO24 in any case: "so7" gives 7, "SoDate" fails toInt and "SO25" falls out of
// range.
static bool isPointField(const QString &field) {
  bool ok = false;
  const int k = field.mid(2).toInt(&ok);
  return field.size() >= 3 && field.startsWith(u"SO", Qt::CaseInsensitive) && ok && k >= 1 && k <= 24;
}

QVariant MeasurementQueryModel::display(const QString &field, const QVariant &value) const {
  if (isPointField(field))
    return PointListText(value.toDouble());
  return value;
}

QVariant MeasurementQueryModel::calculated(int row, const QString &field, const QSqlRecord &r,
                                           int role) const {
  // The position in the current list order, counted from one.
  if (field == u"STNO")
    return QString::number(row + 1);
  const double date = r.value(QStringLiteral("SoDate")).toDouble();
  if (field == u"SODATE_C") {
    // Without a date the edit role gets null and the display role an empty text.
    if (!IsDateGiven(date))
      return role == Qt::EditRole ? QVariant() : QVariant(QString());
    return role == Qt::EditRole ? QVariant(DateFromDayNumber(date)) : QVariant(ShortDateText(date));
  }
  if (field == u"SODATE_T") {
    if (!IsDateGiven(date))
      return role == Qt::EditRole ? QVariant() : QVariant(QString());
    return role == Qt::EditRole ? QVariant(FromDayNumber(date).time()) : QVariant(LongTimeText(date));
  }
  if (field == u"SOVOTA_C")
    return ListVotaText(r.value(QStringLiteral("SoVota")).toInt() != 0);
  // m_birth is 0 unless openForSubject or setSubjectBirth gave one.
  if (field == u"Soa_Age")
    return ListAgeText(m_birth, date);
  if (field == u"Dta_Avg") {
    // The average comes from the row's own SO1..SO24 values.
    SlotArray v{};
    for (int k = 1; k <= 24; ++k)
      v[size_t(k)] = r.value(QStringLiteral("SO%1").arg(k)).toDouble();
    return ListAverageText(v);
  }
  return QVariant();
}
