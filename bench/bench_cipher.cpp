// The same read queries on a plain catalog and on a copy sealed with a
// password: file names by pattern, files by keyword, a sorted page of names.
// scripts/bench-cipher runs this and prints sealed / plain for each query.
//
// Cold: each iteration opens its own connection, so every page is read
// (and, for the sealed copy, checked and decrypted) afresh from the system's
// file cache: the worst case for the sealed copy. Warm: one connection runs
// the query again and again, as the program does with its one open catalog.
// TF_BENCH_FILES sets the number of files (default 50,000).
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Catalogs {
  QTemporaryDir dir;
  QString plain;
  QString sealed;
  bool ready = false;
};

Catalogs& catalogs() {
  static Catalogs c = [] {
    Catalogs made;
    const int files = std::getenv("TF_BENCH_FILES") ? std::atoi(std::getenv("TF_BENCH_FILES")) : 50000;
    made.plain = made.dir.filePath(QStringLiteral("plain/"));
    made.sealed = made.dir.filePath(QStringLiteral("sealed/"));
    QDir().mkpath(made.plain);
    QDir().mkpath(made.sealed);
    TSqlDatabase db;
    TCatalogFile::Options create;
    create.create = true;
    if (!TCatalogFile::open(db, made.plain, create)) return made;
    {
      TSqlTransaction tx(db);
      for (int k = 0; k < 200; ++k)
        (void)db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold) VALUES (?1, ufold(?1))"), QStringLiteral("keyword %1").arg(k));
      for (int p = 0; p < 100; ++p)
        (void)db.execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"), QStringLiteral("/home/user/Pictures/%1").arg(p));
      for (int f = 0; f < files; ++f) {
        (void)db.cached(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, FileSize, Description) VALUES (?, ?, ?, ?)"))
            ->bindAll(QStringLiteral("IMG_%1_holiday.jpg").arg(f, 6, 10, QChar(u'0')), f % 100 + 1, f * 7, QStringLiteral("a picture"))
            .exec();
        for (int l = 0; l < 3; ++l)
          (void)db.cached(QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) VALUES (?, ?)"))
              ->bindAll(f + 1, (f * 13 + l * 71) % 200 + 1)
              .exec();
      }
      (void)tx.commit();
    }
    db.close();
    // The sealed copy: the same catalog written afresh under a password.
    const QString sealedFile = TCatalogFile::dataFilePath(made.sealed);
    if (!QFile::copy(TCatalogFile::dataFilePath(made.plain), sealedFile)) return made;
    TStatus status;
    const auto key = TCatalogCipher::newKey("bench password", &status);
    if (!status || !TCatalogCipher::reseal(sealedFile, key)) return made;
    made.ready = true;
    return made;
  }();
  return c;
}

bool openCatalog(benchmark::State& state, TSqlDatabase& db, bool sealed) {
  Catalogs& c = catalogs();
  TCatalogFile::Options readOnly;
  readOnly.readOnly = true;
  if (c.ready && TCatalogFile::open(db, sealed ? c.sealed : c.plain, readOnly)) return true;
  state.SkipWithError("the catalogs could not be made or opened");
  return false;
}

qint64 query(TSqlDatabase& db, const QString& sql, const QVariant& value) {
  TSqlStatement stmt = db.prepare(sql);
  stmt.bindAll(value);
  qint64 rows = 0;
  while (stmt.next()) ++rows;
  return rows;
}

void runQuery(benchmark::State& state, bool sealed, const QString& sql, const QVariant& value) {
  const bool warm = state.range(0) != 0;
  TSqlDatabase db;
  if (warm && !openCatalog(state, db, sealed)) return;
  qint64 rows = 0;
  for (auto _ : state) {
    if (!warm && !openCatalog(state, db, sealed)) return;
    rows = query(db, sql, value);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

const QString kByName = QStringLiteral("SELECT FileID, Filename FROM vkl_file WHERE Filename LIKE ?");
const QString kByKeyword = QStringLiteral(
    "SELECT f.FileID, f.Filename, p.Path FROM vkl_keyw k JOIN vkl_link l ON l.KeywordID = k.KeywordID"
    " JOIN vkl_file f ON f.FileID = l.FileID JOIN vkl_path p ON p.PathID = f.PathID WHERE k.KeywordName = ?");
const QString kSortedPage = QStringLiteral(
    "SELECT Filename, FileSize FROM vkl_file ORDER BY Filename COLLATE BINARY DESC LIMIT 500 OFFSET ?");

void BM_ByName_Plain(benchmark::State& s) { runQuery(s, false, kByName, QStringLiteral("%12%")); }
void BM_ByName_Sealed(benchmark::State& s) { runQuery(s, true, kByName, QStringLiteral("%12%")); }
void BM_ByKeyword_Plain(benchmark::State& s) { runQuery(s, false, kByKeyword, QStringLiteral("keyword 42")); }
void BM_ByKeyword_Sealed(benchmark::State& s) { runQuery(s, true, kByKeyword, QStringLiteral("keyword 42")); }
void BM_SortedPage_Plain(benchmark::State& s) { runQuery(s, false, kSortedPage, 1000); }
void BM_SortedPage_Sealed(benchmark::State& s) { runQuery(s, true, kSortedPage, 1000); }

}  // namespace

// Argument 0: cold; 1: warm.
BENCHMARK(BM_ByName_Plain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByName_Sealed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByKeyword_Plain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByKeyword_Sealed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedPage_Plain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedPage_Sealed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
