#pragma once

#include "app/TMainServices.h"
#include "imaging/TEditHistory.h"
#include "imaging/TImageTransform.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <functional>

class QLabel;
class TViewerPage;

// The Image menu's edits of the picture shown in the viewer: quarter turns
// and flips (lossless on a JPEG while nothing else has changed it), crop to
// the selection, grey scale, negative, sharpen, colour enhancement, a
// border and red-eye removal inside the selection; undo and redo; and
// saving, which asks the JPEG quality and writes through TPictureSaver
// (beside and renamed, or into the catalog), the thumbnails following.
//
// An edit starts from the full-size picture: a picture shown reduced for
// speed is decoded again at its own size first, so a save never writes the
// reduced one. The file edited is the context's current file when the first
// edit is made; before the viewer shows another file it asks whether to
// save the changes (with nobody to answer, they are discarded and the file
// stays as it was). The status bar shows "Modified" while there are
// unsaved changes.
//
// GUI thread only.
class TEditCommands final {
  Q_DECLARE_TR_FUNCTIONS(TEditCommands)
 public:
  struct THooks {
    // A saved file's thumbnails are to be drawn again in the lists.
    std::function<void(const QString& fullName)> thumbnailChanged;
  };
  TEditCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks);
  ~TEditCommands();
  TEditCommands(const TEditCommands&) = delete;
  TEditCommands& operator=(const TEditCommands&) = delete;

  // The Image menu's items, in their order (ids of the command table).
  static QStringList menuIds();

  bool changed() const { return mChanged; }
  const QImage& picture() const { return mPicture; }
  // Whether the picture now is the lossless result of turns of the file.
  bool lossless() const { return !mLossless.isEmpty(); }
  // Asks whether to save a changed picture, saves or discards it.
  void leaveFile();

 private:
  void buildCommands();
  bool canEdit() const;
  // Makes the shown picture the one edited (at full size); false when it
  // cannot be.
  bool beginEdit();
  void transform(const QString& caption, const TImageTransform::TTransform& transform);
  // A pixel edit: the picture is replaced and any lossless file dropped.
  void pixelEdit(const QString& caption, const std::function<QImage(const QImage&)>& edit);
  void addBorder();
  void resizePicture();
  void rotateAndFlip();
  // A quarter turn of the shown picture; with several files chosen, the
  // others are turned on disk too when the user says so.
  void rotateSelection(int anticlockwise);
  // Only a correction that found red eyes becomes an undo step.
  void removeRedEye();
  void undo();
  void redo();
  void pushStep(const QString& caption, const TEditHistory::TState& before);
  // A state from the history; step: -1 undone, 1 redone.
  void show(const TEditHistory::TState& state, int step);
  bool save();
  // The quality of a JPEG about to be written; 0 when the user cancelled.
  int jpegQuality();
  void setChanged(bool changed);
  void discard();

  TMainServices mServices;
  TViewerPage& mViewer;
  THooks mHooks;
  QLabel* mStatus = nullptr;

  QString mShownFile;  // what the viewer showed when the edits began
  QString mTarget;     // the file (or stored entry) the edits are saved to
  QImage mPicture;
  QByteArray mLossless;
  TEditHistory mHistory;
  bool mChanged = false;
  // Undo steps between the picture of the file and the one shown.
  static constexpr int kFileUnreachable = 1 << 20;
  int mStepsFromFile = 0;
};
