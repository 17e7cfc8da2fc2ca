/*
 * Round-trips settings through file and memory stores and fixes the rule by which reading treats
 * each stored value: lenient and strict booleans, clamped integers, text and colour fallbacks, and
 * defaults that depend on the screen or the open catalog. TSettingsTable supplies the entries and
 * defaults, TSettingsIo::read and write move a whole TSettings between a store and memory, and
 * textOf gives each entry's text form so values of any type compare as strings. Later arguments to
 * write choose whether the media loop is written and let it skip values equal to an as-read copy.
 * Other cases cover resets, the first-start question, the zip password's keyring, grid layouts and
 * case-insensitive names.
 */
#include "app/TSettingsIo.h"
#include "app/TSettingsTable.h"
#include "platform/TKeyring.h"
#include "platform/TSettingsStore.h"

#include "TestFiles.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// A keyring that keeps secrets in memory.
class TMemoryKeyring final : public TKeyring {
 public:
  // Reports itself available so the settings code hands the password to this keyring instead of
  // dropping it.
  bool isAvailable() const override { return true; }
  // QHash::value gives an empty string for a key never written, the same as for a cleared secret.
  QString read(const QString& key) override { return secrets.value(key); }
  // An empty secret removes the key, so a cleared password leaves no entry behind.
  TStatus write(const QString& key, const QString& secret) override {
    if (secret.isEmpty())
      secrets.remove(key);
    else
      secrets.insert(key, secret);
    return TStatus::ok();
  }
  // Public so the tests can inspect exactly which keys the settings code stored.
  QHash<QString, QString> secrets;
};

// The same screen is used for writing and for reading, so limits and defaults that depend on the
// screen agree on both sides.
TSettingsContext bigScreen() {
  TSettingsContext context;
  context.screen = {1920, 1080, 96};
  return context;
}

// Every value changed from its default, inside the limits reading applies.
TSettings everyValueChanged() {
  // Starting from this screen's defaults gives every field a defined value before the loop changes
  // each table entry.
  TSettings settings = TSettingsTable::defaults(bigScreen());
  int i = 0;
  for (const TSettingEntry& entry : TSettingsTable::entries()) {
    // i is bumped before use, so the first entry gets 1 and each entry its own number.
    ++i;
    // entry.field is a variant of pointers to TSettings members; the generic lambda is
    // instantiated for each member type and picks a change by that type.
    std::visit(
        [&](auto member) {
          auto& field = settings.*member;
          using Field = std::remove_cvref_t<decltype(field)>;
          // Bools flip, optional bools alternate by entry position, Range-clamped ints take
          // minimum + 1 so reading does not clamp them, other ints take 150 + i (the third entry
          // gets 153), slideshow mode takes a valid name, other text carries the entry name, a
          // caret and an equals sign, and colours vary only blue as i % 256 to stay within 0 to
          // 255.
          if constexpr (std::is_same_v<Field, bool>)
            field = !field;
          else if constexpr (std::is_same_v<Field, std::optional<bool>>)
            field = (i % 2 == 0);
          else if constexpr (std::is_same_v<Field, int>)
            field = entry.clamp == TClampRule::Range ? entry.minimum + 1 : 150 + i;
          else if constexpr (std::is_same_v<Field, QString>)
            field = entry.rule == TDefaultRule::SlideshowMode
                        ? QStringLiteral("Random")
                        : QStringLiteral("%1, with ^ and = %2").arg(entry.name).arg(i);
          else
            field = QColor(0x12, 0x34, i % 256);
        },
        entry.field);
  }
  // Note flags follow n % 3 != 0 and toolbar flags n % 2 == 0, so each array holds both values in
  // a pattern the read copy must match index by index.
  for (size_t n = 0; n < settings.noteVisible.size(); ++n) settings.noteVisible[n] = n % 3 != 0;
  for (size_t n = 0; n < settings.toolbarVisible.size(); ++n) settings.toolbarVisible[n] = n % 2 == 0;
  return settings;
}

// Writes every changed value to a real settings file, reopens it, and checks each entry's text
// form, both flag arrays and where the password went.
TEST(TSettingsIo, EveryWrittenValueReadsBackEqual) {
  TTestDir dir;
  TMemoryKeyring keyring;
  const TSettings written = everyValueChanged();
  {
    TFileSettingsStore store(dir.file(QStringLiteral("Q8.conf")));
    // The final true makes write include the media loop value, as the MediaLoop test shows, so
    // that entry round-trips too.
    ASSERT_TRUE(TSettingsIo::write(store, written, &keyring, true).isOk());
  }
  TFileSettingsStore store(dir.file(QStringLiteral("Q8.conf")));
  TSettingsContext context = bigScreen();
  // The keyring is passed to read through the context so the password can come back from it.
  context.keyring = &keyring;
  const TSettings read = TSettingsIo::read(store, context);

  for (const TSettingEntry& entry : TSettingsTable::entries()) {
    // Entries that are only read or only written have no round trip to check.
    if (entry.access == TSettingAccess::ReadOnly || entry.access == TSettingAccess::WriteOnly) continue;
    // Write stamps the program-version entry with the build's version mark instead of the value
    // held in written.
    const QString expected = entry.rule == TDefaultRule::ProgramVersion ? QStringLiteral(TF_VERSION)
                                                                        : TSettingsIo::textOf(entry, written);
    EXPECT_EQ(TSettingsIo::textOf(entry, read), expected) << entry.name;
  }
  EXPECT_EQ(read.noteVisible, written.noteVisible);
  EXPECT_EQ(read.toolbarVisible, written.toolbarVisible);
  // The password went to the keyring and nowhere near the settings file.
  EXPECT_EQ(keyring.secrets.value(QStringLiteral("ZipChecksum")), written.zipPassword);
  // The file's raw bytes must not hold even the value's name.
  EXPECT_FALSE(TestFiles::read(store.fileName()).contains("ZipChecksum"));
}

// One stored value and the text textOf must give for it after reading; the screen height and
// catalog counts feed the defaults that depend on them.
struct ReadCase {
  const char* name;
  const char* stored;  // null: the value is missing
  const char* expected;
  int screenHeight = 1080;
  // -1 stands for an unknown count; DBRecordCache with -1 files gets the same 999999 as with 4999
  // files.
  int fileCount = -1;
  int keywordCount = -1;
};

// GoogleTest calls this to name a case in failure output, showing the stored text or that nothing
// was stored.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name << "=" << (c.stored != nullptr ? c.stored : "(missing)");
}

class TSettingsIoRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TSettingsIoRead, ReadsWithItsRule) {
  const ReadCase& c = GetParam();
  TMemorySettingsStore store;
  // Every case stores the same simplified-interface answer of "False", so only the value under
  // test differs between cases.
  store.writeString({}, QStringLiteral("SimpleUserInteface"), QStringLiteral("False"));
  if (c.stored != nullptr) store.writeString({}, QLatin1String(c.name), QLatin1String(c.stored));
  TSettingsContext context;
  context.screen = {1920, c.screenHeight, 96};
  context.catalogFileCount = c.fileCount;
  context.catalogKeywordCount = c.keywordCount;
  const TSettings settings = TSettingsIo::read(store, context);
  // find matches the name without regard to case, which the last case relies on.
  const TSettingEntry* entry = TSettingsTable::find(QString::fromLatin1(c.name));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(TSettingsIo::textOf(*entry, settings), QLatin1String(c.expected));
}

// Traced values: "99999999999" does not fit an int and gives the default 3 like malformed text;
// CurrentFilter clamps 250 down to 100 and -4 up to 0; DefaultVideoZoom reads 0 as 100 but keeps
// 50. DBRecordCache with nothing stored is 999999 below 5000 files or for an unknown count and
// 5000 from 5000 files on, and unreadable "lots" falls back to that same 5000. RCAddKeywordDlg
// turns on above 200 keywords. A colour name that is not a hex code reads as black, and hex comes
// back in lower case.
INSTANTIATE_TEST_SUITE_P(
    Rules, TSettingsIoRead,
    ::testing::Values(
        // Lenient booleans: any case of True/False, anything else the default.
        ReadCase{"ShowHiddenFiles", "true", "True"}, ReadCase{"ShowHiddenFiles", "TRUE", "True"},
        ReadCase{"ShowHiddenFiles", "True", "True"}, ReadCase{"ShowHiddenFiles", "yes", "False"},
        ReadCase{"ShowShortcuts", "yes", "True"}, ReadCase{"ShowShortcuts", "fAlSe", "False"},
        ReadCase{"ConfirmDBLoad", "true", "True"}, ReadCase{"AlternativeSSLoad", "no", "True"},
        // Strict sort direction: anything else means no sorting.
        ReadCase{"NoCacheSortAscending", "false", "False"}, ReadCase{"NoCacheSortAscending", "1", ""},
        // Integers: malformed gives the default; clamps maximum first, then minimum.
        ReadCase{"Mode", "12abc", "3"}, ReadCase{"Mode", "", "3"}, ReadCase{"Mode", " 2 ", "2"},
        ReadCase{"Mode", "99999999999", "3"}, ReadCase{"CurrentFilter", "250", "100"},
        ReadCase{"CurrentFilter", "-4", "0"}, ReadCase{"DefaultVideoZoom", "0", "100"},
        ReadCase{"DefaultVideoZoom", "50", "50"},
        // A window far off a 768-pixel screen comes back: 768 - 100, then 768 - 580.
        ReadCase{"VKTop", "5000", "188", 768}, ReadCase{"VKTop", "-30", "0", 768},
        ReadCase{"VKHeight", "5000", "768", 768},
        // Text rules.
        ReadCase{"FalseExtension", "", ".vkl"}, ReadCase{"FalseExtension", nullptr, ".vkl"},
        ReadCase{"FalseExtension", ".pkd", ".pkd"}, ReadCase{"DelimitCharacter", "", "#"},
        ReadCase{"SlideshowMode", "random", "Random"}, ReadCase{"SlideshowMode", "sideways", "Down"},
        ReadCase{"BackgroundColour", "#80FF00", "#80ff00"},
        ReadCase{"BackgroundColour", "clBtnFace", "#000000"},
        // Defaults that depend on the catalog.
        ReadCase{"DBRecordCache", nullptr, "999999", 1080, 4999},
        ReadCase{"DBRecordCache", nullptr, "5000", 1080, 5000},
        ReadCase{"DBRecordCache", "lots", "5000", 1080, 5000},
        ReadCase{"DBRecordCache", nullptr, "999999", 1080, -1},
        ReadCase{"DBRecordCache", "2500", "2500", 1080, 9000},
        ReadCase{"RCAddKeywordDlg", nullptr, "True", 1080, -1, 201},
        ReadCase{"RCAddKeywordDlg", nullptr, "False", 1080, -1, 200},
        // Names are found without regard to case.
        ReadCase{"showhiddenfiles", "True", "True"}));

// Names in both the main section and the Warning section match without regard to case; note 4,
// never stored, keeps reading as visible.
TEST(TSettingsIo, HandEditedNameInOtherCaseIsFound) {
  TMemorySettingsStore store;
  store.writeString({}, QStringLiteral("confirmclosure"), QStringLiteral("True"));
  store.writeString(QStringLiteral("Warning"), QStringLiteral("WARNING_3_VISIBLE"), QStringLiteral("False"));
  const TSettings settings = TSettingsIo::read(store, {});
  EXPECT_TRUE(settings.confirmClosure);
  EXPECT_FALSE(settings.noteVisible[3]);
  EXPECT_TRUE(settings.noteVisible[4]);
}

// Losing Databases/Main makes the next read a first start, which asks the simplified-interface
// question once; a write afterwards clears DoReset and stamps the version, so the read after that
// is no longer a first start.
TEST(TSettingsIo, DeletedMainKeyGivesFirstStart) {
  TMemorySettingsStore store;
  ASSERT_TRUE(TSettingsIo::write(store, TSettingsTable::defaults(), nullptr).isOk());
  // A stored main catalog is what lets a later read decide this is not a first start.
  store.writeString(QStringLiteral("Databases"), QStringLiteral("Main"), QStringLiteral("/cat/"));
  ASSERT_FALSE(TSettingsIo::read(store, {}).isFirstStart());

  // With false the reset keeps no settings, and the Databases section is emptied with them.
  ASSERT_TRUE(TSettingsIo::resetRegistry(store, false).isOk());
  EXPECT_TRUE(store.names(QStringLiteral("Databases")).isEmpty());
  int asked = 0;
  TSettingsContext context;
  context.askSimpleInterface = [&] {
    ++asked;
    return false;
  };
  TSettings settings = TSettingsIo::read(store, context);
  EXPECT_TRUE(settings.isFirstStart());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(settings.simpleUserInterface);
  // Answering no gives tab layout 1; the next test answers yes and gets 0.
  EXPECT_EQ(settings.tabLayout, 1);

  ASSERT_TRUE(TSettingsIo::write(store, settings, nullptr).isOk());
  EXPECT_EQ(store.readString({}, QStringLiteral("DoReset")), "False");
  EXPECT_EQ(store.readString({}, QStringLiteral("Version")), TF_VERSION);
  EXPECT_FALSE(TSettingsIo::read(store, context).isFirstStart());
  // Still 1: the second read found the written marks and did not ask again.
  EXPECT_EQ(asked, 1);
}

// An empty store makes this a first start, so the answer from askSimpleInterface shapes the
// interface, tab and toolbar defaults.
TEST(TSettingsIo, FirstStartChoiceDecidesInterfaceToolbarsAndTabs) {
  TMemorySettingsStore store;
  TSettingsContext context;
  context.askSimpleInterface = [] { return true; };
  const TSettings settings = TSettingsIo::read(store, context);
  EXPECT_TRUE(settings.simpleUserInterface);
  EXPECT_EQ(settings.tabLayout, 0);
  EXPECT_FALSE(settings.toolbarVisible[4]);  // "Text Editing"
  EXPECT_FALSE(settings.toolbarVisible[7]);  // "Slideshow"
  EXPECT_TRUE(settings.toolbarVisible[0]);
}

// A reset with true drops only the note flags, so a hidden note shows again while ordinary values
// such as confirmClosure survive.
TEST(TSettingsIo, ResetKeepingSettingsForgetsOnlyTheNoteFlags) {
  TMemorySettingsStore store;
  TSettings settings = TSettingsTable::defaults();
  settings.noteVisible[5] = false;
  settings.confirmClosure = true;
  ASSERT_TRUE(TSettingsIo::write(store, settings, nullptr).isOk());
  ASSERT_TRUE(TSettingsIo::resetRegistry(store, true).isOk());
  const TSettings read = TSettingsIo::read(store, {});
  EXPECT_TRUE(read.noteVisible[5]);
  EXPECT_TRUE(read.confirmClosure);
}

TEST(TSettingsIo, WithoutKeyringThePasswordIsNotStoredAnywhere) {
  // Without a session bus address the desktop keyring cannot be reached, and this test needs it
  // unreachable.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  TKeyring desktop;  // no session bus in the test home: no keyring
  EXPECT_FALSE(desktop.isAvailable());
  EXPECT_EQ(desktop.write(QStringLiteral("ZipChecksum"), QStringLiteral("pw")).code(),
            TStatus::Code::NotFound);

  TTestDir dir;
  TFileSettingsStore store(dir.file(QStringLiteral("Q8.conf")));
  // A plain-text ZipChecksum already in the file must be removed by the next write, not preserved.
  store.writeString({}, QStringLiteral("ZipChecksum"),
                    QStringLiteral("101102103"));  // left by an older version
  TSettings settings = TSettingsTable::defaults();
  settings.zipPassword = QStringLiteral("secret");
  // With the keyring unavailable, write stores the password neither in the keyring nor in the
  // file.
  ASSERT_TRUE(TSettingsIo::write(store, settings, &desktop).isOk());
  EXPECT_FALSE(TestFiles::read(store.fileName()).contains("ZipChecksum"));
  TSettingsContext context;
  context.keyring = &desktop;
  // Read finds the password in neither place and leaves it empty.
  EXPECT_TRUE(TSettingsIo::read(store, context).zipPassword.isEmpty());
}

// A regular file named notafolder sits where the settings folder would go, so the file cannot be
// written and write must report IoError with the fixed message.
TEST(TSettingsIo, UnwritableFileReportsTheFailure) {
  TTestDir dir;
  TestFiles::write(dir.file(QStringLiteral("notafolder")), "x");
  TFileSettingsStore store(dir.file(QStringLiteral("notafolder/Q8.conf")));
  const TStatus status = TSettingsIo::write(store, TSettingsTable::defaults(), nullptr);
  EXPECT_EQ(status.code(), TStatus::Code::IoError);
  EXPECT_TRUE(status.message().startsWith("Error encountered writing your settings to the registry!"));
}

// The fourth argument of write decides whether MMLoop is written; false leaves the key absent even
// when mmLoop is set.
TEST(TSettingsIo, MediaLoopIsWrittenOnlyWithTheSecondaryWindow) {
  TMemorySettingsStore store;
  TSettings settings = TSettingsTable::defaults();
  settings.mmLoop = true;
  ASSERT_TRUE(TSettingsIo::write(store, settings, nullptr, false).isOk());
  EXPECT_FALSE(store.contains({}, QStringLiteral("MMLoop")));
  ASSERT_TRUE(TSettingsIo::write(store, settings, nullptr, true).isOk());
  EXPECT_EQ(store.readString({}, QStringLiteral("MMLoop")), "True");
}

// With the as-read copy as the fifth argument, write leaves alone values equal to that copy, so
// values others stored since the read are not overwritten with stale ones.
TEST(TSettingsIo, WritingBackKeepsWhatOthersStoredMeanwhile) {
  TMemorySettingsStore store;
  const TSettings asRead = TSettingsIo::read(store, bigScreen());
  // While the program runs, the catalog stores a one-time answer and a hint flag.
  store.writeBool({}, QStringLiteral("AddFoldersAsKeywords"), true);
  // noteValueName gives the Warning-section value name for note 46.
  store.writeBool(QStringLiteral("Warning"), TSettingsTable::noteValueName(46), false);
  TSettings now = asRead;
  now.confirmClosure = !asRead.confirmClosure;  // changed in Options
  // Only confirmClosure differs from asRead, and it must still reach the store.
  ASSERT_TRUE(TSettingsIo::write(store, now, nullptr, false, &asRead));
  const TSettings again = TSettingsIo::read(store, bigScreen());
  EXPECT_TRUE(again.addFoldersAsKeywords);
  EXPECT_FALSE(again.noteVisible[46]);
  EXPECT_EQ(again.confirmClosure, now.confirmClosure);
  EXPECT_FALSE(again.isFirstStart()) << "the version mark is always written";
}

// "DBRecordCache" worked out for a first catalog of five files is not stored
// by the first start's writing of every value: a later catalog of a million
// files works out its own. A value the user chose is stored.
TEST(TSettingsIo, RecordCacheSizedFromOneCatalogIsNotKeptForTheNext) {
  // Five files is below the 5000 threshold from the read cases, so the first read works out
  // 999999; the million-file catalog works out 5000.
  TSettingsContext small = bigScreen();
  small.catalogFileCount = 5;
  TSettingsContext large = bigScreen();
  large.catalogFileCount = 1'000'000;
  // 0 means the worked-out value is left as it is; 2500 is a value the user chose.
  for (const int chosen : {0, 2500}) {
    TMemorySettingsStore store;
    const TSettings asRead = TSettingsIo::read(store, small);
    ASSERT_TRUE(asRead.isFirstStart());
    ASSERT_EQ(asRead.dbRecordCache, 999999);
    TSettings now = asRead;
    if (chosen != 0) now.dbRecordCache = chosen;
    // asRead is a first start, so write stores the other values, yet a record cache left as worked
    // out is not stored and a later read works it out again.
    ASSERT_TRUE(TSettingsIo::write(store, now, nullptr, false, &asRead, true).isOk());
    EXPECT_TRUE(store.contains({}, QStringLiteral("ConfirmClosure")))
        << "a first start writes the other values";
    // The large catalog reads 5000 unless 2500 was chosen and stored.
    EXPECT_EQ(TSettingsIo::read(store, large).dbRecordCache, chosen == 2500 ? 2500 : 5000) << chosen;
  }
}

TEST(TSettingsIo, CatalogLocationIsLeftToTheCatalog) {
  // The catalog keeps its folder in the program-folder form; writing every
  // setting (a first start) must not replace it with the expanded folder.
  TMemorySettingsStore store;
  // The stored folder begins with the program-folder marker, which is the form that has to survive
  // the write below.
  store.writeString({}, QStringLiteral("DBPath"), QStringLiteral("%catalogs/main/"));
  TSettings settings = TSettingsIo::read(store, bigScreen());
  settings.dbPath = QStringLiteral("/opt/tallyframe/catalogs/main/");
  ASSERT_TRUE(TSettingsIo::write(store, settings, nullptr, false).isOk());
  EXPECT_EQ(store.readString({}, QStringLiteral("DBPath")), QStringLiteral("%catalogs/main/"));
}

// writeGrid stores the panel flags and each column; readGrid lays the stored values over the
// defaults it is given, so colSize, never stored, keeps its default width of 70.
TEST(TSettingsIo, GridLayoutRoundTripsAndKeepsDefaultsForNewColumns) {
  TMemorySettingsStore store;
  TGridLayout layout;
  layout.showGroupPanel = true;
  layout.flatStyle = false;
  // Column fields in order: name, visible, index, group index, width and sorted, as the checks
  // below read them.
  layout.columns = {{QStringLiteral("colFilename"), false, 2, 0, 180, 1}};
  ASSERT_TRUE(TSettingsIo::writeGrid(store, layout).isOk());

  TGridLayout defaults;
  defaults.columns = {{QStringLiteral("colFilename"), true, 0, -1, 64, 0},
                      {QStringLiteral("colSize"), true, 1, -1, 70, 0}};
  const TGridLayout read = TSettingsIo::readGrid(store, defaults);
  EXPECT_TRUE(read.showGroupPanel);
  EXPECT_FALSE(read.flatStyle);
  ASSERT_EQ(read.columns.size(), 2);
  EXPECT_FALSE(read.columns[0].visible);
  EXPECT_EQ(read.columns[0].index, 2);
  EXPECT_EQ(read.columns[0].groupIndex, 0);
  EXPECT_EQ(read.columns[0].width, 180);
  EXPECT_EQ(read.columns[0].sorted, 1);
  EXPECT_EQ(read.columns[1].width, 70);
}

// Reading matches names without regard to case, so two keys differing only in case would read as
// one; this folds every key to lower case and reports the earlier holder of any clash.
TEST(TSettingsTable, NamesAreUniqueWithoutRegardToCase) {
  QHash<QString, QString> seen;
  for (const TSettingEntry& entry : TSettingsTable::entries()) {
    const QString folded = entry.key().toLower();
    EXPECT_FALSE(seen.contains(folded)) << entry.name << " clashes with " << seen.value(folded).toStdString();
    seen.insert(folded, entry.key());
  }
}

}  // namespace
