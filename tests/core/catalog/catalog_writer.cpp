// Test helper: writes keywords into a catalog one committed change at a time
// and prints each committed key on stdout, until it is killed.
#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.create = true;
  if (!TCatalogFile::open(db, QString::fromLocal8Bit(argv[1]), options)) return 2;
  for (qint64 n = 0;; ++n) {
    TSqlTransaction tx(db);
    if (!db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName) VALUES (?)"), QStringLiteral("k%1-%2").arg(QCoreApplication::applicationPid()).arg(n)))
      return 1;
    const qint64 id = db.lastInsertRowId();
    // Some bulk in the same transaction, so a kill often lands mid-write.
    if (!db.execute(QStringLiteral("INSERT INTO vkl_file (Filename, Description) VALUES (?, ?)"), QStringLiteral("f%1").arg(id),
                    QString(2000, u'x')))
      return 1;
    if (!tx.commit()) return 1;
    std::printf("%lld\n", static_cast<long long>(id));
    std::fflush(stdout);
  }
}
