#include "search/TCatalogListModel.h"

#include "catalog/TCatalogSchema.h"
#include "common/TSqlDatabase.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// A catalog file table with a million entries, every fourth a sound file,
// made once for the tests that only read it.
class CatalogListModelTest : public ::testing::Test {
protected:
  static constexpr qint64 kFiles = 1000000;

  static void SetUpTestSuite() {
    db = new TSqlDatabase;
    ASSERT_TRUE(db->openInMemory());
    ASSERT_TRUE(TCatalogSchema::createCatalogTables(*db));
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO vkl_path (Path) VALUES ('/photos/')")));
    ASSERT_TRUE(db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO vkl_file (Filename, PathID, VKLFileType, FileSize)"
        " SELECT 'img' || i || '.jpg', 1, CASE WHEN i % 4 = 0 THEN 4 ELSE 1 END, i FROM n")
                                .arg(kFiles)));
  }

  static void TearDownTestSuite() { delete db; }

  static inline TSqlDatabase* db = nullptr;
};

TEST_F(CatalogListModelTest, AMillionFilesOpenOnePortionAtATime) {
  TCatalogListModel model(*db, 2000);
  ASSERT_TRUE(model.setQuery());
  EXPECT_EQ(model.rowsFetched(), 2000);
  EXPECT_EQ(model.rowCount(), 2000);
  EXPECT_TRUE(model.canFetchMore());
  EXPECT_EQ(model.data(model.index(0, TCatalogListModel::Filename)).toString(), QStringLiteral("img1.jpg"));
  EXPECT_EQ(model.data(model.index(0, TCatalogListModel::Path)).toString(), QStringLiteral("/photos/"));

  model.fetchMore();
  EXPECT_EQ(model.rowsFetched(), 4000);
  // The next portion starts where the last one ended: nothing twice, nothing missed.
  EXPECT_EQ(model.fileIDAt(1999) + 1, model.fileIDAt(2000));
  EXPECT_EQ(model.rowOfFileID(3500), 3499);
  EXPECT_EQ(model.rowOfFileID(4001), -1);

  // A search condition with its bound value pages the same way.
  ASSERT_TRUE(model.setQuery(QStringLiteral("D.VKLFileType = ?"), {4}));
  EXPECT_EQ(model.rowsFetched(), 2000);
  EXPECT_EQ(model.fileIDAt(0), 4);
  EXPECT_EQ(model.fileIDAt(1999), 8000);
}

TEST_F(CatalogListModelTest, TheLastPortionEndsTheListAndLoadAllReadsEverything) {
  TCatalogListModel model(*db, 300000);
  ASSERT_TRUE(model.setQuery());
  while (model.canFetchMore()) model.fetchMore();
  EXPECT_EQ(model.rowsFetched(), kFiles);

  TCatalogListModel all(*db, TCatalogListModel::kLoadAll);
  ASSERT_TRUE(all.setQuery(QStringLiteral("D.FileSize <= ?"), {10}));
  EXPECT_EQ(all.rowsFetched(), 10);
  EXPECT_FALSE(all.canFetchMore());

  EXPECT_FALSE(model.setQuery(QStringLiteral("no such column = ?"), {1}));
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.canFetchMore());
}

// Sorted lists page the same way: by the sort value, then FileID, so every
// portion continues the order with nothing twice. Read in portions, only
// indexed columns sort; read whole, any column.
TEST_F(CatalogListModelTest, SortedPortionsContinueTheOrder) {
  struct Case {
    Qt::SortOrder order;
    const char* first;
  };
  for (const Case& c : {Case{Qt::AscendingOrder, "img1.jpg"}, Case{Qt::DescendingOrder, "img999999.jpg"}}) {
    TCatalogListModel model(*db, 2000);
    ASSERT_TRUE(model.setQuery());
    model.sort(TCatalogListModel::Filename, c.order);
    ASSERT_TRUE(model.status());
    model.fetchMore();
    model.fetchMore();
    ASSERT_EQ(model.rowsFetched(), 6000);
    EXPECT_EQ(model.data(model.index(0, TCatalogListModel::Filename)).toString(), QString::fromLatin1(c.first));
    QSet<qint64> seen;
    for (int row = 1; row < model.rowCount(); ++row) {
      const QString before = model.data(model.index(row - 1, TCatalogListModel::Filename)).toString();
      const QString here = model.data(model.index(row, TCatalogListModel::Filename)).toString();
      EXPECT_TRUE(c.order == Qt::AscendingOrder ? before < here : before > here) << row;
      seen.insert(model.fileIDAt(row));
    }
    EXPECT_EQ(seen.size(), 5999);
    // A row sorted elsewhere is found among the rows read.
    EXPECT_EQ(model.rowOfFileID(model.fileIDAt(4321)), 4321);
  }

  TCatalogListModel portions(*db, 2000);
  ASSERT_TRUE(portions.setQuery());
  int refused = -1;
  QObject::connect(&portions, &TCatalogListModel::sortRefused, [&](int column) { refused = column; });
  portions.sort(TCatalogListModel::FileSize, Qt::DescendingOrder);
  EXPECT_EQ(refused, TCatalogListModel::FileSize);
  EXPECT_EQ(portions.sortColumn(), -1);
  EXPECT_EQ(portions.fileIDAt(0), 1) << "the order stays";

  TCatalogListModel all(*db, TCatalogListModel::kLoadAll);
  ASSERT_TRUE(all.setQuery(QStringLiteral("D.FileSize <= ?"), {10}));
  all.sort(TCatalogListModel::FileSize, Qt::DescendingOrder);
  EXPECT_EQ(all.rowsFetched(), 10);
  EXPECT_EQ(all.data(all.index(0, TCatalogListModel::FileSize), Qt::EditRole).toLongLong(), 10);
}

}  // namespace
