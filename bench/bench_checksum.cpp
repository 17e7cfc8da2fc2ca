#include "catalog/TFileChecksum.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

// The checksum of one large file, against reading the same file with plain
// read() calls (what "cat FILE >/dev/null" does). The file is TF_BENCH_FILE
// when set (scripts/bench-checksum), else a 256 MiB file made here; both runs
// read it from the page cache.
namespace {

QString benchFile() {
  static QTemporaryDir dir;
  static QString name;
  if (!name.isEmpty()) return name;
  const QByteArray given = qgetenv("TF_BENCH_FILE");
  if (!given.isEmpty()) return name = QString::fromLocal8Bit(given);
  name = dir.filePath(QStringLiteral("big.bin"));
  QFile file(name);
  if (file.open(QIODevice::WriteOnly)) {
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
    for (int i = 0; i < 256; ++i) file.write(block);
  }
  return name;
}

qint64 fileSize() { return QFile(benchFile()).size(); }

}  // namespace

static void BM_GenerateFileCheckSum(benchmark::State& state) {
  const QString name = benchFile();
  for (auto _ : state) benchmark::DoNotOptimize(TFileChecksum::generate(name));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize());
}
// Process CPU time: every thread the checksum might use counts.
BENCHMARK(BM_GenerateFileCheckSum)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

static void BM_ReadOnly(benchmark::State& state) {
  const QByteArray name = QFile::encodeName(benchFile());
  // cat's own buffer size on Linux.
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    const int fd = ::open(name.constData(), O_RDONLY);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) benchmark::DoNotOptimize(buffer.data());
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize());
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
