/*
 * Checks that TVideoFrame::grab returns a null image and a readable reason whenever the external
 * frame program fails: it hangs past the time limit, crashes, reports an error, writes a file that
 * is no picture, or cannot be found on PATH. Each case installs a shell script through the static
 * setProgram, and a scope guard puts the default program back so later tests are unaffected. In
 * the hanging case the test also checks that the process is gone.
 */
#include "TestFiles.h"

#include "preload/TVideoFrame.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

// Whatever goes wrong in the frame program costs only that film's frame: a
// null image with a reason, and no process left behind.
TEST(VideoFrame, AFailingProgramGivesNoFrameAndAReason) {
  TTestDir dir;
  // setProgram changes state shared by every caller, so the guard resets it even when an assertion
  // leaves the test early.
  const auto restore = qScopeGuard([] { TVideoFrame::setProgram({}); });
  const QString pidFile = dir.file(QStringLiteral("pid"));
  struct Case {
    const char* what;
    QByteArray body;
    QString reason;
    bool hangs = false;
  };
  const Case cases[] = {
      {"hangs", "echo $$ > '" + pidFile.toLocal8Bit() + "'\nexec sleep 3600\n", QStringLiteral("within"), true},
      {"crashes", "kill -SEGV $$\n", QStringLiteral("crashed")},
      {"says why it fails", "echo 'decoder noise' >&2\necho 'Error: Could not open input file' >&2\nexit 1\n",
       QStringLiteral("Error: Could not open input file")},
      {"writes no picture",
       "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\necho 'no picture' > \"$out\"\n",
       QStringLiteral("no frame")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the file first means a PID from an earlier case can never be read by mistake.
    QFile::remove(pidFile);
    // The 300 ms limit keeps the hanging case short. The script records its PID and then execs
    // sleep, so that same PID is the process grab must kill.
    TVideoFrame::setProgram(TestFiles::program(dir.file(QStringLiteral("frames")), c.body),
                            std::chrono::milliseconds(300));
    QString error;
    EXPECT_TRUE(TVideoFrame::grab(dir.file(QStringLiteral("clip.mp4")), 160, &error).isNull());
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    if (c.hangs) {
      const pid_t pid = TestFiles::read(pidFile).trimmed().toInt();
      ASSERT_GT(pid, 0);
      // Signal 0 only checks that the process exists. ESRCH means no such process remains.
      EXPECT_TRUE(::kill(pid, 0) == -1 && errno == ESRCH) << "the hanging process was killed";
    }
  }

  // Not installed: films simply get no frame, and the reason names the program.
  {
    // PATH points at an empty directory, so looking up the default program finds nothing.
    TScopedEnvironment path("PATH", dir.file(QStringLiteral("empty")));
    TVideoFrame::setProgram({});
    QString error;
    EXPECT_TRUE(TVideoFrame::grab(dir.file(QStringLiteral("clip.mp4")), 160, &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("ffmpegthumbnailer is not installed"))) << error.toStdString();
  }
}

}  // namespace
