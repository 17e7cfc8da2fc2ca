/*
 * Runs the info command on a JPEG, an MP3 and a missing file and checks the sections it reports,
 * mostly through the --json output. The picture gets EXIF camera and GPS fields from the external
 * exiv2 tool. It is inspected before and after being added and tagged, so the General and Database
 * sections show the change. The song's tag is rewritten with TMusicTag before info reads it back.
 */
#include "CliCatalog.h"
#include "CliRunner.h"
#include "TestSong.h"
#include "media/TMusicTag.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs info with --json and returns the top-level object. If the output does not parse, fromJson
// yields a null document and the result is an empty object, so later lookups give empty strings,
// not a crash.
QJsonObject infoJson(const QString& catalog, const QString& file) {
  const CliResult r = runCli({"--catalog", catalog, "--json", "info", file});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

}  // namespace

// The camera and GPS fields another tool wrote, the catalog entry, and the
// title a music file's tag was given.
TEST(CliInfo, CameraFieldsCatalogAndMusicTag) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QString picture = home.file(QStringLiteral("pics/photo.jpg"));
  // A 64 by 48 picture gives the later Dimensions check its numbers.
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QDir().mkpath(home.file(QStringLiteral("pics")));
  ASSERT_TRUE(image.save(picture, "JPG"));
  QProcess exiv2;
  // Each -M adds one exiv2 modify command, applied to the picture in place. Rationals such as
  // 28/10 and the degree/minute/second triples are given as EXIF stores them.
  exiv2.start(QStringLiteral("exiv2"),
              {"-M", "set Exif.Image.Make Canon", "-M", "set Exif.Image.Model EOS 5D", "-M",
               "set Exif.Photo.DateTimeOriginal 2021:07:04 10:11:12", "-M", "set Exif.Photo.FNumber 28/10",
               "-M", "set Exif.Photo.ExposureProgram 3", "-M", "set Exif.GPSInfo.GPSLatitudeRef S", "-M",
               "set Exif.GPSInfo.GPSLatitude 33/1 52/1 3/1", "-M", "set Exif.GPSInfo.GPSLongitudeRef E", "-M",
               "set Exif.GPSInfo.GPSLongitude 151/1 12/1 36/1", picture});
  // -1 waits with no timeout; a missing or failing exiv2 stops the test here, before any info
  // checks.
  ASSERT_TRUE(exiv2.waitForFinished(-1) && exiv2.exitCode() == 0)
      << exiv2.readAllStandardError().toStdString();

  QJsonObject info = infoJson(catalog, picture);
  const QJsonObject camera = info[QStringLiteral("Camera")].toObject();
  // Make and Model are reported together as one field: "Canon" and "EOS 5D" become "Canon EOS 5D".
  EXPECT_EQ(camera[QStringLiteral("Camera Model")].toString(), QStringLiteral("Canon EOS 5D"));
  EXPECT_EQ(camera[QStringLiteral("Original Date and Time")].toString(),
            QStringLiteral("2021:07:04 10:11:12"));
  // FNumber 28/10 is 2.8, shown as F2.8.
  EXPECT_EQ(camera[QStringLiteral("F-Stop")].toString(), QStringLiteral("F2.8"));
  EXPECT_EQ(camera[QStringLiteral("Exposure Program")].toString(), QStringLiteral("Aperture Priority"));
  // 33 + 52/60 + 3/3600 = 33.8675, made negative by the S reference.
  EXPECT_EQ(camera[QStringLiteral("GPS Latitude")].toString(), QStringLiteral("-33.867500"));
  // 151 + 12/60 + 36/3600 = 151.21 for an E reference, printed with six decimals.
  EXPECT_EQ(camera[QStringLiteral("GPS Longitude")].toString(), QStringLiteral("151.210000"));
  EXPECT_EQ(info[QStringLiteral("General")][QStringLiteral("DB Status")].toString(),
            QStringLiteral("Not referenced by current DB"));
  EXPECT_EQ(info[QStringLiteral("General")][QStringLiteral("Dimensions")].toString(),
            QStringLiteral("64 (w) x 48 (h)"));
  // A file that is not in the catalog has no Database section at all.
  EXPECT_FALSE(info.contains(QStringLiteral("Database")));

  ASSERT_EQ(runCli({"--catalog", catalog, "add", picture}).exitCode, 0);
  // After add and tag, the same file reports a Database section whose Keywords array starts with
  // the new keyword.
  ASSERT_EQ(runCli({"--catalog", catalog, "tag", picture, "--keyword", "Harbour"}).exitCode, 0);
  info = infoJson(catalog, picture);
  EXPECT_EQ(info[QStringLiteral("General")][QStringLiteral("DB Status")].toString(),
            QStringLiteral("Referenced by current DB"));
  EXPECT_EQ(info[QStringLiteral("Database")][QStringLiteral("Keywords")].toArray().first().toString(),
            QStringLiteral("Harbour"));

  const QString song = home.file(QStringLiteral("music/song.mp3"));
  TestFiles::song(song);
  TMusicTag tag;
  // Read, change the title, write back: the other fields stay as TestFiles::song made them, which
  // is where the expected artist comes from.
  ASSERT_TRUE(TMusicTag::read(song, tag).isOk());
  tag.title = QStringLiteral("Morning Tide");
  ASSERT_TRUE(TMusicTag::write(song, tag).isOk());
  const QJsonObject music = infoJson(catalog, song)[QStringLiteral("Music")].toObject();
  EXPECT_EQ(music[QStringLiteral("Title")].toString(), QStringLiteral("Morning Tide"));
  EXPECT_EQ(music[QStringLiteral("Artist")].toString(), QStringLiteral("The Testers"));

  // The plain-text form puts each field on its own line indented by two spaces under its section.
  const CliResult text = runCli({"--catalog", catalog, "info", picture});
  EXPECT_TRUE(text.out.contains(QStringLiteral("\n  Camera Model: Canon EOS 5D\n")))
      << text.out.toStdString();
  // A path that does not exist is a usage error, status 2.
  EXPECT_EQ(runCli({"--catalog", catalog, "info", home.file(QStringLiteral("none.jpg"))}).exitCode, 2);
}
