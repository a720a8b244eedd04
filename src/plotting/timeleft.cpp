#include "plotting/timeleft.h"

#include <algorithm>
#include <utility>

namespace {

// The model is trusted alone at first; the measured pace takes over fully once
// this much of the model's time is confirmed (a fifth of a short plot).
constexpr double kTrustAfter = 60;

}  // namespace

TimeLeft::TimeLeft(long long totalBytes, double totalSeconds, Clock c, long baud)
    : clock(std::move(c)),
      totalBytes(totalBytes),
      totalSeconds(totalSeconds),
      secondsPerByte(baud > 0 ? 10.0 / baud : 0) {
  start = clock();
  end = start + totalSeconds;
}

void TimeLeft::Start() {
  start = clock();
  end = start + totalSeconds;
}

void TimeLeft::Confirmed(long long b, double modelled, double next) {
  // Told again of the same point: the count-down goes on.
  if (b != bytes || modelled != lastModelled) Reckon(b, modelled);
  least = next > modelled ? std::max(0.0, totalSeconds - next) * pace : 0;
}

void TimeLeft::Reckon(long long b, double modelled) {
  bytes = b;
  lastModelled = modelled;
  const double now = clock();
  const double elapsed = now - start;
  pace = 1;
  if (modelled > 0) {
    const double trust = std::min(1.0, modelled / std::min(kTrustAfter, totalSeconds / 5));
    pace = 1 + trust * (elapsed / modelled - 1);
  }
  end = now + std::max(0.0, totalSeconds - modelled) * pace;
  // A plotter faster than its model (or one without mechanics) still waits for
  // the line.
  end = std::max(end, now + static_cast<double>(totalBytes - std::min(bytes, totalBytes)) *
                                secondsPerByte);
}

int TimeLeft::Percent() const {
  if (totalBytes <= 0) return 0;
  if (bytes >= totalBytes) return 100;
  return static_cast<int>(bytes * 100 / totalBytes);
}

double TimeLeft::SecondsLeft() const { return std::max({0.0, end - clock(), least}); }

bool TimeLeft::Due() {
  const double now = clock();
  if (now - lastShown < kShowEvery) return false;
  lastShown = now;
  return true;
}
