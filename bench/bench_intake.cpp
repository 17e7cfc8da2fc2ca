/*
 * Two intake timings. One walks a generated tree of 10,000 one-byte files with a TDiskScan under a
 * picture mask, with setStatFiles off or on by argument. The other matches four names against a
 * long extension mask. The tree is written once, on the first call to smallTree, and is reused by
 * every later iteration.
 */
#include "intake/TDiskScan.h"
#include "intake/TFileMask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 200 folders of 50 files each, written once per run of the program.
const QString& smallTree() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    for (int f = 0; f < 200; ++f) {
      // Folders are named year/month: f = 25 gives "2002/2", and f = 199 gives "2016/8".
      const QString folder = dir.path() + QStringLiteral("/%1/%2").arg(2000 + f / 12).arg(f % 12 + 1);
      QDir().mkpath(folder);
      for (int i = 0; i < 50; ++i) {
        // Four of every five files get ".JPG" and every fifth ".txt": i = 7 gives "IMG_0007.JPG",
        // i = 10 gives "IMG_0010.txt".
        QFile file(folder + QStringLiteral("/IMG_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 5 ? "JPG" : "txt"));
        if (file.open(QIODevice::WriteOnly)) file.write("x");
      }
    }
    made = true;
  }
  static const QString path = dir.path();
  return path;
}

}  // namespace

// Walking 10,000 files with a picture mask, with and without sizes and dates.
static void BM_DiskScanWalk(benchmark::State& state) {
  const QString& tree = smallTree();
  // Counts every onFileFound call across all iterations, so the items reported are the total over
  // the run.
  qint64 files = 0;
  for (auto _ : state) {
    TDiskScan scan;
    scan.setStartDirectory(tree);
    scan.setFileMask(QStringLiteral("*.jpg;*.png;*.gif;"));
    // Argument 0 turns setStatFiles off, argument 1 turns it on.
    scan.setStatFiles(state.range(0) != 0);
    scan.onFileFound = [&](const QString&, const TDirEntry&) { ++files; };
    benchmark::DoNotOptimize(scan.execute());
  }
  state.SetItemsProcessed(files);
}
BENCHMARK(BM_DiskScanWalk)->Arg(0)->Arg(1);

// Matching names against a mask of all supported formats.
static void BM_FileMaskMatch(benchmark::State& state) {
  const TFileMask mask(QStringLiteral("*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp;*.mp4;*.avi;*.mov;"
                                      "*.mp3;*.wav;*.txt;*.rtf;*.pdf;*.doc;*.htm;*.html;"));
  const QStringList names = {QStringLiteral("IMG_0001.JPG"), QStringLiteral("holiday 2.png"),
                             QStringLiteral("IMG_0002.CR2"), QStringLiteral("notes.txt")};
  // One count per matches call, four per iteration, so the items reported are names matched.
  qint64 n = 0;
  for (auto _ : state)
    for (const QString& name : names) {
      benchmark::DoNotOptimize(mask.matches(name));
      ++n;
    }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_FileMaskMatch);
