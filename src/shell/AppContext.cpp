/*
 * Builds the base context, then creates the owned link and database and installs them, the link in
 * two of three service slots.
 */
#include "shell/AppContext.h"

#include "link/Link.h"
#include "records/Database.h"

AppContext::AppContext(Clock *clock, Prompter *prompter, Launcher *launcher, QObject *parent)
    : Context(clock, prompter, launcher, parent) {
  m_ownLink = std::make_unique<Link>(*this);
  m_ownDatabase = std::make_unique<Database>();
  installServices(m_ownLink.get(), m_ownDatabase.get(), m_ownLink.get());
}

AppContext::~AppContext() = default;
