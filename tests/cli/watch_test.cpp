#include "CliRunner.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Reads the watch's standard output (a pipe) until it holds lines lines, for
// at most tries tenths of a second.
QStringList readLines(QProcess& process, int lines, int tries = 100) {
  QByteArray got;
  for (int i = 0; i < tries && got.count('\n') < lines; ++i) {
    process.waitForReadyRead(100);
    got += process.readAllStandardOutput();
  }
  return QString::fromUtf8(got).split(u'\n', Qt::SkipEmptyParts);
}

// Waits for the watch's first line on standard error: it watches from then on.
void waitForStart(QProcess& process) {
  process.setReadChannel(QProcess::StandardError);
  for (int i = 0; i < 100 && !process.canReadLine(); ++i) process.waitForReadyRead(100);
  process.setReadChannel(QProcess::StandardOutput);
}

// Each complete new file is printed at once through a pipe; Ctrl+C ends the watch as a success.
TEST(CliWatch, PrintsEachCompleteFileAtOnceAndEndsOnCtrlC) {
  TTestDir dir;
  TTestDir outside;
  QProcess process;
  process.start(cliProgram(), {"watch", dir.path()});
  ASSERT_TRUE(process.waitForStarted());
  waitForStart(process);

  QFile file(dir.file(QStringLiteral("slow.jpg")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("half");
  file.flush();
  EXPECT_TRUE(readLines(process, 1, 5).isEmpty()) << "printed while still being written";
  file.write(" and the rest");
  file.close();
  EXPECT_EQ(readLines(process, 1), QStringList{dir.file(QStringLiteral("slow.jpg"))});

  TestFiles::write(outside.file(QStringLiteral("moved.png")), "moved");
  ASSERT_TRUE(
      QFile::rename(outside.file(QStringLiteral("moved.png")), dir.file(QStringLiteral("moved.png"))));
  EXPECT_EQ(readLines(process, 1), QStringList{dir.file(QStringLiteral("moved.png"))});

  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
}

TEST(CliWatch, AMissingOrVanishingFolderFails) {
  const CliResult missing = runCli({"watch", "/nonexistent/watched"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot be located"))) << missing.err.toStdString();

  TTestDir dir;
  const QString folder = dir.file(QStringLiteral("watched"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QProcess process;
  process.start(cliProgram(), {"watch", folder});
  ASSERT_TRUE(process.waitForStarted());
  waitForStart(process);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(process.readAllStandardError().contains("the watch has ended"));
}

}  // namespace
