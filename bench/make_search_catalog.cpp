// Makes a large catalog for the search benchmark: FILES entries (default
// 1,000,000) in 1,000 folders, 2,000 keywords in 50 groups, five keywords per
// file (5,000,000 links), file names, descriptions, dates and sizes.
//   make_search_catalog DIR [FILES]
#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_search_catalog DIR [FILES]\n");
    return 2;
  }
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
  // FILES is read with atoi, so a word that is not a number gives 0 and a negative number makes
  // the file loop run no times; groups, keywords and folders are still written.
  const int files = argc > 2 ? std::atoi(argv[2]) : 1000000;
  QDir().mkpath(dir);
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.create = true;
  // The catalog is opened with create set; on a failing status its message goes to stderr and the
  // program exits 2, as it does for wrong usage.
  if (TStatus status = TCatalogFile::open(db, dir, options); !status) {
    std::fprintf(stderr, "%s\n", qPrintable(status.message()));
    return 2;
  }
  (void)db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
  const QStringList words{"sunset", "harbour",  "boats",  "mountain", "lake",  "forest", "city",   "street",
                          "family", "birthday", "garden", "snow",     "beach", "river",  "bridge", "portrait",
                          "night",  "market",   "castle", "train",    "Café",  "Zürich"};
  // A fixed seed makes every run with the same FILES produce the same descriptions, dates, sizes
  // and keyword links.
  std::mt19937 random(42);
  // All inserts below run in this one transaction, which is committed only after the last file.
  TSqlTransaction tx(db);
  for (int g = 1; g <= 50; ++g)
    (void)db.execute(QStringLiteral("INSERT INTO vkl_kygp (GroupName, GroupFold) VALUES (?1, ufold(?1))"),
                     QStringLiteral("Group %1").arg(g));
  // (k - 1) % 50 + 1 deals keywords to groups in turn: keyword 1 goes to group 1, keyword 50 to
  // group 50 and keyword 51 to group 1 again, so each group gets 40 keywords.
  for (int k = 1; k <= 2000; ++k)
    (void)db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold, KeywordGroupID) VALUES (?1, ufold(?1), ?2)"),
                     QStringLiteral("Keyword %1").arg(k), (k - 1) % 50 + 1);
  // p / 100 names the parent folder: paths 1 to 99 go under 0, 100 to 199 under 1, and path 1000
  // under 10.
  for (int p = 1; p <= 1000; ++p)
    (void)db.execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"),
                     QStringLiteral("/home/user/Pictures/%1/%2").arg(p / 100).arg(p));
  const QDateTime start(QDate(2005, 1, 1), QTime(0, 0));
  // Both statements are prepared once and reused for every row; each use is reset before new
  // values are bound.
  TSqlStatement* file =
      db.cached(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, OriginalExtension, VKLFileType, "
                               "FileDate, FileSize, Description,"
                               " KeywordAssigned) VALUES (?, ?, '.JPG', 1, ?, ?, ?, 1)"));
  TSqlStatement* link = db.cached(QStringLiteral("INSERT INTO vkl_link (FileID, KeywordID) VALUES (?, ?)"));
  for (int f = 1; f <= files; ++f) {
    QStringList description;
    // Four words are drawn with repeats allowed, so a description can read "lake lake city Café".
    for (int w = 0; w < 4; ++w) description << words[static_cast<qsizetype>(random() % words.size())];
    file->reset();
    // The name is padded to seven digits (f = 42 gives IMG_0000042.jpg). PathID f % 1000 + 1
    // cycles through 1..1000 (f = 999 gives 1000, f = 1000 gives 1). The date falls within 20 ×
    // 365 days after the start, and the size is below 8,000,000.
    file->bindAll(QStringLiteral("IMG_%1.jpg").arg(f, 7, 10, QChar(u'0')), qint64(f % 1000 + 1),
                  start.addSecs(qint64(random() % (20LL * 365 * 86400))).toString(Qt::ISODate),
                  qint64(random() % 8000000), description.join(u' '));
    if (!file->exec()) return 2;
    // Five different keywords per file.
    qint64 chosen[5];
    // A keyword is drawn again while it matches one already chosen for this file. With 2000
    // keywords and five picks, a retry is rare.
    for (int l = 0; l < 5; ++l) {
      qint64 keyword;
      do keyword = qint64(random() % 2000 + 1);
      while (std::find(chosen, chosen + l, keyword) != chosen + l);
      chosen[l] = keyword;
      link->reset();
      link->bindAll(qint64(f), keyword);
      (void)link->exec();
    }
    // Progress goes to stderr every 100,000 files, so stdout stays empty.
    if (f % 100000 == 0) std::fprintf(stderr, "%d files\n", f);
  }
  if (!tx.commit()) return 2;
  (void)db.exec(QStringLiteral("ANALYZE"));
  return 0;
}
