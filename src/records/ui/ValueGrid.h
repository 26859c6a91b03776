#pragma once
// The 24 values in the measurement window's layout (3 rows x 13 columns: the
// meridian names of the measuring order in the header row, "左  侧" and
// "右  侧" in the side column, hand positions in columns 1..6, foot positions
// in 7..12), as the record browser's detail grid and the manual entry window
// show them. Every cell is centred; values show with "%3.1f", empty for 0.
#include "base/MeridianModel.h"

#include <QString>

class QTableWidget;
class QWidget;

QTableWidget *CreateValueGrid(const MeridianModel &model, int columnWidth, QWidget *parent);
void SetValueGridColumnWidth(QTableWidget *grid, int columnWidth);
QString ValueCellText(double value);
// Writes values[PositionSlot[p]] into the cell of every position p.
void ShowValueGrid(QTableWidget *grid, const MeridianModel &model, const SlotArray &values);
// "左侧 肺经": the side and the meridian of a value cell, for messages.
QString ValueCellName(const MeridianModel &model, int row, int column);
