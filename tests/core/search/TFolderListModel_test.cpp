#include "search/TDimensionCache.h"
#include "search/TFolderListModel.h"
#include "search/TFolderRules.h"

#include "TestFiles.h"
#include "formats/VKLType.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>



TEST(FolderRules, WildcardsMatchLikeTheFileDialog) {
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
  for (const auto& c : cases)
    EXPECT_EQ(TFolderRules::matchesWildcard(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match)
        << c.pattern << " / " << c.name;
}

TEST(FolderListModel, HandsRowsOutInPortionsAndSorts) {
  QList<TWorkingEntry> entries;
  for (int i = 0; i < 1200; ++i) {
    TWorkingEntry e;
    e.Path = QStringLiteral("/p/");
    e.Filename = QStringLiteral("f%1.jpg").arg(1199 - i, 4, 10, QChar(u'0'));
    e.FileSize = i;
    entries.append(e);
  }
  TFolderListModel model;
  model.setEntries(entries, nullptr);
  EXPECT_EQ(model.rowCount(), TFolderListModel::kPortion);
  EXPECT_TRUE(model.canFetchMore({}));
  // A name beyond the rows handed out is fetched when asked for.
  EXPECT_EQ(model.rowOfName(QStringLiteral("f0000.jpg")), 1199);
  EXPECT_EQ(model.rowCount(), 1200);

  model.sort(TFolderListModel::Filename, Qt::AscendingOrder);
  EXPECT_EQ(model.entryAt(0)->Filename, QStringLiteral("f0000.jpg"));
  model.sort(TFolderListModel::FileSize, Qt::DescendingOrder);
  EXPECT_EQ(model.entryAt(0)->FileSize, 1199);
  model.sort(-1);  // unsorted: directory order again
  EXPECT_EQ(model.entryAt(0)->Filename, QStringLiteral("f1199.jpg"));
  EXPECT_EQ(TFolderListModel::columnOfKey(TFolderListModel::columnKey(TFolderListModel::FileDate)),
            TFolderListModel::FileDate);
}

// Cells ask for their pictures through the requester, newest first and once
// each; only pictures and films on disk are asked for; the pictures kept in memory are bounded
// by the least recently shown, and a new listing forgets what was asked.
TEST(FolderListModel, AsksForThumbnailsOfPicturesOnceAndKeepsABoundedNumber) {
  QList<TWorkingEntry> entries;
  for (int i = 0; i < 300; ++i) {
    TWorkingEntry e;
    e.Path = QStringLiteral("/p/");
    e.Filename = QStringLiteral("f%1.jpg").arg(i, 3, 10, QChar(u'0'));
    e.OriginalExtension = QStringLiteral(".jpg");
    e.VKLFileType = int(VKLFileType::Image);
    entries.append(e);
  }
  entries[1].Filename = QStringLiteral("film.mp4");
  entries[1].OriginalExtension = QStringLiteral(".mp4");
  entries[1].VKLFileType = int(VKLFileType::Video);
  TFolderListModel model;
  QStringList asked;
  model.setThumbnailRequester([&](const TWorkingEntry& entry, const QString& file, bool) {
    EXPECT_EQ(file, entry.Path + entry.Filename);
    asked << entry.Filename;
  });
  model.setEntries(entries, nullptr);
  model.setThumbnailSize(160);
  const auto paint = [&](int from, int to) {
    for (int row = from; row < to; ++row) (void)model.index(row, 0).data(Qt::DecorationRole);
    QCoreApplication::processEvents();
  };
  paint(0, 4);
  paint(0, 4);
  EXPECT_EQ(asked, (QStringList{QStringLiteral("f003.jpg"), QStringLiteral("f002.jpg"), QStringLiteral("film.mp4"),
                                QStringLiteral("f000.jpg")}));
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::green);
  model.setThumbnail(QStringLiteral("/p/f100.jpg"), picture);
  EXPECT_TRUE(model.index(100, 0).data(Qt::DecorationRole).isNull()) << "an answer nobody asked for is dropped";
  model.setThumbnail(QStringLiteral("/p/f000.jpg"), picture);
  EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isNull());

  // Far more answers than the memory holds: the least recently shown go.
  model.setThumbnailMemory(10);
  EXPECT_EQ(model.thumbnailMemory(), TFolderListModel::kMinThumbMemory);
  paint(4, 300);
  for (int row = 4; row < 300; ++row) model.setThumbnail(model.fullName(row), picture);
  EXPECT_FALSE(model.index(299, 0).data(Qt::DecorationRole).isNull());
  asked.clear();
  EXPECT_TRUE(model.index(4, 0).data(Qt::DecorationRole).isNull());
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, QStringList{QStringLiteral("f004.jpg")}) << "a forgotten picture is asked for again";

  model.setEntries(entries, nullptr);
  model.setThumbnail(QStringLiteral("/p/f002.jpg"), picture);
  EXPECT_TRUE(model.index(2, 0).data(Qt::DecorationRole).isNull()) << "answers for the old listing are dropped";

  // Inside an archive pictures are copied out to be read; films are not.
  model.setLocalCopy([](const TWorkingEntry& entry) { return QStringLiteral("/tmp/copy/") + entry.Filename; });
  model.setEntries(entries, nullptr);
  asked.clear();
  model.setThumbnailRequester([&](const TWorkingEntry& entry, const QString&, bool) { asked << entry.Filename; });
  paint(0, 3);
  EXPECT_EQ(asked, (QStringList{QStringLiteral("f002.jpg"), QStringLiteral("f000.jpg")}));
}

// A file of a type without a picture is asked for only its user's own
// thumbnail; a cell without a picture shows an icon: the load-error one for a
// picture that failed, else the file's type icon (every file's in the
// file-name list). A picture forgotten after a change ignores the answer
// still on its way and is asked for again.
TEST(FolderListModel, CellsWithoutAPictureShowAnIcon) {
  QList<TWorkingEntry> entries;
  for (const auto& [name, type] : {std::pair{"a.jpg", VKLFileType::Image}, std::pair{"b.odt", VKLFileType::Common},
                                   std::pair{"c.mp4", VKLFileType::Video}}) {
    TWorkingEntry e;
    e.Path = QStringLiteral("/p/");
    e.Filename = QString::fromLatin1(name);
    e.OriginalExtension = u'.' + QFileInfo(e.Filename).suffix();
    e.VKLFileType = int(type);
    entries.append(e);
  }
  TFolderListModel model;
  QStringList asked;
  model.setThumbnailRequester([&](const TWorkingEntry& entry, const QString&, bool ownPicture) {
    asked << entry.Filename + (ownPicture ? QString() : QStringLiteral(" (user's only)"));
  });
  QStringList icons;
  model.setFileIcons([&](const QString& fullName, bool failed) {
    icons << fullName + (failed ? QStringLiteral(" failed") : QStringLiteral(" type"));
    return QIcon();
  });
  model.setEntries(entries, nullptr);
  model.setThumbnailSize(160);
  const auto paint = [&] {
    for (int row = 0; row < 3; ++row) (void)model.index(row, 0).data(Qt::DecorationRole);
    QCoreApplication::processEvents();
  };
  paint();
  EXPECT_EQ(asked, (QStringList{QStringLiteral("c.mp4"), QStringLiteral("b.odt (user's only)"), QStringLiteral("a.jpg")}));
  for (const TWorkingEntry& entry : entries) model.setThumbnail(entry.Path + entry.Filename, {});
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(model.index(row, 0).data(Qt::DecorationRole).typeId(), QMetaType::QIcon) << row;
  EXPECT_EQ(icons, (QStringList{QStringLiteral("/p/a.jpg failed"), QStringLiteral("/p/b.odt type"),
                                QStringLiteral("/p/c.mp4 type")}));

  QImage mine(16, 16, QImage::Format_RGB32);
  mine.fill(Qt::yellow);
  asked.clear();
  model.refreshThumbnail(QStringLiteral("/p/b.odt"));
  model.setThumbnail(QStringLiteral("/p/b.odt"), {});  // the answer to the old question
  paint();
  EXPECT_EQ(asked, QStringList{QStringLiteral("b.odt (user's only)")});
  model.setThumbnail(QStringLiteral("/p/b.odt"), mine);
  EXPECT_EQ(model.index(1, 0).data(Qt::DecorationRole).value<QImage>(), mine);

  // The file-name list (no thumbnails) shows every file's type icon and asks for nothing.
  model.setThumbnailSize(0);
  model.setTypeIconsShown(true);
  asked.clear();
  icons.clear();
  paint();
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(icons, (QStringList{QStringLiteral("/p/a.jpg type"), QStringLiteral("/p/b.odt type"),
                                QStringLiteral("/p/c.mp4 type")}));
  model.setTypeIconsShown(false);
  EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid()) << "the detail grid shows none";
  model.setThumbnailSize(160);

  // An archive's members other than pictures are not asked for at all.
  model.setLocalCopy([](const TWorkingEntry& entry) { return QStringLiteral("/tmp/copy/") + entry.Filename; });
  model.setEntries(entries, nullptr);
  asked.clear();
  icons.clear();
  paint();
  paint();
  EXPECT_EQ(asked, QStringList{QStringLiteral("a.jpg")});
  EXPECT_EQ(icons, (QStringList{QStringLiteral("/p/b.odt type"), QStringLiteral("/p/c.mp4 type")}));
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
  cache.store(QStringLiteral("/p/Ä.jpg"), 101, 6000, QSize(10, 20));
  EXPECT_EQ(cache.count(), 1) << "a file keeps one row";

  for (int i = 0; i < 50; ++i) cache.store(QStringLiteral("/p/%1.jpg").arg(i), 1, 1, QSize(i + 1, 1));
  EXPECT_LT(cache.count(), 2 * 10) << "pruned every few stores";
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/49.jpg"), 1, 1), QSize(50, 1)) << "the newest stay";
  EXPECT_EQ(cache.lookup(QStringLiteral("/p/0.jpg"), 1, 1), std::nullopt);
}
