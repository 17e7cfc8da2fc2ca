/*
 * Two timings of shared helpers: decoding and splitting a generated list of 100,000 CRLF-ended
 * paths, and inserting 10,000 names into a fresh in-memory table whose name column is UNIQUE with
 * UNOCASE collation, all in one transaction per iteration.
 */
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"
#include "common/TTextFile.h"

#include <benchmark/benchmark.h>

// Reading a large list file: decoding and splitting 100,000 lines.
static void BM_TextFileDecode(benchmark::State& state) {
  QByteArray bytes;
  // Built once before the loop, so only decode and split are timed.
  for (int i = 0; i < 100000; ++i) bytes += "/home/user/Pictures/2024/holiday/img_" + QByteArray::number(i) + ".jpg\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(TTextFile::splitLines(TTextFile::decode(bytes)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TextFileDecode);

// Inserting names into a case-folded unique index, in one transaction.
static void BM_FoldedUniqueInsert(benchmark::State& state) {
  for (auto _ : state) {
    // A new in-memory database each iteration starts the table empty, so earlier names never
    // clash; opening it is inside the timing.
    TSqlDatabase db;
    (void)db.openInMemory();
    (void)db.exec("CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT COLLATE UNOCASE UNIQUE)");
    TSqlTransaction tx(db);
    for (int i = 0; i < state.range(0); ++i) {
      TSqlStatement* insert = db.cached("INSERT INTO k (name) VALUES (?)");
      (void)insert->bind(1, QStringLiteral(u"Kéyword %1").arg(i)).exec();
    }
    (void)tx.commit();
  }
  // Items are rows inserted: range(0) of them per iteration.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FoldedUniqueInsert)->Arg(10000);
