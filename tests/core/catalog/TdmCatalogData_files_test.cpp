/*
 * Tests how the catalog data module catalogues single files. Insertion fills the entry from the
 * file's name, size, checksum and date, and adds keywords from the name, the folder's defaults,
 * IPTC tags or ID3 tags. It also asks what to do with a file outside the source folders. Other
 * tests cover what is kept out, removing entries whose content is stored in the catalog,
 * descriptions and custom fields, the two numberings of record actions, and the default checksum
 * settings.
 */
#include "RecordsFixture.h"

#include "catalog/TDBRecordAction.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <exiv2/exiv2.hpp>

// Adds nothing to RecordsFixture; it only names the test group.
class FileRecords : public RecordsFixture {};

TEST_F(FileRecords, InsertionAsksForTheFolderThenFillsTheEntry) {
  const QString name = file(QStringLiteral("pics/My Summer Holiday.jpg"), "0123456789");
  setting(TRecordSettingNames::kCreateCheckSumOnInsert, true);
  setting(TRecordSettingNames::kAddFilenameAsKeywords, true);
  // Choice 0 catalogues the file where it lies, as the lookup by its original name shows; choice 1
  // moves it instead.
  prompter.expectChoice(QStringLiteral("which is not included in your source folders"), 0);
  ASSERT_TRUE(data().insertFileIntoDB(name));
  const qint64 id = data().fullNameToFileID(name);
  ASSERT_GT(id, 0);
  const auto entry = data().fileEntry(id);
  EXPECT_EQ(entry->Filename, QStringLiteral("My Summer Holiday.jpg"));
  // The original extension is kept upper-cased with its dot, so ".jpg" becomes ".JPG".
  EXPECT_EQ(entry->OriginalExtension, QStringLiteral(".JPG"));
  EXPECT_EQ(entry->VKLFileType, 1);
  EXPECT_EQ(entry->FileSize, 10);
  EXPECT_EQ(entry->FileChecksum, data().generateFileCheckSum(name));
  EXPECT_TRUE(entry->FileDate.isValid());
  EXPECT_TRUE(entry->KeywordAssigned);
  QStringList names;
  for (const auto& row : catalogKeywords().fileKeywords(id)) names << row.KeywordName;
  // Keywords come back sorted, and "My" is not among them.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Holiday"), QStringLiteral("Summer")}));

  // Twice: reported, no second row. Another letter case is another file.
  ASSERT_TRUE(data().insertFileIntoDB(name));
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("has already been entered")));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 1);
  const QString upper = file(QStringLiteral("pics/My Summer Holiday.JPG"));
  ASSERT_TRUE(data().insertFileIntoDB(upper));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 2);
}

// The cases show that not every word is taken: IMG, 2003, from, the, and, and single letters give
// no keyword; the rest come back sorted.
TEST_F(FileRecords, FileNameWordsBecomeKeywords) {
  setting(TRecordSettingNames::kAddFilenameAsKeywords, true);
  const struct {
    const char* name;
    QStringList keywords;
  } cases[] = {
      {"IMG.jpg", {}},
      {"2003 Party Time.jpg", {"Party", "Time"}},
      {"Walk from the Hill and Sea.jpg", {"Hill", "Sea", "Walk"}},
      {"a b.jpg", {}},
  };
  for (const auto& c : cases) {
    const qint64 id = insert(file(QStringLiteral("words/") + QString::fromLatin1(c.name)));
    QStringList names;
    for (const auto& row : catalogKeywords().fileKeywords(id)) names << row.KeywordName;
    EXPECT_EQ(names, c.keywords) << c.name;
  }
}

TEST_F(FileRecords, FilesThatAreNotCataloguedStayOut) {
  (void)data().insertpath(home.path());
  // A category that is not catalogued: no row, no message, false.
  EXPECT_FALSE(data().insertFileIntoDB(file(QStringLiteral("song.mp3")), -1, true, false));
  // An unknown type: reported; Cancel stops the run.
  prompter.expect(QStringLiteral("is not a supported type"), TPrompter::Reply::Cancel)
      .expect(QStringLiteral("is not a supported type"), TPrompter::Reply::Ok);
  // Cancel makes the call return false; Ok on the same file lets it return true, though nothing is
  // stored either time.
  EXPECT_FALSE(data().insertFileIntoDB(file(QStringLiteral("notes.xyz"))));
  EXPECT_TRUE(data().insertFileIntoDB(file(QStringLiteral("notes.xyz"))));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 0);
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(FileRecords, AFileMovedIntoASourceFolderIsCataloguedUnderItsNewName) {
  ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("library"))));
  // insertpath returns the new folder's ID, compared below with the moved entry's PathID.
  const qint64 target = data().insertpath(home.file(QStringLiteral("library/")));
  const QString loose = file(QStringLiteral("inbox/new.jpg"));
  prompter.expectChoice(QStringLiteral("which is not included in your source folders"), 1);  // move to library
  ASSERT_TRUE(data().insertFileIntoDB(loose));
  // The file is moved, not copied: nothing is left at the old path.
  EXPECT_FALSE(QFileInfo::exists(loose));
  const qint64 id = data().fullNameToFileID(home.file(QStringLiteral("library/new.jpg")));
  ASSERT_GT(id, 0);
  EXPECT_EQ(data().fileEntry(id)->PathID, target);
}

TEST_F(FileRecords, DefaultKeywordsOfTheFolderComeWithEveryNewFile) {
  const qint64 pathID = data().insertpath(home.file(QStringLiteral("trip/")));
  const qint64 keyword = catalogKeywords().insertnewKeyword_ID(QStringLiteral("Trip"), QStringLiteral("Events"), false);
  // Default keywords are tied to the folder's PathID, so every file later inserted under trip/
  // gets them.
  ASSERT_TRUE(catalogKeywords().addDefaultKeywordsToPathID(pathID, keyword));
  const qint64 id = insert(file(QStringLiteral("trip/a.jpg")));
  ASSERT_EQ(catalogKeywords().fileKeywords(id).size(), 1);
  EXPECT_TRUE(data().fileEntry(id)->KeywordAssigned);
}

TEST_F(FileRecords, RemovingAStoredEntryPutsItsContentBackFirst) {
  const QString name = file(QStringLiteral("kept/a.jpg"), "original bytes");
  const qint64 id = insert(name);
  const qint64 keyword = catalogKeywords().insertnewKeyword_ID(QStringLiteral("Kept"), {}, false);
  ASSERT_TRUE(catalogKeywords().assignKeywordIDToFileID(id, keyword));
  // Turns the entry into a stored one by hand: StorageMethod is set to 1 and its bytes go into
  // vkl_file_blob.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), id));
  ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (?, ?)"), id,
                                  QByteArray("original bytes")));

  // The disk file is in the way: the entry, its content and its keywords stay.
  EXPECT_FALSE(data().removeFileRecord_FileID(id));
  EXPECT_TRUE(data().fileEntry(id).has_value());
  EXPECT_EQ(catalogKeywords().fileKeywords(id).size(), 1);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file_blob"), 1);

  ASSERT_TRUE(QFile::remove(name));
  // With the path free, the content is written back, then the entry, its keyword links and its
  // blob are deleted; the sum of the three counts must be zero.
  EXPECT_TRUE(data().removeFileRecord_FileID(id));
  EXPECT_EQ(TestFiles::read(name), QByteArray("original bytes"));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file") + count("SELECT count(*) FROM vkl_link") +
                count("SELECT count(*) FROM vkl_file_blob"),
            0);
}

TEST_F(FileRecords, AStoredEntryWhoseDeletionFailsCanStillBeRemovedLater) {
  const QString name = file(QStringLiteral("kept/b.jpg"), "stored bytes");
  const qint64 id = insert(name);
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), id));
  ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (?, ?)"), id,
                                  QByteArray("stored bytes")));
  ASSERT_TRUE(QFile::remove(name));
  // A temporary trigger aborts every delete from vkl_file, forcing the failure after the content
  // was written back.
  ASSERT_TRUE(data().db().exec(QStringLiteral(
      "CREATE TEMP TRIGGER block BEFORE DELETE ON vkl_file BEGIN SELECT RAISE(ABORT, 'blocked'); END")));

  // The content is back on disk, the deletion fails: the entry now names that file.
  EXPECT_FALSE(data().removeFileRecord_FileID(id));
  EXPECT_EQ(TestFiles::read(name), QByteArray("stored bytes"));
  ASSERT_TRUE(data().fileEntry(id).has_value());
  // StorageMethod 0 is what lets the later removal succeed; a stored entry would stop at the file
  // already on disk.
  EXPECT_EQ(data().fileEntry(id)->StorageMethod, 0);

  ASSERT_TRUE(data().db().exec(QStringLiteral("DROP TRIGGER block")));
  EXPECT_TRUE(data().removeFileRecord_FileID(id));
  EXPECT_FALSE(data().fileEntry(id).has_value());
  // The written-back file stays on disk after the entry goes.
  EXPECT_EQ(TestFiles::read(name), QByteArray("stored bytes"));
}

TEST_F(FileRecords, DescriptionsDatesAndCustomFields) {
  const qint64 id = insert(file(QStringLiteral("d/a.jpg")));
  ASSERT_TRUE(data().assignDescriptionToFileid(id, QStringLiteral("first"), false));
  // With true, the new text is appended after a line break: "first" then "second" gives
  // "first\nsecond".
  ASSERT_TRUE(data().assignDescriptionToFileid(id, QStringLiteral("second"), true));
  EXPECT_EQ(data().getDescription(id), QStringLiteral("first\nsecond"));
  const QDateTime when(QDate(2003, 7, 1), QTime(12, 30));
  ASSERT_TRUE(data().assignFileDateToFileID(id, when));
  EXPECT_EQ(data().fileEntry(id)->FileDate, when);

  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")));
  // A field not registered (Camera) is still stored, and one with an empty value (Empty) is
  // dropped.
  ASSERT_TRUE(data().assignFieldsToFileID(id, {{QStringLiteral("Place"), QStringLiteral("Rome")},
                                               {QStringLiteral("Camera"), QStringLiteral("X100")},
                                               {QStringLiteral("Empty"), QString()}}));
  const TdmCatalogData::TFieldGrid expected = {{QStringLiteral("Place"), QStringLiteral("Rome")},
                                              {QStringLiteral("Camera"), QStringLiteral("X100")}};
  EXPECT_EQ(data().getCurrentFields(id, false), expected);
  // With true, the result is the registered field list with blank values, here only Place.
  EXPECT_EQ(data().getCurrentFields(id, true), (TdmCatalogData::TFieldGrid{{QStringLiteral("Place"), QString()}}));
  // A name containing '=' or a value with a line break is refused, and the fields stored before
  // stay as they were.
  for (const auto& bad : {TdmCatalogData::TFieldGrid{{QStringLiteral("a=b"), QStringLiteral("v")}},
                          TdmCatalogData::TFieldGrid{{QStringLiteral("Place"), QStringLiteral("two\nlines")}}}) {
    EXPECT_FALSE(data().assignFieldsToFileID(id, bad));
    EXPECT_EQ(data().getCurrentFields(id, false), expected);
  }
}

TEST_F(FileRecords, TheRecordActionNumberingsNeverMix) {
  using namespace TDBRecordActions;
  // Each action must survive both round trips, through the settings number and through the dialog
  // result number.
  for (const TDBRecordAction action :
       {TDBRecordAction::Insert, TDBRecordAction::Move, TDBRecordAction::Keep, TDBRecordAction::Remove}) {
    TDBRecordAction back{};
    EXPECT_EQ(fromSetting(toSetting(action)), action);
    ASSERT_TRUE(fromDialogResult(toDialogResult(action), back));
    EXPECT_EQ(back, action);
  }
  // The numberings differ: Insert is 0 as a setting but 2 as a dialog result, so a value from one
  // must never be read as the other.
  EXPECT_EQ(toSetting(TDBRecordAction::Insert), 0);
  EXPECT_EQ(toDialogResult(TDBRecordAction::Insert), 2);

  const QString name = file(QStringLiteral("r/a.jpg"));
  TFileRecord record;
  data().setFileRecordByFileName(record, name, true);
  EXPECT_FALSE(record.InDatabase);
  record.FileID = insert(name);
  // "Always" with the stored 3 removes the entry, and only that.
  settings.writeInt({}, QString::fromLatin1(TRecordSettingNames::kDefaultDBRecordAction), 3);
  setting(TRecordSettingNames::kAlwaysDoDefaultDBRecordAction, true);
  const auto action = data().getActionForExistingDBRecord(record, home.file(QStringLiteral("r/b.jpg")));
  ASSERT_EQ(action, TDBRecordAction::Remove);
  // Applying the default always shows no dialog.
  EXPECT_TRUE(dialogs.records.isEmpty());
  // The dialog's "move" is stored as the setting's 1.
  setting(TRecordSettingNames::kAlwaysDoDefaultDBRecordAction, false);
  dialogs.recordAnswer = {true, TDBRecordAction::Move, false};
  ASSERT_EQ(data().getActionForExistingDBRecord(record, home.file(QStringLiteral("r/b.jpg"))), TDBRecordAction::Move);
  // The dialog opens on the stored default, Remove. After Move is carried out, the setting holds
  // 1, Move's settings number, and the entry is renamed to b.jpg.
  EXPECT_EQ(dialogs.records.first().preselected, TDBRecordAction::Remove);
  ASSERT_TRUE(data().doActionForExistingDBRecord(record, home.file(QStringLiteral("r/b.jpg")), TDBRecordAction::Move));
  EXPECT_EQ(settings.readInt({}, QString::fromLatin1(TRecordSettingNames::kDefaultDBRecordAction), -1), 1);
  EXPECT_EQ(data().fileEntry(record.FileID)->Filename, QStringLiteral("b.jpg"));
}

TEST_F(FileRecords, IptcCaptionAndKeywordsComeWithAPicture) {
  const QString name = home.file(QStringLiteral("iptc/tagged.jpg"));
  ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("iptc"))));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(name, "JPEG"));
  {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(name).toStdString());
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Caption"] = "Boats\rat dusk";
    Exiv2::Value::AutoPtr keyword = Exiv2::Value::create(Exiv2::string);
    for (const char* word : {"Harbour", "Night"}) {
      keyword->read(word);
      // Each keyword is added as its own repeated IPTC dataset, not as one joined string.
      iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), keyword.get());
    }
    image->setIptcData(iptc);
    // The block ends the Exiv2 image before insertion reads the file.
    image->writeMetadata();
  }
  setting(TRecordSettingNames::kAddPhotoShopDesc, true);
  const qint64 id = insert(name);
  QStringList names;
  for (const auto& row : catalogKeywords().fileKeywords(id)) names << row.KeywordName;
  EXPECT_EQ(names, (QStringList{QStringLiteral("Harbour"), QStringLiteral("Night")}));
  // The carriage return in the caption comes back as a space: "Boats\rat dusk" gives "Boats at
  // dusk".
  EXPECT_EQ(data().getDescription(id), QStringLiteral("Boats at dusk"));
  // A damaged picture has no tags and is still catalogued.
  const QString broken = file(QStringLiteral("iptc/broken.jpg"), "\xFF\xD8\xFF\xED garbage");
  EXPECT_GT(insert(broken), 0);
}

TEST_F(FileRecords, Id3TagsOfASongBecomeGroupedKeywords) {
  // A few silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, 417 bytes
  // each) and an ID3v1 trailer: title, artist, album, year, comment, genre.
  QByteArray song;
  for (int i = 0; i < 8; ++i) {
    QByteArray frame(417, '\0');
    frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90', frame[3] = '\x64';
    song += frame;
  }
  // Each ID3v1 field is padded with zero bytes to its fixed width, or cut to it, since the
  // truncate flag is true.
  const auto field = [](const char* text, int size) { return QByteArray(text).leftJustified(size, '\0', true); };
  // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the fixed size of an ID3v1 trailer.
  song += "TAG" + field("Title", 30) + field("The Band", 30) + field("", 30) + field("1969", 4) +
          field("", 30) + QByteArray(1, '\x11');  // genre 17: Rock
  TFormatRecord sounds;
  sounds.extensions = QStringLiteral("*.mp3;");
  // mp3 must be a catalogued Sound extension; otherwise the file would be left out, as song.mp3
  // was in an earlier test.
  formats.setFormatRecord(VKLType::Sound, sounds);
  setting(TRecordSettingNames::kAddMP3Tags2DB, true);

  const qint64 id = insert(file(QStringLiteral("music/song.mp3"), song));
  QStringList keywords;
  // Keywords come out sorted by name with their groups attached; the title does not become a
  // keyword.
  for (const auto& row : catalogKeywords().fileKeywords(id)) keywords << row.KeywordName + u'@' + row.KeywordGroup;
  // The empty album is left out.
  EXPECT_EQ(keywords, (QStringList{QStringLiteral("1969@Year"), QStringLiteral("Rock@Genre"),
                                   QStringLiteral("The Band@Artist")}));
  EXPECT_TRUE(data().fileEntry(id)->KeywordAssigned);
  // A song without any tag is catalogued without keywords.
  EXPECT_TRUE(catalogKeywords().fileKeywords(insert(file(QStringLiteral("music/bare.mp3"), "not a song"))).isEmpty());
}

// With nothing set, insertion makes and checks checksums, as the settings
// table says: the catalog reads the same default as the program.
TEST_F(FileRecords, ChecksumsOnInsertionFollowTheSettingsTableDefaults) {
  const qint64 id = insert(file(QStringLiteral("pics/first.jpg"), "same bytes"));
  // A nonzero checksum shows one was made although the create setting was never written.
  EXPECT_NE(data().db().queryValue(QStringLiteral("SELECT FileChecksum FROM vkl_file WHERE FileID = ?"), id).toLongLong(), 0);
  (void)data().insertFileIntoDB(file(QStringLiteral("pics/second.jpg"), "same bytes"));
  EXPECT_EQ(dialogs.duplicates.size(), 1) << "a duplicate is caught on insertion";
}
