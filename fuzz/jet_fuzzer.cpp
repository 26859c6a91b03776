// libFuzzer target for the Jet reader (records/JetDatabase.h, JetTable.h):
// every input is written to a file, opened and read table by table, row by
// row, as sova-jetread reads an old database. Built and run by
// scripts/fuzz-jet with AddressSanitizer and UndefinedBehaviorSanitizer; never
// part of the normal build.
#include "records/JetDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // libmdb reads files only: one scratch file per fuzzing process.
  static const QString path = QStringLiteral("/dev/shm/sova-jet-fuzz-%1.mdb").arg(::getpid());
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
  }
  JetDatabase db;
  if (db.open(path)) {
    for (const QString &table : db.tableNames()) {
      std::unique_ptr<JetTable> t = db.openTable(table);
      if (!t)
        continue;
      for (int rows = 0; rows < 100000 && t->next(); ++rows) {
        for (int c = 0; c < t->columns().size(); ++c)
          (void)t->value(c).isNull();
      }
    }
  }
  return 0;
}
