/*
 * Checks the folder of user-chosen permanent thumbnails. `setFromPicture` and `set` store a
 * downscaled JPEG at `pathOf(folder, file)`, and the first store writes the folder's "info.txt",
 * after which `active` reports true. `remove` and `move` keep the thumbnails in step with their
 * files. A bad picture or an unusable folder leaves the existing thumbnail unchanged and returns a
 * status whose message names the culprit. The helpers compare the middle pixel with a tolerance,
 * since JPEG shifts colours slightly.
 */
#include "TestFiles.h"

#include "preload/TPermanentThumbs.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Saves a solid-colour picture in the format implied by the name's extension and returns its full
// path.
QString picture(const TTestDir& dir, const QString& name, QSize size, Qt::GlobalColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = dir.file(name);
  EXPECT_TRUE(image.save(path));
  return path;
}

QColor middleOf(const QString& path) {
  const QImage image(path);
  return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may differ by up to 11, which is enough for JPEG rounding of a flat colour.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

}  // namespace

// A chosen picture is kept as a small JPEG under the file's name, and the
// first one writes the folder's "info.txt" with its two lines.
TEST(PermanentThumbs, ChosenPictureIsKeptSmallWithTheFoldersNote) {
  TTestDir dir;
  const QString folder = dir.file(QStringLiteral("Thumbs/"));
  const QString wide = picture(dir, QStringLiteral("wide.png"), QSize(900, 600), Qt::red);
  // Before anything has been stored there is no "info.txt", and `active` is false.
  EXPECT_FALSE(TPermanentThumbs::active(folder));
  ASSERT_TRUE(TPermanentThumbs::setFromPicture(folder, QStringLiteral("/films/holiday.mp4"), wide));
  EXPECT_TRUE(TPermanentThumbs::active(folder));
  const QString kept = TPermanentThumbs::pathOf(folder, QStringLiteral("/films/holiday.mp4"));
  // The stored file's name starts with 'x' and ends in ".jpg".
  EXPECT_TRUE(kept.endsWith(QLatin1String(".jpg")) && QFileInfo(kept).fileName().startsWith(u'x'));
  // 900×600 scales to a 256 edge: 256 wide and 600·256/900 = 170.67, kept as 170 high.
  EXPECT_EQ(QImage(kept).size(), QSize(256, 170));
  EXPECT_TRUE(near(middleOf(kept), Qt::red));
  EXPECT_EQ(TestFiles::read(folder + QStringLiteral("info.txt")),
            QByteArray("This folder stores your permanent thumbnail, such as for video files and other formats that "
                       "cannot be created automatically.  If you delete these files then only default thumbnails will "
                       "show for these files.\nNOTE: If you delete all of these files then you SHOULD ALSO DELETE THIS "
                       "FILE!\n"));

  // A small picture is kept at its own size.
  const QString small = picture(dir, QStringLiteral("small.png"), QSize(40, 30), Qt::blue);
  // Setting again overwrites the same path. At 40×30 the picture is smaller than the edge, so it
  // keeps its size.
  ASSERT_TRUE(TPermanentThumbs::setFromPicture(folder, QStringLiteral("/films/holiday.mp4"), small));
  EXPECT_EQ(QImage(kept).size(), QSize(40, 30));

  ASSERT_TRUE(TPermanentThumbs::remove(folder, QStringLiteral("/films/holiday.mp4")));
  EXPECT_FALSE(QFile::exists(kept));
  // Removing a thumbnail that is already gone still reports success.
  EXPECT_TRUE(TPermanentThumbs::remove(folder, QStringLiteral("/films/holiday.mp4"))) << "none left is no error";
  // `remove` leaves "info.txt" in place.
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("info.txt")));
}

// Whatever goes wrong, the file's thumbnail stays as it was and the user
// is told why.
TEST(PermanentThumbs, BadPictureOrFolderChangesNothing) {
  TTestDir dir;
  const QString folder = dir.file(QStringLiteral("Thumbs/"));
  const QString file = QStringLiteral("/p/a.doc");
  ASSERT_TRUE(TPermanentThumbs::setFromPicture(folder, file, picture(dir, QStringLiteral("ok.png"), {50, 50}, Qt::green)));
  TestFiles::write(dir.file(QStringLiteral("notes.jpg")), "these are notes, not a picture");
  TestFiles::write(dir.file(QStringLiteral("cut.png")),
                   TestFiles::read(picture(dir, QStringLiteral("whole.png"), {50, 50}, Qt::red)).left(30));
  // Three bad sources are tried: a missing file, text with a ".jpg" name, and a PNG cut to 30
  // bytes. For each, the message must name the file and the green thumbnail must stay.
  const struct {
    const char* what;
    QString picture;
  } cases[] = {
      {"missing", dir.file(QStringLiteral("gone.png"))},
      {"not a picture", dir.file(QStringLiteral("notes.jpg"))},
      {"cut short", dir.file(QStringLiteral("cut.png"))},
  };
  for (const auto& c : cases) {
    const TStatus status = TPermanentThumbs::setFromPicture(folder, file, c.picture);
    EXPECT_FALSE(status) << c.what;
    EXPECT_TRUE(status.message().contains(QFileInfo(c.picture).fileName())) << c.what << ": " << qPrintable(status.message());
    EXPECT_TRUE(near(middleOf(TPermanentThumbs::pathOf(folder, file)), Qt::green)) << c.what;
  }

  // A folder that cannot be made (a file stands in its way) says where.
  TestFiles::write(dir.file(QStringLiteral("blocked")), "a file");
  // A null image is refused before any file is written.
  const TStatus blocked = TPermanentThumbs::set(folder, file, QImage());
  EXPECT_FALSE(blocked) << "a null picture";
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The folder lies beneath a plain file, so it cannot be created, and the message must name
  // "blocked".
  const TStatus unwritable = TPermanentThumbs::set(dir.file(QStringLiteral("blocked/Thumbs/")), file, image);
  EXPECT_FALSE(unwritable);
  EXPECT_TRUE(unwritable.message().contains(QStringLiteral("blocked"))) << qPrintable(unwritable.message());
}

// A renamed or moved file takes its thumbnail along; one the new name
// had belonged to the file it replaced and goes.
TEST(PermanentThumbs, ThumbnailFollowsItsFile) {
  TTestDir dir;
  const QString folder = dir.file(QStringLiteral("Thumbs/"));
  const QString red = picture(dir, QStringLiteral("red.png"), {30, 30}, Qt::red);
  const QString blue = picture(dir, QStringLiteral("blue.png"), {30, 30}, Qt::blue);
  const QString a = QStringLiteral("/p/a.avi"), b = QStringLiteral("/q/b.avi"), c = QStringLiteral("/q/c.avi");
  ASSERT_TRUE(TPermanentThumbs::setFromPicture(folder, a, red));
  ASSERT_TRUE(TPermanentThumbs::setFromPicture(folder, b, blue));
  // Moving a onto b deletes a's thumbnail and replaces b's blue one with a's red one.
  ASSERT_TRUE(TPermanentThumbs::move(folder, a, b));
  EXPECT_FALSE(QFile::exists(TPermanentThumbs::pathOf(folder, a)));
  EXPECT_TRUE(near(middleOf(TPermanentThumbs::pathOf(folder, b)), Qt::red));
  // c has no thumbnail, yet the move succeeds and still deletes the one b had.
  ASSERT_TRUE(TPermanentThumbs::move(folder, c, b)) << "c has none";
  EXPECT_FALSE(QFile::exists(TPermanentThumbs::pathOf(folder, b)));
}
