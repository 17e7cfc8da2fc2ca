#pragma once

#include "imaging/TImageOverlay.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TColourButton;

// "Insert Text or Image": text (with its placeholders) or a picture file,
// its font, colours and place on the picture.
class TdlgInsertOverlay final : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgInsertOverlay(QWidget* parent);
  TImageOverlay::TOverlay overlay() const;

 private:
  QRadioButton* mTextMode;
  QRadioButton* mImageMode;
  QLineEdit* mText;
  QFontComboBox* mFont;
  QSpinBox* mSize;
  TColourButton* mColour;
  QCheckBox* mSolid;
  TColourButton* mBackground;
  QLineEdit* mImageFile;
  QComboBox* mPosition;
  QSpinBox* mLeft;
  QSpinBox* mTop;
};
