#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QRect>

class QAction;
class QMenu;
class QSpinBox;
class TColourButton;
class TCropArea;

// "Crop Image": the picture with the area to keep, drawn and dragged by
// its grips (or given as pixels to remove from each side), its shape, a
// ratio a rectangle snaps to, and the colour that fills what a shape other
// than a rectangle leaves out. Its settings menu holds the choices the
// program remembers.
class TdlgCrop final : public QDialog {
  Q_OBJECT
 public:
  // The remembered choices: the snap ratio (-1 none, 0..3 the photo sizes
  // and the screen), the greyed outside, the manual values, full size.
  struct TOptions {
    int ratio = -1;
    bool grey = true;
    bool manual = false;
    bool fullSize = false;
  };
  // start: the area to begin with (empty: the whole picture).
  TdlgCrop(QWidget* parent, const QImage& picture, const TOptions& remembered, const QRect& start);
  // The bounding rectangle of the area kept, in the picture's pixels.
  QRect kept() const;
  // The pixels kept when the shape is not a rectangle (null for a rectangle).
  QImage mask() const;
  QColor background() const;
  TOptions options() const;

 private:
  void showManualValues();
  void manualValueChanged(Qt::Edges side);
  void fitPicture();

  QImage mPicture;
  TCropArea* mArea;
  QSpinBox* mTop;
  QSpinBox* mLeft;
  QSpinBox* mRight;
  QSpinBox* mBottom;
  QWidget* mManual;
  TColourButton* mBackground;
  QAction* mFullSize;
  QAction* mGrey;
  QAction* mManualChoice;
  QList<QAction*> mShapes;
  QList<QAction*> mRatios;
  QMenu* mRatioMenu;
  bool mSyncing = false;
};
