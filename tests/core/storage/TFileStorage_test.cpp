/*
 * Tests TFileStorage, which moves a catalogued file's bytes between its folder and the
 * vkl_file_blob table and switches the entry's StorageMethod, which the checks show as 0 for
 * linked, 1 for stored and 2 for the false extension. Each test inserts files through the fixture,
 * keeps their bytes in `original`, then calls store, extract, changeStorageMethod or the blob
 * loaders and checks the catalog row, the blob and the folder listing together. A fault hook fails
 * one named Step, so the tests can show that a failed conversion leaves the bytes in exactly one
 * place and no temporary file behind. Other tests lower the catalog's length limit, the process's
 * file-size limit or watch peak memory, to show refusals, disk-full handling and streaming.
 */
#include "RecordsFixture.h"

#include "storage/TBlobStream.h"
#include "storage/TFileStorage.h"
#include "common/TTempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using Step = TFileStorage::Step;

class FileStorageTest : public RecordsFixture {
protected:
  // Text files are catalogued as well, since several tests insert notes.txt.
  void SetUp() override {
    RecordsFixture::SetUp();
    catalogueTextFiles();
  }
  // A catalogued file with content that the checks can tell from any other.
  qint64 catalogued(const QString& name, const QByteArray& bytes) {
    // Set before inserting, so every check compares with the bytes of the latest catalogued file;
    // the loop test overwrites it on each pass.
    original = bytes;
    return insert(file(name, bytes));
  }
  // The failure checks expect an empty result when an entry has no blob row.
  QByteArray storedBytes(qint64 fileID) {
    return data().db().queryValue(QStringLiteral("SELECT Blob FROM vkl_file_blob WHERE FileID = ?"), fileID).toByteArray();
  }
  int method(qint64 fileID) { return data().fileEntry(fileID)->StorageMethod; }
  // Hidden and System are included so that leftover temporary files, whose names start with a dot,
  // show up; sorting by name makes whole-list comparisons stable.
  QStringList folderFiles() {
    return QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  QByteArray original;
};

// A picture's bytes: 300 KB that differ from one end to the other.
QByteArray pictureBytes() {
  // Each byte is (i * 131) ^ (i >> 9) cut to eight bits: i = 1 gives 131, and i = 512 gives 67072
  // ^ 1, whose low byte is 1, so a shifted or truncated copy cannot match.
  QByteArray bytes(300 * 1024, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
  return bytes;
}

TEST_F(FileStorageTest, StoreAndExtractKeepTheBytesAndMoveTheEntry) {
  const qint64 id = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  TFileStorage storage(data());
  // With the rename option the original stays on disk under a changed extension rather than being
  // deleted.
  storage.setAfterInsertion(TFileStorage::kRenameOriginal);

  ASSERT_TRUE(storage.changeStorageMethod(id, TFileStorage::kStored).isOk()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(method(id), 1);
  EXPECT_EQ(storedBytes(id), original);
  EXPECT_EQ(storage.getblobsize(id), original.size());
  EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("photo.jpg"))));
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo.~jp"))), original);  // renamed, not lost

  // The renamed copy is removed so that only the stored bytes can produce photo.jpg again.
  QFile::remove(home.file(QStringLiteral("photo.~jp")));
  ASSERT_TRUE(storage.changeStorageMethod(id, TFileStorage::kLinked).isOk()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(method(id), 0);
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo.jpg"))), original);
  // Linking again deletes the blob row as well as writing the file back.
  EXPECT_EQ(count("SELECT COUNT(*) FROM vkl_file_blob"), 0);
  EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("photo.jpg")});  // no temporary file left
}

TEST_F(FileStorageTest, AFailedStepLosesNothing) {
  struct Case {
    Step step;
    bool storing;
  };
  // Store cases start from a linked entry; extract cases first store it and delete the disk file,
  // so the blob is then the only copy.
  for (const Case c : {Case{Step::StoreWritten, true}, Case{Step::StoreCommitted, true}, Case{Step::StoreVerified, true},
                       Case{Step::ExtractWritten, false}, Case{Step::ExtractVerified, false},
                       Case{Step::ExtractRenamed, false}, Case{Step::ExtractUpdated, false}}) {
    SCOPED_TRACE(static_cast<int>(c.step));
    // The step number in the name gives each pass its own file, and appending the name makes each
    // file's bytes differ.
    const QString name = QStringLiteral("f%1.jpg").arg(static_cast<int>(c.step));
    const qint64 id = catalogued(name, pictureBytes() + name.toUtf8());
    TFileStorage storage(data());
    storage.setCollectMessages(true);
    storage.setAfterInsertion(TFileStorage::kTrashOriginal);
    if (!c.storing) {
      ASSERT_TRUE(storage.store(id).isOk());
      QFile::remove(home.file(name));  // only the stored copy is left (trash may be unavailable here)
    }
    // The hook fails only at the chosen step and lets every other step through, so exactly one
    // step fails per pass.
    storage.setFaultHook([&](Step step) {
      return step == c.step ? TStatus::ioError(QStringLiteral("injected")) : TStatus::ok();
    });
    const TStatus status = c.storing ? storage.store(id) : storage.extract(id);
    EXPECT_FALSE(status.isOk());
    EXPECT_TRUE(status.message().contains(u"injected")) << status.message().toStdString();
    // A failed store must leave the entry linked with its file intact and no blob; a failed
    // extract must leave it stored with its blob intact and no file under its name.
    if (c.storing) {
      EXPECT_EQ(method(id), 0);
      EXPECT_EQ(TestFiles::read(home.file(name)), original);
      EXPECT_TRUE(storedBytes(id).isEmpty());
    } else {
      EXPECT_EQ(method(id), 1);
      EXPECT_EQ(storedBytes(id), original);
      EXPECT_FALSE(QFile::exists(home.file(name)));
    }
    // A name starting with a dot is a temporary file; none may survive a failed step.
    for (const QString& left : folderFiles()) EXPECT_FALSE(left.startsWith(u'.')) << left.toStdString();
    // Removed so the next pass starts with an empty folder.
    QFile::remove(home.file(name));
  }
}

TEST_F(FileStorageTest, FalseExtensionRoundTripAndFailedCatalogUpdateRenamesBack) {
  // ".jpeg" must be an image here as well.
  TFormatRecord images;
  // Only pictures get the false extension (notes.txt below stays linked), so .jpeg is made an
  // image extension here.
  images.extensions = QStringLiteral("*.jpg;*.jpeg;*.png;");
  formats.setFormatRecord(VKLType::Image, images);
  formats.setFalseExtension(QStringLiteral(".vkl"));
  const qint64 id = catalogued(QStringLiteral("Beach.jpeg"), pictureBytes());
  ASSERT_GE(id, 0);
  TFileStorage storage(data());
  storage.setCollectMessages(true);

  // Failing the disk rename must keep both the file and the catalog's Filename at Beach.jpeg.
  storage.setFaultHook([](Step step) {
    return step == Step::DiskRenamed ? TStatus::ioError(QStringLiteral("injected")) : TStatus::ok();
  });
  EXPECT_FALSE(storage.changeStorageMethod(id, TFileStorage::kFalseExtension).isOk());
  EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("Beach.jpeg")});
  EXPECT_EQ(data().fileEntry(id)->Filename, QStringLiteral("Beach.jpeg"));

  storage.setFaultHook({});
  // Without the hook the file becomes Beach.vkl and the method 2.
  ASSERT_TRUE(storage.changeStorageMethod(id, TFileStorage::kFalseExtension).isOk());
  EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("Beach.vkl")});
  EXPECT_EQ(method(id), 2);
  storage.setFaultHook([](Step step) {
    return step == Step::DiskRenamed ? TStatus::ioError(QStringLiteral("injected")) : TStatus::ok();
  });
  // Turning back fails at the same rename and leaves the entry hidden as it was.
  EXPECT_FALSE(storage.changeStorageMethod(id, TFileStorage::kLinked).isOk());
  EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("Beach.vkl")});
  EXPECT_EQ(method(id), 2);
  storage.setFaultHook({});
  // The true extension comes back as it was spelled (Linux names are case-sensitive).
  storage.setAfterInsertion(TFileStorage::kRenameOriginal);
  // Storing from the false extension puts the remembered .jpeg back into Filename rather than a
  // lower-case or guessed one.
  ASSERT_TRUE(storage.changeStorageMethod(id, TFileStorage::kStored).isOk());
  EXPECT_EQ(data().fileEntry(id)->Filename, QStringLiteral("Beach.jpeg"));
  EXPECT_EQ(storedBytes(id), original);
  // From stored, asking for the false extension extracts the bytes first, then renames, and the
  // blob row goes.
  ASSERT_TRUE(storage.changeStorageMethod(id, TFileStorage::kFalseExtension).isOk());  // extract, then hide
  EXPECT_EQ(method(id), 2);
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("Beach.vkl"))), original);
  EXPECT_EQ(count("SELECT COUNT(*) FROM vkl_file_blob"), 0);
}

TEST_F(FileStorageTest, ConversionEdgeCases) {
  TFileStorage storage(data());
  storage.setCollectMessages(true);

  // A text file asked for a false extension stays linked.
  const qint64 text = catalogued(QStringLiteral("notes.txt"), "some notes");
  // The call still succeeds, so a batch is not stopped by a file that cannot be hidden.
  EXPECT_TRUE(storage.changeStorageMethod(text, TFileStorage::kFalseExtension).isOk());
  EXPECT_EQ(method(text), 0);
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("notes.txt"))));

  // A linked entry whose name has the false extension counts as hidden.
  const qint64 hidden = catalogued(QStringLiteral("p.vkl"), pictureBytes());
  (void)data().db().execute(QStringLiteral("UPDATE vkl_file SET VKLFileType = 1, OriginalExtension = '.png' WHERE FileID = ?"), hidden);
  EXPECT_TRUE(storage.changeStorageMethod(hidden, TFileStorage::kLinked).isOk());
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("p.png"))));

  // An entry marked stored without bytes is reported and the batch goes on.
  const qint64 empty = catalogued(QStringLiteral("gone.jpg"), "x");
  (void)data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), empty);
  // The call returns ok and only adds a line to the report.
  EXPECT_TRUE(storage.changeStorageMethod(empty, TFileStorage::kLinked).isOk());
  EXPECT_TRUE(storage.report().last().contains(u"does not appear to be stored")) << storage.report().join(u'\n').toStdString();

  // Storing with "rename" when photo.~jp exists keeps the stored copy and refuses the rename.
  const qint64 photo = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  // A file already holds the name the rename would use; it must not be overwritten.
  TestFiles::write(home.file(QStringLiteral("photo.~jp")), "someone else's");
  storage.setAfterInsertion(TFileStorage::kRenameOriginal);
  // The store still succeeds, photo.jpg stays in place, and the refusal appears in the report.
  EXPECT_TRUE(storage.store(photo).isOk());
  EXPECT_EQ(method(photo), 1);
  EXPECT_TRUE(storage.report().last().contains(u"already exists"));
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo.~jp"))), QByteArray("someone else's"));
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("photo.jpg"))));
}

TEST_F(FileStorageTest, ExtractionNeverReplacesAFile) {
  const qint64 id = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  TFileStorage storage(data());
  ASSERT_TRUE(storage.store(id).isOk());
  TestFiles::write(home.file(QStringLiteral("photo.jpg")), "a newer photo.jpg");

  // The prompter is told to answer No to a message mentioning "already exists"; extract then
  // returns Exists and changes nothing.
  prompter.expect(QStringLiteral("already exists"), TPrompter::Reply::No);
  EXPECT_EQ(storage.extract(id).code(), TStatus::Code::Exists);
  EXPECT_EQ(method(id), 1);
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo.jpg"))), QByteArray("a newer photo.jpg"));

  // Answering Yes to the offered name photo_2.jpg extracts there and records that name in the
  // catalog, leaving the newer photo.jpg alone.
  prompter.expect(QStringLiteral("photo_2.jpg"), TPrompter::Reply::Yes);
  ASSERT_TRUE(storage.extract(id).isOk());
  EXPECT_EQ(data().fileEntry(id)->Filename, QStringLiteral("photo_2.jpg"));
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo_2.jpg"))), original);
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo.jpg"))), QByteArray("a newer photo.jpg"));
}

TEST_F(FileStorageTest, ExtractsIntoAnotherFolderAndCataloguesIt) {
  const qint64 id = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  TFileStorage storage(data());
  storage.setAfterInsertion(TFileStorage::kRenameOriginal);
  ASSERT_TRUE(storage.store(id).isOk());
  QDir().mkpath(home.file(QStringLiteral("out")));
  // Extracting into another folder also moves the catalog entry to that folder.
  ASSERT_TRUE(storage.extract(id, home.file(QStringLiteral("out"))).isOk());
  EXPECT_EQ(data().fileIDToFullName(id), home.file(QStringLiteral("out/photo.jpg")));
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("out/photo.jpg"))), original);
}

TEST_F(FileStorageTest, AnOriginalLeftOnDiskIsLinkedAgainWithoutACopy) {
  const qint64 id = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  TFileStorage storage(data());
  // With no after-insertion option set, the original file remains beside the stored copy.
  ASSERT_TRUE(storage.store(id).isOk());  // the original stays
  // The file on disk holds the stored bytes, so extract links to it with no prompt and writes no
  // second copy.
  ASSERT_TRUE(storage.extract(id).isOk());  // no question: it holds the stored bytes
  EXPECT_EQ(method(id), 0);
  EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("photo.jpg")});
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("photo.jpg"))), original);
}

TEST_F(FileStorageTest, RefusesFilesOverTheCatalogsLimit) {
  const qint64 id = catalogued(QStringLiteral("big.jpg"), pictureBytes());
  // Limits SQLite values to 100 KB, below the 300 KB picture, so the blob cannot be written.
  sqlite3_limit(data().db().handle(), SQLITE_LIMIT_LENGTH, 100 * 1024);
  TFileStorage storage(data());
  storage.setCollectMessages(true);
  // The trash option is set so the check below shows the original is not touched when the store is
  // refused.
  storage.setAfterInsertion(TFileStorage::kTrashOriginal);
  const TStatus status = storage.store(id);
  EXPECT_EQ(status.code(), TStatus::Code::Invalid);
  EXPECT_TRUE(status.message().contains(u"too large")) << status.message().toStdString();
  EXPECT_EQ(method(id), 0);
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("big.jpg"))), original);
}

TEST_F(FileStorageTest, AFullDiskWhileExtractingKeepsTheStoredCopy) {
  const qint64 id = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  TFileStorage storage(data());
  storage.setCollectMessages(true);
  ASSERT_TRUE(storage.store(id).isOk());
  QFile::remove(home.file(QStringLiteral("photo.jpg")));
  // Checkpointing with TRUNCATE moves the stored bytes into the main catalog file and empties the
  // write-ahead log before the file-size limit is lowered.
  ASSERT_TRUE(data().db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isOk());

  // A file-size limit makes writes fail as on a full disk.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 64 KB is well under the 300 KB picture, so the extracted file cannot be written in full.
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const TStatus status = storage.extract(id);
  // The limit and the signal handler are restored right after the call, before any assertion can
  // leave early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(status.isOk());
  EXPECT_TRUE(status.message().contains(u"sufficient disk space")) << status.message().toStdString();
  EXPECT_EQ(method(id), 1);
  EXPECT_EQ(storedBytes(id), original);
  // The partial file must be gone and the entry still stored with its blob.
  EXPECT_FALSE(folderFiles().contains(QStringLiteral("photo.jpg")));
  for (const QString& left : folderFiles()) EXPECT_FALSE(left.startsWith(u'.')) << left.toStdString();
}

TEST_F(FileStorageTest, TemporaryCopiesArePrivateAndNeverShared) {
  const qint64 id = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  TFileStorage storage(data());
  ASSERT_TRUE(storage.store(id).isOk());
  QString first;
  QString second;
  // Each call writes a fresh temporary copy of the blob and returns its path.
  ASSERT_TRUE(storage.extractTemporaryBlob(id, first).isOk());
  ASSERT_TRUE(storage.extractTemporaryBlob(id, second).isOk());
  EXPECT_TRUE(first.startsWith(TTempFolder::path()));
  EXPECT_TRUE(first.endsWith(u"/~photo.jpg"));
  // The second copy gets _2 added instead of reusing or overwriting the first.
  EXPECT_TRUE(second.endsWith(u"/~photo_2.jpg")) << second.toStdString();
  EXPECT_EQ(TestFiles::read(second), original);
  // The temporary copy must be unreadable by group and others.
  EXPECT_EQ(QFileInfo(first).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(FileStorageTest, LoadsThatFailSaySo) {
  const qint64 text = catalogued(QStringLiteral("notes.txt"), "not a picture");
  TFileStorage storage(data());
  ASSERT_TRUE(storage.store(text).isOk());
  QImage image;
  // A stored text file cannot be decoded, so loading it as an image fails.
  EXPECT_FALSE(storage.loadBlobToImage(text, image).isOk());
  const qint64 linked = catalogued(QStringLiteral("photo.jpg"), pictureBytes());
  // A linked entry has no blob row, so the result is NotFound.
  EXPECT_EQ(storage.loadBlobToImage(linked, image).code(), TStatus::Code::NotFound);

  // An edited picture replaces the stored bytes; a failing read leaves the old ones.
  const QString edited = file(QStringLiteral("edited.png"));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(edited));
  // loadBlobFromFile replaces the stored bytes with the file's; the red pixel shows the new
  // picture is what is stored.
  ASSERT_TRUE(storage.loadBlobFromFile(text, edited).isOk());
  ASSERT_TRUE(storage.loadBlobToImage(text, image).isOk());
  EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::red));
  storage.setCollectMessages(true);
  // Reading a missing file fails, and the stored bytes must still be the edited picture's.
  EXPECT_FALSE(storage.loadBlobFromFile(text, home.file(QStringLiteral("missing.png"))).isOk());
  EXPECT_EQ(storedBytes(text), TestFiles::read(edited));
}

// ru_maxrss is the peak resident size, in kilobytes on Linux; it only ever grows.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(FileStorageTest, A200MegabyteFilePassesThroughBoundedMemory) {
  const QString name = home.file(QStringLiteral("video.jpg"));
  {
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray piece(1 << 20, '\0');
    // 200 pieces of 1 MiB, each filled with its index and with a first byte of index * 7, so
    // pieces in the wrong order or repeated change the content check.
    for (int i = 0; i < 200; ++i) {
      piece.fill(static_cast<char>(i));
      piece[0] = static_cast<char>(i * 7);
      ASSERT_EQ(out.write(piece), piece.size());
    }
  }
  TBlobStream::TContentCheck before;
  // The content check taken before storing is compared with the one after extraction.
  ASSERT_TRUE(TBlobStream::checkFile(name, before).isOk());
  const qint64 id = insert(name);
  const long startKb = peakKilobytes();

  TFileStorage storage(data());
  ASSERT_TRUE(storage.store(id).isOk());
  QFile::remove(name);
  // 200 << 20 is 209,715,200 bytes, the whole file.
  EXPECT_EQ(storage.getblobsize(id), 200 << 20);
  ASSERT_TRUE(storage.extract(id).isOk());

  // Neither direction holds the file in memory: the peak grows by far less than its size.
  EXPECT_LT(peakKilobytes() - startKb, 64 * 1024);
  TBlobStream::TContentCheck after;
  ASSERT_TRUE(TBlobStream::checkFile(name, after).isOk());
  EXPECT_EQ(after, before);
  EXPECT_EQ(method(id), 0);
}

}  // namespace
