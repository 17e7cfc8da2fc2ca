#pragma once

#include "app/TMainServices.h"
#include "search/TListedFile.h"

#include <QList>
#include <QObject>

class QAbstractItemView;
class QAction;
class QDockWidget;
class QMainWindow;
class QToolBar;
class TKeywordWindow;
class TSearchPanel;
struct TFileRecord;

// The main window's keyword panel: the "Keywords" tool window in its dock,
// the "Keywords" menu and tool bar entries, keyword drops on the file lists,
// and "Keywords of File" following the context's current file. It answers
// which catalog entries the keyword commands act on: those of the files
// chosen in the context's list.
//
// Owns the dock (with the tool window) and the menu, both children of the
// main window it was given. GUI thread only. It is made once a catalog is
// attached (the services' catalog must not be null); a file that is not in
// the catalog is offered for adding by the data module, and left out when
// the user declines.
class TKeywordPanel final : public QObject {
  Q_OBJECT

 public:
  // Where the panel goes in the window, and what else takes part.
  struct TPlaces {
    QMainWindow* window = nullptr;        // takes the dock and the menu
    QAction* menuBefore = nullptr;        // the menu goes before this one (null: last)
    QToolBar* toolbar = nullptr;          // the "Keywords" tool bar; may be null
    QList<QAbstractItemView*> fileLists;  // lists that take dropped keywords
    TSearchPanel* searchPanel = nullptr;  // its trees share "All Keywords"; may be null
  };

  TKeywordPanel(const TMainServices& services, const TPlaces& places, QObject* parent = nullptr);

  TKeywordWindow* keywordWindow() const { return mWindow; }
  QDockWidget* dock() const { return mDock; }

  // Lets a file list take keywords dropped on it.
  void acceptKeywordDropsOn(QAbstractItemView* list);
  // The file list the user works in (the context's list, when its rows are
  // files with keywords); null otherwise.
  QAbstractItemView* activeFileList() const;
  // The catalog entries of that list's chosen files.
  QList<TFileRecord> selectedFileRecords() const;
  // Catalog entries of listed files; a folder's file not yet looked up is
  // looked up (or offered for adding).
  QList<TFileRecord> fileRecordsOf(const QList<TListedFile>& files) const;

 private:
  TMainServices mServices;
  TKeywordWindow* mWindow = nullptr;
  QDockWidget* mDock = nullptr;
};
