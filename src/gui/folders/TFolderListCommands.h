#pragma once

#include "app/TMainServices.h"

#include <QList>
#include <QObject>

class QAbstractItemView;
class QEvent;
class QMenu;
class QPoint;
class TFoldersPage;

// The Folders tab's list commands: View > File List (presentations,
// favourite folders, moving through the list shown), jumping to a letter, taking entries out of the list
// and reordering them, locating a file, and the list's pop-up menu (with
// the archive commands while an archive is listed). It owns that menu.
//
// GUI thread only. A command that cannot act beeps or returns false; a
// failing working table is told through the window's prompter.
class TFolderListCommands final : public QObject {
  Q_OBJECT

 public:
  // The View menu takes the File List menu (none when null).
  TFolderListCommands(const TMainServices& services, TFoldersPage& page, QMenu* viewMenu);

  enum class TNavigation { First, Previous, Next, Last, PreviousPage, NextPage };
  // Moves the current file of the list shown. Next at the last file
  // reports the end (true) and stays there.
  bool navigateFileList(TNavigation step);
  // Makes the listed file with that working-table key the current one.
  bool selectByKey(qint64 key);
  // Takes entries out of the list; their files stay where they are.
  void removeFromList(const QList<qint64>& keys);
  // Moves the current entry one place towards the start or the end of the
  // list (a sorted list has no place to move in): false, with a beep, when
  // it cannot.
  bool moveInList(bool up);
  // A letter typed in the list: the next file whose name starts with it.
  bool jumpToLetter(QChar letter);
  // Lists the folder of a file and makes the file the current one.
  bool locateFile(const QString& fullName);
  // A key pressed in the list's views: a letter jumps; true when taken.
  bool folderListKey(QObject* watched, QEvent* event);

  // The list's pop-up menu.
  QMenu* menu() const { return mFolderListMenu; }

 private:
  // View > File List: the presentation of the shown tab's list, the
  // favourite folders and the navigation commands.
  void buildFileListMenu(QMenu* viewMenu);
  void showFolderListMenu(QAbstractItemView* view, const QPoint& at);
  void refillFolderList(qint64 currentKey);

  TMainServices mServices;
  TFoldersPage& mPage;
  QMenu* mFolderListMenu = nullptr;
};
