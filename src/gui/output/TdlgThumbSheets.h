#pragma once

#include "output/TThumbSheets.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Print/Export Thumbnail Sheets": the grid, printer or a file stem (JPEG
// pages, or one PDF for a ".pdf" name), the page size of files, which files,
// captions, heading and margins, and "Preview..", which shows the first
// sheet. Made on first use and kept for the run. GUI thread only.
class TdlgThumbSheets : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgThumbSheets(QWidget* parent = nullptr);

  void prepare(bool haveSelection, const QString& defaultStem);
  TThumbSheets::TOptions options(const QString& description) const;
  bool selectedOnly() const;
  bool toPrinter() const;
  QString stem() const;
  QSize pageSize() const;
  int quality() const;
  // What "Preview.." shows: the first sheet, drawn by the owner.
  void setPreview(std::function<void()> preview) { mPreview = std::move(preview); }

  QSpinBox* columns = nullptr;
  QSpinBox* rows = nullptr;
  QRadioButton* printer = nullptr;
  QRadioButton* save = nullptr;
  QLineEdit* stemEdit = nullptr;
  QSpinBox* width = nullptr;
  QSpinBox* height = nullptr;
  QSpinBox* jpegQuality = nullptr;
  QRadioButton* allFiles = nullptr;
  QRadioButton* selectedFiles = nullptr;
  QCheckBox* excludeOthers = nullptr;
  QComboBox* caption = nullptr;
  QCheckBox* customHeading = nullptr;
  QLineEdit* heading = nullptr;
  QCheckBox* pageNumbers = nullptr;
  QSpinBox* marginX = nullptr;
  QSpinBox* marginY = nullptr;
  QCheckBox* border = nullptr;
  QCheckBox* shadow = nullptr;

 private:
  void updateEnabled();
  std::function<void()> mPreview;
};
