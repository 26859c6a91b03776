#pragma once
// TableSource over a Jet file read in a process of its own (sova-jetread,
// app/sova-jetread.cpp): a file that makes the reader crash, hang or run out
// of memory ends in a message naming the file, never in the program's end.
// OpenTableSource reads every Jet file this way.
//
// The tables, their columns and row counts come with the opening; rows are
// asked for at a reader's first next(), so opening a table only to learn its
// size costs nothing. One process serves the tables one after another.
#include "records/JetReadProtocol.h"
#include "records/TableSource.h"

class JetChildSource : public TableSource {
public:
  ~JetChildSource() override;
  static std::unique_ptr<JetChildSource> open(const QString &path, QString *error);

  QString path() const override;
  QStringList tableNames() const override { return m_tables; }
  std::unique_ptr<TableReader> openTable(const QString &table, QString *error) override;

  // The reading program: $SOVA_JETREAD, else sova-jetread beside this
  // program or where the package installs it (libexec), else the one of the
  // build tree. Empty when none exists.
  static QString ReaderProgram();
  // How long the reader may stay silent before it counts as hung.
  static constexpr int kSilenceMs = 30000;

  struct Shared;

private:
  JetChildSource();
  std::shared_ptr<Shared> m_shared;
  QList<JetListedTable> m_listed;
  QStringList m_tables;
};
