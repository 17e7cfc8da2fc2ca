/*
 * Tests moving pictures into a destination folder and the catalog from three sources: a folder
 * acting as a camera's drive, a gphoto2 camera and a SANE scanner. AcquisitionFixture adds camera
 * and destination folders to the intake fixture and builds a file mask from the registry's native
 * image formats. The copy tests damage the second copy through the before-verify hook. They check
 * that its source survives, while verified copies are reported as retrieved, removed from the
 * source and inserted into the catalog. Other tests cover folder identity, choosing among detected
 * cameras, and saving scanned images under free names in the format their extension names.
 */
#include "IntakeFixture.h"

#include "intake/TAcquisition.h"
#include "intake/TFileMask.h"
#include "intake/TGphotoCamera.h"
#include "intake/TSaneScanner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class AcquisitionFixture : public IntakeFixture {
 protected:
  void SetUp() override {
    IntakeFixture::SetUp();
    camera = home.file(QStringLiteral("camera"));
    destination = home.file(QStringLiteral("photos"));
  }
  // The mask is rebuilt from the registry on each call; the fixture's SetUp has already installed
  // the default formats.
  TFileMask pictures() const { return TFileMask(formats.GetImageFormats(TFormatRegistry::kNativeImages)); }
  QString camera;
  QString destination;
};

TEST_F(AcquisitionFixture, SameFolderMeansTheSameDeviceAndInode) {
  ASSERT_TRUE(QDir().mkpath(camera));
  ASSERT_TRUE(QDir().mkpath(destination));
  // A symbolic link to the camera folder must count as the same folder, because identity is judged
  // by device and inode rather than by path text.
  ASSERT_TRUE(QFile::link(camera, home.file(QStringLiteral("link"))));
  const struct {
    QString a;
    QString b;
    bool same;
  } cases[] = {
      {camera, camera + QStringLiteral("/"), true},
      {camera, home.file(QStringLiteral("link")), true},
      {camera, home.file(QStringLiteral("photos/../camera")), true},
      {camera, destination, false},
      {camera, home.file(QStringLiteral("missing")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(TAcquisition::sameFolder(c.a, c.b), c.same) << c.b.toStdString();
}

TEST_F(AcquisitionFixture, CameraPicturesComeFromTheFolderElseItsWholeTree) {
  // Two pictures sit only in subfolders and one non-picture sits elsewhere, so the first listing
  // must search the whole tree and apply the mask.
  TestFiles::write(camera + QStringLiteral("/DCIM/100CANON/IMG_0002.JPG"), pngBytes());
  TestFiles::write(camera + QStringLiteral("/DCIM/101CANON/IMG_0001.png"), pngBytes());
  TestFiles::write(camera + QStringLiteral("/MISC/notes.zzz"), "not a picture");
  TStatus status;
  EXPECT_EQ(TAcquisition::cameraFiles(camera, pictures(), status),
            (QStringList{camera + QStringLiteral("/DCIM/100CANON/IMG_0002.JPG"),
                         camera + QStringLiteral("/DCIM/101CANON/IMG_0001.png")}));
  EXPECT_TRUE(status.isOk());
  // Once a picture lies directly in the top folder, only that folder is listed and the pictures
  // below are ignored.
  TestFiles::write(camera + QStringLiteral("/top.png"), pngBytes());
  EXPECT_EQ(TAcquisition::cameraFiles(camera, pictures(), status),
            QStringList{camera + QStringLiteral("/top.png")});
  // A missing folder gives an empty list and sets status to a failure.
  EXPECT_TRUE(TAcquisition::cameraFiles(home.file(QStringLiteral("missing")), pictures(), status).isEmpty());
  EXPECT_FALSE(status.isOk());
}

// Copies get free names; the camera's files go only after a verified copy,
// and what the catalog took is what is reported.
TEST_F(AcquisitionFixture, DeletesFromTheCameraOnlyAfterAVerifiedCopy) {
  QStringList files;
  QList<QByteArray> bytes;
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    bytes.append(pngBytes());
    files.append(camera + QLatin1Char('/') + QLatin1String(name));
    TestFiles::write(files.last(), bytes.last());
  }
  // A file that already owns the stem's plain name forces the copies to take numbered names,
  // starting at "Photo 2".
  TestFiles::write(destination + QStringLiteral("/Photo.png"), "a user's own file");
  TAcquisition acquisition(&data(), progress);
  // The second copy is damaged after it was written, before it is verified.
  int copies = 0;
  // The hook gets each copy's path before it is verified; on the second call it overwrites byte
  // 10, so that copy no longer matches its source.
  acquisition.setBeforeVerify([&copies](const QString& copy) {
    if (++copies != 2) return;
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(10);
    file.write("X");
  });
  TAcquisition::TOptions options;
  options.destination = destination;
  options.stem = QStringLiteral("Photo");
  options.deleteFromCamera = true;
  const TAcquisition::TReport report = acquisition.copyFromDrive(files, options);

  // c is named Photo 3 although it is the third file, so the name of b's rejected copy was free
  // again by the time c was copied.
  EXPECT_EQ(report.retrieved, (QStringList{destination + QStringLiteral("/Photo 2.png"),
                                           destination + QStringLiteral("/Photo 3.png")}));
  EXPECT_EQ(TestFiles::read(destination + QStringLiteral("/Photo.png")), "a user's own file");
  EXPECT_EQ(TestFiles::read(destination + QStringLiteral("/Photo 2.png")), bytes[0]);
  EXPECT_EQ(TestFiles::read(destination + QStringLiteral("/Photo 3.png")), bytes[2]);
  ASSERT_EQ(report.failed.size(), 1);
  EXPECT_EQ(report.failed[0].first, files[1]);
  EXPECT_TRUE(QFile::exists(files[1])) << "deleted although its copy was bad";
  EXPECT_EQ(TestFiles::read(files[1]), bytes[1]);
  EXPECT_EQ(report.deleted, (QStringList{files[0], files[2]}));
  EXPECT_FALSE(QFile::exists(files[0]));
  EXPECT_EQ(report.inserted, report.retrieved);
  // Only the two verified copies were inserted into the catalog.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 2);
}

// choose takes the single camera found, needs a model or a port when there are several, and
// explains a refusal in its message. A model and port together are accepted even when nothing was
// detected.
TEST(GphotoCamera, ChoosesOneCameraOrSaysWhichThereAre) {
  const QList<TGphotoCamera::TCamera> two{{QStringLiteral("Canon EOS 80D"), QStringLiteral("usb:001,004")},
                                          {QStringLiteral("Nikon Z6"), QStringLiteral("usb:001,005")}};
  const struct {
    QList<TGphotoCamera::TCamera> found;
    QString model;
    QString port;
    QString chosenPort;  // empty: refused
    const char* message;
  } cases[] = {
      {two.mid(0, 1), {}, {}, QStringLiteral("usb:001,004"), ""},
      {two, {}, {}, {}, "2 cameras were found"},
      {two, QStringLiteral("Nikon Z6"), {}, QStringLiteral("usb:001,005"), ""},
      {two, {}, QStringLiteral("usb:001,004"), QStringLiteral("usb:001,004"), ""},
      {two, QStringLiteral("Pentax K-1"), {}, {}, "No camera found matches"},
      {{}, {}, {}, {}, "No camera was found."},
      // A camera that is never detected can be named whole.
      {{},
       QStringLiteral("Directory Browse"),
       QStringLiteral("disk:/media/card"),
       QStringLiteral("disk:/media/card"),
       ""},
  };
  for (const auto& c : cases) {
    TGphotoCamera::TCamera chosen;
    const TStatus status = TGphotoCamera::choose(c.found, c.model, c.port, chosen);
    // An empty chosenPort marks a case that must be refused; only then is the message checked for
    // its fragment.
    EXPECT_EQ(status.isOk(), !c.chosenPort.isEmpty()) << c.message;
    if (status.isOk())
      EXPECT_EQ(chosen.port, c.chosenPort);
    else
      EXPECT_TRUE(status.message().contains(QLatin1String(c.message))) << status.message().toStdString();
  }
}

// gphoto2's "Directory Browse" driver makes a folder a camera: the pictures
// travel through the real camera interface, and only verified copies are
// deleted from it.
TEST_F(AcquisitionFixture, AUsbCameraGivesItsPicturesAndLosesOnlyVerifiedOnes) {
  QList<QByteArray> bytes;
  for (const char* name : {"DCIM/100TEST/a.png", "DCIM/100TEST/b.png", "DCIM/101TEST/c.png"}) {
    bytes.append(pngBytes());
    TestFiles::write(camera + QLatin1Char('/') + QLatin1String(name), bytes.last());
  }
  TestFiles::write(camera + QStringLiteral("/DCIM/notes.zzz"), "not a picture");
  TGphotoCamera gphoto;
  // The Directory Browse driver with a "disk:" port treats the camera folder as a camera.
  ASSERT_TRUE(gphoto.open({QStringLiteral("Directory Browse"), QStringLiteral("disk:") + camera}).isOk());
  TStatus listed;
  // Names come back relative to the camera's root and pass through the mask, so notes.zzz is left
  // out.
  const QStringList files =
      gphoto.files([this](const QString& name) { return pictures().matches(name); }, listed);
  ASSERT_TRUE(listed.isOk()) << listed.message().toStdString();
  ASSERT_EQ(files, (QStringList{QStringLiteral("/DCIM/100TEST/a.png"), QStringLiteral("/DCIM/100TEST/b.png"),
                                QStringLiteral("/DCIM/101TEST/c.png")}));

  TAcquisition acquisition(&data(), progress);
  int copies = 0;
  acquisition.setBeforeVerify([&copies](const QString& copy) {
    // The second copy is replaced outright before it is verified, so b must fail and stay on the
    // camera.
    if (++copies == 2) TestFiles::write(copy, "damaged");
  });
  TAcquisition::TOptions options;
  options.destination = destination;
  // With no stem set, copies keep the names they had on the camera.
  options.deleteFromCamera = true;
  const TAcquisition::TReport report = acquisition.copyFromCamera(gphoto, files, options);
  EXPECT_EQ(report.retrieved,
            (QStringList{destination + QStringLiteral("/a.png"), destination + QStringLiteral("/c.png")}));
  EXPECT_EQ(TestFiles::read(destination + QStringLiteral("/c.png")), bytes[2]);
  // Deletions are reported by camera path, the same form files uses.
  EXPECT_EQ(report.deleted, (QStringList{files[0], files[2]}));
  EXPECT_FALSE(QFile::exists(camera + QStringLiteral("/DCIM/100TEST/a.png")));
  EXPECT_EQ(TestFiles::read(camera + QStringLiteral("/DCIM/100TEST/b.png")), bytes[1])
      << "deleted although its copy was bad";
  // The damaged copy is not left in the destination.
  EXPECT_FALSE(QFile::exists(destination + QStringLiteral("/b.png")));
  ASSERT_EQ(report.failed.size(), 1);
  EXPECT_EQ(report.inserted, report.retrieved);

  TGphotoCamera missing;
  // A model the driver list does not know cannot be opened.
  EXPECT_FALSE(missing.open({QStringLiteral("No Such Camera"), QStringLiteral("disk:") + camera}).isOk());
}

TEST_F(AcquisitionFixture, ScannedPicturesKeepTheFormatTheirNameSays) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  // No catalog is given, so these scans are only written to the folder.
  TAcquisition acquisition(nullptr, progress);
  TAcquisition::TOptions options;
  options.destination = destination;
  // Both refused extensions, with or without a leading dot, give one failure each and leave the
  // destination empty.
  for (const char* refused : {"gif", ".pcx"}) {
    const TAcquisition::TReport report =
        acquisition.saveScanned({picture}, QString::fromLatin1(refused), options);
    EXPECT_TRUE(report.retrieved.isEmpty()) << refused;
    EXPECT_EQ(report.failed.size(), 1) << refused;
    EXPECT_TRUE(QDir(destination).entryList(QDir::Files).isEmpty()) << refused;
  }
  const TAcquisition::TReport report =
      acquisition.saveScanned({picture, QImage(), picture}, QStringLiteral("png"), options);
  EXPECT_EQ(report.retrieved, (QStringList{destination + QStringLiteral("/Image.png"),
                                           destination + QStringLiteral("/Image 2.png")}));
  EXPECT_EQ(report.failed.size(), 1) << "the empty picture";
  QImage read(destination + QStringLiteral("/Image 2.png"), "PNG");
  EXPECT_EQ(read.size(), QSize(40, 30));
}

// SANE's "test" backend, alone in a private configuration: one colour
// scanner of 80 x 100 mm at 50 dpi.
TEST_F(AcquisitionFixture, AScanFromSanesTestBackendGoesIntoTheFolderAndTheCatalog) {
  const QString config = home.file(QStringLiteral("sane"));
  // dll.conf names only the test backend, so no other scanner can be found.
  TestFiles::write(config + QStringLiteral("/dll.conf"), "test\n");
  TestFiles::write(
      config + QStringLiteral("/test.conf"),
      "number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\ntest-picture \"Color pattern\"\n"
      "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y "
      "100.0\n");
  // The variable is set before TSaneScanner is built, so SANE reads this private configuration.
  qputenv("SANE_CONFIG_DIR", QFile::encodeName(config));
  TSaneScanner sane;
  ASSERT_TRUE(sane.status().isOk()) << sane.status().message().toStdString();
  const QStringList devices = sane.devices();
  ASSERT_FALSE(devices.isEmpty());
  EXPECT_TRUE(devices.first().startsWith(QLatin1String("test"))) << devices.first().toStdString();
  QList<QImage> scanned;
  // An empty device and source let the scanner use its default device.
  ASSERT_TRUE(sane.scan(QString(), QString(), scanned).isOk());
  ASSERT_EQ(scanned.size(), 1);
  const QImage image = scanned.first();
  // 80 mm at 50 dpi is 80 / 25.4 * 50 = 157.5 pixels, and 100 mm is 196.9; the expected 157 x 196
  // drops the fractions.
  EXPECT_EQ(image.size(), QSize(157, 196));
  QList<QImage> missing;
  EXPECT_FALSE(sane.scan(QStringLiteral("nosuchbackend:0"), QString(), missing).isOk());

  // The feeder gives pages until it is empty (the test backend holds ten).
  QList<QImage> pages;
  EXPECT_EQ(sane.sources(devices.first()),
            (QStringList{QStringLiteral("Flatbed"), QStringLiteral("Automatic Document Feeder")}));
  ASSERT_TRUE(sane.scan(devices.first(), QStringLiteral("Automatic Document Feeder"), pages).isOk());
  EXPECT_EQ(pages.size(), 10);
  // The list held ten pages before this call and one after, so scan replaces its contents rather
  // than appending.
  ASSERT_TRUE(sane.scan(devices.first(), QStringLiteral("Flatbed"), pages).isOk());
  EXPECT_EQ(pages.size(), 1);
  // An unknown source fails and leaves the list empty.
  EXPECT_FALSE(sane.scan(devices.first(), QStringLiteral("Tray 9"), pages).isOk());
  EXPECT_TRUE(pages.isEmpty());

  TAcquisition acquisition(&data(), progress);
  TAcquisition::TOptions options;
  options.destination = destination;
  options.stem = QStringLiteral("Scan");
  // The extension "jpg" selects JPEG, and the stem gives the name Scan.jpg.
  const TAcquisition::TReport report = acquisition.saveScanned({image}, QStringLiteral("jpg"), options);
  ASSERT_EQ(report.retrieved, QStringList{destination + QStringLiteral("/Scan.jpg")});
  EXPECT_EQ(QImage(report.retrieved[0], "JPEG").size(), image.size());
  EXPECT_EQ(report.inserted, report.retrieved);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 1);
}

}  // namespace
