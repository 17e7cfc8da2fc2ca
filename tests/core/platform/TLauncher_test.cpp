/*
 * Tests the launcher that starts programs, opens documents and hands files to editors.
 * startProgram passes arguments straight to the new process, programReason judges a file by its
 * content and name, and openDocument and openInEditor refuse whatever programReason names. Started
 * programs finish on their own, so tests poll for the file they write, for up to 10 seconds.
 */
#include "platform/TLauncher.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

TEST(TLauncher, ArgumentsReachTheProgramWithoutAShell) {
  TTestDir dir;
  // A name a shell would expand or split: it must arrive as one argument, untouched.
  const QString target = dir.file(QStringLiteral("a b;$(echo x)*"));
  // touch creates the file only if the name arrives whole.
  ASSERT_TRUE(TLauncher::startProgram(QStringLiteral("/usr/bin/touch"), {target}));
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(target) && timer.elapsed() < 10000) QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(TLauncher, RefusesWhatCannotBeStarted) {
  // An empty program is Invalid, an unknown one fails, and a missing document is NotFound.
  EXPECT_EQ(TLauncher::startProgram(QString(), {}).code(), TStatus::Code::Invalid);
  EXPECT_FALSE(TLauncher::startProgram(QStringLiteral("/no/such/program"), {}));
  EXPECT_EQ(TLauncher::openDocument(QStringLiteral("/no/such/file.jpg")).code(), TStatus::Code::NotFound);
}

TEST(TLauncher, ProgramsScriptsAndLaunchersAreNeverOpened) {
  TTestDir dir;
  const struct {
    const char* name;
    QByteArray content;
    bool program;
  } cases[] = {
      {"run.sh", "#!/bin/sh\necho hi\n", true},
      {"holiday.jpg", "#!/bin/sh\nrm -rf ~\n", true},  // a script dressed as a picture
      {"tool", QByteArray("\x7f" "ELF\x02\x01\x01", 7), true},
      {"setup.exe", "MZ\x90\x00", true},
      {"app.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c true\n", true},
      {"App.DESKTOP", "[Desktop Entry]\nType=Application\nExec=sh -c true\n", true},
      {"tool.py", "import os\n", true},
      {"notes.txt", "just words\n", false},
      {"page.html", "<html><body>hi</body></html>\n", false},
      {"photo.jpg", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10), false},
  };
  for (const auto& c : cases) {
    const QString path = dir.file(QString::fromLatin1(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();
    // Permission bits decide nothing: memory cards give every file all of them.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    // programReason gives a non-empty reason for a program and an empty one for a document.
    EXPECT_EQ(!TLauncher::programReason(path).isEmpty(), c.program) << c.name;
    if (c.program) {
      EXPECT_EQ(TLauncher::openDocument(path).code(), TStatus::Code::Invalid) << c.name;
    }
  }
}

// The editor of a category gets the file by its absolute path, never a name
// it could take for an option, and never a file that would run as a program.
TEST(TLauncher, AnEditorGetsTheAbsolutePathAndNeverAProgram) {
  TTestDir dir;
  const QString editor = dir.file(QStringLiteral("editor.sh"));
  const QString record = dir.file(QStringLiteral("arguments.txt"));
  // The fake editor writes its arguments, each followed by |, to a part file and then renames it,
  // so the record appears only once complete.
  TestFiles::write(editor, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.part\" && mv \"$0.part\" \"" +
                               record.toUtf8() + "\"\n");
  QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
  // A file name beginning with -rf, which a program could take for options.
  TestFiles::write(dir.file(QStringLiteral("-rf notes.txt")), "words\n");
  const QString previous = QDir::currentPath();
  // The editor gets the relative name from inside the test folder; the old current folder is
  // restored before any assertion can return early.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const TStatus started = TLauncher::openInEditor(editor, QStringLiteral("-rf notes.txt"));
  QDir::setCurrent(previous);
  ASSERT_TRUE(started) << started.message().toStdString();
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(record) && timer.elapsed() < 10000) QThread::msleep(20);
  const QString arguments = QString::fromUtf8(TestFiles::read(record));
  // The path arrives absolute, so it starts with / and cannot be read as an option.
  EXPECT_TRUE(arguments.startsWith(u'/')) << arguments.toStdString();
  EXPECT_TRUE(arguments.endsWith(QStringLiteral("/-rf notes.txt|"))) << arguments.toStdString();

  // Removed so any new record below would mean an editor was started.
  QFile::remove(record);
  const struct {
    const char* name;
    QByteArray content;
  } programs[] = {{"tool", QByteArray("\x7f" "ELF\x02\x01\x01", 7)},
                  {"photo.jpg", "#!/bin/sh\nrm -rf ~\n"},
                  {"start.desktop", "[Desktop Entry]\nType=Application\nExec=true\n"}};
  for (const auto& p : programs) {
    const QString path = dir.file(QString::fromLatin1(p.name));
    TestFiles::write(path, p.content);
    // Each of these is refused with Invalid before the editor runs.
    EXPECT_EQ(TLauncher::openInEditor(editor, path).code(), TStatus::Code::Invalid) << p.name;
  }
  // An empty editor path is Invalid.
  EXPECT_EQ(TLauncher::openInEditor(QString(), dir.file(QStringLiteral("-rf notes.txt"))).code(),
            TStatus::Code::Invalid);
  // Gives a wrongly started editor time to write its record before the check that none exists.
  QThread::msleep(200);
  EXPECT_FALSE(QFileInfo::exists(record)) << "no editor was started for a program";
}
