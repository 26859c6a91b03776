#pragma once
// The lists' column widths are minimums: a column is widened to the longest
// text of the rows on the first screens (a 15-character number,
// a date in a long format), so nothing is cut off whatever the locale.
#include "records/ListColumnModel.h"

class QTableView;

void FitColumnWidths(QTableView *view, const QList<ListColumn> &columns, int rowsToMeasure = 60);
