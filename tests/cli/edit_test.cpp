/*
 * Checks the rotate and flip commands on catalogued and loose pictures. Lossless JPEG turns keep
 * the catalog entry and its keywords, and the stored size, checksum and thumbnail follow the new
 * file. Sizes the JPEG blocks do not fit, and other formats, are encoded again whole, and a killed
 * run leaves each file either old or turned. photo() draws a red band down the left edge so each
 * test can tell where that edge went, and reddish() recognises the band after JPEG coding.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include "catalog/TCatalogKeywords.h"
#include "thumbs/TCatalogThumbs.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A JPEG of 640 x 480 whose left edge is red: a turned picture shows where it went.
QByteArray photo(int width = 640, int height = 480) {
  // The band is width / 8 pixels wide, for example 80 of 640, so it stays visible after JPEG
  // coding and after scaling down to a thumbnail.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 8; ++x) image.setPixel(x, y, qRgb(230, 20, 20));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
  return bytes;
}

// Loose thresholds, because JPEG coding shifts both the red (230, 20, 20) and the dark cyan, and
// an exact colour match would fail.
bool reddish(QRgb pixel) {
  return qRed(pixel) > 150 && qGreen(pixel) < 90;
}

}  // namespace

// A catalogued JPEG turned from a shell keeps its entry and keywords; its
// size, checksum and thumbnail follow; flips and wrong usage are told apart.
TEST(CliEdit, RotateKeepsTheEntryAndItsThumbnailFollows) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  QDir().mkpath(home.file(QStringLiteral("pics")));
  const QString picture = home.file(QStringLiteral("pics/a.jpg"));
  TestFiles::write(picture, photo());
  const QStringList base{QStringLiteral("--catalog"), catalog};
  // --checksums records a checksum that the rotate must update. thumbs build stores a thumbnail
  // that must follow the turn.
  ASSERT_EQ(runCli(base + QStringList{"add", home.file(QStringLiteral("pics")), "--keyword", "Harbour",
                                      "--checksums"})
                .exitCode,
            0);
  ASSERT_EQ(runCli(base + QStringList{"thumbs", "build"}).exitCode, 0);
  qint64 fileID = -1;
  // The ID from before the turn. It is compared afterwards to show the same entry was kept rather
  // than a new one made.
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) { fileID = data.fullNameToFileID(picture); });

  CliResult r = runCli(base + QStringList{"rotate", picture, "--by", "90", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject();
  EXPECT_TRUE(result[QStringLiteral("Lossless")].toBool());
  const QImage turned(picture);
  ASSERT_EQ(turned.size(), QSize(480, 640));
  // (240, 2) lies in the middle of the top row of the 480 x 640 result.
  EXPECT_TRUE(reddish(turned.pixel(240, 2)));  // the left edge is now at the top
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    EXPECT_EQ(data.fullNameToFileID(picture), fileID);
    const auto entry = data.fileEntry(fileID);
    EXPECT_EQ(entry->FileSize, QFileInfo(picture).size());
    EXPECT_EQ(entry->FileChecksum, TdmCatalogData::generateFileCheckSum(picture));
    const auto keywords = TCatalogKeywords(data).fileKeywords(fileID);
    ASSERT_EQ(keywords.size(), 1);
    EXPECT_EQ(keywords[0].KeywordName, QStringLiteral("Harbour"));
    QImage thumbnail;
    thumbnail.loadFromData(TCatalogThumbs::storedThumb(data, fileID));
    // The turned picture's thumbnail is portrait, 120 x 160, and red along its top like the
    // picture itself.
    EXPECT_EQ(thumbnail.size(), QSize(120, 160));
    EXPECT_TRUE(reddish(thumbnail.pixel(60, 1)));
  });

  r = runCli(base + QStringList{"flip", picture, "--vertical"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("lossless"))) << r.out.toStdString();
  // A vertical flip moves the band from the top to the bottom: row 637 of 640.
  EXPECT_TRUE(reddish(QImage(picture).pixel(240, 637)));

  struct Case {
    QStringList arguments;
    int exitCode;
  };
  // Wrong usage exits with 2: 45 degrees, no flip direction or two of them, quality 0, or a single
  // missing file. A missing file listed together with a real one exits with 1 instead.
  const Case cases[] = {
      {{"rotate", picture, "--by", "45"}, 2},
      {{"flip", picture}, 2},
      {{"flip", picture, "--horizontal", "--vertical"}, 2},
      {{"rotate", picture, "--by", "90", "--quality", "0"}, 2},
      {{"rotate", home.file(QStringLiteral("pics/none.jpg")), "--by", "90"}, 2},
      {{"rotate", home.file(QStringLiteral("pics/none.jpg")), picture, "--by", "180"}, 1},
  };
  for (const Case& c : cases) {
    r = runCli(base + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString() << r.err.toStdString();
  }
}

// A size the coded blocks do not fit is encoded again whole, never trimmed;
// other formats are encoded again in their own.
TEST(CliEdit, OddSizesAndOtherFormatsAreEncodedAgainWhole) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QString odd = home.file(QStringLiteral("odd.jpg"));
  TestFiles::write(odd, photo(101, 67));
  const QString png = home.file(QStringLiteral("b.png"));
  ASSERT_TRUE(QImage::fromData(photo(40, 30)).save(png));
  // Both pictures are handled in one run, and the output must name the quality 92 used to encode
  // them again.
  const CliResult r = runCli({"--catalog", catalog, "rotate", odd, png, "--by", "270", "--quality", "92"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("encoded again at quality 92"))) << r.out.toStdString();
  // A 270-degree turn swaps the sides, so 101 x 67 becomes 67 x 101.
  EXPECT_EQ(QImage(odd).size(), QSize(67, 101));
  EXPECT_TRUE(reddish(QImage(odd).pixel(33, 99)));  // the left edge is now at the bottom
  EXPECT_EQ(QImage(png).size(), QSize(30, 40));
}

// Killed at any moment, a run leaves every picture whole: the old one or
// the turned one.
TEST(CliEdit, AKilledRunLeavesEveryPictureWhole) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  // Forty identical 2048 x 1536 copies make a run long enough to be killed partway through.
  const QByteArray original = photo(2048, 1536);
  QStringList files;
  for (int i = 0; i < 40; ++i) {
    files << home.file(QStringLiteral("p%1.jpg").arg(i));
    TestFiles::write(files.last(), original);
  }
  // The sample is turned first to learn the exact bytes a finished turn produces, because every
  // copy starts out the same.
  const QString sample = home.file(QStringLiteral("sample.jpg"));
  TestFiles::write(sample, original);
  ASSERT_EQ(runCli({"--catalog", catalog, "rotate", sample, "--by", "90"}).exitCode, 0);
  const QByteArray turned = TestFiles::read(sample);

  QProcess process;
  process.start(cliProgram(), QStringList{"--catalog", catalog, "rotate", "--by", "90"} + files);
  ASSERT_TRUE(process.waitForStarted());
  // Polls every millisecond until the first file's bytes change, then kills the run, so at least
  // one file is finished when the kill lands.
  while (!process.waitForFinished(0) && TestFiles::read(files.first()) == original)
    QThread::msleep(1);
  process.kill();
  process.waitForFinished();
  int done = 0;
  for (const QString& file : files) {
    const QByteArray bytes = TestFiles::read(file);
    // Each file must match one of the two known byte strings. Anything else would be a
    // half-written picture.
    EXPECT_TRUE(bytes == original || bytes == turned) << file.toStdString();
    if (bytes == turned) ++done;
  }
  // At least the first file is done, and fewer than all 40, or the kill came too late to test
  // anything.
  EXPECT_GE(done, 1);
  EXPECT_LT(done, files.size()) << "the run ended before it was killed";
}
