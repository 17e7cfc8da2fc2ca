#pragma once

#include <QColor>
#include <QDialog>

class QCheckBox;
class QSpinBox;
class TColourButton;

// "Rotate and Flip Image": a turn in degrees clockwise, flips, and the
// background of the corners a turn by an angle other than a quarter uncovers.
class TdlgRotateFlip final : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgRotateFlip(QWidget* parent);
  int degrees() const;
  bool flipHorizontally() const;
  bool flipVertically() const;
  QColor background() const;

 private:
  QSpinBox* mDegrees;
  QCheckBox* mHorizontal;
  QCheckBox* mVertical;
  TColourButton* mBackground;
  QWidget* mBackgroundRow;
};
