// Tags every entry of a new catalog with one keyword through the program's
// own command (the one the Keywords window and dropping keywords on files
// run), and prints its wall and CPU milliseconds. The catalog is left in DIR
// with a second keyword, "Shell", for scripts/bench-tag to assign with the
// sqlite3 shell as the floor to compare with.
//   bench_tagging DIR [FILES]    (default 100000)
#include "app/TKeywordCommands.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSqlTransaction.h"
#include "platform/TSettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

double cpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Prints every message and answers no question.
class TPrintingPrompter final : public TPrompter {
protected:
  Reply show(const TPrompt& prompt) override {
    std::fprintf(stderr, "%s\n", qPrintable(prompt.text));
    return Reply::Cancel;
  }
  int showChoice(const QString&, const QString& text, const QStringList&, int) override {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return -1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_tagging DIR [FILES]\n");
    return 2;
  }
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
  const int files = argc > 2 ? std::atoi(argv[2]) : 100000;
  if (QDir(dir).exists() && !QDir(dir).isEmpty()) {
    std::fprintf(stderr, "%s is not empty\n", qPrintable(dir));
    return 2;
  }
  TCatalogPaths paths;
  paths.programFolder = dir + QStringLiteral("program/");
  paths.programData = dir + QStringLiteral("program/");
  paths.userData = dir + QStringLiteral("data/");
  paths.state = dir + QStringLiteral("state/");
  TMemorySettingsStore settings;
  TPrintingPrompter prompter;
  TNullProgress progress;
  TdmCatalogData catalog(settings, prompter, progress, paths);
  if (!catalog.createDatabase(dir + QStringLiteral("catalog/"), QStringLiteral("Bench"), false)) return 2;

  // The entries themselves, written directly: only the tagging is timed.
  {
    TSqlDatabase& db = catalog.db();
    TSqlTransaction tx(db);
    (void)db.execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"), QStringLiteral("/home/user/Pictures/"));
    const qint64 pathID = db.lastInsertRowId();
    TSqlStatement* file = db.cached(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, OriginalExtension, "
                                                   "VKLFileType, FileSize) VALUES (?, ?, '.JPG', 1, 1000)"));
    for (int f = 1; f <= files; ++f) {
      file->reset();
      file->bindAll(QStringLiteral("IMG_%1.jpg").arg(f, 7, 10, QChar(u'0')), pathID);
      if (!file->exec()) return 2;
    }
    if (!tx.commit()) return 2;
  }
  TKeywordCommands commands(catalog);
  if (!commands.createKeyword(QStringLiteral("Holiday"), {}) || !commands.createKeyword(QStringLiteral("Shell"), {}))
    return 2;
  TCatalogKeywords keywords(catalog);
  const TKeywordTree tree = keywords.keywordTree(keywords.keywords(), false);
  QList<TFileRecord> records;
  records.reserve(files);
  for (int f = 1; f <= files; ++f) {
    TFileRecord record;
    record.FileID = f;
    records.append(record);
  }

  QElapsedTimer wall;
  const double cpu = cpuMs();
  wall.start();
  const bool ok = commands.addKeywords(tree, {{keywords.keywordToKeywordID(QStringLiteral("Holiday")), false}}, records);
  const double wallMs = double(wall.nsecsElapsed()) / 1e6;
  const double cpuUsed = cpuMs() - cpu;
  const qint64 links = catalog.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_link")).toLongLong();
  if (!ok || links != files) {
    std::fprintf(stderr, "tagging failed: %lld links\n", links);
    return 1;
  }
  catalog.closeAll();
  std::printf("%.1f %.1f %d\n", wallMs, cpuUsed, files);
  return 0;
}
