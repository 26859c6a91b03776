/*
 * RealClock counts ticks with a started QElapsedTimer and waits by blocking in the event loop.
 * VirtualClock keeps its own millisecond count and a queue of actions ordered by due time, then by
 * scheduling order. Its waits and advance() alternate between processing posted events, running
 * due actions and jumping the count forward.
 */
#include "base/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

// Posted events are sent first, then one pass of processEvents handles the rest without blocking.
void Clock::processPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

RealClock::RealClock(quint32 tickOffset) : m_offset(tickOffset) { m_start.start(); }

// Monotonic, like a tick counter: a change of the system time neither cuts a
// wait short nor stretches it.
quint32 RealClock::tick() const { return quint32(m_start.elapsed()) + m_offset; }

QDateTime RealClock::now() const { return QDateTime::currentDateTime(); }

bool RealClock::waitUntil(const Condition &cond, int timeoutMs) {
  const quint32 start = tick();
  // The timer only wakes the blocking processEvents() below; the event
  // dispatcher sleeps until an event arrives, so no core is spun.
  QTimer wake;
  wake.setSingleShot(true);
  for (;;) {
    if (cond && cond())
      return true;
    const quint32 spent = elapsedSince(start);
    // With a timeout of zero or less the loop ends at once; cond is tested once more so a
    // condition met during the last event pass still counts.
    if (timeoutMs <= 0 || spent >= quint32(timeoutMs))
      return cond ? cond() : false;
    // The timer restarts with the remaining time on each pass, so waking early for another event
    // never lengthens the total wait.
    wake.start(int(quint32(timeoutMs) - spent));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void RealClock::callAfter(int ms, QObject *context, Action action) {
  QTimer::singleShot(qMax(0, ms), context ? context : this, std::move(action));
}

VirtualClock::VirtualClock(quint32 startTick, QDateTime startTime)
    : m_startTick(startTick), m_startTime(std::move(startTime)) {}

void VirtualClock::callAfter(int ms, QObject *context, Action action) {
  // The sequence number breaks ties: actions due in the same millisecond run in the order they
  // were scheduled.
  m_queue.emplace(std::make_pair(m_nowMs + qMax(0, ms), m_seq++),
                  Pending{QPointer<QObject>(context), context != nullptr, std::move(action)});
}

bool VirtualClock::runDue() {
  bool ran = false;
  while (!m_queue.empty() && m_queue.begin()->first.first <= m_nowMs) {
    // The node is taken out before the action runs, so an action that schedules more cannot
    // disturb the iteration.
    auto node = m_queue.extract(m_queue.begin());
    Pending &p = node.mapped();
    // An action given a context runs only while that object still exists; one given none always
    // runs.
    if (!p.hasContext || p.context)
      p.action();
    ran = true;
  }
  return ran;
}

void VirtualClock::advance(int ms) {
  const qint64 target = m_nowMs + qMax(0, ms);
  for (;;) {
    processPending();
    runDue();
    processPending();
    if (m_queue.empty() || m_queue.begin()->first.first > target)
      break;
    // For example, advance(100) from 0 with actions due at 30 and 250 runs the first at 30, then
    // stops the loop and sets the time to 100.
    m_nowMs = qMax(m_nowMs, m_queue.begin()->first.first);
  }
  m_nowMs = target;
  runDue();
  processPending();
}

bool VirtualClock::waitUntil(const Condition &cond, int timeoutMs) {
  const qint64 deadline = m_nowMs + qMax(0, timeoutMs);
  for (;;) {
    processPending();
    // After any action has run, the loop starts again so the events it posted are processed before
    // cond is tested.
    if (runDue())
      continue;
    if (cond && cond())
      return true;
    if (m_nowMs >= deadline)
      return cond ? cond() : false;
    qint64 next = deadline;
    if (!m_queue.empty())
      next = qMin(next, m_queue.begin()->first.first);
    m_nowMs = qMax(m_nowMs, next);
  }
}
