// Every writing command of the file operations, archives, favorites and
// stored content, killed at random moments and run in pairs at once: after
// a kill and the next command, and after a pair, every user file is under
// its old or its new name with its bytes, visible, every entry names a file
// that exists or stored bytes, and the catalog passes its check.
#include "CliCatalog.h"
#include "CliRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// One catalog with numbered files in pics/a, each with bytes of its own.
struct TScene {
  // Temporary home; the catalog, the pictures, the trash and the password files all live under it.
  TTestDir home;
  QString catalog = home.file(QStringLiteral("cat"));
  QString pics = home.file(QStringLiteral("pics/"));
  // Each file's bytes are unique, so the bytes identify a file wherever a command moved, copied,
  // trashed or restored it.
  QMap<QByteArray, QString> files;  // bytes -> the name they had before
  // The password files the catalog may be sealed with, tried in turn; none: plain.
  QStringList passwords;

  // Points the XDG data and config folders into home, so the trash that verify searches
  // (data/Trash/files) belongs to this scene alone.
  QStringList environment() const {
    return {QStringLiteral("XDG_DATA_HOME=") + home.file(QStringLiteral("data")),
            QStringLiteral("XDG_CONFIG_HOME=") + home.file(QStringLiteral("config"))};
  }
  // Tries each password file in turn and moves on only when stderr says the password "is not
  // correct". A killed password command can leave the catalog under either password. With
  // passwords empty the catalog is opened plain; if every password is wrong, the last result is
  // returned.
  CliResult run(const QStringList& arguments) const {
    CliResult result;
    for (const QString& password : passwords) {
      result = runCli(QStringList{"--catalog", catalog, "--password-file", password} + arguments, {}, environment());
      if (!result.err.contains(QStringLiteral("is not correct"))) return result;
    }
    return passwords.isEmpty() ? runCli(QStringList{"--catalog", catalog} + arguments, {}, environment()) : result;
  }
  // A password file of its own.
  QString password(const char* text) {
    // The file holds the text and a newline and is named pw-<text>, so password("pair") gives
    // home/pw-pair.
    const QString file = home.file(QStringLiteral("pw-") + QLatin1String(text));
    TestFiles::write(file, QByteArray(text) + '\n');
    return file;
  }
  // Writes count files folder/stem1.jpg, stem2.jpg, ... (real pictures with
  // picture) without cataloguing them.
  QStringList write(const QString& folder, const QString& stem, int count, bool picture = false) {
    QStringList made;
    for (int i = 1; i <= count; ++i) {
      const QString path = pics + folder + u'/' + stem + QString::number(i) + QStringLiteral(".jpg");
      QByteArray bytes = "bytes of " + path.toUtf8() + QByteArray(2000 + i, char('a' + i % 26));
      if (picture) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 37 % 360, 200, 200));
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path, "JPEG"));
        bytes = TestFiles::read(path);
      }
      TestFiles::write(path, bytes);
      // Recorded even if later cataloguing fails, so verify still checks that these bytes are not
      // lost.
      files.insert(bytes, path);
      made << path;
    }
    return made;
  }
  // The same, catalogued.
  QStringList make(const QString& folder, const QString& stem, int count, bool picture = false) {
    // The whole folder is added, not the listed files, so files written there earlier are
    // catalogued too.
    const QStringList made = write(folder, stem, count, picture);
    const CliResult added = run({"add", pics + folder});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    return made;
  }
  QJsonArray entries() const {
    const CliResult r = run({"files", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).array();
  }
};

// What a command may do with each file.
struct TExpect {
  // Maps an original path to the one place the command may have put it.
  std::function<QString(const QString&)> newName;  // empty: the file has no new name
  bool copy = false;        // the old file stays
  bool trash = false;       // the file may be in the trash
  bool stored = false;      // the file's bytes may live in the catalog under its old name
  // False when the file at its new name is expected to carry no entry, as with originals that
  // store renames to .~jp.
  bool newCatalogued = true;
  QStringList elsewhere;    // more folders the new names may be in
  // Files that may be left without an entry (not catalogued yet).
  std::function<bool(const QString&)> mayLackEntry;
};

// Expectation for a plain rename or move: only newName is set, and every other field keeps its
// default.
TExpect renaming(std::function<QString(const QString&)> newName) {
  TExpect expect;
  expect.newName = std::move(newName);
  return expect;
}

// Every file of the scene is where expect allows, with its bytes; nothing
// hidden is left in the folders; every entry names a file or stored bytes;
// the catalog is sound.
void verify(const TScene& scene, const TExpect& expect, const std::string& label) {
  // Checks in three passes: the catalog's entries against the disk, the disk's bytes against
  // scene.files, and finally the catalog's own check command.
  SCOPED_TRACE(label);
  const QJsonArray entries = scene.entries();
  QSet<QString> catalogued;
  QSet<QString> stored;
  for (const QJsonValue& value : entries) {
    const QJsonObject entry = value.toObject();
    // Entry names are Path and Filename joined as listed and compared with the scene's absolute
    // paths.
    const QString name = entry[QStringLiteral("Path")].toString() + entry[QStringLiteral("Filename")].toString();
    EXPECT_FALSE(catalogued.contains(name)) << "two entries for " << name.toStdString();
    catalogued.insert(name);
    // StorageMethod 1 marks an entry whose bytes are held in the catalog, so it need not name a
    // file on disk.
    if (entry[QStringLiteral("StorageMethod")].toInt() == 1) {
      stored.insert(name);
      continue;
    }
    EXPECT_TRUE(QFileInfo::exists(name)) << "an entry names a missing file: " << name.toStdString();
  }
  QMap<QByteArray, QStringList> found;
  QStringList folders{scene.pics, scene.home.file(QStringLiteral("data/Trash/files"))};
  folders << expect.elsewhere;
  for (const QString& folder : folders) {
    // Hidden and System files are included so that temporary files left by a killed command are
    // found.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // Only the trash may hold names starting with a dot.
      if (!path.contains(QStringLiteral("/Trash/"))) {
        EXPECT_FALSE(it.fileName().startsWith(u'.')) << "a hidden file is left: " << path.toStdString();
      }
      // Keyed by content, so a file copied or moved is found at every place its bytes ended up.
      found[TestFiles::read(path)] << path;
    }
  }
  // For each original file: it is lost only if its bytes are on no disk and, where storing is
  // allowed, no stored entry carries its old name.
  for (auto it = scene.files.begin(); it != scene.files.end(); ++it) {
    const QString& old = it.value();
    const QString renamed = expect.newName ? expect.newName(old) : QString();
    const QStringList places = found.value(it.key());
    const bool inCatalog = expect.stored && stored.contains(old);
    EXPECT_TRUE(!places.isEmpty() || inCatalog) << "lost: " << old.toStdString();
    if (expect.copy) {
      EXPECT_TRUE(places.contains(old)) << "the copied file went: " << old.toStdString();
    }
    for (const QString& place : places) {
      const bool trashed = place.contains(QStringLiteral("/Trash/files/"));
      // Each copy must be at the old name, the expected new name, or in the trash when the command
      // may trash files.
      EXPECT_TRUE(place == old || place == renamed || (trashed && expect.trash))
          << old.toStdString() << " is at " << place.toStdString();
      // A file that was catalogued keeps an entry where it is.
      if (!trashed && (place == old || expect.newCatalogued) && !(expect.mayLackEntry && expect.mayLackEntry(place))) {
        EXPECT_TRUE(catalogued.contains(place)) << "no entry for " << place.toStdString();
      }
    }
  }
  // The catalog's own consistency check must pass after whatever the kill left.
  const CliResult check = scene.run({"catalog", "check"});
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

struct TKillCase {
  const char* name;
  // Makes the scene's files and catalog; gives the command to kill.
  std::function<QStringList(TScene&)> setup;
  std::function<TExpect(const TScene&)> expect;
  // The next command after the kill (the check's own listing comes after it).
  std::function<QStringList(const TScene&)> next;
  // A check of the command's own file (archive, list).
  std::function<void(const TScene&)> extra;
};

// Swaps the file's last folder: for example, /h/pics/a/f1.jpg with "b" becomes /h/pics/b/f1.jpg,
// because section(0, -2) drops "a" from /h/pics/a.
QString withFolder(const QString& path, const QString& folder) {
  return QFileInfo(path).absolutePath().section(u'/', 0, -2) + u'/' + folder + u'/' + QFileInfo(path).fileName();
}

// The archive holds only whole entries and can be listed; no temporary copy is left.
void archiveWhole(const TScene& scene) {
  const QString zip = scene.pics + QStringLiteral("trip.zip");
  const CliResult r = scene.run({"zip", "list", zip, "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // A leftover trip.zip.* beside the archive would be a temporary copy that the killed command did
  // not clean up.
  EXPECT_EQ(QDir(scene.pics).entryList({QStringLiteral("trip.zip.*")}, QDir::Files | QDir::Hidden), QStringList());
}

const QList<TKillCase>& killCases() {
  static const QList<TKillCase> cases = {
      {"move",
       [](TScene& s) {
         QStringList args{"move"};
         args << s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
         QDir().mkpath(s.pics + QStringLiteral("b"));
         // --entries follow makes the entries move with the files, so verify expects an entry at
         // b/ for each moved file.
         return args << s.pics + QStringLiteral("b") << "--entries" << "follow";
       },
       [](const TScene&) {
         return renaming([](const QString& old) { return withFolder(old, QStringLiteral("b")); });
       },
       {}, {}},
      {"move across file systems",
       [](TScene& s) {
         QStringList args{"move"};
         args << s.make(QStringLiteral("a"), QStringLiteral("f"), 40);
         // /dev/shm holds the target, presumably on another file system; the pid keeps concurrent
         // test processes apart, and any leftover folder from an earlier round is removed first.
         const QString shm = QStringLiteral("/dev/shm/tf-kill-%1").arg(QCoreApplication::applicationPid());
         QDir(shm).removeRecursively();
         QDir().mkpath(shm);
         return args << shm << "--entries" << "follow";
       },
       [](const TScene&) {
         const QString shm = QStringLiteral("/dev/shm/tf-kill-%1").arg(QCoreApplication::applicationPid());
         TExpect e = renaming([shm](const QString& old) { return shm + u'/' + QFileInfo(old).fileName(); });
         e.elsewhere = {shm};
         return e;
       },
       {}, {}},
      {"copy",
       [](TScene& s) {
         QStringList args{"copy"};
         args << s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
         QDir().mkpath(s.pics + QStringLiteral("c"));
         return args << s.pics + QStringLiteral("c") << "--entries" << "copy";
       },
       [](const TScene&) {
         TExpect e = renaming([](const QString& old) { return withFolder(old, QStringLiteral("c")); });
         e.copy = true;
         return e;
       },
       {}, {}},
      {"rename",
       [](TScene& s) {
         const QStringList made = s.make(QStringLiteral("a"), QStringLiteral("f"), 1);
         return QStringList{"rename", made.first(), "g1.jpg"};
       },
       [](const TScene&) {
         // Only f1.jpg becomes g1.jpg; any other path stays unchanged.
         return renaming([](const QString& old) { return QString(old).replace(QStringLiteral("/f1.jpg"), QStringLiteral("/g1.jpg")); });
       },
       {}, {}},
      {"rename-batch",
       [](TScene& s) {
         // x1 becomes x2, x2 becomes x3, ...: every new name is another file's old one.
         QStringList args{"rename-batch"};
         // Every new name is another file's old name, so a kill mid-way must not let one file
         // overwrite another. For example, x37 becomes x38 and x150 becomes x151.
         args << s.make(QStringLiteral("a"), QStringLiteral("x"), 150);
         return args << "--stem" << "x" << "--start" << "2";
       },
       [](const TScene&) {
         return renaming([](const QString& old) {
           const QString name = QFileInfo(old).completeBaseName();
           return QFileInfo(old).absolutePath() + QStringLiteral("/x%1.jpg").arg(name.mid(1).toInt() + 1);
         });
       },
       {}, {}},
      {"delete",
       [](TScene& s) {
         QStringList args{"delete"};
         return args << s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
       },
       [](const TScene&) {
         TExpect e;
         // Deleted files may only turn up in the trash, never elsewhere.
         e.trash = true;
         return e;
       },
       {}, {}},
      {"store",
       [](TScene& s) {
         QStringList args{"store"};
         return args << s.make(QStringLiteral("a"), QStringLiteral("f"), 30) << "--rename-original";
       },
       [](const TScene&) {
         // Originals are kept as .~jp without entries, and a file that vanished from disk is
         // accepted if the catalog stores its bytes under the old name.
         TExpect e = renaming([](const QString& old) { return QString(old).replace(QStringLiteral(".jpg"), QStringLiteral(".~jp")); });
         e.stored = true;
         e.newCatalogued = false;
         return e;
       },
       {}, {}},
      {"unstore",
       [](TScene& s) {
         const QStringList made = s.make(QStringLiteral("a"), QStringLiteral("f"), 30);
         // Stored first, then the renamed originals are removed, so the files' bytes live only in
         // the catalog before the unstore is killed.
         EXPECT_EQ(s.run(QStringList{"store"} + made + QStringList{"--rename-original"}).exitCode, 0);
         for (const QString& file : made) QFile::remove(QString(file).replace(QStringLiteral(".jpg"), QStringLiteral(".~jp")));
         return QStringList{"unstore"} << made;
       },
       [](const TScene&) {
         TExpect e;
         e.stored = true;
         return e;
       },
       {}, {}},
      {"zip add",
       [](TScene& s) {
         QStringList args{"zip", "add", s.pics + QStringLiteral("trip.zip")};
         return args << s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
       },
       [](const TScene&) { return TExpect{}; },
       [](const TScene& s) {
         // The follow-up command must be able to rewrite the archive the kill left behind.
         return QStringList{"zip", "add", s.pics + QStringLiteral("trip.zip"), s.pics + QStringLiteral("a/f1.jpg"),
                            "--overwrite=replace"};
       },
       archiveWhole},
      {"zip delete",
       [](TScene& s) {
         const QStringList made = s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
         // All 60 files go in, then the first 30 are deleted under the kill.
         EXPECT_EQ(s.run(QStringList{"zip", "add", s.pics + QStringLiteral("trip.zip")} + made).exitCode, 0);
         QStringList args{"--yes", "zip", "delete", s.pics + QStringLiteral("trip.zip")};
         for (int i = 1; i <= 30; ++i) args << QStringLiteral("f%1.jpg").arg(i);
         return args;
       },
       [](const TScene&) { return TExpect{}; },
       [](const TScene& s) {
         // f60.jpg was never among the 30 deleted, so it is still in the archive wherever the kill
         // fell.
         return QStringList{"--yes", "zip", "delete", s.pics + QStringLiteral("trip.zip"), "f60.jpg"};
       },
       archiveWhole},
      {"favorites add",
       [](TScene& s) {
         QStringList args{"favorites", "add", s.home.file(QStringLiteral("lists/trip.bkmk"))};
         return args << s.make(QStringLiteral("a"), QStringLiteral("f"), 150);
       },
       [](const TScene&) { return TExpect{}; },
       {},
       [](const TScene& s) {
         // The list is the old one (none) or the whole new one.
         const QString list = s.home.file(QStringLiteral("lists/trip.bkmk"));
         if (!QFileInfo::exists(list)) return;
         // 150 lines, one per file, and nothing else in the folder, such as a temporary copy.
         EXPECT_EQ(TestFiles::read(list).count('\n'), 150);
         EXPECT_EQ(QDir(s.home.file(QStringLiteral("lists"))).entryList(QDir::Files | QDir::Hidden),
                   QStringList{QStringLiteral("trip.bkmk")});
       }},
      {"add",
       [](TScene& s) {
         // Written without cataloguing, so the add under test is what creates the entries.
         s.write(QStringLiteral("a"), QStringLiteral("f"), 150);
         return QStringList{"add", s.pics + QStringLiteral("a")};
       },
       [](const TScene&) { return TExpect{}; },
       // Adding again brings in what the kill left out.
       [](const TScene& s) { return QStringList{"add", s.pics + QStringLiteral("a")}; },
       {}},
      {"update",
       [](TScene& s) {
         const QStringList made = s.make(QStringLiteral("a"), QStringLiteral("f"), 100);
         // A third gone, new ones beside the rest.
         for (const QString& file : made.mid(0, 33)) {
           // The removed third also leaves scene.files, so verify does not look for them.
           s.files.remove(TestFiles::read(file));
           QFile::remove(file);
         }
         // The n files are new and uncatalogued; the follow-up update is what must give them
         // entries.
         s.write(QStringLiteral("a"), QStringLiteral("n"), 60);
         return QStringList{"--yes", "update"};
       },
       [](const TScene&) { return TExpect{}; },
       [](const TScene&) { return QStringList{"--yes", "update"}; },
       {}},
      {"tag",
       [](TScene& s) {
         QStringList args{"tag"};
         return args << s.make(QStringLiteral("a"), QStringLiteral("f"), 150) << "--keyword" << "Sea" << "--keyword"
                     << "Trip";
       },
       [](const TScene&) { return TExpect{}; },
       {},
       [](const TScene& s) {
         // The keywords' tables take the next change.
         const CliResult again = s.run(QStringList{"tag", s.pics + QStringLiteral("a/f1.jpg"), "--keyword", "Sea"});
         EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
       }},
      {"thumbs build",
       [](TScene& s) {
         // Real pictures, so thumbnails can be made from them.
         s.make(QStringLiteral("a"), QStringLiteral("p"), 40, true);
         return QStringList{"thumbs", "build", "--all"};
       },
       [](const TScene&) { return TExpect{}; },
       [](const TScene&) { return QStringList{"thumbs", "build"}; },
       {}},
      {"password set",
       [](TScene& s) {
         s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
         const QString first = s.password("first");
         // The catalog ends up plain or sealed with first, and run tries first before falling back
         // to the result it gets.
         s.passwords = {first};
         return QStringList{"catalog", "password", "set", "--new-password-file", first};
       },
       [](const TScene&) { return TExpect{}; },
       {},
       {}},
      {"password change",
       [](TScene& s) {
         s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
         const QString first = s.password("first");
         const QString second = s.password("second");
         EXPECT_EQ(s.run({"catalog", "password", "set", "--new-password-file", first}).exitCode, 0);
         // After a kill the catalog may be under either first or second, so both are tried.
         s.passwords = {first, second};
         // The killed process is started without the scene's passwords, so the current one is
         // passed in the command itself.
         return QStringList{"--password-file", first, "catalog", "password", "change", "--new-password-file", second};
       },
       [](const TScene&) { return TExpect{}; },
       {},
       {}},
      {"password remove",
       [](TScene& s) {
         s.make(QStringLiteral("a"), QStringLiteral("f"), 60);
         const QString first = s.password("first");
         EXPECT_EQ(s.run({"catalog", "password", "set", "--new-password-file", first}).exitCode, 0);
         s.passwords = {first};
         return QStringList{"--password-file", first, "catalog", "password", "remove"};
       },
       [](const TScene&) { return TExpect{}; },
       {},
       {}},
      {"optimise",
       [](TScene& s) {
         const QStringList made = s.make(QStringLiteral("a"), QStringLiteral("f"), 150);
         // Free pages to give back: a third of the entries removed.
         EXPECT_EQ(s.run(QStringList{"--yes", "remove"} + made.mid(0, 50)).exitCode, 0);
         for (const QString& file : made.mid(0, 50)) {
           s.files.remove(TestFiles::read(file));
           QFile::remove(file);
         }
         return QStringList{"catalog", "optimise"};
       },
       [](const TScene&) { return TExpect{}; },
       {},
       {}},
      {"repair",
       [](TScene& s) {
         s.make(QStringLiteral("a"), QStringLiteral("f"), 150);
         return QStringList{"catalog", "repair"};
       },
       [](const TScene&) { return TExpect{}; },
       {},
       {}},
  };
  return cases;
}

class CliKill : public ::testing::TestWithParam<int> {};

// Each case runs once to the end (to time it), then is killed at random
// moments within that time; the seed is printed so that a failure can be
// run again.
TEST_P(CliKill, KilledCommandsLoseNothing) {
  const TKillCase& c = killCases()[GetParam()];
  // A fresh seed each run, printed so that a failing order of kills can be replayed.
  const quint32 seed = QRandomGenerator::global()->generate();
  std::printf("%s: seed %u\n", c.name, seed);
  QRandomGenerator random(seed);
  qint64 fullRun = 0;
  // Round 0 runs the command to the end to measure fullRun; rounds 1 to 8 each kill a fresh scene
  // at a random moment.
  for (int round = 0; round < 9; ++round) {
    TScene scene;
    makeCatalog(scene.home, scene.catalog);
    const QStringList command = c.setup(scene);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The killed process gets the same XDG folders as scene.run, so both share one trash and one
    // config.
    for (const QString& pair : scene.environment()) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(cliProgram(), QStringList{"--catalog", scene.catalog} + command);
    ASSERT_TRUE(process.waitForStarted());
    qint64 delay = -1;
    if (round == 0) {
      // Allows up to 120 s for the full run that sets the timing of the kills.
      ASSERT_TRUE(process.waitForFinished(120000));
      fullRun = timer.elapsed();
      EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    } else {
      // Delay is drawn from [0, max(fullRun, 20)) ms: for example, fullRun 350 gives 0 to 349 ms,
      // and a 5 ms run still gives 0 to 19 ms. Round 0 keeps -1, which is what its label shows.
      delay = static_cast<qint64>(random.bounded(static_cast<double>(std::max<qint64>(fullRun, 20))));
      while (process.state() == QProcess::Running && timer.elapsed() < delay) process.waitForFinished(2);
      process.kill();
      process.waitForFinished();
    }
    const std::string label = std::string(c.name) + ", killed after " + std::to_string(delay) + " ms of " +
                              std::to_string(fullRun);
    // The follow-up must succeed on whatever state the kill left.
    if (c.next) {
      const CliResult next = scene.run(c.next(scene));
      EXPECT_EQ(next.exitCode, 0) << label << ": " << next.err.toStdString();
    }
    verify(scene, c.expect(scene), label);
    if (c.extra) c.extra(scene);
    // The /dev/shm target lies outside the scene's home, so it is removed after every round,
    // whichever case ran.
    QDir(QStringLiteral("/dev/shm/tf-kill-%1").arg(QCoreApplication::applicationPid())).removeRecursively();
  }
}

// Test names take each case's name with spaces and hyphens as underscores, so "rename-batch"
// becomes rename_batch.
INSTANTIATE_TEST_SUITE_P(Commands, CliKill, ::testing::Range(0, static_cast<int>(killCases().size())), [](const ::testing::TestParamInfo<int>& param) {
  QString name = QString::fromLatin1(killCases()[param.param].name);
  name.replace(u' ', u'_').replace(u'-', u'_');
  return name.toStdString();
});

// Two writing commands at once on one catalog: each succeeds, waits for the
// other or refuses with a message; both sides' changes are kept.
TEST(CliPairs, TwoCommandsAtOnceLoseNothing) {
  TScene scene;
  makeCatalog(scene.home, scene.catalog);
  const QStringList a = scene.make(QStringLiteral("a"), QStringLiteral("f"), 40);
  const QStringList b = scene.make(QStringLiteral("b"), QStringLiteral("g"), 40);
  const QString zip = scene.pics + QStringLiteral("z/trip.zip");
  QDir().mkpath(scene.pics + QStringLiteral("z"));
  const QString list = scene.home.file(QStringLiteral("lists/both.bkmk"));
  // The archive starts with b's first 20 files, which one of the pairs deletes.
  ASSERT_EQ(scene.run(QStringList{"zip", "add", zip} + b.mid(0, 20)).exitCode, 0);

  struct TPair {
    QStringList first;
    QStringList second;
  };
  QStringList renamed{"rename-batch"};
  // Renames all 40 of b's files to the stem h while the move of a runs.
  renamed << b << "--stem" << "h";
  QStringList deleted{"--yes", "zip", "delete", zip};
  for (const QString& file : b.mid(0, 20)) deleted << QFileInfo(file).fileName();
  QDir().mkpath(scene.pics + QStringLiteral("m"));
  // Three pairs: two additions to one favorites list, an archive addition against a deletion, and
  // a move against a batch rename of other files.
  const QList<TPair> pairs = {
      {QStringList{"favorites", "add", list} + a, QStringList{"favorites", "add", list} + b},
      {QStringList{"zip", "add", zip} + a, deleted},
      {QStringList{"move"} + a + QStringList{scene.pics + QStringLiteral("m"), "--entries", "follow"}, renamed},
  };
  for (const TPair& pair : pairs) {
    QProcess first;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : scene.environment()) env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(cliProgram(), QStringList{"--catalog", scene.catalog} + pair.first);
    second.start(cliProgram(), QStringList{"--catalog", scene.catalog} + pair.second);
    // Both are started before either is waited on, so they overlap; each gets up to 120 s.
    ASSERT_TRUE(first.waitForFinished(120000) && second.waitForFinished(120000));
    for (QProcess* process : {&first, &second}) {
      const QString err = QString::fromUtf8(process->readAllStandardError());
      EXPECT_TRUE(process->exitCode() == 0 || !err.trimmed().isEmpty())
          << pair.first.join(u' ').toStdString() << " | " << pair.second.join(u' ').toStdString();
      // A refusal says why in words, never only a failure code.
      if (process->exitCode() != 0) {
        EXPECT_TRUE(err.contains(QStringLiteral("try again"))) << err.toStdString();
      }
    }
  }
  // Both lists' sides are kept.
  EXPECT_EQ(TestFiles::read(list).count('\n'), 80);
  // The archive holds a's files; b's first twenty were deleted.
  const QJsonArray listed = QJsonDocument::fromJson(scene.run({"zip", "list", zip, "--json"}).out.toUtf8())
                                .object()
                                .value(QStringLiteral("Entries"))
                                .toArray();
  // 40 entries, all named f: a's 40 were added and b's 20 g files were deleted.
  EXPECT_EQ(listed.size(), 40);
  for (const QJsonValue& entry : listed)
    EXPECT_TRUE(entry[QStringLiteral("Filename")].toString().startsWith(u'f')) << entry[QStringLiteral("Filename")].toString().toStdString();
  // Each file is at its old or its new place, with an entry.
  TExpect expect = renaming([&](const QString& old) {
    if (old.contains(QStringLiteral("/a/"))) return withFolder(old, QStringLiteral("m"));
    const int number = QFileInfo(old).completeBaseName().mid(1).toInt();
    return QFileInfo(old).absolutePath() + QStringLiteral("/h%1.jpg").arg(number);
  });
  verify(scene, expect, "after the pairs");
}

// Every pair of these writing commands at once, each pair on a catalog of
// its own: each side succeeds, or refuses saying to try again; what a side
// that succeeded did is all there (no lost row), nothing else turned up (no
// phantom row), and every file is where one of them put it.
struct TPairCommand {
  const char* name;
  // Built from the scene when the pair starts, so folderFiles lists whatever is on disk at that
  // moment.
  QStringList (*arguments)(const TScene&);
  // What the command did, checked when it succeeded.
  void (*done)(const TScene&);
  // What the command needs before the pair starts (a stored file, an archive, a password).
  void (*prepare)(TScene&) = nullptr;
  // Beside "try again": the refusal the command may give because the other
  // command ran first, and the one it may cause the other to give.
  const char* refusal = nullptr;
  const char* othersRefusal = nullptr;
};

// Sorted by name, so f10 comes before f2; madeFiles gives the numeric order instead.
QStringList folderFiles(const TScene& s, const char* folder) {
  QStringList files;
  for (const QString& name : QDir(s.pics + QLatin1String(folder)).entryList(QDir::Files, QDir::Name))
    files << s.pics + QLatin1String(folder) + u'/' + name;
  return files;
}

// The files of folder in the order they were made (f1, f2, ... f10).
QStringList madeFiles(const TScene& s, const char* folder, const char* stem, int count) {
  QStringList files;
  for (int i = 1; i <= count; ++i)
    files << s.pics + QLatin1String(folder) + u'/' + QLatin1String(stem) + QString::number(i) + QStringLiteral(".jpg");
  return files;
}

// The names in the pair's archive that begin with first.
int archived(const TScene& s, QChar first) {
  // Counts in z/pair.zip; a failed listing gives an empty array and a count of 0.
  const CliResult r = s.run({"zip", "list", s.pics + QStringLiteral("z/pair.zip"), "--json"});
  int count = 0;
  for (const QJsonValue& entry :
       QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("Entries")).toArray())
    count += entry[QStringLiteral("Filename")].toString().startsWith(first) ? 1 : 0;
  return count;
}

bool passwordProtected(const TScene& s) {
  const CliResult r = s.run({"catalog", "info", "--json"});
  return QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("PasswordProtected")).toBool();
}

// Seals the catalog with the pair's password, once.
void seal(TScene& s) {
  // Skips the work if the catalog is already sealed, so both commands of a pair can call it in
  // their prepare.
  if (passwordProtected(s)) return;
  const CliResult r = s.run({"catalog", "password", "set", "--new-password-file", s.passwords.first()});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

QSet<QString> entryNames(const TScene& s, bool storedOnly = false) {
  QSet<QString> names;
  for (const QJsonValue& value : s.entries()) {
    const QJsonObject entry = value.toObject();
    // With storedOnly, only entries whose bytes the catalog holds (StorageMethod 1) are kept.
    if (!storedOnly || entry[QStringLiteral("StorageMethod")].toInt() == 1)
      names.insert(entry[QStringLiteral("Path")].toString() + entry[QStringLiteral("Filename")].toString());
  }
  return names;
}

const QList<TPairCommand>& pairCommands() {
  static const QList<TPairCommand> commands = {
      {"add", [](const TScene& s) { return QStringList{"add", s.pics + QStringLiteral("n")}; },
       [](const TScene& s) {
         const QSet<QString> names = entryNames(s);
         for (const QString& file : folderFiles(s, "n")) EXPECT_TRUE(names.contains(file)) << file.toStdString();
       }},
      {"update", [](const TScene&) { return QStringList{"--yes", "update"}; }, nullptr},
      {"tag",
       [](const TScene& s) { return QStringList{"tag"} + folderFiles(s, "a") + QStringList{"--keyword", "Sea"}; },
       [](const TScene& s) {
         const CliResult r = s.run({"search", "--all", "Sea", "--json"});
         // Each of a's 10 files has Sea, so the search finds exactly 10.
         EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 10) << r.out.toStdString() << r.err.toStdString();
       }},
      // Only p holds real pictures.
      {"thumbs build", [](const TScene& s) { return QStringList{"thumbs", "build", "--folder", s.pics + QStringLiteral("p")}; },
       nullptr},
      {"store", [](const TScene& s) { return QStringList{"store"} + folderFiles(s, "s"); },
       [](const TScene& s) {
         const QSet<QString> stored = entryNames(s, true);
         for (const QString& file : folderFiles(s, "s")) EXPECT_TRUE(stored.contains(file)) << file.toStdString();
       }},
      {"delete", [](const TScene& s) { return QStringList{"delete"} + folderFiles(s, "d"); },
       [](const TScene& s) {
         EXPECT_EQ(folderFiles(s, "d"), QStringList());
         for (const QString& name : entryNames(s)) EXPECT_FALSE(name.contains(QStringLiteral("/d/"))) << name.toStdString();
       }},
      {"move",
       [](const TScene& s) {
         return QStringList{"move"} + folderFiles(s, "m") + QStringList{s.pics + QStringLiteral("mm"), "--entries", "follow"};
       },
       [](const TScene& s) {
         EXPECT_EQ(folderFiles(s, "m"), QStringList());
         const QSet<QString> names = entryNames(s);
         for (const QString& file : folderFiles(s, "mm")) EXPECT_TRUE(names.contains(file)) << file.toStdString();
       }},
      {"favorites add",
       [](const TScene& s) {
         return QStringList{"favorites", "add", s.home.file(QStringLiteral("lists/pair.bkmk"))} + folderFiles(s, "a");
       },
       [](const TScene& s) { EXPECT_EQ(TestFiles::read(s.home.file(QStringLiteral("lists/pair.bkmk"))).count('\n'), 10); }},
      {"zip add",
       [](const TScene& s) { return QStringList{"zip", "add", s.pics + QStringLiteral("z/pair.zip")} + folderFiles(s, "a"); },
       [](const TScene& s) { EXPECT_EQ(archived(s, u'f'), 10); }},
      // The same archive: e1..e10 put in before, three taken out.
      {"zip delete",
       [](const TScene& s) {
         return QStringList{"--yes", "zip", "delete", s.pics + QStringLiteral("z/pair.zip"), "e1.jpg", "e2.jpg", "e3.jpg"};
       },
       [](const TScene& s) { EXPECT_EQ(archived(s, u'e'), 7); },
       [](TScene& s) {
         // The e files are put in the archive but are never catalogued.
         const CliResult r = s.run(QStringList{"zip", "add", s.pics + QStringLiteral("z/pair.zip")} + madeFiles(s, "e", "e", 10));
         EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
       }},
      {"copy",
       [](const TScene& s) {
         return QStringList{"copy"} + folderFiles(s, "c") + QStringList{s.pics + QStringLiteral("cc"), "--entries", "copy"};
       },
       [](const TScene& s) {
         EXPECT_EQ(folderFiles(s, "c").size(), 10);
         const QSet<QString> names = entryNames(s);
         EXPECT_EQ(folderFiles(s, "cc").size(), 10);
         for (const QString& file : folderFiles(s, "cc")) EXPECT_TRUE(names.contains(file)) << file.toStdString();
       }},
      {"rename", [](const TScene& s) { return QStringList{"rename", s.pics + QStringLiteral("r/f1.jpg"), "g1.jpg"}; },
       [](const TScene& s) {
         EXPECT_EQ(folderFiles(s, "r"), QStringList{s.pics + QStringLiteral("r/g1.jpg")});
         EXPECT_TRUE(entryNames(s).contains(s.pics + QStringLiteral("r/g1.jpg")));
       }},
      {"rename-batch",
       [](const TScene& s) { return QStringList{"rename-batch"} + madeFiles(s, "b", "f", 10) + QStringList{"--stem", "h"}; },
       [](const TScene& s) {
         const QSet<QString> names = entryNames(s);
         EXPECT_EQ(folderFiles(s, "b").size(), 10);
         for (const QString& file : madeFiles(s, "b", "h", 10)) EXPECT_TRUE(names.contains(file)) << file.toStdString();
       }},
      // u's files live only in the catalog before the pair.
      {"unstore", [](const TScene& s) { return QStringList{"unstore"} + madeFiles(s, "u", "f", 10); },
       [](const TScene& s) {
         const QStringList back = folderFiles(s, "u");
         const QStringList made = madeFiles(s, "u", "f", 10);
         EXPECT_EQ(QSet<QString>(back.begin(), back.end()), QSet<QString>(made.begin(), made.end()));
         for (const QString& name : entryNames(s, true)) EXPECT_FALSE(name.contains(QStringLiteral("/u/"))) << name.toStdString();
       },
       [](TScene& s) {
         // Stored and then the renamed originals removed, so unstore has to bring the bytes back
         // from the catalog.
         const QStringList files = madeFiles(s, "u", "f", 10);
         const CliResult r = s.run(QStringList{"store"} + files + QStringList{"--rename-original"});
         EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
         for (const QString& file : files) QFile::remove(QString(file).replace(QStringLiteral(".jpg"), QStringLiteral(".~jp")));
       }},
      {"password set",
       [](const TScene& s) {
         return QStringList{"catalog", "password", "set", "--new-password-file", s.home.file(QStringLiteral("pw-pair"))};
       },
       [](const TScene& s) { EXPECT_TRUE(passwordProtected(s)); }, nullptr, "has a password already"},
      {"password change",
       [](const TScene& s) {
         return QStringList{"catalog", "password", "change", "--new-password-file", s.home.file(QStringLiteral("pw-new"))};
       },
       [](const TScene& s) {
         // The new password must open the catalog on its own, without falling back to the other
         // files in passwords.
         const CliResult r = runCli({"--catalog", s.catalog, "--password-file", s.home.file(QStringLiteral("pw-new")),
                                     "catalog", "info", "--json"},
                                    {}, s.environment());
         EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
       },
       [](TScene& s) {
         seal(s);
         // pw-new joins the passwords so that later runs can open the catalog after the change.
         s.passwords << s.password("new");
       },
       "has no password", "is not correct"},
      {"password remove", [](const TScene&) { return QStringList{"catalog", "password", "remove"}; },
       [](const TScene& s) { EXPECT_FALSE(passwordProtected(s)); }, seal, "has no password"},
      {"optimise", [](const TScene&) { return QStringList{"catalog", "optimise"}; }, nullptr},
      {"repair", [](const TScene&) { return QStringList{"catalog", "repair"}; }, nullptr},
  };
  return commands;
}

struct TPairIndex {
  int first;
  int second;
};

QList<TPairIndex> allPairs() {
  QList<TPairIndex> pairs;
  const int count = static_cast<int>(pairCommands().size());
  for (int first = 0; first < count; ++first)
    for (int second = first + 1; second < count; ++second) pairs.append({first, second});
  return pairs;
}

class CliPairsAll : public ::testing::TestWithParam<TPairIndex> {};

TEST_P(CliPairsAll, BothSidesSucceedOrSayTryAgain) {
  const TPairCommand& one = pairCommands()[GetParam().first];
  const TPairCommand& other = pairCommands()[GetParam().second];
  TScene scene;
  makeCatalog(scene.home, scene.catalog);
  // Every folder a command works on gets 10 f files, catalogued by the add below; r holds one file
  // and p four real pictures for thumbs.
  for (const char* folder : {"a", "s", "d", "m", "c", "b", "u"}) scene.write(QLatin1String(folder), QStringLiteral("f"), 10);
  scene.write(QStringLiteral("r"), QStringLiteral("f"), 1);
  scene.write(QStringLiteral("p"), QStringLiteral("p"), 4, true);
  ASSERT_EQ(scene.run({"add", scene.pics}).exitCode, 0);
  // n is written after the add, so it stays uncatalogued until the add command runs.
  scene.write(QStringLiteral("n"), QStringLiteral("f"), 10);
  // Not catalogued: the archive's own files.
  scene.write(QStringLiteral("e"), QStringLiteral("e"), 10);
  for (const char* folder : {"mm", "cc", "z"}) QDir().mkpath(scene.pics + QLatin1String(folder));
  // Every command is given the password the catalog may have by then.
  scene.passwords = {scene.password("pair")};
  for (const TPairCommand* command : {&one, &other})
    if (command->prepare) command->prepare(scene);

  QProcess first;
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& setting : scene.environment()) env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
  for (QProcess* process : {&first, &second}) process->setProcessEnvironment(env);
  // Both sides get the same password file even if the catalog has none.
  const QStringList common{"--catalog", scene.catalog, "--password-file", scene.passwords.first()};
  first.start(cliProgram(), common + one.arguments(scene));
  second.start(cliProgram(), common + other.arguments(scene));
  ASSERT_TRUE(first.waitForFinished(120000) && second.waitForFinished(120000));
  const std::string label = std::string(one.name) + " with " + other.name;
  for (const auto& [process, command, peer] :
       {std::tuple{&first, &one, &other}, std::tuple{&second, &other, &one}}) {
    const QString err = QString::fromUtf8(process->readAllStandardError());
    // Two password commands that both succeed ran one after the other: the
    // later one's result is what is left.
    const bool overwritten = QByteArray(command->name).startsWith("password") && QByteArray(peer->name).startsWith("password");
    if (process->exitCode() == 0) {
      if (command->done && !overwritten) command->done(scene);
    } else {
      // A null refusal never matches, so commands without one must say "try again".
      const auto says = [&err](const char* text) { return text && err.contains(QLatin1String(text)); };
      EXPECT_TRUE(says("try again") || says(command->refusal) || says(peer->othersRefusal))
          << label << ": " << command->name << " failed: " << err.toStdString();
    }
  }
  // Expected places: m to mm, c to cc, r/f1 to r/g1, b's f files to h files; anything else stays
  // where it was.
  TExpect expect = renaming([&](const QString& old) {
    if (old.contains(QStringLiteral("/m/"))) return withFolder(old, QStringLiteral("mm"));
    if (old.contains(QStringLiteral("/c/"))) return withFolder(old, QStringLiteral("cc"));
    if (old.contains(QStringLiteral("/r/"))) return QString(old).replace(QStringLiteral("/f1.jpg"), QStringLiteral("/g1.jpg"));
    if (old.contains(QStringLiteral("/b/"))) return QString(old).replace(QStringLiteral("/b/f"), QStringLiteral("/b/h"));
    return old;
  });
  // Trash covers delete, and stored covers store and unstore, whose files may live in the catalog
  // rather than on disk.
  expect.trash = true;
  expect.stored = true;
  // Not catalogued: n (until add runs) and the archive's own files.
  expect.mayLackEntry = [](const QString& file) {
    return file.contains(QStringLiteral("/n/")) || file.contains(QStringLiteral("/e/"));
  };
  verify(scene, expect, label);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CliPairsAll, ::testing::ValuesIn(allPairs()),
                         [](const ::testing::TestParamInfo<TPairIndex>& param) {
                           QString name = QString::fromLatin1(pairCommands()[param.param.first].name) + u'_' +
                                          QString::fromLatin1(pairCommands()[param.param.second].name);
                           name.replace(u' ', u'_').replace(u'-', u'_');
                           return name.toStdString();
                         });

}  // namespace
