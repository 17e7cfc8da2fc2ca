#ifdef TF_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
#endif

#include "formats/TFormatSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

#ifndef TF_TEST_WIDGETS
using TestApplication = QGuiApplication;
#endif

namespace {

// Every run of a test program gets a fresh home inside the build tree, so
// tests never touch the user's settings, catalogs or trash, and neither
// programs running in parallel nor an earlier run leave anything behind for
// a test to find. ctest runs one test per process and names it in the
// filter, which keys the home (hashed, so sockets under it stay short).
void isolate(const char* argv0) {
  const QString program = QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
  const QByteArray filter = QByteArray::fromStdString(GTEST_FLAG_GET(filter));
  const QString home = QStringLiteral(TF_BINARY_DIR "/test-home/%1/%2")
                           .arg(program, QString::number(qHash(filter), 16));
  QDir(home).removeRecursively();
  QDir().mkpath(home + QStringLiteral("/runtime"));
  QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto set = [](const char* name, const QString& value) { qputenv(name, value.toLocal8Bit()); };
  set("HOME", home);
  set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
  set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
  set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
  set("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
  set("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
  set("TALLYFRAME_DATA_DIR", QStringLiteral(TF_DATA_DIR));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

// Tests run under the same kind of application object as the program, so
// that QImage, fonts and QStandardPaths behave as they do there.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  isolate(argv[0]);
  // As the program does: the web pane's engine shares the graphics contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TestApplication app(argc, argv);
  TestApplication::setOrganizationName(QStringLiteral("Vexlor"));
  TestApplication::setApplicationName(QStringLiteral("tallyframe"));
  // As the program does at start.
  TFormatSupport::allowLargePictures();
  return RUN_ALL_TESTS();
}
