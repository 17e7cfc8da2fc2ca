#include "TestFiles.h"
#include "TestSong.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace TestFiles {

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void film(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QProcess encoder;
  encoder.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                 QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=5"), QStringLiteral("-t"),
                 QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), path});
  ASSERT_TRUE(encoder.waitForFinished(-1) && encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0)
      << "ffmpeg could not make " << path.toStdString();
}

void song(const QString& path, int seconds) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QProcess encoder;
  encoder.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i",
                                           QStringLiteral("sine=duration=%1").arg(seconds), "-metadata",
                                           "artist=The Testers", "-metadata", "album=Seeds", "-c:a", "libmp3lame", path});
  ASSERT_TRUE(encoder.waitForFinished(-1) && encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0)
      << "ffmpeg could not make " << path.toStdString();
}

QString program(const QString& path, const QByteArray& body) {
  write(path, "#!/bin/sh\n" + body);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TFormatRegistry formats(std::initializer_list<std::pair<VKLType, const char*>> kinds) {
  TFormatRegistry registry;
  for (const auto& [type, extensions] : kinds) {
    TFormatRecord record = TFormatRecord::defaults(type);
    record.extensions = QString::fromLatin1(extensions);
    registry.setFormatRecord(type, record);
  }
  return registry;
}

}  // namespace TestFiles

TTestDir::TTestDir() : mDir(QDir::tempPath() + QStringLiteral("/tftest-XXXXXX")) {
  EXPECT_TRUE(mDir.isValid());
}
