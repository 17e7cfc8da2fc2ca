#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

// "JPEG Quality Setting": the quality of a JPEG about to be written, and
// (when asked from a save) whether to use it from now on without asking.
class TdlgJpegQuality final : public QDialog {
  Q_OBJECT
 public:
  TdlgJpegQuality(QWidget* parent, int quality, bool offerDefault);
  int quality() const;
  bool useAsDefault() const;

 private:
  QSpinBox* mQuality;
  QCheckBox* mDefault;
};
