#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Every file below root with its size, relative to root.
QStringList snapshot(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    files << QDir(root).relativeFilePath(it.filePath()) + u' ' + QString::number(it.fileInfo().size());
  }
  files.sort();
  return files;
}

// A home of its own: settings with the duplicate check on, and a trash that
// can be looked into.
class CliSafety : public ::testing::Test {
protected:
  void SetUp() override {
    makeCatalog(home, catalog);
    TFileSettingsStore settings(home.file(QStringLiteral("config/Vexlor/Q8.conf")));
    settings.writeString({}, QStringLiteral("CheckCheckSumOnInsert"), QStringLiteral("True"));
    ASSERT_TRUE(settings.sync());
  }
  CliResult run(const QStringList& arguments) {
    return runCli(QStringList{"--catalog", catalog} + arguments, {},
                  {QStringLiteral("XDG_CONFIG_HOME=") + home.file(QStringLiteral("config")),
                   QStringLiteral("XDG_DATA_HOME=") + home.file(QStringLiteral("data"))});
  }
  QString at(const char* name, const QByteArray& bytes) {
    const QString path = home.file(QStringLiteral("pics/") + QString::fromLatin1(name));
    TestFiles::write(path, bytes);
    return path;
  }
  QStringList trash() { return snapshot(home.file(QStringLiteral("data/Trash/files"))); }
  qsizetype entries() { return QJsonDocument::fromJson(run({"files", "--json"}).out.toUtf8()).array().size(); }

  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat"));
  const QString pics = home.file(QStringLiteral("pics"));
};

}  // namespace

// Without a person answering (standard input ends, no terminal), no command
// moves or deletes a file, not even with --yes, which answers every question
// but the one about deleting.
TEST_F(CliSafety, NoCommandDeletesAFileWithoutBeingAskedTo) {
  const QString a = at("one/a.jpg", "abcdefgh");
  at("two/b.jpg", "abcdefgh");  // a duplicate of a
  at("two/c.jpg", "efghabcd");  // the same checksum, other bytes
  at("three/d.jpg", "unique");
  ASSERT_EQ(run({"add", a}).exitCode, 0);
  const QStringList before = snapshot(pics);

  const QList<QStringList> commands = {
      {"add", pics},
      {"add", pics, "--checksums"},
      {"duplicates"},
      {"update", "--gone"},
      {"checksums", "rebuild"},
      {"remove", a},
      {"add", a},
      {"folder", "remove", pics + QStringLiteral("/two")},
      {"folder", "relocate", pics, "/mnt/elsewhere"},
      {"folder", "rename", "/mnt/elsewhere", pics},
      {"keyword", "add", "k"},
      {"keyword", "delete", "k"},
      {"catalog", "optimise"},
      {"catalog", "repair"},
  };
  for (const bool yes : {false, true})
    for (const QStringList& command : commands) {
      const CliResult r = run((yes ? QStringList{"--yes"} : QStringList()) + command);
      const std::string label = (yes ? "--yes " : "") + command.join(' ').toStdString();
      EXPECT_NE(r.exitCode, -1) << label;
      EXPECT_EQ(snapshot(pics), before) << label << "\n" << r.err.toStdString();
    }
  EXPECT_TRUE(trash().isEmpty());
}

// The duplicate found while adding is trashed only when the command says so;
// without it the file is simply not added.
TEST_F(CliSafety, DuplicatesOnInsertionAreTrashedOnlyWhenAskedFor) {
  const QString a = at("one/a.jpg", "abcdefgh");
  const QString b = at("two/b.jpg", "abcdefgh");
  const QString c = at("two/c.jpg", "efghabcd");
  ASSERT_EQ(run({"add", a}).exitCode, 0);

  CliResult r = run({"add", b, c});
  EXPECT_TRUE(r.err.contains(QStringLiteral("Are you sure you want to insert it?"))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("to the trash?")));
  EXPECT_TRUE(r.out.contains(QStringLiteral("skipped ") + b + QStringLiteral(": has the same bytes")));
  EXPECT_TRUE(QFile::exists(b));
  EXPECT_EQ(entries(), 2) << "b is not added; c, whose bytes differ, is";

  ASSERT_EQ(run({"remove", c}).exitCode, 0);
  r = run({"add", b, "--delete-duplicates"});
  EXPECT_FALSE(QFile::exists(b)) << r.err.toStdString();
  EXPECT_EQ(trash(), QStringList{QStringLiteral("b.jpg 8")});
  EXPECT_EQ(entries(), 1);
  EXPECT_TRUE(QFile::exists(a));
}

// A person at a terminal answers the question about trashing the file
// itself, apart from the one about adding it.
TEST_F(CliSafety, APersonAtATerminalDecidesAboutTrashing) {
  const QString a = at("one/a.jpg", "abcdefgh");
  ASSERT_EQ(run({"add", a}).exitCode, 0);
  const struct {
    const char* answers;  // to "insert it?", then to "to the trash?"
    bool trashed;
  } cases[] = {{"n\nn\n", false}, {"n\ny\n", true}};
  for (const auto& c : cases) {
    const QString b = at("two/b.jpg", "abcdefgh");
    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    terminal.setProcessEnvironment(env);
    // script(1) gives the program a terminal; the answers are typed into it.
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qec"),
                                              QStringLiteral("'%1' --catalog '%2' add '%3'").arg(cliProgram(), catalog, b),
                                              QStringLiteral("/dev/null")});
    terminal.write(c.answers);
    terminal.closeWriteChannel();
    ASSERT_TRUE(terminal.waitForFinished(60000));
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QStringLiteral("y: move the file to the trash, n: keep the file"))) << shown.toStdString();
    EXPECT_EQ(QFile::exists(b), !c.trashed) << c.answers;
    EXPECT_EQ(entries(), 1) << c.answers;
  }
  EXPECT_EQ(trash(), QStringList{QStringLiteral("b.jpg 8")});
}
