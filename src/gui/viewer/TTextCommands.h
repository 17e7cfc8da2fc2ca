#pragma once

#include "app/TMainServices.h"
#include "formats/TEditableText.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QMainWindow;
class QTextCharFormat;
class QToolBar;
class TViewerPage;
class TViewerPanes;

// Editing the text shown in the viewer's text pane: "Save" (Ctrl+S) and
// "Save Text As..." write it back, plain text in its own encoding and line
// ends, rich text as RTF (a name ending ".rtf" or ".doc" makes rich text, any
// other plain); "Text Document" starts a new one, which has no file until
// it is given a name. The "Text Toolbar" formats rich text: font, size,
// colour, bold, italic, underline, bullets and alignment.
//
// A changed text is never dropped unasked: before another file is shown, or
// the window closes, the user says whether to save it (through the window's
// prompter). Saving replaces the file through a file written beside it and
// renamed, or the content a catalog entry stores; the entry and the
// thumbnails follow.
//
// GUI thread only.
class TTextCommands final {
  Q_DECLARE_TR_FUNCTIONS(TTextCommands)
 public:
  struct THooks {
    // A file was written under a new name (newDocument: a new document got
    // its first): the list showing its folder is read again.
    std::function<void(const QString& fullName, bool newDocument)> savedAs;
    // A saved file's thumbnails are drawn again.
    std::function<void(const QString& fullName)> thumbnailChanged;
  };
  TTextCommands(const TMainServices& services, TViewerPage& viewer, QMainWindow& window, THooks hooks);
  ~TTextCommands();
  TTextCommands(const TTextCommands&) = delete;
  TTextCommands& operator=(const TTextCommands&) = delete;

  // The File menu's items, in their order (ids of the command table).
  static QStringList menuIds();

  bool changed() const { return mChanged; }
  bool newDocument() const { return mNewDocument; }
  // The file the text is saved to.
  QString target() const;
  QToolBar* toolBar() const { return mBar; }
  // Asks whether to save a changed text ("Save Changes?"); false when the user
  // stays on it.
  bool leaveFile();

 private:
  void buildCommands();
  void buildToolBar(QMainWindow& window);
  bool editable() const;
  bool richShown() const;
  bool save();
  bool saveAs();
  // Writes the pane's text as plain or rich text to name, replacing a file
  // that is there; the user is told of a failure.
  bool write(const QString& name, bool replace, TEditableText::TKind kind);
  void newDocument();
  void setChanged(bool changed);
  void formatSelection(const QTextCharFormat& format);
  // The bar shows the format at the caret.
  void followCaret();

  TMainServices mServices;
  TViewerPage& mViewer;
  TViewerPanes* mPanes;
  THooks mHooks;
  QToolBar* mBar = nullptr;
  QFontComboBox* mFont = nullptr;
  QComboBox* mSize = nullptr;
  QAction* mBold = nullptr;
  QAction* mItalic = nullptr;
  QAction* mUnderline = nullptr;
  QAction* mBullets = nullptr;
  QAction* mColour = nullptr;
  QList<QAction*> mAlignments;
  bool mChanged = false;
  bool mNewDocument = false;
  bool mUpdatingBar = false;  // the program sets the bar: no format is applied
};
