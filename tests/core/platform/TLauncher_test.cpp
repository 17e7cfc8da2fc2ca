#include "platform/TLauncher.h"

#include "TestFiles.h"

#include <QElapsedTimer>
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
