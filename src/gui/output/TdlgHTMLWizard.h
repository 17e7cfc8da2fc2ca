#pragma once

#include "output/TWebGallery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Create Web Index": which files, what for (publishing into a new
// "HTML_Index" folder, or an index of the files where they are), the page
// and thumbnail layout, picture pages, the slideshow and the copies. Made on
// first use and kept, so its choices last for the run. GUI thread only.
class TdlgHTMLWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgHTMLWizard(QWidget* parent = nullptr);

  // Prepares the dialog for a list; "selected" only when files are chosen.
  void prepare(bool haveSelection, const QString& defaultFolder);
  TWebGallery::TOptions options() const;
  bool selectedOnly() const;
  // For publishing, the folder in which the index folder is made; else the
  // folder the pages go into.
  QString folder() const;

  QRadioButton* allFiles = nullptr;
  QRadioButton* selectedFiles = nullptr;
  QCheckBox* imagesOnly = nullptr;
  QRadioButton* publish = nullptr;
  QRadioButton* local = nullptr;
  QLineEdit* folderEdit = nullptr;
  QLineEdit* mainPage = nullptr;
  QComboBox* layout = nullptr;
  QSpinBox* columns = nullptr;
  QSpinBox* rows = nullptr;
  QCheckBox* gridLines = nullptr;
  QCheckBox* noNames = nullptr;
  QSpinBox* thumbSize = nullptr;
  QCheckBox* shadow = nullptr;
  QCheckBox* imagePages = nullptr;
  QCheckBox* slideshow = nullptr;
  QSpinBox* delay = nullptr;
  QCheckBox* resize = nullptr;
  QSpinBox* imageSize = nullptr;
  QCheckBox* customHeading = nullptr;
  QLineEdit* heading = nullptr;

 private:
  void updateEnabled();
};
