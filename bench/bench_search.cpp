// Times the Database tab's searches on a catalog made by make_search_catalog,
// as the program runs them (own read connection, rows read into the list's
// records), and prints one line per query: name, median wall milliseconds,
// median CPU milliseconds, rows.
//   bench_search DIR [ROUNDS]
// scripts/bench-search runs the same questions as hand-written SQL in the
// sqlite3 shell and prints both with their ratio.
#include "search/TCatalogSearch.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TSearchQuery keywords(TSearchQuery::Method method, QList<qint64> ids, QList<qint64> excluded = {}) {
  TSearchQuery query;
  query.method = method;
  query.keywords = std::move(ids);
  query.excluded = std::move(excluded);
  return query;
}

TSearchQuery text(TSearchQuery::Field field, const QString& value) {
  TSearchQuery query;
  query.method = TSearchQuery::Method::Text;
  query.field = field;
  query.text = value;
  return query;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_search DIR [ROUNDS]\n");
    return 2;
  }
  TSearchSource source;
  source.directory = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  TSearchQuery dated;
  dated.dbMode = TSearchQuery::DBMode::AllFiles;
  dated.filter.useAfter = dated.filter.useBefore = true;
  dated.filter.after = QDate(2020, 1, 1);
  dated.filter.before = QDate(2020, 12, 31);
  dated.filter.useMinSize = true;
  dated.filter.minSize = 7000000;
  dated.filter.minUnit = TDBFilter::SizeUnit::Bytes;

  using M = TSearchQuery::Method;
  const std::vector<std::pair<const char*, TSearchQuery>> queries = {
      {"any3", keywords(M::AnyKeywords, {17, 523, 1999})},
      {"all3", keywords(M::AllKeywords, {17, 67, 117})},  // one group's keywords: some files carry all three
      {"any3-exclude", keywords(M::AnyKeywords, {17, 523, 1999}, {42})},
      {"name", text(TSearchQuery::Field::Filename, QStringLiteral("12345"))},
      {"description", text(TSearchQuery::Field::Description, QStringLiteral("café zürich"))},
      {"date+size", dated},
  };
  for (const auto& [name, query] : queries) {
    std::vector<double> times;
    std::vector<double> cpu;
    qsizetype count = 0;
    // Round 0 brings the pages into the system's cache and is not counted.
    for (int r = 0; r <= rounds; ++r) {
      QList<TSearchRow> rows;
      QElapsedTimer timer;
      const double cpuStart = cpuMs();
      timer.start();
      if (TStatus status = TCatalogSearch::run(source, query, rows); !status) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(status.message()));
        return 2;
      }
      if (r > 0) {
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
      }
      count = rows.size();
    }
    std::printf("%s %.2f %.2f %lld\n", name, median(times), median(cpu), static_cast<long long>(count));
  }
  return 0;
}
