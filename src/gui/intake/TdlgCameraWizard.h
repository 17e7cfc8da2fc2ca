#pragma once

#include "intake/TAcquisition.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TdmCatalogData;
class TPrompter;
class TProgress;

// "Acquire Images from Camera/Scanner...": two pages, the source (a scanner
// through SANE, or a camera that mounts as a drive) and where the pictures
// go, then the acquisition (TAcquisition). The formats offered are those
// that can be written. Finish checks the choices and keeps the dialog open
// when one is missing.
// GUI thread only.
class TdlgCameraWizard final : public QDialog {
  Q_OBJECT
 public:
  // How a scan is made: the device's name in, a picture or a failure out
  // (SANE in the program, a picture of its own in tests).
  using Scanner = std::function<TStatus(const QString& device, QImage& image)>;

  // catalog: where pictures are inserted when the box asks (null: the box is off and disabled).
  TdlgCameraWizard(TPrompter& prompter, TProgress& progress, TdmCatalogData* catalog, QString& cameraSource,
                   const QString& workingFolder, QWidget* parent = nullptr);
  void setScanner(Scanner scanner, const QStringList& devices);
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
  QString destination() const;

  TPrompter& mPrompter;
  TProgress& mProgress;
  TdmCatalogData* mCatalog;
  QString& mCameraSource;
  QString mPictures;
  Scanner mScanner;
  TAcquisition::TReport mReport;
  QStackedWidget* mPages = nullptr;
  QRadioButton* mScannerSource = nullptr;
  QRadioButton* mDriveSource = nullptr;
  QComboBox* mDevice = nullptr;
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
