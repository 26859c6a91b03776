#pragma once
// Keeps the subject-number keys (column CustKey of SoCust and SoData, see
// base/SubjectNumber.h) of a working database complete and the numbers
// unique as the program compares them.
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct SubjectRename {
  QString from, to; // the number as it was stored, and its new spelling
  QString name;
};

// One transaction: rows without a key get one; of subjects whose numbers are
// one number to the program, the earliest row keeps it and the others are
// renamed (RenamedSubjectNumber), each taking along the measurements stored
// under its own spelling; PRESOA follows for every subject touched. Cheap
// when there is nothing to do (indexed lookups only).
bool UpdateSubjectKeys(QSqlDatabase db, QList<SubjectRename> *renames, QString *error);

// The message that lists the renames (empty when there are none).
QString SubjectRenameText(const QList<SubjectRename> &renames);
