#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class TColourButton;

// "Add Image Border": the width, and a solid colour or a texture picture
// tiled from the top-left corner.
class TdlgImageBorder final : public QDialog {
  Q_OBJECT
 public:
  // programFolder: where a "htmlbg.jpg" to preset as the texture may be.
  TdlgImageBorder(QWidget* parent, const QString& programFolder);
  int borderWidth() const;
  QColor colour() const;
  bool textured() const;
  QString textureFile() const;

 private:
  QSpinBox* mWidth;
  QRadioButton* mSolid;
  QRadioButton* mTexture;
  TColourButton* mColour;
  QLineEdit* mTextureFile;
};
