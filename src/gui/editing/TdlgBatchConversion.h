#pragma once

#include "imaging/TBatchConvert.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TdlgImageBorder;
class TdlgInsertOverlay;

// "Batch Conversion": the recipe applied to the chosen files (a turn or
// flip, a resize, colour enhancement, colour depth, border, text or picture
// overlay), the format, folder and naming scheme of the outputs, and whether
// the originals go. It keeps its choices (and its border and overlay
// dialogs' settings) for as long as the program runs.
class TdlgBatchConversion final : public QDialog {
  Q_OBJECT
 public:
  // programFolder: for the border dialog's texture preset.
  TdlgBatchConversion(QWidget* parent, const QString& programFolder);

  // Presets the folder when it is empty (the folder shown in the tree).
  void presetFolder(const QString& folder);
  // The JPEG quality of the run, and whether its "Settings..." shows.
  void setJpegQuality(int quality, bool askable);
  int jpegQuality() const { return mQuality; }

  // The choices as options of a run (the border texture read from its
  // file); error says why when they do not make one.
  TBatchConvert::TOptions options(QString& error) const;
  bool deleteOriginals() const;
  QString folder() const;
  bool jpegFormat() const;

  // The formats offered, in order: the caption and the extension.
  static QList<QPair<QString, QByteArray>> formatList();

 private:
  void updateStates();
  void chooseQuality();

  QRadioButton* mNoTransform;
  QRadioButton* mRotate;
  QSpinBox* mDegrees;
  QRadioButton* mFlipHorizontal;
  QRadioButton* mFlipVertical;
  QRadioButton* mNoResize;
  QRadioButton* mPercent;
  QSpinBox* mWidthPercent;
  QSpinBox* mHeightPercent;
  QRadioButton* mDimensions;
  QSpinBox* mWidth;
  QSpinBox* mHeight;
  QCheckBox* mAspect;
  QCheckBox* mNoStretch;
  QCheckBox* mDepth;
  QComboBox* mDepths;
  QCheckBox* mEnhance;
  QCheckBox* mBorder;
  QCheckBox* mOverlay;
  QComboBox* mFormat;
  QPushButton* mQualityButton;
  QLineEdit* mFolder;
  QComboBox* mScheme;
  QLineEdit* mNameText;
  QCheckBox* mDeleteOriginals;
  QCheckBox* mHighQuality;
  TdlgImageBorder* mBorderDialog;
  TdlgInsertOverlay* mOverlayDialog;
  int mQuality = 85;
  bool mQualityAskable = false;
  // The name texts of the prefix and numbered schemes, kept apart.
  QString mSchemeTexts[3];
  int mShownScheme = 1;
};
