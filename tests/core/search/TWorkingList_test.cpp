/*
 * Tests TWorkingList, an ordered list of files kept in a TdmTempDB table, along with the
 * TWorkingTableModel view over it. The helpers build a format registry that knows jpg and png as
 * images and mp3 as sounds, make entries of size 10, and flatten a list into path+filename strings
 * so that contents and order can be compared. The tests cover favorites editing with scripted
 * prompts, the fields filled in on add, type filtering, jumping by first letter, the table model,
 * dropping missing files with faked volume answers, and parsing stored BLOB# lines against a
 * catalog.
 */
#include "search/TWorkingList.h"
#include "search/TWorkingTableModel.h"

#include "formats/TFormatRegistry.h"
#include "platform/TVolumes.h"
#include "search/TFileTypeFilter.h"

#include "CatalogFixture.h"
#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Registry in which .jpg and .png count as images and .mp3 as a sound; any other extension, such
// as .doc, is unsupported.
TFormatRegistry imagesAndSounds() {
  return TestFiles::formats({{VKLType::Image, "*.jpg;*.png;"}, {VKLType::Sound, "*.mp3;"}});
}

TWorkingEntry file(const QString& folder, const QString& name) {
  TWorkingEntry e;
  e.Path = folder;
  e.Filename = name;
  e.FileSize = 10;
  return e;
}

// Joins each entry's Path and Filename in list order, for example "/p/" + "a.jpg" gives
// "/p/a.jpg".
QStringList listed(TWorkingList& list) {
  QStringList result;
  for (const TWorkingEntry& e : list.entries()) result.append(e.Path + e.Filename);
  return result;
}

// The favorites list a.jpg, b.jpg, c.jpg in /p (keys 1, 2, 3); each case
// starts from it and names what the list holds afterwards.
TEST(WorkingList, OperationsOnTheFavoritesList) {
  const TFormatRegistry formats = imagesAndSounds();
  const QStringList start{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
  const struct {
    const char* what;
    // Some cases script the prompter before they act; the others ignore it.
    std::function<TStatus(TWorkingList&, TScriptedPrompter&)> run;
    TStatus::Code code;
    QStringList after;
  } cases[] = {
      {"the same file added twice (folder without its slash)",
       [](TWorkingList& l, TScriptedPrompter& p) { return l.addFavorite(file("/p", "b.jpg"), -1, p); },
       TStatus::Code::Exists, start},
      {"names compare exactly", [](TWorkingList& l, TScriptedPrompter& p) { return l.addFavorite(file("/p/", "B.jpg"), -1, p); },
       TStatus::Code::Ok, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/B.jpg"}},
      {"inserted before the second", [](TWorkingList& l, TScriptedPrompter& p) { return l.addFavorite(file("/q/", "d.png"), 2, p); },
       TStatus::Code::Ok, {"/p/a.jpg", "/q/d.png", "/p/b.jpg", "/p/c.jpg"}},
      {"unsupported format, answered No",
       [](TWorkingList& l, TScriptedPrompter& p) {
         p.expect(QStringLiteral("The file, notes.doc, is not a supported format."), TPrompter::Reply::No);
         return l.addFavorite(file("/p/", "notes.doc"), -1, p);
       },
       TStatus::Code::Invalid, start},
      {"unsupported format, answered Yes",
       [](TWorkingList& l, TScriptedPrompter& p) {
         p.expect(QStringLiteral("not a supported format"), TPrompter::Reply::Yes);
         return l.addFavorite(file("/p/", "notes.doc"), -1, p);
       },
       TStatus::Code::Ok, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/notes.doc"}},
      {"a rename onto a listed name leaves one entry",
       [](TWorkingList& l, TScriptedPrompter&) { return l.rename(1, {}, QStringLiteral("b.jpg")); },
       TStatus::Code::Ok, {"/p/b.jpg", "/p/c.jpg"}},
      {"a move into another folder", [](TWorkingList& l, TScriptedPrompter&) { return l.rename(3, QStringLiteral("/r"), {}); },
       TStatus::Code::Ok, {"/p/a.jpg", "/p/b.jpg", "/r/c.jpg"}},
      {"moving the first up", [](TWorkingList& l, TScriptedPrompter&) { return l.move(1, true); }, TStatus::Code::Failed, start},
      {"moving the last down", [](TWorkingList& l, TScriptedPrompter&) { return l.move(3, false); }, TStatus::Code::Failed, start},
      {"moving the first down", [](TWorkingList& l, TScriptedPrompter&) { return l.move(1, false); }, TStatus::Code::Ok,
       {"/p/b.jpg", "/p/a.jpg", "/p/c.jpg"}},
      {"moving the last up", [](TWorkingList& l, TScriptedPrompter&) { return l.move(3, true); }, TStatus::Code::Ok,
       {"/p/a.jpg", "/p/c.jpg", "/p/b.jpg"}},
      {"removing the middle", [](TWorkingList& l, TScriptedPrompter&) { return l.remove(2); }, TStatus::Code::Ok,
       {"/p/a.jpg", "/p/c.jpg"}},
      {"renaming an entry that is not there", [](TWorkingList& l, TScriptedPrompter&) { return l.rename(9, {}, "x.jpg"); },
       TStatus::Code::NotFound, start},
  };
  // A fresh temp database and list for each case keeps one case's edits out of the next.
  for (const auto& c : cases) {
    TdmTempDB temp;
    TWorkingList list(temp, TdmTempDB::Table::Mode4, formats);
    TScriptedPrompter prompter;
    // mid(3) strips "/p/" off each start name, so the three files are added under "/p/" and get
    // keys 1, 2 and 3 in that order.
    for (const QString& name : start) ASSERT_GT(list.add(file(QStringLiteral("/p/"), name.mid(3))), 0);
    EXPECT_EQ(c.run(list, prompter).code(), c.code) << c.what;
    EXPECT_EQ(listed(list), c.after) << c.what;
  }
}

// add without a position appends; with a key it inserts before that entry. The two results show
// which fields add fills in or resets.
TEST(WorkingList, EntriesCarryTheirSpecialValues) {
  const TFormatRegistry formats = imagesAndSounds();
  TdmTempDB temp;
  TWorkingList list(temp, TdmTempDB::Table::Mode3, formats);
  TWorkingEntry song = file(QStringLiteral("/m"), QStringLiteral("Song.Mp3"));
  song.PathID = 7;
  const qint64 appended = list.add(song);
  const qint64 inserted = list.add(song, appended);
  // The appended copy reads PathID -5 even though song carried 7; only the inserted copy keeps it.
  EXPECT_EQ(list.entry(appended)->PathID, -5) << "appended entries carry no PathID";
  const TWorkingEntry e = *list.entry(inserted);
  EXPECT_EQ(e.PathID, 7);
  EXPECT_EQ(e.Path, QStringLiteral("/m/"));
  // The added path gets a trailing slash, and the extension is stored upper-cased with its dot;
  // the .mp3 sound reads type 4.
  EXPECT_EQ(e.OriginalExtension, QStringLiteral(".MP3"));
  EXPECT_EQ(e.VKLFileType, 4);
  EXPECT_EQ(e.FileID, -5);
  EXPECT_FALSE(e.FileDate.isValid());

  EXPECT_EQ(list.keyOfFullName(QStringLiteral("/m/Song.Mp3")), inserted);
  // The full-name lookup matches case exactly, so the lower-cased name finds nothing and returns
  // -1.
  EXPECT_EQ(list.keyOfFullName(QStringLiteral("/m/song.mp3")), -1);

  // The type filter is an integer code, never read back out of filter text.
  const struct {
    // Filter code 4 passes only type 4; kAllSupported passes supported types but not -1; kAllFiles
    // passes -1 as well.
    int filter;
    int type;
    bool passes;
  } filters[] = {{4, 4, true}, {4, 1, false}, {TFileTypeFilter::kAllSupported, 1, true},
                 {TFileTypeFilter::kAllSupported, -1, false}, {TFileTypeFilter::kAllFiles, -1, true}};
  for (const auto& f : filters) EXPECT_EQ(TWorkingList::passesTypeFilter(f.filter, f.type), f.passes) << f.filter << ' ' << f.type;
}

TEST(WorkingList, JumpToLetterStepsThroughNamesWithThatLetter) {
  const TFormatRegistry formats = imagesAndSounds();
  TdmTempDB temp;
  TWorkingList list(temp, TdmTempDB::Table::Mode3, formats);
  // Keys 1 to 4 go to apple, Bird, banana and cat, in that order.
  for (const char* name : {"apple.jpg", "Bird.jpg", "banana.jpg", "cat.jpg"}) list.add(file("/p/", QString::fromLatin1(name)));
  // The letter matches either case: from key 1, 'b' finds Bird (2), from 2 'B' finds banana (3),
  // and from 3 the search wraps back to 2.
  EXPECT_EQ(list.jumpToLetter(u'b', 1), 2);
  EXPECT_EQ(list.jumpToLetter(u'B', 2), 3);
  EXPECT_EQ(list.jumpToLetter(u'b', 3), 2) << "past the last one: back to the first";
  EXPECT_EQ(list.jumpToLetter(u'z', 1), -1);
}

TEST(WorkingList, TheTableModelShowsTheListInItsOrder) {
  const TFormatRegistry formats = imagesAndSounds();
  TdmTempDB temp;
  TWorkingList list(temp, TdmTempDB::Table::Mode4, formats);
  for (const char* name : {"a.jpg", "b.jpg"}) list.add(file("/p/", QString::fromLatin1(name)));
  // The model reads the list as it is at construction; refresh() picks up later changes.
  TWorkingTableModel model(list);
  ASSERT_EQ(model.rowCount(), 2);
  // Moving key 2 up puts b.jpg in row 0, so rows and keys no longer match: row 0 holds key 2 and
  // key 1 sits in row 1.
  ASSERT_TRUE(list.move(2, true));
  model.refresh();
  EXPECT_EQ(model.data(model.index(0, TWorkingTableModel::Filename)).toString(), QStringLiteral("b.jpg"));
  EXPECT_EQ(model.keyAt(0), 2);
  EXPECT_EQ(model.rowOfKey(1), 1);
  EXPECT_EQ(model.data(model.index(1, TWorkingTableModel::Path)).toString(), QStringLiteral("/p/"));
  // A row past the end gives an invalid QVariant.
  EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
}

// Files that are gone leave the list only where the folder is there on a
// fixed local volume.
TEST(WorkingList, CleaningKeepsEntriesOnVolumesThatAreNotThere) {
  // Fake volumes report every folder as readable, and only the one folder given as removable.
  class TFakeVolumes final : public TVolumes {
  public:
    QString removableFolder;
    TVolumeInfo volumeOf(const QString& folder) const override {
      TVolumeInfo info;
      info.readable = true;
      info.removable = folder == removableFolder;
      return info;
    }
  };
  TTestDir dir;
  TestFiles::write(dir.file(QStringLiteral("here/kept.jpg")), "x");
  TestFiles::write(dir.file(QStringLiteral("card/other.jpg")), "x");
  const TFormatRegistry formats = imagesAndSounds();
  TdmTempDB temp;
  TWorkingList list(temp, TdmTempDB::Table::Mode4, formats);
  list.add(file(dir.file(QStringLiteral("here")), QStringLiteral("kept.jpg")));
  list.add(file(dir.file(QStringLiteral("here")), QStringLiteral("gone.jpg")));
  list.add(file(dir.file(QStringLiteral("card")), QStringLiteral("gone.jpg")));
  list.add(file(dir.file(QStringLiteral("unmounted")), QStringLiteral("gone.jpg")));
  TWorkingEntry stored = file(QStringLiteral("(Current Database)"), QStringLiteral("blob.jpg"));
  stored.StorageMethod = 1;
  // StorageMethod 1 marks an entry stored in the catalog, under the "(Current Database)"
  // pseudo-folder.
  list.add(stored);

  TFakeVolumes volumes;
  volumes.removableFolder = dir.file(QStringLiteral("card/"));
  // Only here/gone.jpg goes: its folder exists on a fixed volume. The card entry sits on the
  // removable folder, unmounted/ does not exist, and the stored entry has no disk folder.
  EXPECT_EQ(list.cleanMissing(volumes), 1);
  EXPECT_EQ(listed(list), (QStringList{dir.file("here/kept.jpg"), dir.file("card/gone.jpg"), dir.file("unmounted/gone.jpg"),
                                       "(Current Database)blob.jpg"}));
  // A folder deleted from a disk that is there goes; one whose disk is
  // absent stays.
  list.add(file(dir.file(QStringLiteral("deleted/below")), QStringLiteral("gone.jpg")));
  // The predicate answers true only for the unmounted folder, which keeps that entry;
  // deleted/below is answered false and is the one entry removed.
  EXPECT_EQ(list.cleanMissing(volumes, [&](const QString& folder) { return folder.contains(u"unmounted"); }),
            1);
  EXPECT_EQ(listed(list), (QStringList{dir.file("here/kept.jpg"), dir.file("card/gone.jpg"),
                                       dir.file("unmounted/gone.jpg"), "(Current Database)blob.jpg"}));
}

// Uses the catalog fixture so that stored lines can be matched against a real catalog's files.
class WorkingListStored : public CatalogFixture {};

TEST_F(WorkingListStored, StoredLinesOfThisAndOtherCatalogs) {
  create(QStringLiteral("Holiday"), true);
  const QList<TdmCatalogData::TFileEntry> files = entries();
  ASSERT_FALSE(files.isEmpty());
  const TdmCatalogData::TFileEntry& first = files.first();
  const struct {
    QString line;
    bool parsed;
    QString path;
    qint64 size;
  } cases[] = {
      {QStringLiteral("BLOB#%1/%2").arg(first.FileID).arg(first.Filename.toUpper()), true, "(Current Database)", first.FileSize},
      {QStringLiteral("BLOB#%1/other.jpg").arg(first.FileID), true, "(Different Database)", -9},
      {QStringLiteral("BLOB#999999/x.jpg"), true, "(Different Database)", -9},
      {QStringLiteral("BLOB#x/x.jpg"), true, "(Different Database)", -9},
      {QStringLiteral("blob#%1/%2").arg(first.FileID).arg(first.Filename), true, "(Current Database)", first.FileSize},
      {QStringLiteral("BLOB#no-slash.jpg"), true, "(Different Database)", -9},
      {QStringLiteral("BLOB#5/"), false, {}, 0},
      {QStringLiteral("/p/a.jpg"), false, {}, 0},
  };
  for (const auto& c : cases) {
    // The catalog passed in is the one the ID and name are looked up in.
    const auto e = TWorkingList::storedEntry(c.line, &data());
    ASSERT_EQ(e.has_value(), c.parsed) << c.line.toStdString();
    if (!e) continue;
    EXPECT_EQ(e->Path, c.path) << c.line.toStdString();
    EXPECT_EQ(e->FileSize, c.size) << c.line.toStdString();
    EXPECT_EQ(e->StorageMethod, 1);
  }
}

}  // namespace
