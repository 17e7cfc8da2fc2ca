// Makes the 160-pixel thumbnails of every picture in a folder the way the
// folder list does (worker threads on every core, decoded at a reduced scale,
// stored in the disk cache as JPEG) and prints how many were made.
// scripts/bench-preload times it beside vipsthumbnail and ImageMagick.
//   bench_preload FOLDER CACHE_FOLDER
#include "preload/TThumbDiskCache.h"
#include "preload/TThumbnailLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_preload FOLDER CACHE_FOLDER\n");
    return 2;
  }
  TThumbDiskCache::TOptions cacheOptions;
  cacheOptions.limit = TThumbDiskCache::kNoLimit;
  cacheOptions.jpeg = true;
  TThumbDiskCache cache(cacheOptions);
  if (!cache.setDirectory(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "bench_preload: cannot use the cache folder\n");
    return 1;
  }
  TThumbnailLoader loader(&cache);
  TThumbnailLoader::TOptions options;
  options.shareWithDesktop = false;  // the other tools write one thumbnail per picture too
  loader.setOptions(options);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
    TThumbnailLoader::TRequest request;
    request.name = file.absoluteFilePath();
    request.file = request.name;
    request.modified = file.lastModified();
    loader.preCache(request);
  }
  while (loader.pending() > 0) loader.waitForDone();
  std::printf("%lld thumbnails\n", static_cast<long long>(cache.names().size()));
  return 0;
}
