/*
 * Tests TFolderFileList::list, which fills working entries for one folder's files that pass a
 * wildcard list and the listing options. Given a catalog, it also looks up which of those files
 * the catalog already holds. Only regular files and links to them are listed. Hidden and _THB
 * names appear only when the options allow, and a missing folder gives NotFound with the output
 * emptied. The last test ties the lookup limit to TFolderListModel, which resolves further rows
 * when they are shown, and only in the detail grid.
 */
#include "intake/TFolderFileList.h"
#include "search/TFolderListModel.h"

#include "../catalog/CatalogFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reduces entries to their names so that the checks ignore listing order.
QSet<QString> names(const QList<TWorkingEntry>& entries) {
  QSet<QString> result;
  for (const TWorkingEntry& e : entries) result.insert(e.Filename);
  return result;
}

// Lists a folder with no catalog and returns whatever entries were filled. A failed status fails
// the test with its message.
QList<TWorkingEntry> listed(const QString& folder, const TFolderRules::Options& options,
                            const QString& wildcards = QStringLiteral("*.*")) {
  QList<TWorkingEntry> entries;
  const TStatus status = TFolderFileList::list(folder, wildcards, options, nullptr, entries);
  EXPECT_TRUE(status) << status.message().toStdString();
  return entries;
}

}  // namespace

// One folder with what a real folder may hold besides pictures.
TEST(FolderFileList, ListsOnlyRegularFilesByTheOptionsOfEachListing) {
  TTestDir dir;
  TestFiles::write(dir.file("photo.jpg"), "x");
  TestFiles::write(dir.file("photo_THB.jpg"), "x");
  TestFiles::write(dir.file("Photo_thb_2.png"), "x");
  TestFiles::write(dir.file(".secret.jpg"), "x");
  TestFiles::write(dir.file("notes.txt"), "hello");
  TestFiles::write(dir.file("sub/inner.jpg"), "x");
  // A FIFO, a broken link and a link to photo.jpg are added; only the last leads to a regular file
  // and is listed.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.jpg")).constData(), 0600), 0);
  ASSERT_EQ(::symlink("nowhere.jpg", QFile::encodeName(dir.file("broken.jpg")).constData()), 0);
  ASSERT_EQ(::symlink("photo.jpg", QFile::encodeName(dir.file("link.jpg")).constData()), 0);

  TFolderRules::Options options;
  // A FIFO would block a reader forever: reaching the end of this listing shows it was not opened.
  EXPECT_EQ(names(listed(dir.path(), options)), (QSet<QString>{"photo.jpg", "notes.txt", "link.jpg"}));

  // The same listing object is not needed again: each listing reads its options.
  options.showHidden = true;
  options.showTHBFiles = true;
  EXPECT_EQ(names(listed(dir.path(), options)),
            (QSet<QString>{"photo.jpg", "photo_THB.jpg", "Photo_thb_2.png", ".secret.jpg", "notes.txt", "link.jpg"}));
  // Wildcards may be separated by "; " and compare without regard to case, so *.PNG takes
  // Photo_thb_2.png.
  EXPECT_EQ(names(listed(dir.path(), options, QStringLiteral("*.txt; *.PNG"))),
            (QSet<QString>{"notes.txt", "Photo_thb_2.png"}));

  const QList<TWorkingEntry> entries = listed(dir.path(), {}, QStringLiteral("notes.txt"));
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries.first().Path, dir.path());
  EXPECT_EQ(entries.first().FileSize, 5);
  EXPECT_EQ(entries.first().OriginalExtension, QStringLiteral(".TXT"));
  EXPECT_TRUE(entries.first().FileDate.isValid());
  // Without a catalog no lookup happens. FileID keeps a value distinct from the -1 that the
  // catalog test counts as not catalogued.
  EXPECT_EQ(entries.first().FileID, -5);
}

TEST(FolderFileList, MissingFolderSaysSoAndListsNothing) {
  TTestDir dir;
  // The list starts with one entry, so the check below shows that a failed listing clears it.
  QList<TWorkingEntry> entries{TWorkingEntry{}};
  const TStatus status = TFolderFileList::list(dir.file("gone"), QStringLiteral("*.*"), {}, nullptr, entries);
  EXPECT_EQ(status.code(), TStatus::Code::NotFound);
  EXPECT_TRUE(status.message().contains(QStringLiteral("This folder was moved or removed.")));
  EXPECT_TRUE(entries.isEmpty());
}

class FolderFileListCatalog : public CatalogFixture {};

// 150 catalogued pictures: the detail grid looks up the first 99 while
// listing and the rest when they are shown; thumbnail views look up none.
TEST_F(FolderFileListCatalog, LooksUpAtMost99FilesAndOnlyForTheDetailGrid) {
  create();
  TTestDir pictures;
  for (int i = 0; i < 150; ++i) TestFiles::write(pictures.file(QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0'))), "x");
  TestFiles::write(pictures.file("P000.jpg"), "x");  // not catalogued: names compare exactly
  const qint64 pathID = data().insertpath(pictures.path());
  ASSERT_GE(pathID, 0);
  for (int i = 0; i < 150; ++i)
    ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, StorageMethod) VALUES (?, ?, 0)"),
                                    QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0')), pathID));

  const auto countResolved = [](const QList<TWorkingEntry>& entries, int* notInCatalog = nullptr) {
    int resolved = 0;
    for (const TWorkingEntry& e : entries) {
      if (e.FileID >= 0) ++resolved;
      if (notInCatalog && e.FileID == -1) ++*notInCatalog;
    }
    return resolved;
  };

  QList<TWorkingEntry> details;
  ASSERT_TRUE(TFolderFileList::list(pictures.path(), QStringLiteral("*.*"), {}, &data(), details));
  ASSERT_EQ(details.size(), 151);
  int notInCatalog = 0;
  const int resolved = countResolved(details, &notInCatalog);
  // Only the first kLookupLimit entries are looked up while listing. Each of them either finds its
  // row (FileID 0 or more) or is marked -1, and all the rest are neither.
  EXPECT_EQ(resolved + notInCatalog, TFolderRules::kLookupLimit);
  EXPECT_GE(details.first().PathID, 0);

  TFolderRules::Options thumbs;
  thumbs.fullDetails = false;
  QList<TWorkingEntry> thumbnails;
  ASSERT_TRUE(TFolderFileList::list(pictures.path(), QStringLiteral("*.*"), thumbs, &data(), thumbnails));
  EXPECT_EQ(countResolved(thumbnails), 0);

  // Shown rows are resolved in the grid, never in a thumbnail view.
  TFolderListModel model;
  model.setEntries(thumbnails, &data());
  model.setThumbnailSize(64);
  model.sort(TFolderListModel::Filename);
  // Reading the InCatalog cell is what asks the model to resolve a row. A non-zero thumbnail size
  // makes a thumbnail view, where no row may be resolved.
  for (int row = 0; row < model.rowCount(); ++row) (void)model.index(row, TFolderListModel::InCatalog).data();
  EXPECT_EQ(countResolved(model.entries()), 0);
  model.setThumbnailSize(0);
  for (int row = 0; row < model.rowCount(); ++row) (void)model.index(row, TFolderListModel::InCatalog).data();
  // With the size back at 0, every shown row resolves: the 150 catalogued names find their rows.
  // P000.jpg, which differs only in case, is looked up and marked -1.
  EXPECT_EQ(countResolved(model.entries()), 150);
  const int upper = model.rowOfName(QStringLiteral("P000.jpg"));
  ASSERT_GE(upper, 0);
  EXPECT_EQ(model.entryAt(upper)->FileID, -1);
}

