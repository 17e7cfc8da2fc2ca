#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

TEST(CliStorage, StoreUnstoreAndThumbnails) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QDir().mkpath(home.file(QStringLiteral("pics")));
  ASSERT_TRUE(picture.save(home.file(QStringLiteral("pics/a.jpg")), "JPEG"));
  const QByteArray original = TestFiles::read(home.file(QStringLiteral("pics/a.jpg")));
  const QString photo = home.file(QStringLiteral("pics/a.jpg"));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  ASSERT_EQ(runCli(base + QStringList{QStringLiteral("add"), home.file(QStringLiteral("pics"))}).exitCode, 0);

  CliResult r = runCli(base + QStringList{QStringLiteral("store"), photo, QStringLiteral("--rename-original"),
                                          QStringLiteral("--json")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array()[0][QStringLiteral("StorageMethod")].toInt(), 1);
  EXPECT_FALSE(QFile::exists(photo));
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("pics/a.~jp"))));

  r = runCli(base + QStringList{QStringLiteral("thumbs"), QStringLiteral("build")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Thumbnails made: 1"))) << r.out.toStdString();
  const QString exported = home.file(QStringLiteral("thumb.png"));
  r = runCli(base + QStringList{QStringLiteral("thumbs"), QStringLiteral("export"), photo, exported});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QImage(exported).size(), QSize(160, 120));
  r = runCli(base + QStringList{QStringLiteral("thumbs"), QStringLiteral("export"), photo, exported});
  EXPECT_EQ(r.exitCode, 2);  // never replaces a file

  // Something new under the name: without --yes nothing is written and the file stays stored.
  TestFiles::write(photo, "another file");
  r = runCli(base + QStringList{QStringLiteral("unstore"), photo});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("stays in the database"))) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(photo), QByteArray("another file"));
  r = runCli(QStringList{QStringLiteral("--yes")} + base + QStringList{QStringLiteral("unstore"), photo});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("pics/a_2.jpg"))), original);

  r = runCli(base + QStringList{QStringLiteral("store"), home.file(QStringLiteral("pics/none.jpg"))});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("not in the catalog")));
  r = runCli(base + QStringList{QStringLiteral("thumbs"), QStringLiteral("clear")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(runCli(base + QStringList{QStringLiteral("thumbs")}).exitCode, 2);
}

// The original kept beside a stored file is the file written back when the
// entry goes; a file written back keeps the time it had when it was stored.
TEST(CliStorage, WrittenBackFilesKeepTheOriginalAndItsTime) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QStringList base{QStringLiteral("--catalog"), catalog};
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1'000'000'000);
  for (const char* name : {"pics/a.jpg", "pics/b.jpg"}) {
    const QString file = home.file(QString::fromLatin1(name));
    TestFiles::write(file, name);
    QFile touch(file);
    ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touch.setFileTime(when, QFileDevice::FileModificationTime));
  }
  const QString a = home.file(QStringLiteral("pics/a.jpg"));
  const QString b = home.file(QStringLiteral("pics/b.jpg"));
  ASSERT_EQ(runCli(base + QStringList{QStringLiteral("add"), a, b}).exitCode, 0);
  ASSERT_EQ(runCli(base + QStringList{QStringLiteral("store"), a}).exitCode, 0);
  ASSERT_EQ(
      runCli(base + QStringList{QStringLiteral("store"), b, QStringLiteral("--rename-original")}).exitCode,
      0);
  ASSERT_FALSE(QFile::exists(b));

  CliResult r = runCli(base + QStringList{QStringLiteral("remove"), a});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(a), QByteArray("pics/a.jpg"));
  r = runCli(base + QStringList{QStringLiteral("unstore"), b});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(b), QByteArray("pics/b.jpg"));
  EXPECT_EQ(QFileInfo(b).lastModified(), when);
  r = runCli(base + QStringList{QStringLiteral("--json"), QStringLiteral("files")});
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 1) << r.out.toStdString();
}

// Layered image files, HEIC and AVIF get catalog thumbnails through the
// decoder the viewer uses, with the picture's colours.
TEST(CliStorage, ThumbnailsOfLayeredHeicAndAvifPictures) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 30));
  QDir().mkpath(home.file(QStringLiteral("pics")));
  const QString png = home.file(QStringLiteral("source.png"));
  ASSERT_TRUE(picture.save(png));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  for (const char* extension : {"psd", "heic", "avif"}) {
    const QString name = home.file(QStringLiteral("pics/photo.") + QLatin1String(extension));
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {png, name}), 0) << extension;
    ASSERT_EQ(runCli(base + QStringList{QStringLiteral("add"), name}).exitCode, 0) << extension;
  }
  CliResult r = runCli(base + QStringList{QStringLiteral("thumbs"), QStringLiteral("build")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Thumbnails made: 3"))) << r.out.toStdString();
  for (const char* extension : {"psd", "heic", "avif"}) {
    const QString exported =
        home.file(QStringLiteral("thumb-") + QLatin1String(extension) + QStringLiteral(".png"));
    r = runCli(base + QStringList{QStringLiteral("thumbs"), QStringLiteral("export"),
                                  home.file(QStringLiteral("pics/photo.") + QLatin1String(extension)),
                                  exported});
    ASSERT_EQ(r.exitCode, 0) << extension << r.err.toStdString();
    const QImage thumbnail(exported);
    EXPECT_EQ(thumbnail.size(), QSize(160, 120)) << extension;
    const QColor centre = thumbnail.pixelColor(80, 60);
    EXPECT_TRUE(centre.red() > 150 && centre.green() < 80) << extension << ' ' << centre.name().toStdString();
  }
}
