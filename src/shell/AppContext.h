#pragma once
// The application's context: the shared state of base/Context.h with the
// instrument link and the database it owns. Only the application shell and
// tests construct it; everything below receives a Context&.
#include "base/Context.h"

#include <memory>

class AppContext : public Context {
  Q_OBJECT
public:
  // The context does not own the services passed in; pass nullptr for any of
  // them to get the real implementation (owned by the context).
  explicit AppContext(Clock *clock = nullptr, Prompter *prompter = nullptr, Launcher *launcher = nullptr,
                      QObject *parent = nullptr);
  ~AppContext() override;

private:
  std::unique_ptr<Link> m_ownLink;
  std::unique_ptr<Database> m_ownDatabase;
};
