/*
 * Tests that replacing a catalogued JPEG with an edited version either finishes completely or
 * changes nothing. The fixture writes a 64x32 picture, catalogs it with checksums, a keyword and a
 * stored thumbnail, then reads it back through the saver and rotates it so the edit is 32x64. Each
 * test calls replace with the original and edited bytes, sometimes after a fault hook makes a
 * named step fail. It then checks the file, the entry's size and checksum, the keywords and the
 * thumbnail, whose orientation shows which picture it was made from.
 */
#include "RecordsFixture.h"

#include "catalog/TCatalogKeywords.h"
#include "imaging/TImageTransform.h"
#include "imaging/TPictureSaver.h"
#include "storage/TFileStorage.h"
#include "thumbs/TCatalogThumbs.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

using Step = TPictureSaver::Step;

class PictureSaverTest : public RecordsFixture {
 protected:
  void SetUp() override {
    RecordsFixture::SetUp();
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (int x = 0; x < 16; ++x) image.setPixel(x, 0, qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(home.file(QStringLiteral("pic.jpg")), "JPEG", 90));
    name = home.file(QStringLiteral("pic.jpg"));
    fileID = insert(name);
    ASSERT_GE(fileID, 0);
    // Checksums are created before the entry is read, so the stored FileChecksum is non-zero and a
    // later change to it can be detected.
    ASSERT_TRUE(data().createCheckSums());
    TFileRecord record;
    data().setFileRecordByFileName(record, name, true);
    ASSERT_TRUE(TCatalogKeywords(data()).addKeywordToFile(record, QStringLiteral("harbour"), {}));
    // The stored thumbnail is made from the 64x32 original; the tests later compare against this
    // size.
    ASSERT_TRUE(TCatalogThumbs(data()).createDBThumb(fileID, false));
    TPictureSaver reader(&data());
    // The original bytes come from the saver itself, so they are what replace will see as the
    // current content.
    ASSERT_TRUE(reader.read(name, original).isOk());
    // A quarter turn swaps the sides, so 64x32 becomes 32x64 and the edit can be told from the
    // original by size alone.
    const TImageTransform::TResult turned =
        TImageTransform::jpeg(original, TImageTransform::TTransform::rotateClockwise(90), true, 0);
    ASSERT_TRUE(turned.ok());
    edited = turned.bytes;
  }
  QImage thumbnail() {
    QImage image;
    // Decodes the thumbnail bytes held in the catalog; if nothing is stored, the image stays null.
    image.loadFromData(TCatalogThumbs::storedThumb(data(), fileID));
    return image;
  }
  // Hidden files are listed and sorted by name, so a temporary file left beside the picture
  // changes the list and fails the comparison.
  QStringList folderFiles() { return QDir(home.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QString name;
  qint64 fileID = -1;
  QByteArray original;
  QByteArray edited;
};

// A failure at any step leaves the picture, its entry and its thumbnail as
// they were, and nothing beside the file.
TEST_F(PictureSaverTest, AFailureAtAnyStepLeavesTheOriginal) {
  const TdmCatalogData::TFileEntry before = *data().fileEntry(fileID);
  const QStringList files = folderFiles();
  // Each step fails in its own run with a fresh saver, so one failure cannot affect the next.
  for (const Step failing : {Step::Written, Step::Replaced}) {
    TPictureSaver saver(&data());
    // The hook lets every other step pass, so the only failure is at the chosen step.
    saver.setFaultHook([&](Step step) {
      return step == failing ? TStatus::ioError(QStringLiteral("disk full")) : TStatus::ok();
    });
    EXPECT_FALSE(saver.replace(name, original, edited).isOk()) << int(failing);
    EXPECT_EQ(TestFiles::read(name), original) << int(failing);
    const TdmCatalogData::TFileEntry after = *data().fileEntry(fileID);
    EXPECT_EQ(after.FileSize, before.FileSize);
    EXPECT_EQ(after.FileChecksum, before.FileChecksum);
    // Still 64x32, so the thumbnail was not remade from the rotated picture.
    EXPECT_EQ(thumbnail().size(), QSize(64, 32));
    EXPECT_EQ(folderFiles(), files);
  }
}

// Saved: the file holds the new picture and its entry follows, keeping its
// keywords; the thumbnail shows the new picture.
TEST_F(PictureSaverTest, TheEntryAndThumbnailFollowTheSavedPicture) {
  const qint32 oldChecksum = data().fileEntry(fileID)->FileChecksum;
  // A zero checksum would make the inequality check below meaningless.
  ASSERT_NE(oldChecksum, 0);
  TPictureSaver saver(&data());
  ASSERT_TRUE(saver.replace(name, original, edited).isOk());
  EXPECT_EQ(TestFiles::read(name), edited);
  const TdmCatalogData::TFileEntry after = *data().fileEntry(fileID);
  EXPECT_EQ(after.FileSize, edited.size());
  // The new checksum must match one computed again from the file now on disk.
  EXPECT_EQ(after.FileChecksum, TdmCatalogData::generateFileCheckSum(name));
  EXPECT_NE(after.FileChecksum, oldChecksum);
  // The same file id means the entry was updated in place, which is why its keyword is still
  // attached.
  EXPECT_EQ(data().fullNameToFileID(name), fileID);
  const QList<TCatalogKeywords::TKeywordRow> keywords = TCatalogKeywords(data()).fileKeywords(fileID);
  ASSERT_EQ(keywords.size(), 1);
  EXPECT_EQ(keywords[0].KeywordName, QStringLiteral("harbour"));
  // 32x64 shows the thumbnail was remade from the rotated picture.
  EXPECT_EQ(thumbnail().size(), QSize(32, 64));
}

// Stored content is replaced in the catalog, and not at all when it fails.
TEST_F(PictureSaverTest, StoredContentIsReplacedInTheCatalog) {
  // Moves the picture's content into the catalog and removes the file, so every read and replace
  // below must go through the catalog.
  ASSERT_TRUE(TFileStorage(data()).changeStorageMethod(fileID, TFileStorage::kStored).isOk());
  QFile::remove(name);
  TPictureSaver saver(&data());
  QByteArray stored;
  ASSERT_TRUE(saver.read(name, stored).isOk());
  EXPECT_EQ(stored, original);
  // Failing at Written must leave the stored content exactly as the next read returns it.
  saver.setFaultHook([](Step step) {
    return step == Step::Written ? TStatus::failed(QStringLiteral("stop")) : TStatus::ok();
  });
  EXPECT_FALSE(saver.replace(name, stored, edited).isOk());
  ASSERT_TRUE(saver.read(name, stored).isOk());
  EXPECT_EQ(stored, original);
  // An empty hook clears the fault, so this replace runs every step.
  saver.setFaultHook({});
  ASSERT_TRUE(saver.replace(name, stored, edited).isOk());
  ASSERT_TRUE(saver.read(name, stored).isOk());
  EXPECT_EQ(stored, edited);
  EXPECT_EQ(data().fileEntry(fileID)->FileSize, edited.size());
  EXPECT_EQ(thumbnail().size(), QSize(32, 64));
  EXPECT_FALSE(QFile::exists(name));  // nothing written to disk
}

// A read-only file is not replaced behind its owner's back.
TEST_F(PictureSaverTest, ReadOnlyFilesAreRefused) {
  // With only owner-read permission, replace must return ReadOnly and leave the bytes unchanged.
  ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner));
  const TStatus status = TPictureSaver(&data()).replace(name, original, edited);
  EXPECT_EQ(status.code(), TStatus::Code::ReadOnly);
  EXPECT_EQ(TestFiles::read(name), original);
}

}  // namespace
