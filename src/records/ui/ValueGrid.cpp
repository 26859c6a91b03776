/*
 * Builds and fills the 3x13 read-only grid that shows a measurement's 24 values. CreateValueGrid
 * makes every cell and the header texts once, and SetValueGridColumnWidth sizes the grid.
 * ShowValueGrid then rewrites only the value cells, mapping each position to a cell and to a value
 * slot through the model. ValueCellName maps a cell back to its side and meridian label.
 */
#include "records/ui/ValueGrid.h"

#include "base/Format.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
constexpr int kRowHeight = 24;
}

QTableWidget *CreateValueGrid(const MeridianModel &model, int columnWidth, QWidget *parent) {
  auto *grid = new QTableWidget(3, 13, parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #99a; font-size: 14px; } "
                                     "QTableWidget::item:selected { background: #ffe070; color: #000; }"));
  for (int r = 0; r < 3; ++r) {
    grid->setRowHeight(r, kRowHeight);
    for (int c = 0; c < 13; ++c) {
      auto *item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      // Row 0 and column 0 are the header cells. Every other cell can be selected but never
      // edited.
      if (r == 0 || c == 0) {
        item->setBackground(QColor(214, 220, 230));
        item->setForeground(Qt::black);
        // Fixed: neither the keyboard nor a click makes it the current cell.
        item->setFlags(Qt::NoItemFlags);
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      grid->setItem(r, c, item);
    }
  }
  for (int c = 1; c <= 12; ++c) {
    // Column c shows the meridian measured c-th. A meridian number outside 1..12 leaves that
    // header blank.
    const int m = model.MeasuringOrder[size_t(c)];
    grid->item(0, c)->setText(m >= 1 && m <= 12 ? model.MeridianTable[size_t(m)].Name : QString());
  }
  grid->item(1, 0)->setText(QStringLiteral("左  侧"));
  grid->item(2, 0)->setText(QStringLiteral("右  侧"));
  SetValueGridColumnWidth(grid, columnWidth);
  // The height fits the three rows exactly, plus the frame on both sides. For example, a frame of
  // 1 gives 3*24+2 = 74.
  grid->setFixedHeight(3 * kRowHeight + 2 * grid->frameWidth());
  return grid;
}

void SetValueGridColumnWidth(QTableWidget *grid, int columnWidth) {
  for (int c = 0; c < 13; ++c)
    grid->setColumnWidth(c, columnWidth);
  // For example, columnWidth 50 and a frame of 1 give 13*50+2 = 652, which is why the scroll bars
  // can stay off.
  grid->setFixedWidth(13 * columnWidth + 2 * grid->frameWidth());
}

QString ValueCellText(double value) {
  // An unmeasured slot and a true zero therefore look the same: both show as an empty cell.
  return value == 0.0 ? QString() : FormatNumber("%3.1f", value);
}

void ShowValueGrid(QTableWidget *grid, const MeridianModel &model, const SlotArray &values) {
  for (int p = 1; p <= 24; ++p) {
    const GridCell cell = CellOfPosition(p);
    if (QTableWidgetItem *item = grid->item(cell.row, cell.column))
      item->setText(ValueCellText(values[size_t(model.PositionSlot[size_t(p)])]));
  }
}

QString ValueCellName(const MeridianModel &model, int row, int column) {
  const int p = PositionOfCell(row, column);
  // PositionOfCell gives 0 for a header cell, and a header cell gets no name.
  if (p == 0)
    return QString();
  const int m = model.PositionMeridian[size_t(p)];
  const QString side = SideOfPosition(p) == Side::Left ? QStringLiteral("左侧") : QStringLiteral("右侧");
  return m >= 1 && m <= 12 ? side + u' ' + model.MeridianTable[size_t(m)].Name : side;
}
