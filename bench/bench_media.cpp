// The slideshow's speed: frames per second of each transition effect at
// 1920 x 1080 drawn offscreen, then one slideshow step to a picture already
// read ahead (from the timer's step to the frame painted in the show's
// window). Prints "transition NAME fps N" per effect, then
// "step FILE ms N" (best of the rounds).
//
//   bench_media [FILE [ROUNDS]]
#include "slideshow/TSlideshowView.h"
#include "slideshow/TTransitions.h"
#include "viewer/TPictureLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QImage sample(QColor a, QColor b) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, kWidth, kHeight);
  gradient.setColorAt(0, a);
  gradient.setColorAt(1, b);
  painter.fillRect(image.rect(), gradient);
  return image;
}

// Frames drawn per second over at least half a second of frames.
double fps(int effect, const QImage& from, const QImage& to) {
  QImage frame;
  TTransitions::render(effect, from, to, 0.5, frame);  // the frame's memory is made once
  QElapsedTimer clock;
  clock.start();
  int frames = 0;
  while (clock.elapsed() < 500 || frames < 20) {
    TTransitions::render(effect, from, to, (frames % 60) / 59.0, frame);
    ++frames;
  }
  return frames * 1e9 / static_cast<double>(clock.nsecsElapsed());
}

// Reads file ahead as the slideshow does, then times the step to it.
double step(TSlideshowView& view, const QString& file) {
  TPictureLoader loader;
  loader.preload(file, view.size(), TPictureDecoder::TSize::Fast);
  QEventLoop wait;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
    if (!loader.isPreloading()) wait.quit();
  });
  poll.start(5);
  wait.exec();
  poll.stop();

  double ms = 0;
  QElapsedTimer clock;
  QObject::connect(&loader, &TPictureLoader::loaded, &wait, [&](const QString&, const TDecodedPicture& picture) {
    if (!picture.ok()) {
      std::fprintf(stderr, "cannot decode: %s\n", qPrintable(picture.error));
      QCoreApplication::exit(1);
    }
    view.showPicture(picture.image, 0, 0);
    view.repaint();
    ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    wait.quit();
  });
  clock.start();
  loader.load(file, view.size(), TPictureDecoder::TSize::Fast);
  wait.exec();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QImage from = sample(QColor(200, 60, 20), QColor(20, 40, 90));
  const QImage to = sample(QColor(30, 160, 220), QColor(250, 240, 200));
  for (int effect = 1; effect <= TTransitions::kCount; ++effect)
    std::printf("transition %s fps %.0f\n", qPrintable(TTransitions::name(effect)), fps(effect, from, to));
  std::fflush(stdout);
  if (argc < 2) return 0;

  const QString file = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 5;
  TSlideshowView view;
  view.resize(kWidth, kHeight);
  view.show();
  QApplication::processEvents();
  double best = std::numeric_limits<double>::max();
  for (int round = 0; round < rounds; ++round) best = std::min(best, step(view, file));
  std::printf("step %s ms %.1f\n", qPrintable(file), best);
  return 0;
}
