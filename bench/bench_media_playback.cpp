// Time from opening a film in the viewer's media pane to its first frame
// drawn there. Prints the best of the rounds in milliseconds, for
// scripts/bench-media-playback to set beside ffmpeg decoding the first frame.
//
//   bench_media_playback FILE [ROUNDS]
#include "viewer/TMediaPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_media_playback FILE [ROUNDS]\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 5;

  TMediaPane pane(nullptr);
  pane.resize(1920, 1120);
  pane.show();
  QApplication::processEvents();

  double best = std::numeric_limits<double>::max();
  for (int round = 0; round < rounds; ++round) {
    QEventLoop wait;
    QElapsedTimer clock;
    double shown = -1;
    const auto drawn = QObject::connect(&pane, &TMediaPane::firstFrameShown, &wait, [&] {
      shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      wait.quit();
    });
    const auto failed = QObject::connect(&pane, &TMediaPane::failed, &wait, [&](const QString& message) {
      std::fprintf(stderr, "cannot play: %s\n", qPrintable(message));
      wait.quit();
    });
    QTimer::singleShot(60'000, &wait, &QEventLoop::quit);
    clock.start();
    pane.open(file, {}, TMediaRules::TStart::Now);
    wait.exec();
    QObject::disconnect(drawn);
    QObject::disconnect(failed);
    pane.release();
    if (shown < 0) return 1;
    best = std::min(best, shown);
  }
  std::printf("first-frame %.1f\n", best);
  return 0;
}
