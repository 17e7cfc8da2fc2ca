#pragma once

#include "formats/TFormatRecord.h"
#include "formats/VKLType.h"

#include <QSize>
#include <QString>
#include <QStringView>

#include <cstdint>

// How the viewer shows the current file: the display method of its type, the
// pane that takes it, the file-name label and its hint, and which commands
// apply to what is shown. Pure functions and one small state machine; GUI
// thread (nothing here touches a widget).
namespace TDisplayDispatch {

// What asked for the file.
enum class THow : int {
  Reload = -1,  // the same file again
  Quiet = 0,    // selected without being opened (a right click for the pop-up menu)
  Select = 1,   // a click, a navigation key, a slideshow step
  Double = 2,   // a double click
};

// The display method a request gets (TFormatRecord's kAction* values). A
// quiet selection only ever views, and never starts a sound, a video or a
// document's program; a reload always views; a double click on a folder
// opens it.
std::uint8_t displayMethod(const TFormatRecord& record, VKLType type, THow how);

// The pane a file of that type goes to inside the viewer.
enum class TPane {
  None,       // not shown inside (launched, ignored, or no pane for it)
  Picture,    // still pictures
  Animation,  // a GIF with more than one frame
  Pages,      // a picture with pages (TIFF)
  Text,       // plain text
  Web,        // web documents: no scripts, nothing from outside
  Pdf,
  FontSample,
  Media,      // sounds and videos
};

// The pane for a file name of a type (GIF and TIFF by extension, any case).
// Office documents that no pane draws give None: they go to their program.
TPane paneFor(VKLType type, QStringView fileName);
bool isGif(QStringView fileName);
bool isTiff(QStringView fileName);
bool isFont(QStringView fileName);

// A file size for people. Level 0 keeps to KB up to a megabyte, 1 goes to
// bytes below 1,000, 2 below 1,000,000 and 3 below 1,000,000,000; above a
// megabyte it is MB (whole from 10 MB to 2 GB, else with two decimals).
// Thousands are grouped: "1,024 KB", "1,048,575 bytes".
QString sizeText(qint64 size, int level);

// What a text pane holds, for the label.
struct TTextCounts {
  qint64 chars = 0;
  qint64 lines = 0;
  bool cut = false;  // only the beginning of the file is shown
};

// The kind of display the commands follow.
enum class TKind { None, Image, Text, Document, Multimedia };
TKind kindOf(VKLType type);

// What the file-name label says about the shown file.
struct TLabelFacts {
  QString name;  // as the user knows it (an archive member by its place)
  VKLType type = VKLType::Unsupported;
  bool failed = false;
  QString message;  // the failure's message
  // Pictures.
  QSize pictureSize;
  int bitsPerPixel = 0;
  int scale = 1;  // decoded at 1/scale
  // Text.
  qint64 chars = 0;
  qint64 lines = 0;
  // Documents: the font's family, else the extension names the kind.
  QString fontFamily;
  // Media.
  QString mediaDescription;
  // Size, catalog entry and description.
  qint64 size = -1;  // unknown below 0
  bool inCatalog = false;
  QString description;
};
struct TLabel {
  QString text;
  QString hint;
};
TLabel label(const TLabelFacts& facts, int sizeLevel);

// What the commands of the shown file may do.
struct TCommandFacts {
  VKLType type = VKLType::Unsupported;
  bool current = false;     // a file is current
  bool failed = false;      // its load failed
  bool loading = false;     // a load is running
  bool changed = false;     // unsaved changes
  bool inArchive = false;   // the list shows an archive's members
  bool listed = false;      // the list holds a row
  int pages = 0;            // pages of a TIFF
  bool tiff = false;
  bool animating = false;
  bool videoPicture = false;
};
struct TCommandStates {
  bool imageCommandsVisible = false;  // cut/copy/paste/undo of pictures, batch conversion
  bool imageCommandsEnabled = false;  // rotate, crop, resize, colours ...
  bool textCommandsVisible = false;
  bool multimediaVisible = false;
  bool multimediaEnabled = false;
  bool zoomVisible = false;  // also the zoom buttons' enabling
  bool zoomEnabled = false;
  bool pageButtons = false;
  bool stopAnimation = false;
  bool save = false;
  bool fileInformation = false;
  bool newWindow = false;
  bool print = false;
  bool renameMove = false;
  bool deleteOpen = false;
  bool addToDbVisible = false;
};
TCommandStates commandStates(const TCommandFacts& facts);

// The load bookkeeping: one load at a time; a request while one runs is
// never a nested load. Requests for other files cancel the running one (when
// the user allows cancelling) and the latest of them is started once it has
// ended.
class TLoadState {
public:
  enum class TAction {
    Nothing,        // nothing to do
    RefreshStatus,  // the file is already shown: only the selection status
    Cancel,         // a load runs: ask it to stop; the request waits
    Wait,           // a load runs and may not be cancelled; the request waits
    Start,          // start loading the file
  };
  TAction request(const QString& file, THow how, bool canCancel, bool slideshow);
  // The dispatcher started loading file.
  void started(const QString& file);
  // The running load ended; returns the file waiting to be shown next (empty
  // for none). A success makes file the displayed one.
  QString finished(bool ok, bool cancelled);
  // The viewer was emptied.
  void unload();

  bool loading() const { return mLoading; }
  bool cancelRequested() const { return mCancelRequested; }
  bool cancelled() const { return mCancelled; }
  bool failed() const { return mFailed; }
  const QString& displayed() const { return mDisplayed; }
  const QString& loadingFile() const { return mLoadingFile; }

private:
  bool mLoading = false;
  bool mCancelRequested = false;
  bool mCancelled = false;
  bool mFailed = false;
  QString mDisplayed;
  QString mLoadingFile;
  QString mWaiting;
};

}  // namespace TDisplayDispatch
