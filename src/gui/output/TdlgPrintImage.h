#pragma once

#include "output/TOutputFiles.h"

#include <QDialog>

class QCheckBox;
class QPagedPaintDevice;
class QRadioButton;
class QSpinBox;

// "Print Image": the current file or the chosen files, one per page, with
// margins, optional centring and optional name and description. Pictures
// print as pictures, text files as text; other files are left out and
// counted. Made on first use and kept for the run. GUI thread only.
class TdlgPrintImage : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgPrintImage(QWidget* parent = nullptr);

  void prepare(bool haveSelection);
  bool selectedOnly() const;
  int copies() const;

  struct TResult {
    int printed = 0;
    QStringList skipped;  // names of files that could not be printed
  };
  // Prints the files onto device, one page each; false when the device failed.
  bool print(const QList<TOutputItem>& files, QPagedPaintDevice& device, TResult& result) const;

  QRadioButton* current = nullptr;
  QRadioButton* selected = nullptr;
  QCheckBox* orientation = nullptr;
  QCheckBox* center = nullptr;
  QSpinBox* marginX = nullptr;
  QSpinBox* marginY = nullptr;
  QCheckBox* nameAndDescription = nullptr;
  QSpinBox* copiesBox = nullptr;
};
