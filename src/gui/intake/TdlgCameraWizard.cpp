// The acquisition wizard: a source page and a destination page.
#include "TdlgCameraWizard.h"

#include "catalog/TdmCatalogData.h"
#include "common/TFreeFileName.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "intake/TFileMask.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Drives the "Step n of 2" title and which of Previous, Next and Finish are enabled.
constexpr int kPages = 2;
// The save formats, as description and extension; only those that can be written are offered.
constexpr const char* kFormats[][2] = {
    {"JPEG Format (*.jpg)", ".jpg"},    {"JPEG Format (*.jpeg)", ".jpeg"}, {"Compuserve GIF (*.gif)", ".gif"},
    {"Windows Bitmap (*.bmp)", ".bmp"}, {"TIFF Image (*.tif)", ".tif"},    {"TIFF Image (*.tiff)", ".tiff"},
    {"PCX Image (*.pcx)", ".pcx"},
};

// Uses two grid rows: the label across both columns, then the edit and the Browse button below it.
// The folder dialog opens at the edit's text, and cancelling it leaves the text unchanged.
QLineEdit* folderRow(QGridLayout* grid, int row, const QString& label, QPushButton*& browse,
                     QWidget* parent) {
  grid->addWidget(new QLabel(label, parent), row, 0, 1, 2);
  auto* edit = new QLineEdit(parent);
  grid->addWidget(edit, row + 1, 0);
  browse = new QPushButton(QObject::tr("Browse..."), parent);
  grid->addWidget(browse, row + 1, 1);
  QObject::connect(browse, &QPushButton::clicked, parent, [edit, parent] {
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), edit->text());
    if (!chosen.isEmpty()) edit->setText(chosen);
  });
  return edit;
}

}  // namespace

TdlgCameraWizard::TdlgCameraWizard(TPrompter& prompter, TProgress& progress, TdmCatalogData* catalog,
                                   QString& cameraSource, const QString& workingFolder, QWidget* parent)
    : QDialog(parent),
      mPrompter(prompter),
      mProgress(progress),
      mCatalog(catalog),
      mCameraSource(cameraSource) {
  auto* layout = new QVBoxLayout(this);
  mPages = new QStackedWidget(this);
  layout->addWidget(mPages);

  auto* source = new QWidget(mPages);
  auto* sourceGrid = new QGridLayout(source);
  mScannerSource = new QRadioButton(tr("My scanner is reached through SANE"), source);
  mScannerSource->setObjectName(QStringLiteral("rdbScanner"));
  sourceGrid->addWidget(mScannerSource, 0, 0, 1, 2);
  sourceGrid->addWidget(new QLabel(tr("Select Scanner Source"), source), 1, 0);
  mDevice = new QComboBox(source);
  mDevice->setObjectName(QStringLiteral("cmbScanner"));
  sourceGrid->addWidget(mDevice, 1, 1);
  sourceGrid->addWidget(new QLabel(tr("Paper source:"), source), 2, 0);
  mSource = new QComboBox(source);
  mSource->setObjectName(QStringLiteral("cmbScanSource"));
  sourceGrid->addWidget(mSource, 2, 1);
  mUsbSource = new QRadioButton(tr("My camera is connected by USB"), source);
  mUsbSource->setObjectName(QStringLiteral("rdbGphoto"));
  sourceGrid->addWidget(mUsbSource, 3, 0, 1, 2);
  sourceGrid->addWidget(new QLabel(tr("Select Camera"), source), 4, 0);
  mCamera = new QComboBox(source);
  mCamera->setObjectName(QStringLiteral("cmbCamera"));
  sourceGrid->addWidget(mCamera, 4, 1);
  mDriveSource = new QRadioButton(tr("My camera appears as a removable hard drive"), source);
  mDriveSource->setObjectName(QStringLiteral("rdbUSB"));
  sourceGrid->addWidget(mDriveSource, 5, 0, 1, 2);
  mCameraFolder = folderRow(sourceGrid, 6, tr("Specify Folder:"), mCameraBrowse, source);
  mCameraFolder->setObjectName(QStringLiteral("edtUSBFolder"));
  mCameraFolder->setText(cameraSource);
  (cameraSource.isEmpty() ? mScannerSource : mDriveSource)->setChecked(true);
  mPages->addWidget(source);

  auto* target = new QWidget(mPages);
  auto* targetGrid = new QGridLayout(target);
  mMyPictures = new QRadioButton(tr("Save images to a new folder in 'My Pictures'"), target);
  mMyPictures->setObjectName(QStringLiteral("rdbMyPicFolder"));
  mMyPictures->setChecked(true);
  targetGrid->addWidget(mMyPictures, 0, 0, 1, 2);
  mDestChoice = new QRadioButton(tr("Save images to the following folder:"), target);
  mDestChoice->setObjectName(QStringLiteral("rdbDestFolder"));
  targetGrid->addWidget(mDestChoice, 1, 0, 1, 2);
  mDestFolder = new QLineEdit(workingFolder, target);
  mDestFolder->setObjectName(QStringLiteral("edtDestFolder"));
  targetGrid->addWidget(mDestFolder, 2, 0, 1, 2);
  mDefaultName = new QRadioButton(tr("Use the default image name"), target);
  mDefaultName->setObjectName(QStringLiteral("rdbDefaultname"));
  mDefaultName->setChecked(true);
  targetGrid->addWidget(mDefaultName, 3, 0, 1, 2);
  mStemChoice = new QRadioButton(tr("Use the following filename stem:"), target);
  mStemChoice->setObjectName(QStringLiteral("rdbSpecifyName"));
  targetGrid->addWidget(mStemChoice, 4, 0);
  mStem = new QLineEdit(QStringLiteral("Photo"), target);
  mStem->setObjectName(QStringLiteral("edtFilenameStem"));
  targetGrid->addWidget(mStem, 4, 1);
  targetGrid->addWidget(new QLabel(tr("Save Format:"), target), 5, 0);
  mFormat = new QComboBox(target);
  mFormat->setObjectName(QStringLiteral("fcmbDestFormat"));
  // Only formats that TAcquisition::canSaveAs accepts are offered. Each item's data is the
  // extension that saveScanned receives.
  for (const auto& [description, extension] : kFormats)
    if (TAcquisition::canSaveAs(QString::fromLatin1(extension)))
      mFormat->addItem(tr(description), QString::fromLatin1(extension));
  targetGrid->addWidget(mFormat, 5, 1);
  mDelete = new QCheckBox(tr("Delete images from the Camera after retrieval"), target);
  mDelete->setObjectName(QStringLiteral("chkDeletefromCamera"));
  targetGrid->addWidget(mDelete, 6, 0, 1, 2);
  mInsert = new QCheckBox(tr("Insert reference to retrieved images into the database"), target);
  mInsert->setObjectName(QStringLiteral("Chkinsert"));
  // Without a catalog, insertion is both unchecked and locked off.
  mInsert->setChecked(catalog != nullptr);
  mInsert->setEnabled(catalog != nullptr);
  targetGrid->addWidget(mInsert, 7, 0, 1, 2);
  // Where and how are two choices of one page.
  for (const auto& pair : {std::pair{mMyPictures, mDestChoice}, std::pair{mDefaultName, mStemChoice}}) {
    auto* group = new QButtonGroup(target);
    group->addButton(pair.first);
    group->addButton(pair.second);
  }
  mPages->addWidget(target);

  auto* buttons = new QDialogButtonBox(this);
  mPrevious = buttons->addButton(tr("< &Previous"), QDialogButtonBox::ActionRole);
  mNext = buttons->addButton(tr("&Next >"), QDialogButtonBox::ActionRole);
  mFinish = buttons->addButton(tr("&Finish"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(mPrevious, &QPushButton::clicked, this, &TdlgCameraWizard::previous);
  connect(mNext, &QPushButton::clicked, this, &TdlgCameraWizard::next);
  // The button box's accepted signal is not connected, so the dialog closes only when finish
  // returns true.
  connect(mFinish, &QPushButton::clicked, this, [this] {
    if (finish()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Typing a stem chooses it.
  connect(mStem, &QLineEdit::textEdited, this, [this] { mStemChoice->setChecked(true); });
  // Changing the scanner device relists its paper sources.
  connect(mDevice, &QComboBox::currentTextChanged, this, &TdlgCameraWizard::listSources);
  for (QRadioButton* button : {mScannerSource, mUsbSource, mDriveSource, mMyPictures, mDestChoice})
    connect(button, &QRadioButton::toggled, this, &TdlgCameraWizard::updateControls);
  // Until a pictures folder is given, the explicit destination folder is the only choice.
  setPicturesFolder(QString());
  updateControls();
}

// The callbacks are stored before the devices are added, so the listSources triggered by the
// combo's text change can already use mSources.
void TdlgCameraWizard::setScanner(Scanner scanner, const QStringList& devices, Sources sources) {
  mScanner = std::move(scanner);
  mSources = std::move(sources);
  mDevice->clear();
  mDevice->addItems(devices);
  listSources();
  updateControls();
}

void TdlgCameraWizard::listSources() {
  mSource->clear();
  // Sources are listed only when a callback exists and a device is chosen; otherwise the combo
  // stays empty and updateControls disables it.
  if (mSources && !mDevice->currentText().isEmpty()) mSource->addItems(mSources(mDevice->currentText()));
}

// Combo row i stands for mCameras[i], which copyFromUsb relies on when it reads the current index.
void TdlgCameraWizard::setCameras(const QList<TGphotoCamera::TCamera>& cameras) {
  mCameras = cameras;
  mCamera->clear();
  for (const TGphotoCamera::TCamera& camera : cameras)
    mCamera->addItem(QStringLiteral("%1 (%2)").arg(camera.model, camera.port));
  // A camera plugged in is the likely source, unless a camera folder is remembered.
  if (!cameras.isEmpty() && !mDriveSource->isChecked()) mUsbSource->setChecked(true);
  updateControls();
}

void TdlgCameraWizard::setPicturesFolder(const QString& folder) {
  mPictures = folder;
  // Without a pictures folder the folder choice is the only one.
  mMyPictures->setEnabled(!folder.isEmpty());
  (folder.isEmpty() ? mDestChoice : mMyPictures)->setChecked(true);
}

int TdlgCameraWizard::page() const {
  return mPages->currentIndex();
}

void TdlgCameraWizard::next() {
  // currentIndex is -1 when no camera was listed. The scanner source passes to page 2 without any
  // check.
  if (mUsbSource->isChecked() && mCamera->currentIndex() < 0) {
    mPrompter.information(tr("No camera is connected by USB."));
    return;
  }
  if (mDriveSource->isChecked() && mCameraFolder->text().trimmed().isEmpty()) {
    mPrompter.information(tr("You have not specified a source folder for your digital camera!"));
    return;
  }
  mPages->setCurrentIndex(1);
  updateControls();
}

void TdlgCameraWizard::previous() {
  mPages->setCurrentIndex(0);
  updateControls();
}

// On page 0, Previous is off, Next is on (0+1 < 2) and Finish is off; page 1 reverses all three.
// The save format applies only to the scanner, and deleting applies only to camera sources.
void TdlgCameraWizard::updateControls() {
  setWindowTitle(tr("Camera Acquistion Wizard (Step %1 of %2)").arg(page() + 1).arg(kPages));
  const bool drive = mDriveSource->isChecked();
  const bool scanner = mScannerSource->isChecked();
  mDevice->setEnabled(scanner);
  mSource->setEnabled(scanner && mSource->count() > 0);
  mCamera->setEnabled(mUsbSource->isChecked());
  mCameraFolder->setEnabled(drive);
  mCameraBrowse->setEnabled(drive);
  mDestFolder->setEnabled(mDestChoice->isChecked());
  mFormat->setEnabled(scanner);
  mDelete->setEnabled(!scanner);
  mPrevious->setEnabled(page() > 0);
  mNext->setEnabled(page() + 1 < kPages);
  mFinish->setEnabled(page() + 1 == kPages);
}

QString TdlgCameraWizard::destination() const {
  if (mDestChoice->isChecked()) return QDir::cleanPath(mDestFolder->text().trimmed());
  // A new folder named by today's date; a second one the same day gets " 2".
  QString name = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  // Separators in the locale's date text would make sub-folders or invalid names, and spaces
  // become underscores, so the result is one folder name.
  name.replace(u'/', u'-').replace(u':', u'.').replace(u' ', u'_');
  return TFreeFileName::freeName(QDir(mPictures).filePath(name), QStringLiteral(" "));
}

// The checks run in order, and the first failure is told and returns false, keeping the dialog
// open. After a transfer attempt it returns true even if nothing was retrieved.
bool TdlgCameraWizard::finish() {
  const bool drive = mDriveSource->isChecked();
  const bool usb = mUsbSource->isChecked();
  const QString camera = QDir::cleanPath(mCameraFolder->text().trimmed());
  if (mDestChoice->isChecked() && mDestFolder->text().trimmed().isEmpty()) {
    mPrompter.information(tr("You have not specified a folder to copy your images to."));
    return false;
  }
  // The source/destination check is made only for a drive source with an explicitly typed
  // destination.
  if (drive && TAcquisition::sameFolder(camera, mDestFolder->text().trimmed()) && mDestChoice->isChecked()) {
    mPrompter.information(tr("You have specified the same destination and source folder."));
    return false;
  }
  if (mStemChoice->isChecked() && mStem->text().trimmed().isEmpty()) {
    mPrompter.information(tr("You have not specified a filename for your images."));
    return false;
  }
  // The camera folder is remembered only when the drive source is used; other sources clear it.
  mCameraSource = drive ? camera : QString();
  TAcquisition::TOptions options;
  options.destination = destination();
  options.stem = mStemChoice->isChecked() ? mStem->text().trimmed() : QString();
  // The delete box is ignored for the scanner, even if it was left checked.
  options.deleteFromCamera = (drive || usb) && mDelete->isChecked();
  // The catalog is passed only when insertion is checked, so unchecked runs touch no catalog.
  TAcquisition acquisition(mInsert->isChecked() ? mCatalog : nullptr, mProgress);
  if (drive) {
    TStatus listed;
    const QStringList files = TAcquisition::cameraFiles(camera, pictureMask(), listed);
    if (!listed) {
      mPrompter.warning(listed.message());
      return false;
    }
    if (!confirmMany(files.size(), camera)) return false;
    mReport = acquisition.copyFromDrive(files, options);
  } else if (usb) {
    if (!copyFromUsb(acquisition, options)) return false;
  } else {
    QList<QImage> images;
    // With no scanner callback, the attempt counts as a not-found failure with no images.
    const TStatus scanned = mScanner ? mScanner(mDevice->currentText(), mSource->currentText(), images)
                                     : TStatus::notFound(tr("No scanner."));
    // A scan is abandoned only when it failed and gave no images; a partial feed goes on to be
    // saved.
    if (!scanned && images.isEmpty()) {
      mPrompter.warning(tr("An error was encountered while retrieving the image from your scanner.") +
                        QStringLiteral("\n\n") + scanned.message());
      return false;
    }
    mReport = acquisition.saveScanned(images, mFormat->currentData().toString(), options);
    // The pages a feeder gave before a failure are kept, and the failure said.
    if (!scanned) mReport.failed.append({mDevice->currentText(), scanned.message()});
  }
  // What really happened: how many came, how many the catalog took, what failed.
  QString text;
  if (mReport.retrieved.isEmpty()) {
    text = drive || usb
               ? tr("No images could be retrieved from your USB device, it may not contain any pictures or "
                    "you may "
                    "have specified the wrong USB folder")
               : tr("No images could be retrieved from your scanner");
  } else {
    text = tr("%1 images were retrieved from your camera or scanner.").arg(mReport.retrieved.size());
    // The full sentence is used when the inserted and retrieved counts match; otherwise the
    // inserted count is given.
    if (mInsert->isChecked() && mReport.inserted.size() == mReport.retrieved.size())
      text += tr("  They have been inserted into the database.");
    else if (mInsert->isChecked())
      text += tr("  %1 of them have been inserted into the database.").arg(mReport.inserted.size());
  }
  for (const auto& [name, reason] : mReport.failed)
    text += QStringLiteral("\n") + name + QStringLiteral(": ") + reason;
  // Information is shown only with no failures and at least one image; anything else is a warning.
  if (mReport.failed.isEmpty() && !mReport.retrieved.isEmpty())
    mPrompter.information(text);
  else
    mPrompter.warning(text);
  return true;
}

bool TdlgCameraWizard::copyFromUsb(TAcquisition& acquisition, const TAcquisition::TOptions& options) {
  TGphotoCamera gphoto;
  // value() gives a default-constructed camera for an out-of-range index instead of reading past
  // the list.
  const TGphotoCamera::TCamera chosen = mCameras.value(mCamera->currentIndex());
  TStatus status = gphoto.open(chosen);
  const TFileMask mask = pictureMask();
  QStringList files;
  // The status from open is passed to files, and a failure from either call ends in the same
  // warning below.
  if (status) files = gphoto.files([&mask](const QString& name) { return mask.matches(name); }, status);
  if (!status) {
    mPrompter.warning(tr("An error was encountered while retrieving the image from your camera.") +
                      QStringLiteral("\n\n") + status.message());
    return false;
  }
  if (!confirmMany(files.size(), chosen.model)) return false;
  mReport = acquisition.copyFromCamera(gphoto, files, options);
  return true;
}

// With a catalog that has a format registry, only its native image formats are taken; otherwise
// every file name matches "*.*".
TFileMask TdlgCameraWizard::pictureMask() const {
  const TFormatRegistry* formats = mCatalog ? mCatalog->formatRegistry() : nullptr;
  return TFileMask(formats ? formats->GetImageFormats(TFormatRegistry::kNativeImages)
                           : QStringLiteral("*.*"));
}

bool TdlgCameraWizard::confirmMany(qsizetype count, const QString& device) {
  // Fewer than 1000 files go ahead without asking: 999 passes silently, while 1000 needs a Yes
  // answer.
  return count < 1000 ||
         mPrompter.confirm(
             tr("The device that you specified, %1, contains more than 1000 images.  Are you sure you "
                "want to process it?")
                 .arg(device)) == TModalResult::Yes;
}
