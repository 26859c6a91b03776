/*
 * Marks a grid's header active or inactive by replacing its whole stylesheet, so repeated calls
 * never stack styles on one another.
 */
#include "records/ui/ListHeader.h"

#include <QHeaderView>
#include <QTableView>

void SetListHeaderActive(QTableView *grid, bool active) {
  const char *gradient = active ? "stop:0 rgb(255,159,53), stop:1 rgb(255,216,172)"
                                : "stop:0 rgb(213,222,242), stop:1 rgb(204,215,238)";
  grid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, %1);"
                     " border: 0px; border-right: 1px solid rgb(160,170,190);"
                     " border-bottom: 1px solid rgb(160,170,190); padding: 2px 4px; }")
          .arg(QLatin1String(gradient)));
  // The state is also kept on the header as a dynamic property, readable without parsing the
  // stylesheet.
  grid->horizontalHeader()->setProperty("activeList", active);
}
