// The file lists of the three tabs as a user works them in the real window:
// the four presentations of each tab's list, thumbnails of catalog lists,
// the favorites grid's columns, and clicks on drawn thumbnail cells.
#include "AttachedWindow.h"

#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "search/TCatalogListModel.h"
#include "search/TFolderListModel.h"
#include "search/TSearchPanel.h"
#include "search/TWorkingTableModel.h"

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// A data folder of the test's own (the favorites folder starts empty).
struct OwnDataFolder {
  TTestDir data;
  TScopedEnvironment environment{"XDG_DATA_HOME", data.path()};
};

QAction* action(TfrmMain& window, const char* name) {
  auto* found = window.findChild<QAction*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QImage pictureOf(const QModelIndex& cell) {
  return cell.data(Qt::DecorationRole).value<QImage>();
}

// Waits until every cell of the first column has a picture.
bool waitForPictures(const QAbstractItemModel* model) {
  const auto all = [model] {
    for (int row = 0; row < model->rowCount(); ++row)
      if (pictureOf(model->index(row, 0)).isNull()) return false;
    return true;
  };
  for (int i = 0; i < 100 && !all(); ++i) settle();
  return all();
}

// The Database tab's list of all files shown as thumbnails: the file the
// catalog keeps a thumbnail of shows that one (red here, the file itself is
// green), the other is made by the window's loader; the tab stays, and each
// tab keeps the presentation chosen for it.
TEST(TfrmMainFileList, TheDatabaseListShowsCatalogThumbnailsAndKeepsItsTab) {
  AttachedWindow w;
  const QString kept = w.picture(QStringLiteral("kept.png"));
  const QString made = w.picture(QStringLiteral("made.png"));
  for (const QString& file : {kept, made}) {
    const QString folder = file.left(file.lastIndexOf(u'/') + 1);
    if (w.catalog.pathToPathID(folder) < 0) (void)w.catalog.insertpath(folder);
    ASSERT_TRUE(w.catalog.insertFileIntoDB(file));
  }
  QImage red(32, 24, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
  ASSERT_TRUE(
      w.catalog.db().execute(QStringLiteral("INSERT INTO vkl_file_thumb (FileID, Thumb) VALUES (?, ?)"),
                             w.catalog.fullNameToFileID(kept), bytes));

  action(w.window, "actDisplayAllDBFiles")->trigger();
  settle();
  ASSERT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabDatabase);
  const int foldersMode = w.window.foldersPage().fileDisplayMode();
  action(w.window, "actThumbnails")->trigger();
  settle();
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabDatabase) << "the tab stays";
  EXPECT_EQ(w.window.foldersPage().fileDisplayMode(), foldersMode) << "the Folders tab keeps its own";
  auto* thumbs = w.window.findChild<QListView*>(QStringLiteral("lvSearchThumbs"));
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_TRUE(thumbs && grid);
  EXPECT_TRUE(thumbs->isVisible());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_EQ(thumbs->model(), grid->model());
  EXPECT_EQ(thumbs->selectionModel(), grid->selectionModel());
  const QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 2);
  ASSERT_TRUE(waitForPictures(model));
  for (int row = 0; row < 2; ++row) {
    const QImage picture = pictureOf(model->index(row, 0));
    const bool fromCatalog = model->index(row, 0).data().toString() == u"kept.png";
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2),
              fromCatalog ? QColor(Qt::red) : QColor(Qt::darkGreen))
        << row;
  }

  // Another tab's presentation is its own; back on the Database tab, the
  // menu shows the one chosen there.
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  action(w.window, "actSmallThumbs")->trigger();
  EXPECT_EQ(w.window.favoritesPanel()->fileList()->presentation(), TFileListView::SmallThumbs);
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabFavorites);
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  EXPECT_EQ(w.window.searchPanel()->fileList()->presentation(), TFileListView::Thumbnails);
  QMenu* fileList = action(w.window, "mnuFileList")->menu();
  ASSERT_NE(fileList, nullptr);
  emit fileList->aboutToShow();
  EXPECT_TRUE(action(w.window, "actThumbnails")->isChecked());
  action(w.window, "actFullDetails")->trigger();
  EXPECT_TRUE(grid->isVisible());
}

// The favorites grid reads as people read it: named columns, sizes in
// bytes/KB, a file that is gone marked "missing"; the header's pop-up hides
// and shows columns, and never offers the ones kept for the program.
TEST(TfrmMainFileList, TheFavoritesGridHasHumanColumnsAndMarksMissingFiles) {
  OwnDataFolder own;
  AttachedWindow w;
  const QString here = w.picture(QStringLiteral("here.png"));
  TFavoritesPanel* panel = w.window.favoritesPanel();
  ASSERT_EQ(panel->addFiles({here, w.dir.file(QStringLiteral("pics/gone.png"))}), 2);
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  QTableView* grid = w.window.findChild<QTableView*>(QStringLiteral("lstFavorites"));
  ASSERT_EQ(grid, panel->view());
  const QAbstractItemModel* model = grid->model();
  QStringList titles;
  for (int column = 0; column < model->columnCount(); ++column)
    if (!grid->isColumnHidden(column)) titles << model->headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(titles, (QStringList{"Name", "Folder", "Size", "Date"}));
  const auto sizeOf = [&](const QString& name) {
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, TWorkingTableModel::Filename).data().toString() == name)
        return model->index(row, TWorkingTableModel::FileSize).data().toString();
    return QStringLiteral("(not listed)");
  };
  EXPECT_EQ(sizeOf(QStringLiteral("gone.png")), QStringLiteral("missing"));
  EXPECT_TRUE(sizeOf(QStringLiteral("here.png")).endsWith(QStringLiteral("bytes")))
      << sizeOf(QStringLiteral("here.png")).toStdString();

  // A right click on the header brings the menu of columns.
  emit grid->horizontalHeader()->customContextMenuRequested(QPoint(4, 4));
  auto* popup = panel->fileList()->findChild<QMenu*>(QStringLiteral("mnuListColumns"));
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  popup->close();
  std::unique_ptr<QMenu> menu(panel->fileList()->makeColumnMenu(nullptr));
  QStringList offered;
  for (QAction* entry : menu->actions()) offered << entry->text();
  EXPECT_EQ(offered, titles);
  menu->actions().at(TWorkingTableModel::Path)->setChecked(false);
  EXPECT_TRUE(grid->isColumnHidden(TWorkingTableModel::Path));
  panel->refresh();
  EXPECT_TRUE(grid->isColumnHidden(TWorkingTableModel::Path)) << "the choice outlives a new reading";
  EXPECT_TRUE(grid->isColumnHidden(TWorkingTableModel::KeyID));
  menu.reset(panel->fileList()->makeColumnMenu(nullptr));
  menu->actions().at(TWorkingTableModel::Path)->setChecked(true);
  EXPECT_FALSE(grid->isColumnHidden(TWorkingTableModel::Path));
}

// Every drawn cell of the thumbnail grid is the grid's size, the first row
// starts at the top, and a click in the middle of any cell of a 150-file
// folder chooses that file, in each presentation that draws cells.
TEST(TfrmMainFileList, AClickInTheMiddleOfEveryThumbnailCellChoosesIt) {
  AttachedWindow w;
  for (int i = 0; i < 150; ++i) w.picture(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')));
  w.window.resize(900, 600);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  auto* thumbs = w.window.findChild<QListView*>(QStringLiteral("lvFolderThumbs"));
  ASSERT_NE(thumbs, nullptr);
  const QAbstractItemModel* model = thumbs->model();
  for (const int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    w.window.foldersPage().setFileDisplayMode(mode);
    thumbs->scrollToTop();
    settle();
    ASSERT_TRUE(thumbs->isVisible());
    while (model->canFetchMore({})) const_cast<QAbstractItemModel*>(model)->fetchMore({});
    ASSERT_EQ(model->rowCount(), 150);
    if (mode != 3) {
      for (int i = 0; i < 100 && pictureOf(model->index(0, 0)).isNull(); ++i) settle();
      ASSERT_FALSE(pictureOf(model->index(0, 0)).isNull())
          << model->index(0, 0).data(Qt::DecorationRole).typeName();
    }
    const QRect first = thumbs->visualRect(model->index(0, 0));
    EXPECT_LE(first.top(), 2) << "no band above the first row";
    EXPECT_LE(first.left(), 2);
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, 0);
      thumbs->scrollTo(index);
      const QRect cell = thumbs->visualRect(index);
      ASSERT_EQ(cell.size(), thumbs->gridSize()) << row;
      QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, cell.center());
      ASSERT_EQ(thumbs->currentIndex().row(), row);
      ASSERT_EQ(thumbs->selectionModel()->selectedRows().size(), 1) << row;
    }
    settle();
    EXPECT_EQ(w.window.findChild<QLabel*>(QStringLiteral("lblSelection"))->text(),
              QStringLiteral("Selected: 1 of 150"));
  }
}

}  // namespace

// The detail grid's column order, widths and shown columns come from the
// "Grid" settings at start and go back there at close.
TEST(TfrmMainFileList, TheGridLayoutIsAppliedAndSaved) {
  const QString grid = QStringLiteral("Grid");
  AttachedWindow w([&w, &grid](TdmCatalogData&) {
    w.store.writeString(grid, QStringLiteral("FileGridFileSize_Index"), QStringLiteral("0"));
    w.store.writeString(grid, QStringLiteral("FileGridFilename_Index"), QStringLiteral("1"));
    w.store.writeString(grid, QStringLiteral("FileGridFilename_Width"), QStringLiteral("250"));
    w.store.writeString(grid, QStringLiteral("FileGridDimensions_Visible"), QStringLiteral("False"));
  });
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  ASSERT_NE(list, nullptr);
  QHeaderView* header = list->horizontalHeader();
  EXPECT_EQ(header->visualIndex(TFolderListModel::FileSize), 0);
  EXPECT_EQ(header->visualIndex(TFolderListModel::Filename), 1);
  EXPECT_EQ(header->sectionSize(TFolderListModel::Filename), 250);
  EXPECT_TRUE(header->isSectionHidden(TFolderListModel::Dimensions));

  header->resizeSection(TFolderListModel::FileDate, 180);
  header->moveSection(header->visualIndex(TFolderListModel::FileDate), 0);
  w.window.close();
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FileGridFileDate_Width")), QStringLiteral("180"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FileGridFileDate_Index")), QStringLiteral("0"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FileGridFilename_Width")), QStringLiteral("250"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FileGridDimensions_Visible")), QStringLiteral("False"));
}

// The Database and Favorites grids keep their own layouts in the "Grid"
// settings too; the Database grid keeps its catalog list's layout while the
// search results are shown and when the list is read again.
TEST(TfrmMainFileList, TheDatabaseAndFavoritesGridLayoutsAreAppliedAndSaved) {
  OwnDataFolder own;
  const QString grid = QStringLiteral("Grid");
  AttachedWindow w([&w, &grid](TdmCatalogData&) {
    w.store.writeString(grid, QStringLiteral("DatabaseGridFileSize_Index"), QStringLiteral("0"));
    w.store.writeString(grid, QStringLiteral("DatabaseGridFilename_Index"), QStringLiteral("1"));
    w.store.writeString(grid, QStringLiteral("DatabaseGridFilename_Width"), QStringLiteral("250"));
    w.store.writeString(grid, QStringLiteral("DatabaseGridPath_Visible"), QStringLiteral("False"));
    w.store.writeString(grid, QStringLiteral("FavoritesGridFileDate_Index"), QStringLiteral("0"));
    w.store.writeString(grid, QStringLiteral("FavoritesGridFilename_Index"), QStringLiteral("1"));
    w.store.writeString(grid, QStringLiteral("FavoritesGridFilename_Width"), QStringLiteral("230"));
  });
  w.window.displayAllDBFiles();
  settle();
  auto* database = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(database, nullptr);
  ASSERT_TRUE(qobject_cast<TCatalogListModel*>(database->model()));
  QHeaderView* header = database->horizontalHeader();
  EXPECT_EQ(header->visualIndex(TCatalogListModel::FileSize), 0);
  EXPECT_EQ(header->sectionSize(TCatalogListModel::Filename), 250);
  EXPECT_TRUE(header->isSectionHidden(TCatalogListModel::Path));

  header->resizeSection(TCatalogListModel::FileDate, 170);
  w.window.searchPanel()->showMode(TSearchQuery::DBMode::Search);
  settle();
  ASSERT_EQ(database->model(), &w.window.searchPanel()->results());
  w.window.searchPanel()->showMode(TSearchQuery::DBMode::AllFiles);
  w.window.displayAllDBFiles();
  settle();
  header = database->horizontalHeader();
  EXPECT_EQ(header->sectionSize(TCatalogListModel::FileDate), 170);
  EXPECT_EQ(header->sectionSize(TCatalogListModel::Filename), 250);
  EXPECT_EQ(header->visualIndex(TCatalogListModel::FileSize), 0);

  QHeaderView* favorites = w.window.favoritesPanel()->view()->horizontalHeader();
  EXPECT_EQ(favorites->visualIndex(TWorkingTableModel::FileDate), 0);
  EXPECT_EQ(favorites->sectionSize(TWorkingTableModel::Filename), 230);
  favorites->resizeSection(TWorkingTableModel::FileSize, 120);

  w.window.close();
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("DatabaseGridFileDate_Width")), QStringLiteral("170"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("DatabaseGridFileSize_Index")), QStringLiteral("0"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("DatabaseGridPath_Visible")), QStringLiteral("False"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FavoritesGridFileSize_Width")), QStringLiteral("120"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FavoritesGridFileDate_Index")), QStringLiteral("0"));
  EXPECT_EQ(w.store.readString(grid, QStringLiteral("FileGridFilename_Visible")), QStringLiteral("True"))
      << "the Folders grid's layout is still saved";
}
