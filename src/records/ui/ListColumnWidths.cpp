/*
 * Widens each grid column that both the list and the model have to the larger of its listed
 * minimum and its widest measured cell.
 */
#include "records/ui/ListColumnWidths.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QTableView>

void FitColumnWidths(QTableView *view, const QList<ListColumn> &columns, int rowsToMeasure) {
  QAbstractItemModel *model = view->model();
  if (!model)
    return;
  const QFontMetrics cell(view->font());
  constexpr int kPadding = 12;
  const int rows = qMin(model->rowCount(), rowsToMeasure);
  for (int c = 0; c < columns.size() && c < model->columnCount(); ++c) {
    int width = columns.at(c).width;
    for (int r = 0; r < rows; ++r)
      width = qMax(width, cell.horizontalAdvance(model->index(r, c).data().toString()) + kPadding);
    view->setColumnWidth(c, width);
  }
}
