#pragma once

#include "intake/TAcquisition.h"
#include "intake/TGphotoCamera.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TdmCatalogData;
class TFileMask;
class TPrompter;
class TProgress;

// "Acquire Images from Camera/Scanner...": two pages, the source (a scanner
// through SANE, a camera connected over USB through gphoto2, or a camera
// that mounts as a drive) and where the pictures
// go, then the acquisition (TAcquisition). The formats offered are those
// that can be written. Finish checks the choices and keeps the dialog open
// when one is missing.
// GUI thread only.
class TdlgCameraWizard final : public QDialog {
  Q_OBJECT
 public:
  // How a scan is made: the device's name and paper source in, the pictures
  // (one, or a feeder's pages) or a failure out (SANE in the program,
  // pictures of its own in tests).
  using Scanner = std::function<TStatus(const QString& device, const QString& source, QList<QImage>& images)>;
  // The paper sources of a device.
  using Sources = std::function<QStringList(const QString& device)>;

  // catalog: where pictures are inserted when the box asks (null: the box is off and disabled).
  TdlgCameraWizard(TPrompter& prompter, TProgress& progress, TdmCatalogData* catalog, QString& cameraSource,
                   const QString& workingFolder, QWidget* parent = nullptr);
  void setScanner(Scanner scanner, const QStringList& devices, Sources sources = {});
  // The cameras connected over USB (offered on the first page).
  void setCameras(const QList<TGphotoCamera::TCamera>& cameras);
  // The folder "My Pictures" stands for.
  void setPicturesFolder(const QString& folder);

  int page() const;
  void next();
  void previous();
  // Runs the acquisition; false (the dialog stays) when a choice is missing.
  bool finish();
  const TAcquisition::TReport& report() const { return mReport; }

 private:
  void updateControls();
  void listSources();
  QString destination() const;
  // The names of pictures the catalog knows (all names without a catalog).
  TFileMask pictureMask() const;
  // Below 1000 pictures, or the user agrees to that many.
  bool confirmMany(qsizetype count, const QString& device);
  // Copies from the camera chosen in the USB list.
  bool copyFromUsb(TAcquisition& acquisition, const TAcquisition::TOptions& options);

  TPrompter& mPrompter;
  TProgress& mProgress;
  TdmCatalogData* mCatalog;
  QString& mCameraSource;
  QString mPictures;
  Scanner mScanner;
  Sources mSources;
  QList<TGphotoCamera::TCamera> mCameras;
  TAcquisition::TReport mReport;
  QStackedWidget* mPages = nullptr;
  QRadioButton* mScannerSource = nullptr;
  QRadioButton* mDriveSource = nullptr;
  QComboBox* mDevice = nullptr;
  QComboBox* mSource = nullptr;
  QRadioButton* mUsbSource = nullptr;
  QComboBox* mCamera = nullptr;
  QLineEdit* mCameraFolder = nullptr;
  QPushButton* mCameraBrowse = nullptr;
  QRadioButton* mMyPictures = nullptr;
  QRadioButton* mDestChoice = nullptr;
  QLineEdit* mDestFolder = nullptr;
  QRadioButton* mDefaultName = nullptr;
  QRadioButton* mStemChoice = nullptr;
  QLineEdit* mStem = nullptr;
  QComboBox* mFormat = nullptr;
  QCheckBox* mDelete = nullptr;
  QCheckBox* mInsert = nullptr;
  QPushButton* mPrevious = nullptr;
  QPushButton* mNext = nullptr;
  QPushButton* mFinish = nullptr;
};
