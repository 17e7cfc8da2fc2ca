#pragma once

#include "imaging/TMultiFrameFile.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;
class TPrompter;
class TdmCatalogData;

// The frame editor of one file: the frames of an animated GIF or the pages
// of a TIFF as cells of a list, each captioned with its number and size;
// frames inserted, appended (blank), deleted, moved, replaced from a file
// or the clipboard, their delays set (GIF), played ("Animate!"), one saved
// to a file of its own, one made the file's thumbnail, one TIFF page shown in
// the main viewer; and the whole file saved through the GIF or TIFF writer
// (TMultiFrameFile), always in the format its name says. A film (AVI) shows
// stills taken across it, read only.
//
// Saving writes the edited file (never another), beside and renamed
// (TPictureSaver: a catalogued file's entry and thumbnail follow the new
// file); a failed save, a cancelled name or a No to replacing keeps the
// dialog open with its frames. A saved file's thumbnails are drawn again
// through the hook.
//
// GUI thread only.
class TdlgGIFEditor final : public QDialog {
  Q_OBJECT
 public:
  enum class TMode { Film = 0, Gif = 1, Tiff = 2 };

  struct THooks {
    std::function<TPrompter&()> prompter;
    std::function<TdmCatalogData*()> catalog;
    // A file was written: its thumbnails are to be made again.
    std::function<void(const QString& fullName)> saved;
    // The picture becomes the permanent thumbnail of the main window's
    // current file.
    std::function<void(const QImage& picture)> useAsThumbnail;
    // Where "Save Frame Image" proposes its file (ends with "/").
    std::function<QString()> workingFolder;
    // Stills of a film, count of them across it (the frame program).
    std::function<QList<QImage>(const QString& film, int count, QString* error)> filmStills;
    // For tests: the name a file dialog would give (empty: cancelled).
    std::function<QString(const QString& title, const QString& proposed, const QString& filter)> chooseFile;
  };

  TdlgGIFEditor(QWidget* parent, THooks hooks);
  ~TdlgGIFEditor() override;

  // By the extension: ".avi" a film, ".gif" a GIF, anything else TIFF pages.
  static TMode modeFor(const QString& fileName);
  // The caption of frame index (0-based) of that size in a cell that wide.
  static QString caption(int index, const QSize& size, int cellWidth);
  // The cell size for a zoom of percent on a first frame of that size.
  static QSize cellSize(const QSize& firstFrame, int percent);

  // Takes the file's name (the save target) and, with load, its frames;
  // false when they cannot be read (the dialog opens with no frames, and
  // error says why).
  bool loadFile(const QString& fileName, bool load, QString* error = nullptr);
  const QString& fileName() const { return mFileName; }
  TMode mode() const { return mMode; }
  const QList<TFrame>& frames() const { return mFrames; }
  int selectedFrame() const;
  void selectFrame(int index);
  // The page the main viewer is to show once the dialog is closed: -1
  // none, 0 the file again (after a save or Close), above 0 "Display Page".
  int requestedPage() const { return mRequestedPage; }

  // The commands, as their buttons run them.
  void frameSettings();
  void insertFrame(bool append);
  void deleteFrame();
  void moveFrame(int step);
  void copyFrame();
  void pasteFrame();
  void loadFrameImage();
  void saveFrameImage();
  void useAsThumbnail();
  void setDelay(int index, int delay);
  void displayPage();
  void setZoom(int percent);
  // true once written; the dialog is then accepted.
  bool save();
  bool saveAs();

 private:
  void setMode(TMode mode);
  void refill();
  void updateStates();
  void animate(bool on);
  void nextAnimationFrame();
  QString choose(const QString& title, const QString& proposed, const QString& filter, bool saving);
  // Asks before an existing file is replaced (No is the safe answer).
  bool replaceAgreed(const QString& name);
  // Writes the frames to name; false (the user told) when it failed.
  bool writeTo(const QString& name);

  THooks mHooks;
  TMode mMode = TMode::Gif;
  QString mFileName;
  bool mLoadedFromFile = false;
  QList<TFrame> mFrames;
  QSize mCell{140, 140};
  int mRequestedPage = -1;
  QListWidget* mView = nullptr;
  QComboBox* mZoom = nullptr;
  QComboBox* mFilmZoom = nullptr;
  QWidget* mEditPanel = nullptr;
  QWidget* mFilmPanel = nullptr;
  QWidget* mSaveRow = nullptr;
  QList<QPushButton*> mFrameButtons;
  QPushButton* mSettings = nullptr;
  QPushButton* mAnimate = nullptr;
  QPushButton* mDisplayPage = nullptr;
  QTimer* mAnimation = nullptr;
};
