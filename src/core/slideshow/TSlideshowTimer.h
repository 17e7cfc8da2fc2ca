#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The slideshow's delay slider: positions 0 to 25 ("SlideshowDelay").
// 0-10 are that many seconds, 11-19 go by five (15 ... 55), 20-24 by a
// minute (1 ... 5 min) and 25 is ten minutes. Pure.
namespace TSlideshowDelay {

constexpr int kMaxPosition = 25;

int clamp(int position);
int seconds(int position);
// The timer's interval: 1 ms for position 0.
int intervalMs(int position);
// "%d sec" below one minute, "%d min " from one minute on.
QString label(int position);
// When a film or song of the show ends: with a delay above 1.5 s the next
// file follows at once, else after the delay.
bool stepsAtMediaEnd(int position);

}  // namespace TSlideshowDelay

// The slideshow's one-shot timer. It is armed after each picture is shown,
// so the delay runs from the end of a display. A delay changed while it is
// armed takes effect at once: the time already waited counts towards the
// new delay (a shorter one may fire straight away). GUI thread.
class TSlideshowTimer : public QObject {
  Q_OBJECT
 public:
  explicit TSlideshowTimer(QObject* parent = nullptr);

  int position() const { return mPosition; }
  // Clamped to 0-25.
  void setPosition(int position);
  int intervalMs() const { return TSlideshowDelay::intervalMs(mPosition); }

  void start();
  void stop();
  bool isActive() const { return mTimer.isActive(); }
  // Milliseconds until the step, -1 when not armed.
  int remainingMs() const { return mTimer.remainingTime(); }

 signals:
  void step();

 private:
  QTimer mTimer;
  int mPosition = 2;
  qint64 mArmedAt = 0;  // msecs since epoch when armed
};
