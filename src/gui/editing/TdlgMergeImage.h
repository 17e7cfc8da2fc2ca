#pragma once

#include <QDialog>
#include <QImage>

class QGroupBox;
class QLineEdit;
class QSlider;
class TEditPreview;

// "Merge Image Dialog": a second picture blended over the shown one by a
// slider, with a preview.
class TdlgMergeImage final : public QDialog {
  Q_OBJECT
 public:
  TdlgMergeImage(QWidget* parent, const QImage& picture);
  QString fileName() const;
  // The share of the second picture, 0..100 (the group's caption).
  int percent() const;
  // The second picture as read when chosen (null when it could not be).
  const QImage& other() const { return mOther; }
  TEditPreview* preview() const { return mPreview; }
  // Reads the file named once more, whether or not its field was left.
  void accept() override;

 private:
  void load();
  QLineEdit* mFile;
  QSlider* mSlider;
  QGroupBox* mGroup;
  TEditPreview* mPreview;
  QImage mOther;
};
