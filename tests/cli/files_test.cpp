#include "CliCatalog.h"
#include "CliRunner.h"

#include "catalog/TCatalogFile.h"

#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(CliFiles, AddListDescribeAndFindDuplicates) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  TestFiles::write(home.file(QStringLiteral("one/a.jpg")), "same");
  TestFiles::write(home.file(QStringLiteral("two/b.jpg")), "same");
  TestFiles::write(home.file(QStringLiteral("two/c.jpg")), "different");
  const QStringList base{QStringLiteral("--catalog"), catalog};

  // Catalogued as they are: the check at insertion (on by default) would
  // keep the second copy out; asked without a terminal, it deletes nothing.
  CliResult checked = runCli(base + QStringList{QStringLiteral("add"), home.file(QStringLiteral("one/a.jpg")),
                                                home.file(QStringLiteral("two/b.jpg"))});
  EXPECT_NE(checked.exitCode, 2) << checked.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("two/b.jpg")))) << "a duplicate not added stays where it is";
  QFile::remove(TCatalogFile::dataFilePath(catalog));
  makeCatalog(home, catalog);

  CliResult r;
  {
    const TDuplicatesCatalogued duplicates(home);
    r = runCli(base + QStringList{QStringLiteral("add"), home.file(QStringLiteral("one/a.jpg")),
                                  home.file(QStringLiteral("two/b.jpg")), home.file(QStringLiteral("two/c.jpg")),
                                  home.file(QStringLiteral("two/missing.jpg"))});
  }
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("missing.jpg is not a file")));

  r = runCli(base + QStringList{QStringLiteral("describe"), home.file(QStringLiteral("one/a.jpg")),
                                QStringLiteral("--text"), QStringLiteral("Lake at dawn")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

  r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("files")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files[0][QStringLiteral("Filename")].toString(), QStringLiteral("a.jpg"));
  EXPECT_EQ(files[0][QStringLiteral("Path")].toString(), home.file(QStringLiteral("one/")));
  EXPECT_EQ(files[0][QStringLiteral("Description")].toString(), QStringLiteral("Lake at dawn"));
  EXPECT_EQ(files[2][QStringLiteral("FileSize")].toInt(), 9);

  r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("duplicates")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray groups = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(groups.size(), 1);
  ASSERT_EQ(groups[0].toArray().size(), 2);
  EXPECT_EQ(groups[0][1][QStringLiteral("Filename")].toString(), QStringLiteral("b.jpg"));

  r = runCli(base + QStringList{QStringLiteral("describe"), home.file(QStringLiteral("nowhere.jpg")),
                                QStringLiteral("--text"), QStringLiteral("x")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("is not in the catalog")));
}

TEST(CliFiles, RefusesAFolderWithoutCatalog) {
  TTestDir home;
  const CliResult r = runCli({QStringLiteral("--catalog"), home.path(), QStringLiteral("files")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("no catalog could be opened")));
}
