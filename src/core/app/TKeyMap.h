#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <Qt>

// The main window's key map: what a key press the window sees first means.
// Plain values in, a plain decision out; the window carries the decision out
// (runs the command from its command table, lets the key through, scrolls).
// Owns no state and reads no settings. Pure, so any thread may ask; nothing
// fails: a key that means nothing here is passed on to the focused widget
// and the window's menu shortcuts.
class TKeyMap {
 public:
  // Which kind of widget has the focus.
  enum class Focus {
    Picture,            // the picture or its holder
    DetailGrid,         // the file list in detail-grid presentation
    ThumbnailGrid,      // a thumbnail grid
    FolderTree,         // the Folders tab's tree
    CurrentKeywords,    // the "Keywords of File" tree
    AvailableKeywords,  // the "All Keywords" tree
    SearchTree,         // a keyword tree of the search
    SearchText,         // the search text field
    TextEntry,          // any other place that takes typing: line edit, editable
                        // combo box, spin box, the keyword editor, a text pane
    LeftPanel,          // a left panel or dock
    Other
  };

  // The window's situation at the press.
  struct Situation {
    bool fullScreen = false;     // full-screen display
    bool hideAll = false;        // hide-all full screen (a kind of full screen)
    bool fileGridShown = false;  // the full-screen file grid
    bool slideshowRunning = false;
    bool legacyKeys = false;  // setting "LegacyKeys": single-letter commands
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool multimediaShown = false;
    bool textAutoScrolling = false;  // text shown, scrolling by itself
    bool fileLoading = false;
    bool foldersMode = false;     // the Folders tab is shown
    bool detailGridList = false;  // the file list is in detail-grid presentation
    bool dialogShown = false;
  };

  struct Press {
    Qt::Key key = Qt::Key_unknown;
    // Only Shift, Control and Alt are read, and compared exactly; a press with
    // Meta is passed on. The keypad is told by `keypad`, not by a modifier.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool keypad = false;      // numpad "*", "+", "-", "0" against the main keyboard's
    bool autoRepeat = false;  // an X11 auto-repeat of a held key
    Focus focus = Focus::Other;
    Situation situation;
  };

  enum class Browse { Unchanged, Backward, Forward };

  struct Decision {
    QString command;  // a command table id, empty for none
    QChar letter;     // with actJumpToLetter: the character, upper case
    // True: the key is swallowed. False: it goes on to the focused widget.
    bool consumed = false;
    // The key goes on to the focused file list, which moves by it itself; the
    // window then loads the list's new current file.
    bool listNavigates = false;
    // With a file command in full screen: move without moving the grid's
    // visible focus.
    bool keepGridFocus = false;
    Browse browse = Browse::Unchanged;  // the browse direction this key sets
    int scrollX = 0;                    // picture scrolling in pixels, right and down positive
    int scrollY = 0;
    bool operator==(const Decision&) const = default;
  };

  // The decision for one key press.
  static Decision decide(const Press& press);

  // Every command id decide() can return.
  static QStringList commandIds();
};
