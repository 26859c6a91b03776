/*
 * Builds the shared state object and gives it its own clock, prompter and launcher for any the
 * caller does not pass in. The link, database and sound services are not owned and stay null until
 * a derived class installs them. Tray and balloon calls update the public tray member first and
 * then emit a signal, so a listening window can read the new state.
 */
#include "base/Context.h"

#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "base/SoundSignal.h"

Context::Context(Clock *clock, Prompter *prompter, Launcher *launcher, QObject *parent) : QObject(parent) {
  if (!clock) {
    m_ownClock = std::make_unique<RealClock>();
    clock = m_ownClock.get();
  }
  if (!prompter) {
    // Engine-only programs answer every question with its default; the window
    // library installs the real message box.
    m_ownPrompter = std::make_unique<ScriptedPrompter>(true);
    prompter = m_ownPrompter.get();
  }
  if (!launcher) {
    m_ownLauncher = std::make_unique<SystemLauncher>();
    launcher = m_ownLauncher.get();
  }
  m_clock = clock;
  m_prompter = prompter;
  m_launcher = launcher;
  // Must follow the assignments above, because SetDefaultSettings reads clock().now().
  SetDefaultSettings(); // until the settings file is read
}

Context::~Context() = default;

void Context::installServices(Link *link, Database *database, SoundSignal *sound) {
  m_link = link;
  m_database = database;
  m_sound = sound;
}

// Before installServices has run, m_sound is null and this does nothing.
void Context::sound(int n) {
  if (m_sound)
    m_sound->PlaySound(n);
}

void Context::setPrompter(Prompter *p) {
  // nullptr selects the object held by m_ownPrompter, which exists only when the constructor
  // created it.
  m_prompter = p ? p : m_ownPrompter.get();
}

bool Context::ShowMessageBox(int type, const QString &text) {
  return m_prompter->ask(type, text);
}

void Context::setTray(int image, const QString &hint) {
  tray.image = image;
  tray.hint = hint;
  emit trayChanged();
}

void Context::showBalloon(const QString &title, const QString &text, TrayState::BalloonIcon icon, int ms) {
  tray.balloonVisible = true;
  tray.balloonTitle = title;
  tray.balloonText = text;
  tray.balloonIcon = icon;
  tray.balloonMs = ms;
  // Counts shows only; hideBalloon leaves the count as it is.
  ++tray.balloonCount;
  emit balloonRequested();
}

void Context::hideBalloon() {
  tray.balloonVisible = false;
  // Shares the signal with showBalloon; listeners tell the two apart by balloonVisible.
  emit balloonRequested();
}

void Context::ResetAnalysisView() {
  AnalysisPage = 0;
  ChartGroup = 1;
  // All seven entries are set, index 0 included, although choices use 1..6.
  ChartChoice.fill(1);
}
