// Time from asking for a picture to seeing it in the picture pane: the fast
// decode shrunk to the pane, and the full-size reload drawn at 100 %. Prints
// the best of the rounds in milliseconds and the decode's scale, for
// scripts/bench-viewer to set beside djpeg at the same scale.
//
//   bench_viewer FILE [WIDTH HEIGHT [ROUNDS]]
#include "viewer/TPictureLoader.h"
#include "viewer/TPictureView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

struct TShown {
  double ms = 0;
  int scale = 0;
};

// One request, from asking to the pane's paint being done.
TShown showOnce(TPictureView& view, const QString& file, TPictureDecoder::TSize size) {
  TPictureLoader loader;
  QEventLoop wait;
  TShown shown;
  QElapsedTimer clock;
  QObject::connect(&loader, &TPictureLoader::loaded, &wait, [&](const QString&, const TDecodedPicture& picture) {
    if (!picture.ok()) {
      std::fprintf(stderr, "cannot decode: %s\n", qPrintable(picture.error));
      QCoreApplication::exit(1);
    }
    view.setImage(picture.image);
    if (size == TPictureDecoder::TSize::Full) view.setZoom(100);
    view.viewport()->repaint();
    shown.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    shown.scale = picture.scale;
    wait.quit();
  });
  clock.start();
  loader.load(file, view.viewport()->size(), size);
  wait.exec();
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_viewer FILE [WIDTH HEIGHT [ROUNDS]]\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int width = argc > 3 ? std::atoi(argv[2]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
  const int rounds = argc > 4 ? std::max(std::atoi(argv[4]), 1) : 5;

  TPictureView view;
  view.setFrameShape(QFrame::NoFrame);
  view.resize(width, height);
  view.show();
  QApplication::processEvents();

  for (const auto size : {TPictureDecoder::TSize::Fast, TPictureDecoder::TSize::Full}) {
    view.setFit(false, true);
    double best = std::numeric_limits<double>::max();
    int scale = 0;
    for (int round = 0; round < rounds; ++round) {
      view.clearPicture();
      const TShown shown = showOnce(view, file, size);
      best = std::min(best, shown.ms);
      scale = shown.scale;
    }
    std::printf("%s %.1f %d\n", size == TPictureDecoder::TSize::Fast ? "fast" : "full", best, scale);
  }
  return 0;
}
