/*
 * Lists real temporary folders through TFolderListing::list and checks which entries appear and
 * the fields each entry carries. It also checks the error for a missing folder and how many files
 * are looked up in the catalog that CatalogFixture provides. Later tests drive TFolderListModel
 * over those entries to see when shown rows get looked up and how rows are handed out in portions
 * and sorted. They also check TDimensionCache's keying and pruning in a temporary database. The
 * wildcard table is checked against TFolderListing::matchesWildcard.
 */
#include "search/TDimensionCache.h"
#include "search/TFolderListModel.h"
#include "search/TFolderListing.h"

#include "CatalogFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A set, so comparisons ignore the order in which the folder yields names.
QSet<QString> names(const QList<TWorkingEntry>& entries) {
  QSet<QString> result;
  for (const TWorkingEntry& e : entries) result.insert(e.Filename);
  return result;
}

// Lists without a catalog and fails the current test, printing the status message, if listing does
// not succeed.
QList<TWorkingEntry> listed(const QString& folder, const TFolderListing::Options& options,
                            const QString& wildcards = QStringLiteral("*.*")) {
  QList<TWorkingEntry> entries;
  const TStatus status = TFolderListing::list(folder, wildcards, options, nullptr, entries);
  EXPECT_TRUE(status) << status.message().toStdString();
  return entries;
}

}  // namespace

TEST(FolderListing, WildcardsMatchLikeTheFileDialog) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "photo.jpg", true},     {"*.*", "README", true},       {"*.*", ".hidden", true},
      {"*", "README", true},          {"*.jpg", "PHOTO.JPG", true},  {"*.JPG", "photo.jpg", true},
      {"*.jpg", "photo.jpeg", false}, {"*.jpg", "photo.jpg.txt", false}, {"?.png", "a.png", true},
      {"?.png", "ab.png", false},     {"img*2*.tif", "img_0002_x.tif", true}, {"img*2*.tif", "img_0001.tif", false},
      {"ä*.jpg", "Äpfel.JPG", true},  {"", "a", false},
  };
  // Names match regardless of case, including letters beyond ASCII, and *.* also matches names
  // without a dot; an empty pattern matches nothing.
  for (const auto& c : cases)
    EXPECT_EQ(TFolderListing::matchesWildcard(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match)
        << c.pattern << " / " << c.name;
}

// One folder with what a real folder may hold besides pictures.
TEST(FolderListing, ListsOnlyRegularFilesByTheOptionsOfEachListing) {
  TTestDir dir;
  TestFiles::write(dir.file("photo.jpg"), "x");
  TestFiles::write(dir.file("photo_THB.jpg"), "x");
  TestFiles::write(dir.file("Photo_thb_2.png"), "x");
  TestFiles::write(dir.file(".secret.jpg"), "x");
  TestFiles::write(dir.file("notes.txt"), "hello");
  TestFiles::write(dir.file("sub/inner.jpg"), "x");
  // A FIFO, a dangling link and a link to a regular file, all given a picture's extension.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.jpg")).constData(), 0600), 0);
  ASSERT_EQ(::symlink("nowhere.jpg", QFile::encodeName(dir.file("broken.jpg")).constData()), 0);
  ASSERT_EQ(::symlink("photo.jpg", QFile::encodeName(dir.file("link.jpg")).constData()), 0);

  // Default options drop the hidden file, both _THB names whatever their case, the subfolder, the
  // FIFO and the dangling link, but keep the link to photo.jpg.
  TFolderListing::Options options;
  // A FIFO would block a reader forever: reaching the end of this listing shows it was not opened.
  EXPECT_EQ(names(listed(dir.path(), options)), (QSet<QString>{"photo.jpg", "notes.txt", "link.jpg"}));

  // The same listing object is not needed again: each listing reads its options.
  options.showHidden = true;
  options.showTHBFiles = true;
  EXPECT_EQ(names(listed(dir.path(), options)),
            (QSet<QString>{"photo.jpg", "photo_THB.jpg", "Photo_thb_2.png", ".secret.jpg", "notes.txt", "link.jpg"}));
  // Several patterns are separated by semicolons and compare without case, so *.PNG takes
  // Photo_thb_2.png.
  EXPECT_EQ(names(listed(dir.path(), options, QStringLiteral("*.txt; *.PNG"))),
            (QSet<QString>{"notes.txt", "Photo_thb_2.png"}));

  const QList<TWorkingEntry> entries = listed(dir.path(), {}, QStringLiteral("notes.txt"));
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries.first().Path, dir.path());
  EXPECT_EQ(entries.first().FileSize, 5);
  // The extension keeps its dot and is upper-cased.
  EXPECT_EQ(entries.first().OriginalExtension, QStringLiteral(".TXT"));
  EXPECT_TRUE(entries.first().FileDate.isValid());
  // Listed without a catalog, FileID is -5, which is neither zero or above nor the -1 counted
  // later as not in the catalog.
  EXPECT_EQ(entries.first().FileID, -5);
}

TEST(FolderListing, MissingFolderSaysSoAndListsNothing) {
  TTestDir dir;
  // The list starts with one entry, so the check below shows that a failed listing clears it.
  QList<TWorkingEntry> entries{TWorkingEntry{}};
  const TStatus status = TFolderListing::list(dir.file("gone"), QStringLiteral("*.*"), {}, nullptr, entries);
  EXPECT_EQ(status.code(), TStatus::Code::NotFound);
  EXPECT_TRUE(status.message().contains(QStringLiteral("This folder was moved or removed.")));
  EXPECT_TRUE(entries.isEmpty());
}

class FolderListingCatalog : public CatalogFixture {};

// 150 catalogued pictures: the detail grid looks up the first 99 while
// listing and the rest when they are shown; thumbnail views look up none.
TEST_F(FolderListingCatalog, LooksUpAtMost99FilesAndOnlyForTheDetailGrid) {
  create();
  TTestDir pictures;
  for (int i = 0; i < 150; ++i) TestFiles::write(pictures.file(QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0'))), "x");
  // Differs from a catalogued name only in case, so its lookup finds nothing.
  TestFiles::write(pictures.file("P000.jpg"), "x");  // not catalogued: names compare exactly
  const qint64 pathID = data().insertpath(pictures.path());
  ASSERT_GE(pathID, 0);
  for (int i = 0; i < 150; ++i)
    ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, StorageMethod) VALUES (?, ?, 0)"),
                                    QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0')), pathID));

  // A FileID of zero or more means found in the catalog; -1 means looked up and not found.
  const auto countResolved = [](const QList<TWorkingEntry>& entries, int* notInCatalog = nullptr) {
    int resolved = 0;
    for (const TWorkingEntry& e : entries) {
      if (e.FileID >= 0) ++resolved;
      if (notInCatalog && e.FileID == -1) ++*notInCatalog;
    }
    return resolved;
  };

  QList<TWorkingEntry> details;
  ASSERT_TRUE(TFolderListing::list(pictures.path(), QStringLiteral("*.*"), {}, &data(), details));
  ASSERT_EQ(details.size(), 151);
  int notInCatalog = 0;
  const int resolved = countResolved(details, &notInCatalog);
  // The 151 files exceed the limit, so exactly kLookupLimit were looked up, found or not, and the
  // rest were left alone.
  EXPECT_EQ(resolved + notInCatalog, TFolderListing::kLookupLimit);
  EXPECT_GE(details.first().PathID, 0);

  TFolderListing::Options thumbs;
  // With fullDetails off, nothing is looked up while listing.
  thumbs.fullDetails = false;
  QList<TWorkingEntry> thumbnails;
  ASSERT_TRUE(TFolderListing::list(pictures.path(), QStringLiteral("*.*"), thumbs, &data(), thumbnails));
  EXPECT_EQ(countResolved(thumbnails), 0);

  // Shown rows are resolved in the grid, never in a thumbnail view.
  TFolderListModel model;
  model.setEntries(thumbnails, &data());
  // A non-zero thumbnail size makes this a thumbnail view, where reading the InCatalog column
  // resolves nothing.
  model.setThumbnailSize(64);
  model.sort(TFolderListModel::Filename);
  for (int row = 0; row < model.rowCount(); ++row) (void)model.index(row, TFolderListModel::InCatalog).data();
  EXPECT_EQ(countResolved(model.entries()), 0);
  // Size 0 is the detail grid, where reading each row's InCatalog cell looks it up, resolving all
  // 150 catalogued files.
  model.setThumbnailSize(0);
  for (int row = 0; row < model.rowCount(); ++row) (void)model.index(row, TFolderListModel::InCatalog).data();
  EXPECT_EQ(countResolved(model.entries()), 150);
  const int upper = model.rowOfName(QStringLiteral("P000.jpg"));
  ASSERT_GE(upper, 0);
  // P000.jpg was looked up and not found.
  EXPECT_EQ(model.entryAt(upper)->FileID, -1);
}

TEST(FolderListModel, HandsRowsOutInPortionsAndSorts) {
  QList<TWorkingEntry> entries;
  // Names run from f1199 down to f0000 while FileSize runs up from 0, so the two sort orders put
  // different rows first.
  for (int i = 0; i < 1200; ++i) {
    TWorkingEntry e;
    e.Path = QStringLiteral("/p/");
    e.Filename = QStringLiteral("f%1.jpg").arg(1199 - i, 4, 10, QChar(u'0'));
    e.FileSize = i;
    entries.append(e);
  }
  TFolderListModel model;
  model.setEntries(entries, nullptr);
  // Only the first kPortion rows are handed out until more are fetched.
  EXPECT_EQ(model.rowCount(), TFolderListModel::kPortion);
  EXPECT_TRUE(model.canFetchMore({}));
  // A name beyond the rows handed out is fetched when asked for.
  EXPECT_EQ(model.rowOfName(QStringLiteral("f0000.jpg")), 1199);
  EXPECT_EQ(model.rowCount(), 1200);

  model.sort(TFolderListModel::Filename, Qt::AscendingOrder);
  EXPECT_EQ(model.entryAt(0)->Filename, QStringLiteral("f0000.jpg"));
  model.sort(TFolderListModel::FileSize, Qt::DescendingOrder);
  // FileSize 1199 belongs to f0000.jpg, the last entry appended.
  EXPECT_EQ(model.entryAt(0)->FileSize, 1199);
  model.sort(-1);  // unsorted: directory order again
  EXPECT_EQ(model.entryAt(0)->Filename, QStringLiteral("f1199.jpg"));
  EXPECT_EQ(TFolderListModel::columnOfKey(TFolderListModel::columnKey(TFolderListModel::FileDate)),
            TFolderListModel::FileDate);
}

TEST(DimensionCache, KeyedByPathSizeAndTimeAndBounded) {
  TTestDir dir;
  TDimensionCache cache(dir.file("dimensions.db"), 10);
  ASSERT_TRUE(cache.status());
  cache.store(QStringLiteral("/p/Ä.jpg"), 100, 5000, QSize(640, 480));
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/Ä.jpg"), 100, 5000), QSize(640, 480));
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/ä.jpg"), 100, 5000), std::nullopt) << "names compare exactly";
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/Ä.jpg"), 101, 5000), std::nullopt) << "the file changed";
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/Ä.jpg"), 100, 5001), std::nullopt) << "the file changed";
  // Storing the same path with a new size and time replaces its row instead of adding one.
  cache.store(QStringLiteral("/p/Ä.jpg"), 101, 6000, QSize(10, 20));
  EXPECT_EQ(cache.count(), 1) << "a file keeps one row";

  for (int i = 0; i < 50; ++i) cache.store(QStringLiteral("/p/%1.jpg").arg(i), 1, 1, QSize(i + 1, 1));
  // After 50 more stores the count stays under twice the limit; the oldest store is gone and the
  // newest is kept.
  EXPECT_LT(cache.count(), 2 * 10) << "pruned every few stores";
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/49.jpg"), 1, 1), QSize(50, 1)) << "the newest stay";
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/0.jpg"), 1, 1), std::nullopt);
}
