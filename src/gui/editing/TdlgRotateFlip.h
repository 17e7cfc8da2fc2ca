#pragma once

#include <QColor>
#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

// "Rotate and Flip Image": a turn in degrees clockwise, flips, and the
// background of the corners a turn by an angle other than a quarter uncovers.
class TdlgRotateFlip final : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgRotateFlip(QWidget* parent);
  int degrees() const;
  bool flipHorizontally() const;
  bool flipVertically() const;
  QColor background() const { return mBackground; }

 private:
  void showBackground();
  QSpinBox* mDegrees;
  QCheckBox* mHorizontal;
  QCheckBox* mVertical;
  QPushButton* mBackgroundButton;
  QWidget* mBackgroundRow;
  QColor mBackground = Qt::white;
};
