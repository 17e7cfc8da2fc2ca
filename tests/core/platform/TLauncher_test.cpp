#include "platform/TLauncher.h"

#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

TEST(TLauncher, ArgumentsReachTheProgramWithoutAShell) {
  TTestDir dir;
  // A name a shell would expand or split: it must arrive as one argument, untouched.
  const QString target = dir.file(QStringLiteral("a b;$(echo x)*"));
  ASSERT_TRUE(TLauncher::startProgram(QStringLiteral("/usr/bin/touch"), {target}));
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(target) && timer.elapsed() < 10000) QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(TLauncher, RefusesWhatCannotBeStarted) {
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
    EXPECT_EQ(!TLauncher::programReason(path).isEmpty(), c.program) << c.name;
    if (c.program) {
      EXPECT_EQ(TLauncher::openDocument(path).code(), TStatus::Code::Invalid) << c.name;
    }
  }
}
