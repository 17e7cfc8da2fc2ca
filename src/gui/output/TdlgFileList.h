#pragma once

#include "output/TFileListExport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Print/Export File List": the fields to export (checked, in the order
// shown; "Move Field Up"/"Move Field Down" wrap round), printer or file,
// which files, the header row and the separator. Made on first use and kept,
// so the field order lasts for the run. GUI thread only.
class TdlgFileList : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgFileList(QWidget* parent = nullptr);

  void prepare(bool haveSelection, const QString& defaultName);
  // The checked fields in list order.
  QList<TFileListExport::Field> fields() const;
  bool selectedOnly() const;
  bool toPrinter() const;
  QString fileName() const;
  bool headerRow() const;
  QChar delimiter() const;
  // Moves the selected field by step (-1 up, +1 down), wrapping round.
  void moveField(int step);

  QListWidget* fieldList = nullptr;
  QPushButton* up = nullptr;
  QPushButton* down = nullptr;
  QRadioButton* printer = nullptr;
  QRadioButton* save = nullptr;
  QLineEdit* nameEdit = nullptr;
  QRadioButton* selectedFiles = nullptr;
  QRadioButton* allFiles = nullptr;
  QCheckBox* header = nullptr;
  QLineEdit* delimiterEdit = nullptr;

  // The dialog stays open while these are not met (a message says why).
  std::function<bool()> check;

 private:
  void updateEnabled();
};
