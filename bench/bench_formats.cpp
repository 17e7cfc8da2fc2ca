/*
 * Times name classification on one million generated paths after five format records are given
 * their extension lists, counting each result that comes back as Image. The names are built once
 * before the loop, so only the getvkltype calls are timed, and the rate is reported as names per
 * second.
 */
#include "formats/TFormatRegistry.h"

#include <QStringList>

#include <benchmark/benchmark.h>

// Classifying the names of a large scan: one million generated names with a
// mix of known, unknown, upper-case, false and missing extensions.
static void BM_ClassifyNames(benchmark::State& state) {
  TFormatRegistry registry;
  const auto set = [&](VKLType type, const char* list) {
    TFormatRecord record = TFormatRecord::defaults(type);
    record.extensions = QString::fromLatin1(list);
    registry.setFormatRecord(type, record);
  };
  set(VKLType::Image, "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.webp;*.ico;*.tga;");
  set(VKLType::Text, "*.txt;*.csv;*.log;*.md;*.rtf;");
  set(VKLType::Sound, "*.mp3;*.wav;*.ogg;*.flac;*.m4a;*.aac;*.opus;");
  set(VKLType::Video, "*.avi;*.mp4;*.mkv;*.mov;*.mpg;*.webm;");
  set(VKLType::Common, "*.pdf;*.htm;*.html;");

  // Picked by i % 16, so each of the sixteen appears 62,500 times; ".jpg.vkl" gives a double
  // extension, "" none, ".JPG" and ".Flac" mixed case.
  const char* const extensions[] = {".jpg", ".JPG", ".png", ".mp3", ".mp4", ".txt", ".pdf", ".CR2",
                                    ".jpg.vkl", "", ".tiff", ".Flac", ".xyz", ".webm", ".jpeg", ".html"};
  constexpr int kNames = 1000000;
  QStringList names;
  names.reserve(kNames);
  // With i = 12345, the folder is 12345 / 1000 = 12 and 12345 % 16 = 9 picks "", giving
  // "/home/user/Pictures/12/img_12345".
  for (int i = 0; i < kNames; ++i)
    names.append(QStringLiteral("/home/user/Pictures/%1/img_%2").arg(i / 1000).arg(i) +
                 QLatin1String(extensions[i % 16]));

  for (auto _ : state) {
    int images = 0;
    for (const QString& name : names) images += registry.getvkltype(name) == VKLType::Image;
    benchmark::DoNotOptimize(images);
  }
  state.counters["names/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kNames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassifyNames)->Unit(benchmark::kMillisecond);
