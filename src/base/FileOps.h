#pragma once
// File operations that tell why they failed: the system's error number
// (errno), so a message can name the cause (a write-protected medium, a full
// disk, a missing file). 0 means success.
#include <QString>

// Copies from to `to` (replaced when it exists) and, unless told otherwise
// (a scratch copy that is only read and then removed), flushes it to the
// medium before returning; a copy that fails half-way leaves no partial `to`
// behind.
int CopyFileReportingError(const QString &from, const QString &to, bool flush = true);
// Renames in one step, replacing `to` when it exists.
int RenameFileReportingError(const QString &from, const QString &to);
// Removes path when it exists, clearing a read-only attribute first; a
// missing file is no error.
int RemoveFileReportingError(const QString &path);
