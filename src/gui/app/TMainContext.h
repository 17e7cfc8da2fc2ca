#pragma once

#include "search/TListedFile.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;

// The one answer to "which list, which file, which files": the page shown,
// the list the user sees on it, that list's current file and its chosen
// files. Pages register how to find their list; everything else (the
// viewer, the keyword panels, the status line, every command) reads the
// context and follows its signals, so nothing acts on a list the user is
// not looking at.
//
// A page may swap its list's model (search results, then all files) at any
// time: the context notices at the next follow() (the window calls it on
// every page change and at every idle moment) and whenever it is asked.
//
// GUI thread only.
class TMainContext final : public QObject {
  Q_OBJECT

 public:
  // How to find a page's list: the view shown on it now (null: none), and
  // whether its rows are files on disk (an archive's members are not).
  struct TPage {
    std::function<QAbstractItemView*()> list;
    std::function<bool()> rowsAreFiles;
  };

  explicit TMainContext(QObject* parent = nullptr);

  // Pages are numbered in the order they are added.
  int addPage(TPage page);
  // Another page is shown; signals follow when anything changed.
  void setPage(int page);
  int page() const { return mPage; }

  // The list of the shown page and its selection model (null: none).
  QAbstractItemView* list() const;
  QItemSelectionModel* selection() const;
  int rowCount() const;
  bool rowsAreFiles() const;

  // The current row (-1: none) and its file.
  int currentRow() const;
  TListedFile currentFile() const;
  TListedFile fileAt(int row) const;
  // The rows with a chosen cell, in list order (a thumbnail view chooses
  // single cells, a grid whole rows); with currentWhenNone the current row
  // when nothing is chosen.
  QList<int> selectedRows(bool currentWhenNone) const;
  QList<TListedFile> selectedFiles(bool currentWhenNone) const;
  // How many rows are chosen, without listing them (cheap for 100,000).
  int selectedCount() const;
  // The current row when it is chosen, else the first chosen row; -1 when
  // nothing is chosen. Without listing the rows.
  int firstChosenRow() const;

  // Makes row the current one and the only one chosen, and shows it.
  bool setCurrentRow(int row);
  enum class TStep { First, Previous, Next, Last, PreviousPage, NextPage };
  // Moves the current file; false (nothing moves) at either end or
  // without a list. pageRows is how many rows a page step moves.
  bool step(TStep step, int pageRows = 10);

  // Looks again at which list the page shows and follows its selection.
  void follow() const;

 signals:
  void pageChanged(int page);
  // Another list or model, or the list was read again.
  void listChanged();
  // Another current file (also after a list change).
  void currentChanged();
  // Other chosen rows.
  void selectionChanged();

 private:
  void hook(QAbstractItemView* list, QItemSelectionModel* selection) const;
  void emitCurrentIfChanged() const;

  std::vector<TPage> mPages;
  int mPage = -1;
  // What is followed; mutable because looking may find a swapped model.
  mutable QPointer<QAbstractItemView> mList;
  mutable QPointer<QItemSelectionModel> mSelection;
  mutable QPointer<QAbstractItemModel> mModel;
  mutable QList<QMetaObject::Connection> mConnections;
  mutable TListedFile mLastCurrent;
  mutable int mLastRow = -1;
};
