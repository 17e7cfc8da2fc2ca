#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The folders a user has been to and keeps going back to: the visited
// folders of this run (back and forward), the recent destinations of moves
// and copies ("recent.dat") and the favourite folders ("favdir.txt").
// Recent and favourite folders are kept in a portable form: a folder in one
// of the user's own folders (Pictures, Documents, Music, Videos, Desktop) is
// written with that part replaced by the quoted name, so the lists survive
// a new home folder. Files are UTF-8, one folder a line.
//
// GUI thread.
class TFolderHistory {
  Q_DECLARE_TR_FUNCTIONS(TFolderHistory)

public:
  struct TShellFolder {
    QString name;    // as written in the files, without quotes
    QString folder;  // without a trailing "/"; empty when not set
  };
  static constexpr int kVisitedLimit = 30;
  static constexpr int kRecentLimit = 15;

  // The user's folders from the XDG settings. One that falls back to the
  // home folder itself is left out: it would claim every folder in home.
  static QList<TShellFolder> standardShellFolders();

  explicit TFolderHistory(QList<TShellFolder> shellFolders = standardShellFolders());

  // --- Visited folders (this run only) --------------------------------------
  // Appends a folder shown; an earlier visit of it is dropped first and the
  // oldest go beyond kVisitedLimit. The current index is the last entry.
  void addVisited(const QString& folder);
  const QStringList& visited() const { return mVisited; }
  int visitedIndex() const { return mVisitedIndex; }
  // The folder one step back (-1) or forward (+1), or empty.
  QString visitedNeighbour(int direction) const;
  // Moves the index one step; returns the folder to show, or empty.
  QString stepVisited(int direction);

  // --- Portable form ---------------------------------------------------------
  QString toPortable(const QString& folder) const;
  // Empty with *unmapped set when the quoted folder is not set here.
  QString fromPortable(const QString& portable, bool* unmapped = nullptr) const;

  // --- Recent and favourite folders (portable form) --------------------------
  void addRecent(const QString& folder);
  const QStringList& recent() const { return mRecent; }
  // False when it was listed already.
  bool addFavourite(const QString& folder);
  void removeFavourite(const QString& folder);
  const QStringList& favourites() const { return mFavourites; }
  // Whether favourites were read from a file; without one, the tree offers
  // the user's own folders.
  bool hasFavouritesFile() const { return mFavouritesRead; }
  void clear();

  // Reads and writes "recent.dat" and "favdir.txt" in folder.
  void load(const QString& folder);
  TStatus save(const QString& folder) const;

  static QString quoted(const QString& name) { return u'"' + name + u'"'; }

private:
  QList<TShellFolder> mShellFolders;
  QStringList mVisited;
  int mVisitedIndex = -1;
  QStringList mRecent;
  QStringList mFavourites;
  bool mFavouritesRead = false;
};
