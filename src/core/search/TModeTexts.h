#pragma once

#include <QCoreApplication>
#include <QString>

// The texts of the display modes (1 search results, 2 catalog files,
// 3 folder files, 4 favorites): the window caption, the header title above
// the list, the selection status line and the selection description that
// output commands use as a title. Pure functions.
class TModeTexts {
  Q_DECLARE_TR_FUNCTIONS(TModeTexts)

public:
  struct TPlace {
    int mode = 3;
    QString catalogName;       // empty: no catalog open
    QString catalogFolder;
    QString folder;            // the tree's folder (mode 3)
    QString shownFolder;       // the same in its portable form
    QString favoritesName;     // the favorites file's name (mode 4)
    bool defaultFavorites = false;
  };
  struct TSelection {
    int selected = 0;
    int total = 0;
    int position = 0;          // 1-based; 0 when there is no current row
    bool fileByFile = false;   // full-screen display or a running slideshow
  };

  static QString caption(const TPlace& place);
  // The caption once a file was shown: the program and the file's name part.
  static QString fileCaption(const QString& name);
  static QString headerTitle(const TPlace& place);
  static QString statusLine(const TSelection& selection);
  static QString selectionDescription(const TPlace& place, bool selectedOnly);
  // Said when full-screen viewing steps past the last file of the list.
  static QString endOfListText(int mode);
};
