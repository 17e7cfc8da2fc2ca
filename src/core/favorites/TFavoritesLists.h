#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class TPrompter;
class TWorkingList;
class TdmCatalogData;

// The favorites lists: the drop-down of favorites files (most recently
// chosen first, kept in "bkmklist.dat"), the list shown (the favorites
// working table), and the record of a list with unsaved changes with the
// save question that guards it. Every question goes through the prompter;
// the save dialog is a callback of the front end.
//
// GUI thread (or the command's thread), with the working list it is given.
class TFavoritesLists {
  Q_DECLARE_TR_FUNCTIONS(TFavoritesLists)

public:
  struct TOptions {
    bool confirmSaves = true;       // ask before saving a changed list
    bool alwaysSaveDefault = true;  // the default list is saved without asking
  };
  // Asks for the name to save a list under, proposing one; empty: cancelled.
  using TSaveDialog = std::function<QString(const QString& proposed)>;
  // Takes a favorites file away (to the trash).
  using TRemover = std::function<TStatus(const QString& path)>;

  static QString defaultListText() { return QStringLiteral("<Default Favorites List>"); }
  static QString newListText() { return QStringLiteral("<New Favorites List>"); }

  // folder holds "Default.bkmk" and "bkmklist.dat".
  TFavoritesLists(TWorkingList& list, TPrompter& prompter, const QString& folder);

  void setPrompter(TPrompter& prompter) { mPrompter = &prompter; }
  void setCatalog(TdmCatalogData* catalog) { mCatalog = catalog; }
  void setOptions(const TOptions& options) { mOptions = options; }
  void setSaveDialog(TSaveDialog dialog) { mSaveDialog = std::move(dialog); }
  void setRemover(TRemover remover) { mRemover = std::move(remover); }

  QString defaultFile() const { return mFolder + QStringLiteral("Default.bkmk"); }
  QString listFile() const { return mFolder + QStringLiteral("bkmklist.dat"); }

  // The drop-down's items and the selected one (-1: none).
  const QStringList& items() const { return mItems; }
  int selected() const { return mSelected; }
  // How an item is drawn: the default list by its special text, a file of
  // the favorites folder by its name, any other by its full text.
  QString displayText(const QString& item) const;

  // The current list's name: the selected item, the default list's file for
  // the default list (also when nothing is selected).
  QString currentName() const;
  bool isDefault(const QString& name) const;
  bool currentIsNew() const { return currentName() == newListText(); }
  // Whether "Delete Current Favorites file" may run.
  bool canDeleteCurrent() const;

  // Puts a name first in the drop-down and selects it; every
  // "<New Favorites List>" item goes.
  void bringToTop(const QString& name);

  // The changed-list record: the list with unsaved changes, or empty.
  const QString& changedList() const { return mChanged; }
  void recordChange() { mChanged = currentName(); }
  void forgetChange() { mChanged.clear(); }

  // The save question before the list is replaced; true: go on.
  bool promptToSave();
  // Saves the shown list under name (a special text stands for its list),
  // under the file's lock; what another program changed in the file since
  // the list was read from it is kept (added lines added, removed ones
  // removed, in the list shown too).
  bool save(const QString& name);
  // "Save as": asks for a name, then saves under it and puts it first.
  bool saveAs();
  // The proposed name of a new list: "BookmarkFile.bkmk", else the first
  // free "BookmarkFile 2.bkmk", "BookmarkFile 3.bkmk", ...
  QString proposedNewName() const;

  // Reads a favorites file into the list, replacing it or (merge) adding to
  // it. A missing or unreadable file warns, except the default list's.
  TStatus load(const QString& name, bool merge);
  // Choosing a list in the drop-down: the save question, then the list is
  // read. False when nothing changed.
  bool choose(const QString& name);
  // "Open Favorites File..": the file becomes the current list.
  bool open(const QString& path);
  // "Merge Favorites with..": the file's entries are added; a change.
  bool merge(const QString& path);
  // "New Favorites File".
  bool newList();
  // "Delete Current Favorites file": its pending changes are forgotten,
  // the file goes, and the next list is shown.
  bool deleteCurrent();
  // "Clear All" (asked first above 30 entries).
  bool clearAll();

  // Start: the drop-down from "bkmklist.dat" and the first usable list read.
  void start();
  // Close: the save question (false: stay open), then "bkmklist.dat" written.
  bool close();

private:
  QString fileOf(const QString& name) const;
  void select(int index) { mSelected = index; }
  void emptyList();
  void showList(const QString& file);
  // The file the list shown was last read from or written to, and its lines then.
  void remember(const QString& file, const QStringList& lines);
  // Takes into lines, and into the list shown, what another program changed
  // in file since it was read; the caller holds the file's lock.
  void mergeChangesOnDisk(const QString& file, QStringList& lines);

  TWorkingList& mList;
  TPrompter* mPrompter;
  QString mFolder;
  TdmCatalogData* mCatalog = nullptr;
  TOptions mOptions;
  TSaveDialog mSaveDialog;
  TRemover mRemover;
  QStringList mItems;
  int mSelected = -1;
  QString mChanged;
  QString mReadFile;
  QStringList mReadLines;
};
