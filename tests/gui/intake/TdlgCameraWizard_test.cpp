/*
 * Tests TdlgCameraWizard, the two-step wizard that copies images from a scanner, a USB camera or a
 * drive-mounted camera folder into a destination folder and catalogs them. The scanner and the
 * camera list are injected through setScanner and setCameras, so no hardware is needed. The wizard
 * is given cameraSource, and each test reads it afterwards to see which camera folder was
 * remembered. report() lists what was retrieved, inserted and deleted.
 */
#include "IntakeFixture.h"

#include "intake/TdlgCameraWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class CameraWizardFixture : public IntakeFixture {
 protected:
  // Finds a wizard widget by its object name; findChild gives null if no child of that type has
  // the name.
  template <typename T>
  static T* child(const QDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
  }
  QString cameraSource;
};

TEST_F(CameraWizardFixture, ScansIntoTheFolderInAWritableFormatAndReportsWhatHappened) {
  TdlgCameraWizard wizard(prompter, progress, &data(), cameraSource, home.file(QStringLiteral("scans")));
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Camera Acquistion Wizard (Step 1 of 2)"));
  EXPECT_TRUE(child<QRadioButton>(wizard, "rdbScanner")->isChecked()) << "no camera folder remembered";
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(Qt::yellow);
  QStringList asked;
  // A feeder of three pages.
  wizard.setScanner(
      [&](const QString& device, const QString& source, QList<QImage>& images) {
        asked << device + u'/' + source;
        // Each page is filled with its own colour so the three images differ.
        for (const QColor colour : {Qt::yellow, Qt::darkBlue, Qt::darkGreen}) {
          images.append(picture);
          images.last().fill(colour);
        }
        return TStatus::ok();
      },
      {QStringLiteral("test:0")},
      [](const QString&) {
        return QStringList{QStringLiteral("Flatbed"), QStringLiteral("ADF")};
      });
  // Index 1 picks ADF, which the recorded request later confirms as test:0/ADF.
  child<QComboBox>(wizard, "cmbScanSource")->setCurrentIndex(1);
  wizard.next();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Camera Acquistion Wizard (Step 2 of 2)"));
  QStringList offered;
  auto* offeredFormats = child<QComboBox>(wizard, "fcmbDestFormat");
  for (int i = 0; i < offeredFormats->count(); ++i) offered << offeredFormats->itemData(i).toString();
  EXPECT_FALSE(offered.contains(QStringLiteral(".gif")) || offered.contains(QStringLiteral(".pcx")))
      << "a format that cannot be written is offered";
  EXPECT_EQ(offered.value(0), QStringLiteral(".jpg"));

  // No "My Pictures" folder: the folder choice is the one.
  EXPECT_TRUE(child<QRadioButton>(wizard, "rdbDestFolder")->isChecked());
  child<QLineEdit>(wizard, "edtFilenameStem")->clear();
  child<QRadioButton>(wizard, "rdbSpecifyName")->setChecked(true);
  // With "specify name" chosen and the stem empty, finish fails and leaves a message instead of
  // scanning.
  EXPECT_FALSE(wizard.finish());
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("You have not specified a filename for your images."));
  child<QLineEdit>(wizard, "edtFilenameStem")->setText(QStringLiteral("Photo"));
  ASSERT_TRUE(wizard.finish());
  EXPECT_EQ(asked, QStringList{QStringLiteral("test:0/ADF")});
  // The first image gets the stem alone, and each later one gets " 2", " 3" appended before the
  // extension.
  EXPECT_EQ(wizard.report().retrieved, (QStringList{home.file(QStringLiteral("scans/Photo.jpg")),
                                                    home.file(QStringLiteral("scans/Photo 2.jpg")),
                                                    home.file(QStringLiteral("scans/Photo 3.jpg"))}));
  EXPECT_EQ(
      prompter.messages().last(),
      QStringLiteral("3 images were retrieved from your camera or scanner.  They have been inserted into the "
                     "database."));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 3);
  EXPECT_TRUE(cameraSource.isEmpty());
}

// A camera connected by USB, here gphoto2's "Directory Browse" driver over a folder.
TEST_F(CameraWizardFixture, OffersTheCamerasConnectedByUsbAndCopiesFromTheChosenOne) {
  const QString camera = home.file(QStringLiteral("usbcam"));
  TestFiles::write(camera + QStringLiteral("/DCIM/100CAM/a.png"), pngBytes());
  TdlgCameraWizard wizard(prompter, progress, &data(), cameraSource, home.file(QStringLiteral("photos")));
  wizard.next();
  // With no cameras given, Next still reaches the second page because the scanner is the source.
  EXPECT_EQ(wizard.page(), 1) << "the scanner is the choice while no camera is connected";
  wizard.previous();
  // Giving a camera selects the gphoto choice, and the combo shows the name followed by the port
  // in brackets.
  wizard.setCameras({{QStringLiteral("Directory Browse"), QStringLiteral("disk:") + camera}});
  EXPECT_TRUE(child<QRadioButton>(wizard, "rdbGphoto")->isChecked());
  EXPECT_EQ(child<QComboBox>(wizard, "cmbCamera")->currentText(),
            QStringLiteral("Directory Browse (disk:%1)").arg(camera));
  wizard.next();
  child<QCheckBox>(wizard, "chkDeletefromCamera")->setChecked(true);
  ASSERT_TRUE(wizard.finish());
  EXPECT_EQ(wizard.report().retrieved, QStringList{home.file(QStringLiteral("photos/a.png"))});
  // The deleted list holds the path within the camera, not the full disk path.
  EXPECT_EQ(wizard.report().deleted, QStringList{QStringLiteral("/DCIM/100CAM/a.png")});
  EXPECT_FALSE(QFile::exists(camera + QStringLiteral("/DCIM/100CAM/a.png")));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 1);
  EXPECT_TRUE(cameraSource.isEmpty()) << "no camera folder to remember";
}

TEST_F(CameraWizardFixture, CopiesFromADriveCameraIntoADatedFolderOfMyPictures) {
  const QString camera = home.file(QStringLiteral("card"));
  TestFiles::write(camera + QStringLiteral("/DCIM/100CAM/a.png"), pngBytes());
  // Presetting cameraSource makes each wizard start on the drive-camera choice with that folder.
  cameraSource = camera;
  const QString pictures = home.file(QStringLiteral("Pictures"));
  ASSERT_TRUE(QDir().mkpath(pictures));
  for (int run = 0; run < 2; ++run) {
    TdlgCameraWizard wizard(prompter, progress, &data(), cameraSource, QString());
    // An empty destination plus a pictures folder makes the dated My Pictures folder the
    // destination choice.
    wizard.setPicturesFolder(pictures);
    EXPECT_TRUE(child<QRadioButton>(wizard, "rdbUSB")->isChecked()) << "the camera folder is remembered";
    wizard.next();
    ASSERT_EQ(wizard.page(), 1);
    EXPECT_TRUE(child<QRadioButton>(wizard, "rdbMyPicFolder")->isChecked());
    // The second copy resembles the first: the user declines it, and the report says so.
    if (run == 1) {
      // The second run finds the same picture already cataloged; answering No to both prompts
      // keeps it out of the database and out of the trash, so it is retrieved but not inserted.
      prompter.expect(QStringLiteral("already exists in your database"), TPrompter::Reply::No);
      prompter.expect(QStringLiteral("to the trash?"), TPrompter::Reply::No);
    }
    ASSERT_TRUE(wizard.finish());
    ASSERT_EQ(wizard.report().retrieved.size(), 1);
    EXPECT_EQ(wizard.report().inserted.size(), run == 0 ? 1 : 0);
    if (run == 1) {
      EXPECT_TRUE(prompter.messages().last().startsWith(
          QStringLiteral("1 images were retrieved from your camera or scanner.  0 of them have been inserted "
                         "into the database.")))
          << prompter.messages().last().toStdString();
    }
    // Delete-from-camera is never ticked here, so the source file survives both runs.
    EXPECT_TRUE(QFile::exists(camera + QStringLiteral("/DCIM/100CAM/a.png")))
        << "deleted without being asked";
  }
  // Two runs the same day: the date, and the date followed by " 2".
  const QStringList folders = QDir(pictures).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(folders[1], folders[0] + QStringLiteral(" 2"));
  // After the drive runs, the wizard has written the camera folder back into cameraSource.
  EXPECT_EQ(cameraSource, camera);

  TdlgCameraWizard wizard(prompter, progress, &data(), cameraSource, QString());
  // Clearing the drive folder makes Next refuse to leave the first page and say why.
  child<QLineEdit>(wizard, "edtUSBFolder")->clear();
  wizard.next();
  EXPECT_EQ(wizard.page(), 0);
  EXPECT_EQ(prompter.messages().last(),
            QStringLiteral("You have not specified a source folder for your digital camera!"));
}

}  // namespace
