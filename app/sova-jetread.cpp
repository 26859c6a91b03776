// sova-jetread FILE: reads a Jet file of the Windows edition for the program,
// which runs this in a process of its own so that a damaged file can never
// take it down. Writes the file's tables, then the rows of each table asked
// for on standard input (records/JetReadProtocol.h). One process serves every
// table of a file: starting one costs more than reading a small table.
#include "records/JetDatabase.h"
#include "records/JetReadProtocol.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Frames go out once this much is gathered: few writes, yet the program can
// insert the first rows while later ones are read.
constexpr qsizetype kFlushBytes = 64 * 1024;

bool WriteOut(JetFrameWriter &w) {
  const char *p = w.bytes().constData();
  qsizetype left = w.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    left -= n;
  }
  w.clear();
  return true;
}

void WriteEnd(JetFrameWriter &w, const QString &error) {
  w.begin('E');
  w.text(error);
  w.end();
}

// The rows of one table, in frames of many rows, then its end.
bool WriteRows(JetFrameWriter &w, JetTable &table) {
  qsizetype countAt = -1;
  quint32 rows = 0;
  auto close = [&] {
    w.setU32(countAt, rows);
    w.end();
    countAt = -1;
    rows = 0;
  };
  while (table.next()) {
    if (countAt < 0) {
      w.begin('R');
      countAt = w.size();
      w.u32(0);
    }
    for (const QVariant &v : table.values())
      w.value(v);
    ++rows;
    if (w.size() >= kFlushBytes) {
      close();
      if (!WriteOut(w))
        return false;
    }
  }
  if (countAt >= 0)
    close();
  WriteEnd(w, table.errorText());
  return WriteOut(w);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() != 1 || args.first().startsWith(u'-')) {
    std::fprintf(stderr, "usage: sova-jetread FILE\n"
                         "  then table numbers (as listed), one a line, on standard input\n");
    return 2;
  }
  JetFrameWriter w;
  JetDatabase db;
  if (!db.open(args.first())) {
    WriteEnd(w, db.errorText());
  } else {
    w.begin('L');
    const QStringList tables = db.tableNames();
    w.u32(quint32(tables.size()));
    for (const QString &name : tables) {
      w.text(name);
      const std::unique_ptr<JetTable> t = db.openTable(name);
      w.u8(t ? 1 : 0);
      if (!t) {
        w.text(db.errorText());
        continue;
      }
      w.i64(t->rowCount());
      w.u32(quint32(t->columns().size()));
      for (const JetColumn &c : t->columns())
        w.text(c.name);
    }
    w.end();
  }
  if (::write(STDOUT_FILENO, kJetReadMagic, kJetReadMagicSize) != kJetReadMagicSize || !WriteOut(w))
    return 1;
  if (!db.isOpen())
    return 0;

  char *line = nullptr;
  size_t capacity = 0;
  while (::getline(&line, &capacity, stdin) > 0) {
    char *end = nullptr;
    const long index = std::strtol(line, &end, 10);
    const QStringList tables = db.tableNames();
    std::unique_ptr<JetTable> t =
        end != line && index >= 0 && index < tables.size() ? db.openTable(tables.at(int(index))) : nullptr;
    if (!t) {
      WriteEnd(w, db.errorText().isEmpty() ? QStringLiteral("没有第 %1 个数据表。").arg(QString::fromLatin1(line).trimmed())
                                           : db.errorText());
      if (!WriteOut(w))
        break;
      continue;
    }
    if (!WriteRows(w, *t))
      break;
  }
  std::free(line);
  return 0;
}
