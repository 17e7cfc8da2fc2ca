#pragma once

#include "app/TMainServices.h"
#include "imaging/TEditHistory.h"
#include "imaging/TImageTransform.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class TEditPreview;
class TSettingsStore;
class TViewerPage;

// The Image menu's edits of the picture shown in the viewer: quarter turns
// and flips (lossless on a JPEG while nothing else has changed it), crop to
// the selection, grey scale, negative, sharpen, colour enhancement, the
// colour and effects dialogs, plain and textured borders, text and picture
// overlays, merging, the attributes (canvas, colour depth, resolution),
// red-eye removal inside the selection and the clipboard; a new blank
// picture or one pasted from the clipboard; undo and redo; and saving,
// which asks the JPEG quality and writes through TPictureSaver (beside and
// renamed, or into the catalog), the thumbnails following. Save As writes
// the format the name's extension says, asking before it replaces a file.
//
// An edit starts from the full-size picture: a picture shown reduced for
// speed is decoded again at its own size first, so a save never writes the
// reduced one. The file edited is the context's current file when the first
// edit is made; before the viewer shows another file it asks whether to
// save the changes, and Cancel keeps the edited picture and its list row
// (with nobody to answer, nothing is written and nothing dropped). The
// status bar shows "Modified" while there are unsaved changes. A new
// picture ("NewImage.jpg" in the current folder) has no file until Save As
// gives it one.
//
// GUI thread only.
class TEditCommands final {
  Q_DECLARE_TR_FUNCTIONS(TEditCommands)
 public:
  struct THooks {
    // A saved file's thumbnails are to be drawn again in the lists.
    std::function<void(const QString& fullName)> thumbnailChanged;
    // Save As wrote a file: the lists showing it are read again; with
    // makeCurrent it becomes the list's current file (the edits went with
    // it), else the user is on the way to another file. newPicture: it is a
    // new picture's first file, to be added to the list shown (the catalog
    // or the favorites).
    std::function<void(const QString& fullName, bool makeCurrent, bool newPicture)> savedAs;
    // Where the dialogs' "Show Preview" is remembered; may give null.
    std::function<TSettingsStore*()> store;
  };
  TEditCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks);
  ~TEditCommands();
  TEditCommands(const TEditCommands&) = delete;
  TEditCommands& operator=(const TEditCommands&) = delete;

  // The Image menu's items, in their order (ids of the command table).
  static QStringList menuIds();

  bool changed() const { return mChanged; }
  // The picture is a new one, not yet saved to a file.
  bool newDocument() const { return mNewDocument; }
  // The file the edits are saved to.
  const QString& target() const { return mTarget; }
  const QImage& picture() const { return mPicture; }
  // Whether the picture now is the lossless result of turns of the file.
  bool lossless() const { return !mLossless.isEmpty(); }
  // Asks whether to save a changed picture ("Save Changes?": save, save
  // as, drop, or stay), saves or drops it; false when the user stays on it
  // (Cancel, a save that was cancelled or failed): nothing else may be shown.
  bool leaveFile();

 private:
  void buildCommands();
  bool canEdit() const;
  // Makes the shown picture the one edited (at full size); false when it
  // cannot be.
  bool beginEdit();
  void transform(const QString& caption, const TImageTransform::TTransform& transform);
  // A step made on the JPEG's coded blocks (the file's, or those of the
  // lossless steps before it) while no pixel edit came between; false when
  // it cannot be made so (the caller changes the pixels instead).
  bool losslessEdit(const QString& caption,
                    const std::function<TImageTransform::TResult(const QByteArray&)>& step);
  // Crops to the selection, or to the area the crop dialog gives.
  void crop();
  // A pixel edit: the picture is replaced and any lossless file dropped.
  void pixelEdit(const QString& caption, const std::function<QImage(const QImage&)>& edit);
  // A dialog of the editor, inside the window's dialog bracket; true on OK.
  bool runDialog(QDialog& dialog);
  // The same for a dialog with a preview, whose "Show Preview" is remembered.
  bool runDialog(QDialog& dialog, TEditPreview& preview);
  void addBorder();
  void colourDialog(bool effects);
  void imageAttributes();
  void insertOverlay();
  void mergeImage();
  void copyPicture();
  void cutSelection();
  void pasteIntoSelection();
  // A new picture: blank (its size asked) or the clipboard's.
  void newPicture(bool fromClipboard);
  void resizePicture();
  void rotateAndFlip();
  // A quarter turn of the shown picture; with several files chosen, the
  // others are turned on disk too when the user says so.
  void rotateSelection(int anticlockwise);
  // Only a correction that found red eyes becomes an undo step. Without a
  // selection a rectangle is offered to start from, with the usage tip.
  void removeRedEye();
  void undo();
  void redo();
  void pushStep(const QString& caption, const TEditHistory::TState& before);
  // A state from the history; step: -1 undone, 1 redone.
  void show(const TEditHistory::TState& state, int step);
  bool save();
  // Saves under a name the user chooses; false when cancelled or failed.
  // makeCurrent: the list moves to the new file (not while leaving the picture).
  bool saveAs(bool makeCurrent);
  // The picture encoded for a file of that name (the format its extension
  // names); empty when the user cancelled or it failed (the user is told).
  QByteArray encodeFor(const QString& fileName, const QByteArray& source);
  // A file of several frames or pages keeps only the first when saved: the
  // user says whether to go on.
  bool firstFrameOnlyAgreed();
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
  bool mNewDocument = false;
  // The print resolution chosen in Image Attributes (pixels per inch); 0
  // keeps the file's own.
  int mPixelsPerInch = 0;
  // Undo steps between the picture of the file and the one shown.
  static constexpr int kFileUnreachable = 1 << 20;
  int mStepsFromFile = 0;
};
