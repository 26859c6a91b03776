/*
 * A read-only grid with single-row selection over a measurement query, shown through a column
 * model that wraps the query. Opening it for a subject reloads the query and makes the first row
 * current. The current key is read straight from the query's MKEY field of the current row.
 */
#include "records/ui/MeasurementListView.h"
#include "records/ui/ListColumnWidths.h"

#include "records/ListColumnModel.h"
#include "records/MeasurementQueryModel.h"

#include <QHeaderView>

MeasurementListView::MeasurementListView(QWidget *parent)
    : QTableView(parent), m_query(new MeasurementQueryModel(this)),
      m_columns(new MeasurementListColumnModel(m_query, this)) {
  setObjectName(QStringLiteral("MeasurementGrid"));
  setModel(m_columns);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(22);
  horizontalHeader()->setHighlightSections(false);
  FitColumnWidths(this, m_columns->columns());
  // Every model reset reruns the width fit, since new rows may carry longer text.
  connect(m_columns, &QAbstractItemModel::modelReset, this, [this] { FitColumnWidths(this, m_columns->columns()); });
}

bool MeasurementListView::openForSubject(const QSqlDatabase &db, const QString &custNo, double birth) {
  const bool ok = m_query->openForSubject(db, custNo, birth);
  // An empty result leaves no current row, so currentKey then returns 0.
  if (m_query->rowCount() > 0)
    setCurrentIndex(m_columns->index(0, 0));
  return ok;
}

int MeasurementListView::currentRowIndex() const {
  return currentIndex().isValid() ? currentIndex().row() : -1;
}

qint64 MeasurementListView::currentKey() const {
  const int row = currentRowIndex();
  return row < 0 ? 0 : m_query->value(row, QStringLiteral("MKEY")).toLongLong();
}
