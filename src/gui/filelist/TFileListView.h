#pragma once

#include "app/TGridLayout.h"
#include "search/TListThumbnails.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedWidget;
class QTableView;

// A file list shown four ways over any list model: 0 full details, 1
// thumbnails, 2 small thumbnails, 3 file names. Owns a stack of two views,
// a detail grid (QTableView, whole rows selected) and a thumbnail grid
// (QListView: pictures over names in icon mode, names in list mode), which
// share the model and one selection model, so a selection made in either is
// the list's. Owns the thumbnail grid's cell delegate (every cell the grid
// size, the picture's box at its top, so a click anywhere in a drawn cell
// chooses it) and the header's column menu (right-click: tick the columns
// shown; columns the owner withholds are never offered). The model is the
// owner's; so are the pictures (the model's decoration of its first column).
//
// GUI thread only.
class TdmCatalogData;

class TFileListView final : public QWidget {
  Q_OBJECT

 public:
  enum Presentation { FullDetails = 0, Thumbnails = 1, SmallThumbs = 2, Filenames = 3 };
  // The thumbnail edge a presentation shows (0: none).
  static int thumbnailEdge(int presentation);
  // Answers a list's ask for a thumbnail: the catalog's own, fitted to the
  // presentation's cells (it shows files on discs that are not inserted and
  // files kept inside the catalog; catalog may be null), else the window's
  // loader through requester (not for a file kept inside the catalog), else
  // no picture.
  static void answerThumbnail(TdmCatalogData* catalog, const TThumbSubject& subject, int presentation,
                              const TListThumbnails::TRequester& requester,
                              const std::function<void(const QString& key, const QImage& image)>& answer);

  explicit TFileListView(QWidget* parent = nullptr);

  // Both views show the model; they share the selection model made for it.
  void setModel(QAbstractItemModel* model);
  QAbstractItemModel* model() const;
  QItemSelectionModel* selectionModel() const;
  // Names of the two views (tests and style sheets find them by name).
  void setViewNames(const QString& grid, const QString& thumbs);

  QTableView* grid() const { return mGrid; }
  // The grid's columns as the "Grid" settings keep them, names[i] naming
  // model column i: shown (by the user), position, width and sort state.
  // The width of a hidden column is taken from before.
  QList<TGridLayout::Column> columnLayout(const QStringList& names,
                                          const QList<TGridLayout::Column>& before = {}) const;
  // Shows, orders and sizes the grid's columns by a layout of those names;
  // columns the layout does not name keep their place.
  void applyColumnLayout(const QStringList& names, const QList<TGridLayout::Column>& layout);
  QListView* thumbs() const { return mThumbs; }
  QStackedWidget* stack() const { return mStack; }
  // The view shown: the grid for full details, else the thumbnail grid.
  QAbstractItemView* currentView() const;
  // The rows with a selected cell, in list order (the thumbnail grid may
  // select a row's first cell alone).
  QList<int> selectedRows() const;

  // Shows a presentation (0..3; others are ignored); the current file stays
  // in sight and the focus stays in the list.
  void setPresentation(int presentation);
  int presentation() const { return mPresentation; }
  // Small thumbnails without names under them.
  void setPicturesOnly(bool on);
  bool picturesOnly() const { return mPicturesOnly; }

  // Columns of the model the owner keeps hidden; they are not in the column
  // menu. Replaces the ones withheld before.
  void setWithheldColumns(const QList<int>& columns);
  // The header's pop-up: a ticked entry for each column that may be shown.
  // The caller owns the menu.
  QMenu* makeColumnMenu(QWidget* parent);

  // How many thumbnail cells the viewport shows (a partly shown row counts).
  int visibleCells() const;

 signals:
  void presentationChanged(int presentation);
  // The viewport of the thumbnail grid was resized or its cells changed size.
  void visibleCellsChanged(int cells);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutThumbs();
  void applyColumns();

  QStackedWidget* mStack;
  QTableView* mGrid;
  QListView* mThumbs;
  int mPresentation = FullDetails;
  bool mPicturesOnly = false;
  QList<int> mWithheld;
  QSet<QString> mUserHidden;  // header titles the user unticked
};
