/*
 * Drives the acquire command of the real command line against a fresh catalog: copying from a
 * camera folder, from a gphoto2 camera named by model and port, and scanning through SANE's test
 * backend. Each test checks the files written, the catalog entries, the printed paths and summary,
 * and exit code 2 with its message for each refused call. A last test kills a run midway and
 * checks that no picture is lost or half written.
 */
#include "CliCatalog.h"
#include "CliRunner.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class CliAcquire : public ::testing::Test {
 protected:
  // Each test starts with a new empty catalog, which every run then names with --catalog.
  void SetUp() override { makeCatalog(home, catalog); }
  CliResult run(const QStringList& arguments, const QStringList& environment = {}) {
    return runCli(QStringList{"--catalog", catalog} + arguments, {}, environment);
  }
  // A real JPEG picture of its own colour.
  QString picture(const QString& path, QRgb colour) {
    QDir().mkpath(QFileInfo(path).path());
    // 64 by 48 pixels, the size later checked on the copies.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
  }
  QJsonObject json(const CliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat"));
};

TEST_F(CliAcquire, CopiesACamerasPicturesAndDeletesThemOnlyWhenAsked) {
  const QString camera = home.file(QStringLiteral("card"));
  const QString a = picture(camera + QStringLiteral("/DCIM/100CAM/IMG_0001.JPG"), qRgb(200, 0, 0));
  const QString b = picture(camera + QStringLiteral("/DCIM/100CAM/IMG_0002.JPG"), qRgb(0, 200, 0));
  const QString dest = home.file(QStringLiteral("photos"));

  // Without --delete-after and --insert, both pictures are copied under their own names and the
  // camera keeps them.
  CliResult r = run({"acquire", "--camera", "--from", camera, dest, "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(json(r)[QStringLiteral("Retrieved")].toArray().size(), 2);
  EXPECT_TRUE(QFile::exists(a) && QFile::exists(b)) << "deleted without --delete-after";

  // Again, into the catalog, deleting from the camera: the names taken get " 2".
  r = run({"acquire", "--camera", "--from", camera, dest, "--stem", "Trip", "--insert", "--delete-after",
           "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject report = json(r);
  EXPECT_EQ(report[QStringLiteral("Retrieved")].toArray(),
            (QJsonArray{dest + QStringLiteral("/Trip.JPG"), dest + QStringLiteral("/Trip 2.JPG")}));
  EXPECT_EQ(report[QStringLiteral("Inserted")].toArray(), report[QStringLiteral("Retrieved")].toArray());
  EXPECT_FALSE(QFile::exists(a) || QFile::exists(b));
  // Four files: the two from the first run and the two renamed copies from the second.
  EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), 4);
  // Only the second run inserted, so the catalog lists two files.
  EXPECT_EQ(QJsonDocument::fromJson(run({"files", "--json"}).out.toUtf8()).array().size(), 2);

  // Each call must fail with exit code 2 and name its cause on standard error. The first gives the
  // destination with a trailing slash so the same folder is recognised however it is spelt, and
  // the fourth points at a folder no picture was put in.
  const struct {
    QStringList arguments;
    const char* message;
  } refused[] = {
      {{"acquire", "--camera", "--from", dest, dest + QStringLiteral("/")},
       "the same destination and source folder"},
      {{"acquire", "--camera", dest}, "No camera was found"},
      {{"acquire", "--camera", "--camera-model", "No Such Camera", "--port", "disk:/", dest}, "is not known"},
      {{"acquire", "--camera", "--from", home.file(QStringLiteral("empty")), dest}, "retrieving images"},
      {{"acquire", "--scanner", "--delete-after", dest}, "--delete-after is for --camera"},
      {{"acquire", dest}, "one of --camera and --scanner"},
  };
  for (const auto& c : refused) {
    r = run(c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
  }
}

// A camera over USB: gphoto2's "Directory Browse" driver makes a folder one.
TEST_F(CliAcquire, CopiesFromAUsbCameraNamedByModelAndPort) {
  const QString camera = home.file(QStringLiteral("usbcam"));
  const QString a = picture(camera + QStringLiteral("/DCIM/100CAM/IMG_0001.JPG"), qRgb(200, 0, 0));
  const QString dest = home.file(QStringLiteral("photos"));
  // The port "disk:" followed by a folder path has the Directory Browse driver treat that folder
  // as the camera.
  const CliResult r = run({"acquire", "--camera", "--camera-model", "Directory Browse", "--port",
                           QStringLiteral("disk:") + camera, "--delete-after", "--insert", dest});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Standard output holds one line per copied file, and the summary goes to standard error.
  EXPECT_EQ(r.out, dest + QStringLiteral("/IMG_0001.JPG\n"));
  EXPECT_TRUE(
      r.err.contains(QStringLiteral("1 pictures were retrieved, 1 inserted into the catalog, 1 deleted "
                                    "from the camera.")))
      << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_EQ(QImage(dest + QStringLiteral("/IMG_0001.JPG")).size(), QSize(64, 48));
}

// Scans through SANE's "test" backend, alone in a private configuration.
TEST_F(CliAcquire, ScansIntoTheFolderInTheFormatItsNameSays) {
  const QString config = home.file(QStringLiteral("sane"));
  // A dll.conf naming only "test" keeps every other SANE backend out of the run.
  TestFiles::write(config + QStringLiteral("/dll.conf"), "test\n");
  TestFiles::write(config + QStringLiteral("/test.conf"),
                   "number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\n"
                   "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x "
                   "80.0\nbr_y 100.0\n");
  // Passed as an extra environment entry so only the child process sees this configuration.
  const QStringList sane{QStringLiteral("SANE_CONFIG_DIR=") + config};
  const QString dest = home.file(QStringLiteral("scans"));

  CliResult r = run({"acquire", "--scanner", "--format", "png", "--insert", dest}, sane);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, dest + QStringLiteral("/Image.png\n"));
  // At 50 dots per inch, the 80 by 100 mm scan area of test.conf gives 157 by 196 pixels (80 /
  // 25.4 × 50 ≈ 157.5, 100 / 25.4 × 50 ≈ 196.9, fractions dropped).
  EXPECT_EQ(QImage(dest + QStringLiteral("/Image.png"), "PNG").size(), QSize(157, 196));
  EXPECT_TRUE(r.err.contains(QStringLiteral("1 pictures were retrieved, 1 inserted into the catalog")))
      << r.err.toStdString();

  // Every page of the document feeder (the test backend's holds ten).
  const QString pages = home.file(QStringLiteral("pages"));
  r = run({"acquire", "--scanner", "--source", "Automatic Document Feeder", "--format", "png", "--stem",
           "Page", pages},
          sane);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // One printed path per page, ten in all. The tenth is "Page 10.png", by the same numbering that
  // gave "Trip 2".
  EXPECT_EQ(r.out.count(u'\n'), 10);
  EXPECT_EQ(QDir(pages).entryList(QDir::Files).size(), 10);
  EXPECT_TRUE(QFile::exists(pages + QStringLiteral("/Page 10.png")));
  // An unknown source is refused, and the message names the sources there are, the feeder among
  // them.
  r = run({"acquire", "--scanner", "--source", "Tray 9", pages}, sane);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("Automatic Document Feeder"))) << r.err.toStdString();

  for (const char* format : {"gif", "pcx"}) {
    r = run({"acquire", "--scanner", "--format", format, dest}, sane);
    EXPECT_EQ(r.exitCode, 2) << format;
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot be saved as"))) << r.err.toStdString();
  }
  // The refused formats wrote nothing, so the folder still holds only the first scan.
  EXPECT_EQ(QDir(dest).entryList(QDir::Files), QStringList{QStringLiteral("Image.png")});
  r = run({"acquire", "--scanner", "--device", "nosuch:0", dest}, sane);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("cannot be opened"))) << r.err.toStdString();
}

}  // namespace

// Killed in the middle of a run with --delete-after: every camera file is
// still on the camera or has its whole copy in the folder (the copy checked
// before the delete), and no name in the folder holds part of a picture.
TEST_F(CliAcquire, AKilledRunLosesNoPictureAndLeavesNoHalfFile) {
  const QString camera = home.file(QStringLiteral("card"));
  const QString dest = home.file(QStringLiteral("photos"));
  QDir().mkpath(camera);
  QList<QByteArray> contents;
  // A fixed seed makes the 24 files of 3 << 20 = 3,145,728 bytes the same on every run. fillRange
  // takes a count of 32-bit words, a quarter of the byte count.
  QRandomGenerator random(39);
  for (int i = 0; i < 24; ++i) {
    QByteArray bytes(3 << 20, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    TestFiles::write(camera + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), bytes);
    contents.append(bytes);
  }
  QProcess process;
  // Started directly instead of through runCli, which would wait for the run to end.
  process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"),
                {"--catalog", catalog, "acquire", "--camera", "--from", camera, "--delete-after", dest});
  ASSERT_TRUE(process.waitForStarted());
  // Kill it outright once a few pictures have arrived.
  while (!process.waitForFinished(0) && QDir(dest).entryList(QDir::Files).size() < 4)
    QThread::msleep(1);
  // Four files in the folder, or the run's end, stops the polling. A run that had already finished
  // would leave nothing to test, so the test fails here.
  ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it could be killed midway";
  process.kill();
  process.waitForFinished();

  // For each picture, whatever is still on the camera must be unchanged, whatever is in the folder
  // under its name must be complete, and a picture missing from both places fails the test.
  for (int i = 0; i < contents.size(); ++i) {
    const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
    SCOPED_TRACE(name.toStdString());
    const bool onCamera = QFile::exists(camera + QStringLiteral("/") + name);
    if (onCamera) {
      EXPECT_EQ(TestFiles::read(camera + QStringLiteral("/") + name), contents[i]);
    }
    if (QFile::exists(dest + QStringLiteral("/") + name)) {
      EXPECT_EQ(TestFiles::read(dest + QStringLiteral("/") + name), contents[i])
          << "a half copy under its name";
    } else {
      EXPECT_TRUE(onCamera) << "neither on the camera nor copied";
    }
  }
}
