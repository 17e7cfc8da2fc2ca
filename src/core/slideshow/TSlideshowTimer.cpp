/*
 * Maps delay-slider positions to seconds, timer intervals and labels, and drives a single-shot
 * timer that emits step once that delay has passed.
 */
#include "slideshow/TSlideshowTimer.h"

#include <QDateTime>

#include <algorithm>

namespace TSlideshowDelay {

int clamp(int position) {
  return std::clamp(position, 0, kMaxPosition);
}

int seconds(int position) {
  position = clamp(position);
  // Example: position 15 gives 5 * 15 - 40 = 35 s; position 22 gives 60 * 22 - 1140 = 180 s, three
  // minutes.
  if (position <= 10) return position;
  if (position < 20) return 5 * position - 40;
  if (position < kMaxPosition) return 60 * position - 1140;
  return 600;
}

int intervalMs(int position) {
  // Position 0 is 0 s, so the interval is raised to 1 ms.
  return std::max(1, seconds(position) * 1000);
}

bool stepsAtMediaEnd(int position) {
  constexpr int kLongDelayMs = 1500;
  return intervalMs(position) > kLongDelayMs;
}

QString label(int position) {
  const int s = seconds(position);
  if (s < 60) return QStringLiteral("%1 sec").arg(s);
  // Whole minutes only; the trailing space is part of the text.
  return QStringLiteral("%1 min ").arg(s / 60);
}

}  // namespace TSlideshowDelay

TSlideshowTimer::TSlideshowTimer(QObject* parent) : QObject(parent) {
  mTimer.setSingleShot(true);
  // A precise timer, so short delays are not rounded to a coarser tick.
  mTimer.setTimerType(Qt::PreciseTimer);
  connect(&mTimer, &QTimer::timeout, this, &TSlideshowTimer::step);
}

void TSlideshowTimer::setPosition(int position) {
  mPosition = TSlideshowDelay::clamp(position);
  if (!mTimer.isActive()) return;
  // Example: a 10 s delay armed 4 s ago and changed to 3 s restarts at 0 ms and fires at once;
  // changed to 20 s, it runs 16 s more. mArmedAt is not reset, so a later change still counts from
  // the original start.
  const qint64 waited = QDateTime::currentMSecsSinceEpoch() - mArmedAt;
  mTimer.start(static_cast<int>(std::max<qint64>(0, intervalMs() - waited)));
}

void TSlideshowTimer::start() {
  mArmedAt = QDateTime::currentMSecsSinceEpoch();
  mTimer.start(intervalMs());
}

void TSlideshowTimer::stop() {
  mTimer.stop();
}
