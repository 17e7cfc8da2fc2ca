// Test helper: writes keywords into a catalog one committed change at a time
// and prints each committed key on stdout, until it is killed.
//   catalog_writer DIR [--shared] [--password PASSWORD]
// --shared: the rollback journal of a shared catalog instead of the log;
// --password: the catalog is sealed with it (made so when it is new).
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < 2) return 2;
  const QString dir = arguments[1];
  TCatalogFile::Options options;
  options.create = true;
  options.shared = arguments.contains(QStringLiteral("--shared"));
  const qsizetype passwordAt = arguments.indexOf(QStringLiteral("--password"));
  if (passwordAt > 0) {
    const QByteArray password = arguments.value(passwordAt + 1).toUtf8();
    TStatus status;
    if (QFileInfo(TCatalogFile::dataFilePath(dir)).size() > 0)
      (void)TCatalogCipher::unlock(TCatalogFile::dataFilePath(dir), password, &status);
    else
      options.seal = TCatalogCipher::newKey(password, &status);
    if (!status) return 2;
  }
  TSqlDatabase db;
  if (!TCatalogFile::open(db, dir, options)) return 2;
  for (qint64 n = 0;; ++n) {
    TSqlTransaction tx(db);
    if (!db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold) VALUES (?1, ufold(?1))"), QStringLiteral("k%1-%2").arg(QCoreApplication::applicationPid()).arg(n)))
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
