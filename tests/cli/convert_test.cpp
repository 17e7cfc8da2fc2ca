#include "CliCatalog.h"
#include "CliRunner.h"

#include "catalog/TCatalogKeywords.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A catalog in home/cat/ holding home/pics/NAME, a dark cyan picture of
// size added with the keyword "Harbour"; the arguments that open it.
QStringList catalogWithPicture(TTestDir& home, const QString& name, QSize size) {
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  QDir().mkpath(home.file(QStringLiteral("pics")));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  EXPECT_TRUE(image.save(home.file(QStringLiteral("pics/") + name), nullptr, 90));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  EXPECT_EQ(runCli(base + QStringList{"add", home.file(QStringLiteral("pics")), "--keyword", "Harbour"}).exitCode, 0);
  return base;
}

}  // namespace

// From a shell: a catalogued picture converted with its entry copied, a
// taken name refused without --overwrite, unsafe or unwritable requests
// refused before anything is written, and the replace mode in place.
TEST(CliConvert, ConvertsCopiesEntriesAndRefusesWhatWouldLoseAFile) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  const QString picture = home.file(QStringLiteral("pics/a.jpg"));
  const QStringList base = catalogWithPicture(home, QStringLiteral("a.jpg"), QSize(640, 480));

  const QString out = home.file(QStringLiteral("out"));
  const QStringList convert = base + QStringList{"convert", picture, "--to", "png", "--resize", "320x", "--out", out};
  CliResult r = runCli(convert + QStringList{"--entries", "copy", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject();
  const QString output = out + QStringLiteral("/a.png");
  EXPECT_EQ(result[QStringLiteral("Output")].toString(), output);
  EXPECT_EQ(QImage(output).size(), QSize(320, 240));
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    const qint64 copy = data.fullNameToFileID(output);
    ASSERT_GE(copy, 0);
    EXPECT_GE(data.fullNameToFileID(picture), 0);
    const QList<TCatalogKeywords::TKeywordRow> keywords = TCatalogKeywords(data).fileKeywords(copy);
    ASSERT_EQ(keywords.size(), 1);
    EXPECT_EQ(keywords[0].KeywordName, QStringLiteral("Harbour"));
  });

  // Again: the name is taken now.
  r = runCli(convert);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("exists"))) << r.err.toStdString();

  // Refused before anything is written.
  for (const QStringList& bad : {QStringList{"--to", "gif"}, QStringList{"--to", "png", "--name", "../{name}"},
                                 QStringList{"--to", "png", "--resize", "wide"},
                                 QStringList{"--to", "png", "--rotate", "45"},
                                 QStringList{"--to", "png", "--flip", "x"},
                                 QStringList{"--to", "png", "--resize", "0%"}}) {
    r = runCli(base + QStringList{"convert", picture, "--out", home.file(QStringLiteral("never"))} + bad);
    EXPECT_EQ(r.exitCode, 2) << bad.join(u' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QDir(home.file(QStringLiteral("never"))).exists());
  }

  // A flip and a resize by percent: half size, mirrored left to right.
  QImage marked(64, 32, QImage::Format_RGB32);
  marked.fill(Qt::blue);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) marked.setPixel(x, y, qRgb(255, 0, 0));
  const QString left = home.file(QStringLiteral("left.png"));
  ASSERT_TRUE(marked.save(left));
  r = runCli(base + QStringList{"convert", left, "--to", "png", "--flip", "h", "--resize", "50%", "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage flipped(out + QStringLiteral("/left.png"));
  EXPECT_EQ(flipped.size(), QSize(32, 16));
  EXPECT_EQ(flipped.pixel(30, 1), qRgb(255, 0, 0));

  // Onto itself: refused, then the replace mode turns it without loss.
  const QStringList inPlace = base + QStringList{"convert", picture, "--to", "jpg", "--rotate", "90", "--json"};
  r = runCli(inPlace);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(QImage(picture).size(), QSize(640, 480));
  r = runCli(inPlace + QStringList{"--overwrite"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject()[QStringLiteral("Lossless")].toBool());
  EXPECT_EQ(QImage(picture).size(), QSize(480, 640));
  EXPECT_EQ(QDir(home.file(QStringLiteral("pics"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("a.jpg")});
}

// A file kept inside the catalog, named by its entry: converted from the
// catalog's copy, its entry following the output and its picture written
// back to its folder first.
TEST(CliConvert, AStoredFileIsConvertedAndItsEntryFollows) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  const QString picture = home.file(QStringLiteral("pics/kept.png"));
  const QStringList base = catalogWithPicture(home, QStringLiteral("kept.png"), QSize(64, 48));
  const QByteArray bytes = TestFiles::read(picture);
  ASSERT_EQ(runCli(base + QStringList{"store", picture}).exitCode, 0);
  ASSERT_TRUE(QFile::remove(picture));

  const QString out = home.file(QStringLiteral("out"));
  const CliResult r =
      runCli(base + QStringList{"convert", picture, "--to", "jpg", "--out", out, "--entries", "follow"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString output = out + QStringLiteral("/kept.jpg");
  EXPECT_EQ(QImage(output).size(), QSize(64, 48));
  EXPECT_EQ(TestFiles::read(picture), bytes);
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    EXPECT_LT(data.fullNameToFileID(picture), 0);
    int method = -1;
    const qint64 moved = data.fullNameToFileID(output, &method);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(method, 0);
    const QList<TCatalogKeywords::TKeywordRow> keywords = TCatalogKeywords(data).fileKeywords(moved);
    ASSERT_EQ(keywords.size(), 1);
    EXPECT_EQ(keywords[0].KeywordName, QStringLiteral("Harbour"));
  });
}
