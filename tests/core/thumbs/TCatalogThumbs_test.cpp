/*
 * Tests TCatalogThumbs, which makes, reads and deletes thumbnails kept in vkl_file_thumb for
 * catalogued pictures, and TThumbnailMaker, which decodes one file into an image that fits a given
 * box. The fixture treats jpg, png and webp as images, sets a 160 x 120 box and a thumbnail
 * setting, and writes half-red, half-blue JPEGs whose thumbnails show errors of scale, proportion
 * or colour order. The catalog tests cover bulk runs, the setting's effect on fixed and removable
 * volumes, a disc swapped under the same path, stored entries, insertion follow-up and a read-only
 * catalog. The maker tests cover proportions, palette formats, no enlarging, headers claiming huge
 * sizes, WebP decoding and an optional eighth-scale decoder.
 */
#include "RecordsFixture.h"

#include "storage/TFileStorage.h"
#include "thumbs/TCatalogThumbs.h"
#include "thumbs/TInsertionFollowUp.h"
#include "thumbs/TThumbnailMaker.h"

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QImage>

namespace {

// A wallpaper Debian ships (gnome-backgrounds), decoded by the image plugins.
const char kWallpaper[] = "/usr/share/backgrounds/gnome/adwaita-l.webp";

class CatalogThumbsTest : public RecordsFixture {
 protected:
  void SetUp() override {
    RecordsFixture::SetUp();
    TFormatRecord images;
    images.extensions = QStringLiteral("*.jpg;*.png;*.webp;");
    formats.setFormatRecord(VKLType::Image, images);
    catalogueTextFiles();
    options.box = QSize(160, 120);
    // With 2, fixed-disk files get thumbnails too; later tests use 1, which the code's own comment
    // calls removable drives only, and 0, where none are made for linked files.
    options.dbThumbSetting = 2;
  }
  // A 400 x 200 JPEG, red on the left and blue on the right: a thumbnail
  // with the wrong channel order, proportions or scale shows it.
  QString halfAndHalf(const QString& name) {
    // 400 x 200 fitted into 160 x 120 scales by min(0.4, 0.6) = 0.4, giving 160 x 80, so pixel
    // (30, 40) falls in the red half and (130, 40) in the blue.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
      for (int x = 200; x < 400; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    image.setText(QStringLiteral("Name"), name);  // no two are duplicates
    const QString path = home.file(name);
    // Test names include subfolders, which must exist before saving.
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
  }
  // A fresh object per call, so a change to options between calls takes effect at once.
  TCatalogThumbs thumbs() { return TCatalogThumbs(data(), options); }

  TCatalogThumbs::TOptions options;
};

// A tolerance of 40 per channel allows for JPEG compression at both ends.
bool near(QColor colour, QColor expected) {
  return qAbs(colour.red() - expected.red()) < 40 && qAbs(colour.green() - expected.green()) < 40 &&
         qAbs(colour.blue() - expected.blue()) < 40;
}

TEST_F(CatalogThumbsTest, BuildsFittingThumbnailsFromRealPictures) {
  const qint64 jpeg = insert(halfAndHalf(QStringLiteral("pics/split.jpg")));
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(kWallpaper), home.file(QStringLiteral("pics/wall.webp"))))
      << "install gnome-backgrounds";
  const qint64 webp = insert(home.file(QStringLiteral("pics/wall.webp")));
  const qint64 text = insert(file(QStringLiteral("pics/notes.txt"), "words"));

  for (const bool jpegThumbs : {false, true}) {
    options.jpeg = jpegThumbs;
    // The second pass still makes two, so passing true rebuilds existing thumbnails; the next
    // test's false run skips them.
    const TCatalogThumbs::TBuildResult result = thumbs().createDBThumbs({}, true);
    EXPECT_EQ(result.made, 2);
    EXPECT_EQ(result.failed, 0);
    QImage thumb;
    ASSERT_TRUE(thumbs().getDBThumb(jpeg, thumb));
    EXPECT_EQ(thumb.size(), QSize(160, 80));
    EXPECT_TRUE(near(thumb.pixelColor(30, 40), Qt::red)) << thumb.pixelColor(30, 40).name().toStdString();
    EXPECT_TRUE(near(thumb.pixelColor(130, 40), Qt::blue)) << thumb.pixelColor(130, 40).name().toStdString();
    ASSERT_TRUE(thumbs().getDBThumb(webp, thumb));
    // The wallpaper's proportions are not fixed here, so only one side has to fill the box.
    EXPECT_TRUE(thumb.width() == 160 || thumb.height() == 120) << thumb.width() << "x" << thumb.height();
    const QByteArray stored =
        data()
            .db()
            .queryValue(QStringLiteral("SELECT Thumb FROM vkl_file_thumb WHERE FileID = ?"), jpeg)
            .toByteArray();
    // With jpeg on the stored thumbnail starts with the JPEG signature, otherwise with the BMP
    // one.
    EXPECT_EQ(stored.startsWith("\xFF\xD8"), jpegThumbs);
    EXPECT_EQ(stored.startsWith("BM"), !jpegThumbs);
  }
  EXPECT_FALSE(thumbs().hasThumb(text));
  // Making thumbnails sets the catalog's thumbnailsStored flag; clearing them all resets it.
  EXPECT_TRUE(data().dbRecord().thumbnailsStored);

  ASSERT_TRUE(thumbs().clearAllDBThumbs(false));
  EXPECT_EQ(count("SELECT COUNT(*) FROM vkl_file_thumb"), 0);
  EXPECT_FALSE(data().dbRecord().thumbnailsStored);
}

TEST_F(CatalogThumbsTest, BulkRunSkipsExistingReportsFailuresAndCommitsPerBatch) {
  const qint64 first = insert(halfAndHalf(QStringLiteral("a/one.jpg")));
  (void)insert(halfAndHalf(QStringLiteral("b/two.jpg")));
  // Fifteen bytes that do not form a whole picture, so its thumbnail must fail.
  const qint64 broken =
      insert(file(QStringLiteral("b/broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 15)));
  // The thumbnail made here lies in folder a, outside the run below.
  ASSERT_TRUE(thumbs().createDBThumb(first, false));

  // Only the folder asked for, and only entries without a thumbnail.
  const qint64 folderB = data().pathToPathID(home.file(QStringLiteral("b/")));
  // The failure is shown in a message naming broken.jpg, answered Ok.
  prompter.expect(QStringLiteral("broken.jpg"), TPrompter::Reply::Ok);
  const quint64 commits = data().db().commitCount();
  const TCatalogThumbs::TBuildResult result =
      thumbs().createDBThumbs(TCatalogThumbs::parsePathIDList(QStringLiteral(",%1,").arg(folderB)), false);
  EXPECT_EQ(result.made, 1);
  EXPECT_EQ(result.failed, 1);
  EXPECT_FALSE(thumbs().hasThumb(broken));
  // At most two commits: one for the batch and one for the flag.
  EXPECT_LE(data().db().commitCount() - commits, 2u);  // one batch, plus the flag
  // The progress maximum of 2 counts only the two entries of folder b.
  EXPECT_EQ(progress.states.last().maximum, 2);

  // Non-numbers, empty fields and negative IDs are dropped: ",3,x,,-1,12," gives 3 and 12.
  EXPECT_EQ(TCatalogThumbs::parsePathIDList(QStringLiteral(",3,x,,-1,12,")), (QList<qint64>{3, 12}));
}

TEST_F(CatalogThumbsTest, FollowsTheThumbnailSettingAndTheRightDisc) {
  // The cd folder is put on a removable volume labelled HOLIDAY.
  volumes.volumes.insert(home.file(QStringLiteral("cd/")),
                         TFakeVolumes::removable(QString(), QStringLiteral("HOLIDAY")));
  const qint64 fixed = insert(halfAndHalf(QStringLiteral("disk/a.jpg")));
  const qint64 onCd = insert(halfAndHalf(QStringLiteral("cd/b.jpg")));

  options.dbThumbSetting = 1;  // only removable drives
  // Returns true with no thumbnail: skipping under the setting is not a failure.
  EXPECT_TRUE(thumbs().createDBThumb(fixed, true));
  EXPECT_FALSE(thumbs().hasThumb(fixed));
  EXPECT_TRUE(thumbs().createDBThumb(onCd, true));
  EXPECT_TRUE(thumbs().hasThumb(onCd));
  options.dbThumbSetting = 0;
  EXPECT_TRUE(thumbs().deleteDBThumb(onCd, true));
  EXPECT_FALSE(thumbs().hasThumb(onCd));

  // Another disc with the same path: nothing is read from it.
  volumes.volumes.insert(home.file(QStringLiteral("cd/")),
                         TFakeVolumes::removable(QString(), QStringLiteral("OTHER")));
  // Nothing is read from the other disc; the call still succeeds.
  EXPECT_TRUE(thumbs().createDBThumb(onCd, false));
  EXPECT_FALSE(thumbs().hasThumb(onCd));
  options.evenShowUnavailableThumbs = false;
  QImage thumb;
  // With evenShowUnavailableThumbs off, an entry on an absent disc gets no thumbnail.
  EXPECT_FALSE(thumbs().getDBThumb(onCd, thumb));
  EXPECT_EQ(thumbs().createDBThumbs({}, true).made, 1);  // the fixed disk's file only
  EXPECT_FALSE(thumbs().hasThumb(onCd));
}

TEST_F(CatalogThumbsTest, InsertionFollowsTheSettingAndTheCategorysStorage) {
  // Attaching makes each insert run its follow-up steps, reading DBThumbSetting from the settings.
  TInsertionFollowUp::attach(data());
  volumes.volumes.insert(home.file(QStringLiteral("cd/")),
                         TFakeVolumes::removable(QString(), QStringLiteral("HOLIDAY")));
  settings.writeInt(QString(), QStringLiteral("DBThumbSetting"), 1);
  const qint64 fixed = insert(halfAndHalf(QStringLiteral("disk/a.jpg")));
  const qint64 onCd = insert(halfAndHalf(QStringLiteral("cd/b.jpg")));
  EXPECT_FALSE(thumbs().hasThumb(fixed));
  EXPECT_TRUE(thumbs().hasThumb(onCd));

  // Texts kept inside the catalog by default: stored at insertion, the original left alone.
  catalogueTextFiles(TFileStorage::kStored);
  const qint64 notes = insert(file(QStringLiteral("disk/notes.txt"), "words"));
  EXPECT_EQ(data().fileEntry(notes)->StorageMethod, 1);
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("disk/notes.txt"))));
  EXPECT_EQ(data().fileEntry(fixed)->StorageMethod, 0);

  // A run works the steps out once; a setting it writes is seen at once.
  const TSettingsRunCache::Hold run = data().holdSettings();
  const qint64 before = insert(halfAndHalf(QStringLiteral("disk/c.jpg")));
  data().settings().writeInt(QString(), QStringLiteral("DBThumbSetting"), 2);
  const qint64 after = insert(halfAndHalf(QStringLiteral("disk/d.jpg")));
  EXPECT_FALSE(thumbs().hasThumb(before));
  EXPECT_TRUE(thumbs().hasThumb(after));
}

TEST_F(CatalogThumbsTest, MissingFilesAndStoredEntries) {
  const QString name = halfAndHalf(QStringLiteral("x/gone.jpg"));
  const qint64 gone = insert(name);
  ASSERT_TRUE(thumbs().createDBThumb(gone, false));
  QFile::remove(name);
  QImage thumb;
  for (const bool evenShow : {true, false}) {
    options.evenShowUnavailableThumbs = evenShow;
    // The thumbnail already in the catalog is returned for a missing file only when
    // evenShowUnavailableThumbs is on.
    EXPECT_EQ(thumbs().getDBThumb(gone, thumb), evenShow);
  }

  // Stored entries: pictures get a thumbnail from the stored bytes, other files none.
  TFileStorage storage(data());
  storage.setAfterInsertion(TFileStorage::kRenameOriginal);
  const qint64 picture = insert(halfAndHalf(QStringLiteral("x/kept.jpg")));
  const qint64 text = insert(file(QStringLiteral("x/notes.txt"), "words"));
  ASSERT_TRUE(storage.store(picture).isOk());
  ASSERT_TRUE(storage.store(text).isOk());
  // With the setting at 0, the stored picture below still gets a thumbnail, made from its stored
  // bytes.
  options.dbThumbSetting = 0;
  // A stored text file gets no thumbnail, yet the call returns true.
  EXPECT_TRUE(thumbs().createDBThumb(text, true));
  EXPECT_FALSE(thumbs().hasThumb(text));
  ASSERT_TRUE(thumbs().getDBThumb(picture, thumb));  // made though the setting says never: it is stored
  EXPECT_EQ(thumb.size(), QSize(160, 80));
}

TEST_F(CatalogThumbsTest, AReadOnlyCatalogIsNeverWritten) {
  const qint64 id = insert(halfAndHalf(QStringLiteral("r/a.jpg")));
  data().setDBReadOnly(true);
  QImage thumb;
  // A read-only catalog still gives a thumbnail, made from the file, but stores no row.
  EXPECT_TRUE(thumbs().getDBThumb(id, thumb));
  EXPECT_EQ(thumb.size(), QSize(160, 80));
  EXPECT_EQ(count("SELECT COUNT(*) FROM vkl_file_thumb"), 0);
}

TEST(ThumbnailMaker, ScaledDecodingKeepsProportionsAndRefusesNonsense) {
  TTestDir dir;
  QImage tall(300, 3000, QImage::Format_RGB32);
  tall.fill(Qt::green);
  ASSERT_TRUE(tall.save(dir.file(QStringLiteral("tall.jpg")), "JPEG"));
  ASSERT_TRUE(tall.save(dir.file(QStringLiteral("tall.png")), "PNG"));
  // 300 x 3000 fitted into 160 x 160 scales by 160 / 3000, giving 16 x 160 for both decoders.
  for (const char* name : {"tall.jpg", "tall.png"}) {
    const QImage thumb = TThumbnailMaker::make(dir.file(QString::fromLatin1(name)), QSize(160, 160));
    EXPECT_EQ(thumb.size(), QSize(16, 160)) << name;
  }
  // Palette and one-bit pictures keep their colours when scaled down.
  for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
    QImage red(400, 300, format);
    // Index 0 is red; fill(0) paints every pixel with it, so a wrong palette or colour-table loss
    // shows.
    red.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    red.fill(0);
    ASSERT_TRUE(red.save(dir.file(QStringLiteral("red.png")), "PNG"));
    const QImage thumb = TThumbnailMaker::make(dir.file(QStringLiteral("red.png")), QSize(160, 160));
    // 400 x 300 scaled by 0.4 is 160 x 120.
    ASSERT_EQ(thumb.size(), QSize(160, 120)) << format;
    EXPECT_EQ(thumb.pixelColor(80, 60), QColor(Qt::red)) << format;
  }
  // A small picture is not blown up.
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(Qt::white);
  ASSERT_TRUE(small.save(dir.file(QStringLiteral("small.jpg")), "JPEG"));
  EXPECT_EQ(TThumbnailMaker::make(dir.file(QStringLiteral("small.jpg")), QSize(160, 160)).size(),
            QSize(40, 30));
  TestFiles::write(dir.file(QStringLiteral("text.png")), "not a picture");
  QString error;
  // A file named .png holding text gives a null image and an error text.
  EXPECT_TRUE(TThumbnailMaker::make(dir.file(QStringLiteral("text.png")), QSize(160, 160), &error).isNull());
  EXPECT_FALSE(error.isEmpty());
  // A missing file gives a null image.
  EXPECT_TRUE(TThumbnailMaker::make(dir.file(QStringLiteral("missing.jpg")), QSize(160, 160)).isNull());
}

// A small grey picture in a format, whose header the next two change.
QByteArray tinyPicture(const char* format) {
  QImage tiny(16, 16, QImage::Format_RGB32);
  tiny.fill(Qt::gray);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The picture is written into memory through the buffer rather than to a file.
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(tiny.save(&buffer, format));
  return bytes;
}

// The size fields of a picture's header set to what a hostile file claims.
QByteArray claimingJpeg(int width, int height) {
  QByteArray bytes = tinyPicture("JPEG");
  const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
  EXPECT_GT(sof, 0);
  // Height goes at sof + 5 and width at sof + 7, each as two big-endian bytes; 65000 becomes 0xFD
  // then 0xE8.
  for (const auto& [at, value] : {std::pair{sof + 5, height}, std::pair{sof + 7, width}}) {
    bytes[at] = static_cast<char>((value >> 8) & 0xFF);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
  }
  return bytes;
}

QByteArray claimingPng(quint32 width, quint32 height) {
  QByteArray bytes = tinyPicture("PNG");
  // IHDR's data starts at 16; its CRC (over type and data) follows at 29.
  for (const auto& [at, value] : {std::pair{16, width}, std::pair{20, height}})
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  // A bitwise CRC over bytes 12 to 28 is recomputed so the changed header still passes its check
  // and only the claimed size can be the reason for refusal.
  quint32 crc = 0xFFFFFFFF;
  for (int i = 12; i < 29; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  return bytes;
}

// A header may claim any size: nothing that large is decoded or given a
// thumbnail, by the JPEG path or by any reader tried after it.
TEST(ThumbnailMaker, AHeaderClaimingAHugePictureGetsNoThumbnail) {
  TTestDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"65000x65000.jpg", claimingJpeg(65000, 65000)},
      {"beyond-int.jpg", claimingJpeg(65500, 65500)},
      {"20000x20000.png", claimingPng(20000, 20000)},
      {"beyond-int.png", claimingPng(129056, 65568)},
  };
  // Each case must give a null image and an error mentioning "too large".
  for (const auto& c : cases) {
    const QString file = dir.file(QString::fromLatin1(c.name));
    TestFiles::write(file, c.bytes);
    QString error;
    EXPECT_TRUE(TThumbnailMaker::make(file, QSize(160, 160), &error).isNull()) << c.name;
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << c.name << ": " << error.toStdString();
  }
  // A text chunk after the picture claiming 700 MB of a file of a few
  // hundred bytes: refused as damaged at once, not skipped through.
  QByteArray claiming = tinyPicture("PNG");
  // The last 12 bytes are dropped, then a chunk is appended whose length field claims far more
  // data than follows.
  claiming.chop(12);  // IEND
  claiming += QByteArray::fromHex("29FFFF25") + "tEXtComment" + QByteArray(40, 'x');
  const QString file = dir.file(QStringLiteral("text-claim.png"));
  TestFiles::write(file, claiming);
  QString error;
  EXPECT_TRUE(TThumbnailMaker::make(file, QSize(160, 160), &error).isNull());
  // The chunk is refused as damaged instead of the decoder trying to skip past its claimed length.
  EXPECT_TRUE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
}

// A WebP is decoded straight to its thumbnail's size, with its colours in
// place and its transparency kept; one cut short gets none, with a reason.
TEST(ThumbnailMaker, AWebpIsDecodedToTheThumbnailsSize) {
  TTestDir dir;
  for (const bool alpha : {false, true}) {
    // Without alpha the left half is red; with alpha it is fully transparent; the right half is
    // blue in both.
    QImage halves(1200, 800, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    halves.fill(alpha ? QColor(0, 0, 0, 0) : QColor(Qt::red));
    for (int y = 0; y < halves.height(); ++y)
      for (int x = halves.width() / 2; x < halves.width(); ++x) halves.setPixelColor(x, y, Qt::blue);
    const QString file = dir.file(alpha ? QStringLiteral("alpha.webp") : QStringLiteral("plain.webp"));
    ASSERT_TRUE(halves.save(file, "WEBP", 90));
    QString error;
    const QImage thumb = TThumbnailMaker::make(file, QSize(160, 160), &error);
    // The expected size is worked out by QSize::scaled, so its rounding is Qt's own.
    ASSERT_EQ(thumb.size(), QSize(1200, 800).scaled(160, 160, Qt::KeepAspectRatio)) << error.toStdString();
    EXPECT_EQ(thumb.hasAlphaChannel(), alpha);
    const QColor left = thumb.pixelColor(20, 50);
    const QColor right = thumb.pixelColor(140, 50);
    if (alpha)
      EXPECT_LT(left.alpha(), 20);
    else
      EXPECT_GT(left.red(), 200);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 50);

    const QString cut = dir.file(QStringLiteral("cut.webp"));
    // Only the first 200 bytes are kept, a WebP cut short.
    TestFiles::write(cut, TestFiles::read(file).left(200));
    error.clear();
    EXPECT_TRUE(TThumbnailMaker::make(cut, QSize(160, 160), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
  }
}

// At an eighth a JPEG goes through the quick decoder when one is set; the
// general decoder takes what it refuses.
TEST(ThumbnailMaker, AnEighthGoesThroughTheQuickDecoder) {
  TTestDir dir;
  QImage photo(1600, 1200, QImage::Format_RGB32);
  photo.fill(QColor(200, 40, 40));
  ASSERT_TRUE(photo.save(dir.file(QStringLiteral("photo.jpg")), "JPEG"));
  // Static locals, so the capture-less lambda can read and change them.
  static int calls = 0;
  static bool refuse = false;
  // For 1600 x 1200 an eighth is 200 x 150; the stub returns plain blue, so a blue thumbnail
  // proves the quick decoder was used.
  TThumbnailMaker::setEighthDecoder([](const unsigned char*, size_t) {
    ++calls;
    if (refuse) return QImage();
    QImage eighth(200, 150, QImage::Format_RGB32);
    eighth.fill(Qt::blue);
    return eighth;
  });
  QImage thumb = TThumbnailMaker::make(dir.file(QStringLiteral("photo.jpg")), QSize(160, 160));
  EXPECT_EQ(calls, 1);
  // The 200 x 150 eighth is then scaled to fit, giving 160 x 120.
  ASSERT_EQ(thumb.size(), QSize(160, 120));
  EXPECT_EQ(thumb.pixelColor(80, 60), QColor(Qt::blue));
  // Once the stub returns a null image, the general decoder takes over and the photo's red shows.
  refuse = true;
  thumb = TThumbnailMaker::make(dir.file(QStringLiteral("photo.jpg")), QSize(160, 160));
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(thumb.size(), QSize(160, 120));
  EXPECT_GT(thumb.pixelColor(80, 60).red(), 150);
  // Cleared so later tests use the general decoder.
  TThumbnailMaker::setEighthDecoder(nullptr);
}

}  // namespace
