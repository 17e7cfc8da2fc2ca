#include "TVideoFrame.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// How often a running frame process is checked for the time limit and the
// loader's cancel flag.
constexpr int kPollMs = 50;

const QString kProgramName = QStringLiteral("ffmpegthumbnailer");

struct TProgram {
  QString path;
  std::chrono::milliseconds limit;
};

QMutex gProgramLock;
TProgram gProgram{QString(), TVideoFrame::kTimeLimit};
bool gLookedUp = false;

// The program to run, looked up on the PATH once; an empty path when it is
// not installed.
TProgram program() {
  QMutexLocker locker(&gProgramLock);
  if (!gLookedUp) {
    gProgram.path = QStandardPaths::findExecutable(kProgramName);
    gLookedUp = true;
  }
  return gProgram;
}

enum class TRun { Frame, NoFrame, Stopped };

// One run of the program, seeking to at (a percentage or a time); pick asks
// it to choose the most detailed of the frames that follow.
TRun run(const TProgram& tool, const QString& film, const QString& output, int edge, const QString& at, bool pick,
         const std::atomic<bool>* cancel, QString* reason) {
  QStringList arguments{QStringLiteral("-i"), film,          QStringLiteral("-o"), output,
                        QStringLiteral("-s"), QString::number(edge), QStringLiteral("-t"), at,
                        QStringLiteral("-c"), QStringLiteral("png")};
  if (pick) arguments << QStringLiteral("-p");
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(tool.path, arguments);
  if (!process.waitForStarted()) {
    *reason = QStringLiteral("%1 could not be started: %2").arg(tool.path, process.errorString());
    return TRun::Stopped;
  }
  QElapsedTimer clock;
  clock.start();
  while (!process.waitForFinished(kPollMs) && process.state() != QProcess::NotRunning) {
    const bool cancelled = cancel && cancel->load();
    if (cancelled || clock.elapsed() >= tool.limit.count()) {
      process.kill();
      process.waitForFinished();
      *reason = cancelled ? QStringLiteral("Stopped")
                          : QStringLiteral("The film gave no frame within %1 s").arg(tool.limit.count() / 1000.0);
      return TRun::Stopped;
    }
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    // Its last line says why (the decoder's chatter comes before).
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    *reason = process.exitStatus() != QProcess::NormalExit ? QStringLiteral("The frame program crashed")
              : lines.isEmpty()                              ? QStringLiteral("The film gave no frame")
                                                             : lines.last().trimmed();
    return TRun::NoFrame;
  }
  return TRun::Frame;
}

// The frame the program wrote, fitted to the box; null with the reason when
// the file holds no picture.
QImage readFrame(const QString& output, int edge, QString* reason) {
  QImageReader reader(output);
  QImage frame = reader.read();
  if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) {
    *reason = QStringLiteral("The film gave no frame: %1").arg(reader.errorString());
    return {};
  }
  if (frame.width() > edge || frame.height() > edge)
    frame = frame.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return frame.convertToFormat(QImage::Format_RGB32);
}

// A frame at `at` (with pick, the most detailed of those that follow; when
// that gives none, the first frame); null with the reason.
QImage take(const QString& fileName, int edge, const QString& at, bool pick, const std::atomic<bool>* cancel,
            QString* reason) {
  const TProgram tool = program();
  if (tool.path.isEmpty()) {
    *reason = QStringLiteral("Films get no frame: the program %1 is not installed").arg(kProgramName);
    return {};
  }
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    *reason = QStringLiteral("No temporary folder for the film's frame: %1").arg(scratch.errorString());
    return {};
  }
  // An absolute path, so that a name starting with '-' is never an option.
  const QString film = QFileInfo(fileName).absoluteFilePath();
  const QString output = scratch.filePath(QStringLiteral("frame.png"));
  switch (run(tool, film, output, edge, at, pick, cancel, reason)) {
    case TRun::Stopped:
      return {};
    case TRun::Frame:
      if (QImage image = readFrame(output, edge, reason); !image.isNull()) return image;
      break;
    case TRun::NoFrame:
      break;
  }
  // A clip of a few seconds runs out of frames to choose among after the
  // seek: its first frame will do.
  QFile::remove(output);
  if (run(tool, film, output, edge, QStringLiteral("0"), false, cancel, reason) != TRun::Frame) return {};
  return readFrame(output, edge, reason);
}

}  // namespace

QImage TVideoFrame::grab(const QString& fileName, int edge, QString* error, const std::atomic<bool>* cancel) {
  QString reason;
  const QImage frame = take(fileName, edge, QStringLiteral("10%"), true, cancel, &reason);
  if (frame.isNull() && error) *error = reason;
  return frame;
}

QImage TVideoFrame::grabAt(const QString& fileName, int edge, int percent, QString* error) {
  QString reason;
  const QImage frame =
      take(fileName, edge, QStringLiteral("%1%").arg(std::clamp(percent, 0, 100)), false, nullptr, &reason);
  if (frame.isNull() && error) *error = reason;
  return frame;
}

void TVideoFrame::setProgram(const QString& path, std::chrono::milliseconds limit) {
  QMutexLocker locker(&gProgramLock);
  gProgram = {path, limit};
  gLookedUp = !path.isEmpty();
}
