// Content search over the files of a folder, as the Database tab's content
// search reads them: bench_content FOLDER TEXT [ROUNDS]. Prints the median
// wall time in milliseconds and the number of files that hold TEXT (in any
// case, as without Match Case).
#include "search/TFileSearch.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_content FOLDER TEXT [ROUNDS]\n");
    return 2;
  }
  QStringList files;
  QDirIterator all(QString::fromLocal8Bit(argv[1]), QDir::Files, QDirIterator::Subdirectories);
  while (all.hasNext()) files.append(all.next());
  files.sort();
  TFileSearch search;
  search.setSearchText(QString::fromLocal8Bit(argv[2]).toUtf8());
  const int rounds = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 5;
  std::vector<qint64> times;
  int found = 0;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    found = 0;
    for (const QString& file : files) found += search.searchFile(file) ? 1 : 0;
    times.push_back(clock.elapsed());
  }
  std::sort(times.begin(), times.end());
  std::printf("%lld %d\n", static_cast<long long>(times[times.size() / 2]), found);
  return 0;
}
