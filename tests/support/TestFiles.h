#pragma once

#include "common/TProgress.h"
#include "formats/TFormatRegistry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

// Small helpers for tests that work on real files.
namespace TestFiles {

// Writes bytes to a file, creating its folders; fails the test on error.
void write(const QString& path, const QByteArray& bytes);
QByteArray read(const QString& path);
// A two-second 320x240 film of a test pattern (made by ffmpeg), creating its
// folders; fails the test when it cannot be made.
void film(const QString& path);
// A fake program for a seam that runs one: an executable "#!/bin/sh" script
// with body; returns its path.
QString program(const QString& path, const QByteArray& body);
// A format registry that knows only the given extensions ("*.jpg;*.png;")
// of each type, with the type's defaults otherwise.
TFormatRegistry formats(std::initializer_list<std::pair<VKLType, const char*>> kinds);

}  // namespace TestFiles

// A temporary folder whose path ends with "/".
class TTestDir {
public:
  TTestDir();
  QString path() const { return mDir.path() + u'/'; }
  QString file(const QString& name) const { return path() + name; }

private:
  QTemporaryDir mDir;
};

// Records what a long operation reported; can cancel after a number of updates.
class TRecordingProgress final : public TProgress {
public:
  explicit TRecordingProgress(int cancelAfterUpdates = -1) : mCancelAfter(cancelAfterUpdates) {}
  QList<State> states;

protected:
  void render(const State& state) override {
    states.append(state);
    if (mCancelAfter >= 0 && states.size() >= mCancelAfter) requestCancel();
  }

private:
  int mCancelAfter;
};

// Gives an environment variable a value while it lives (XDG_DATA_HOME for a
// trash of a test's own), then puts the old value back.
class TScopedEnvironment {
public:
  TScopedEnvironment(const char* name, const QString& value) : mName(name), mSaved(qgetenv(name)) {
    qputenv(name, value.toLocal8Bit());
  }
  ~TScopedEnvironment() { qputenv(mName, mSaved); }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
  const char* mName;
  QByteArray mSaved;
};
