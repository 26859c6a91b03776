// sova-jetread FILE [TABLE]: reads a Jet file of the Windows edition and
// writes what it holds to standard output for the program, which runs this
// in a process of its own so that a damaged file can never take it down.
//
// Without TABLE: the user tables. With TABLE: its columns and row count, then
// its rows. Frames, in QDataStream form: quint8 tag and its payload:
//   'T' QStringList tables | 'C' QStringList columns, qint64 rows |
//   'B' QList<QList<QVariant>> rows (a batch) | 'E' QString error (empty: all read).
#include "records/JetReadProtocol.h"
#include "records/JetTableSource.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty() || args.size() > 2 || args.first().startsWith(u'-')) {
    std::fprintf(stderr, "usage: sova-jetread FILE [TABLE]\n");
    return 2;
  }
  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly))
    return 1;
  QDataStream s(&out);
  s.setVersion(kJetReadStreamVersion);
  s << QByteArray(kJetReadMagic);
  QString error;
  std::unique_ptr<JetTableSource> source = JetTableSource::open(args.at(0), &error);
  if (source && args.size() == 1) {
    s << quint8('T') << source->tableNames();
  } else if (source) {
    std::unique_ptr<TableReader> table = source->openTable(args.at(1), &error);
    if (table) {
      const QStringList columns = table->columns();
      s << quint8('C') << columns << qint64(table->rowCount());
      // Rows go in batches: one frame, and one read on the other side, for many.
      constexpr int kBatch = 256;
      QList<QList<QVariant>> batch;
      batch.reserve(kBatch);
      QList<QVariant> row(columns.size());
      while (table->next()) {
        for (int i = 0; i < columns.size(); ++i)
          row[i] = table->value(i);
        batch << row;
        if (batch.size() == kBatch) {
          s << quint8('B') << batch;
          batch.clear();
        }
      }
      if (!batch.isEmpty())
        s << quint8('B') << batch;
      error = table->errorText();
    }
  }
  s << quint8('E') << error;
  out.flush();
  return 0;
}
