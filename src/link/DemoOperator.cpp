/*
 * Plays the person at the instrument for the simulator. The constructor draws one random reading
 * for each of 24 points, and phaseChanged answers each simulator phase by scheduling touches and
 * lifts on the SimulatedInstrument. During measurement it touches the current point and moves on
 * after each PointTaken. During calibration it holds the grip at the 200 uA level until the run
 * finishes, fails or goes idle.
 */
#include "link/DemoOperator.h"

#include <cmath>

namespace {
int uniform(std::mt19937 &r, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(r);
}
double uniformReal(std::mt19937 &r, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(r);
}
} // namespace

DemoOperator::DemoOperator(quint32 seed) : m_random(seed) {
  // Positions 1-12 are hand points, 13-24 foot points (six per limb, left
  // first). Hands read higher than feet; the two sides of a meridian agree
  // within a few micro-amperes, with one or two meridians clearly off.
  const double energy = uniformReal(m_random, 45, 85);
  // Index 0 stays unused, so meridian m (1 to 6) indexes directly; points p and p+6 share a
  // meridian, which gives the two sides.
  std::array<double, 7> meridianHand{}, meridianFoot{};
  for (int m = 1; m <= 6; ++m) {
    meridianHand[m] = uniformReal(m_random, 0.8, 1.25);
    meridianFoot[m] = uniformReal(m_random, 0.7, 1.1);
  }
  // One hand meridian and one foot meridian, each drawn at random, get an extra factor of 0.6 to
  // 1.5.
  meridianHand[uniform(m_random, 1, 6)] *= uniformReal(m_random, 0.6, 1.5);
  meridianFoot[uniform(m_random, 1, 6)] *= uniformReal(m_random, 0.6, 1.5);
  for (int p = 1; p <= 24; ++p) {
    const int m = (p - 1) % 6 + 1;
    const double side = uniformReal(m_random, 0.92, 1.08);
    const double v = energy * (p <= 12 ? meridianHand[m] : meridianFoot[m]) * side;
    // Example: energy 60, meridian factor 1.0 and side 1.05 give 63 uA; the result is held to 8 to
    // 180 uA.
    m_profile[p] = std::clamp(v, 8.0, 180.0);
  }
}

double DemoOperator::countsPerMicroamp(const SimulatedInstrument &sim) const {
  // Example: 2000 counts at 200 uA give 10 counts per uA; the result is never below 1.
  return qMax(1.0, sim.countsAt200uA() / 200.0);
}

void DemoOperator::phaseChanged(SimulatedInstrument &sim, SimPhase phase) {
  switch (phase) {
  case SimPhase::WaitingForTouch: {
    // Steps left from the last phase are dropped and the probe lifted first, so an old lift cannot
    // cut the new touch short.
    sim.cancelOperatorSteps();
    sim.lift();
    const double ua = m_profile[m_position] * uniformReal(m_random, 0.98, 1.02);
    // Example: at 10 counts per uA, a 60 uA point reads about 588 to 612 counts, and 600 counts
    // gives noise 2 + 600/250 = 4; the level is kept within 30 to 4095.
    const int level = qBound(30, int(std::lround(ua * countsPerMicroamp(sim))), 4095);
    const int noise = 2 + level / 250;
    const int hold = uniform(m_random, 3000, 3400);
    // Touches after 700 to 1400 ms and lifts after a 3000 to 3400 ms hold; sim is captured by
    // reference, so it must outlive these steps.
    sim.scheduleOperatorStep(uniform(m_random, 700, 1400), [&sim, level, noise, hold] {
      sim.touch(level, noise);
      sim.scheduleOperatorStep(hold, [&sim] { sim.lift(); });
    });
    break;
  }
  case SimPhase::PointTaken:
    if (m_holding) { // calibration finished within tolerance
      m_holding = false;
      sim.scheduleOperatorStep(uniform(m_random, 600, 1000), [&sim] { sim.lift(); });
    } else {
      // Wraps 24 back to 1.
      m_position = m_position % 24 + 1;
    }
    break;
  case SimPhase::CalibrationWaiting: {
    sim.cancelOperatorSteps();
    sim.lift();
    // The wet cotton on the metal grip passes 200 uA.
    const int level = sim.countsAt200uA();
    m_holding = true;
    sim.scheduleOperatorStep(uniform(m_random, 1000, 1600), [&sim, level] { sim.touch(level, 3); });
    break;
  }
  case SimPhase::CalibrationFailed:
  case SimPhase::CalibrationError:
    m_holding = false;
    sim.scheduleOperatorStep(uniform(m_random, 500, 900), [&sim] { sim.lift(); });
    break;
  case SimPhase::Idle:
    // Only a calibration hold is ended here; an Idle phase during measurement leaves the scheduled
    // steps running.
    if (m_holding) {
      m_holding = false;
      sim.cancelOperatorSteps();
      sim.lift();
    }
    break;
  default: break;
  }
}
