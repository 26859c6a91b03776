#pragma once
// The header of the subject and measurement lists shows which list the user
// works in: the active one in orange, RGB(255,159,53) to RGB(255,216,172), the
// other in blue, RGB(213,222,242) to RGB(204,215,238). Shared by the windows
// that show both lists.
class QTableView;

void SetListHeaderActive(QTableView *grid, bool active);
