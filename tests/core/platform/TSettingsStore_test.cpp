/*
 * Exercises the settings store in three ways. First come the text helpers, which turn strings into
 * bools and ints and fall back to a given default. Then one shared write, read and remove sequence
 * runs against both the in-memory store and the file-backed store. Last, the file store is
 * reopened from disk after `sync()`, and the location of the per-user default file is checked.
 */
#include "platform/TSettingsStore.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

// Only "true" and "false" in any letter case are read as bools. "yes", "1" and the empty string
// give back the default, so "yes" yields true with default true and false with default false.
TEST(TSettingsStore, TextForms) {
  struct Case {
    const char* text;
    bool defaultValue;
    bool expected;
  };
  for (const Case& c : {Case{"True", false, true}, Case{"true", false, true}, Case{"FALSE", true, false},
                        Case{"yes", true, true}, Case{"yes", false, false}, Case{"", true, true},
                        Case{"1", false, false}}) {
    EXPECT_EQ(TSettingsStore::parseBool(QString::fromLatin1(c.text), c.defaultValue), c.expected) << c.text;
  }
  // `parseInt` trims surrounding blanks, so " -3 " gives -3. Trailing junk ("4x"), the empty
  // string, and a value past the 32-bit int range ("99999999999") all give the default of 7.
  EXPECT_EQ(TSettingsStore::parseInt("42", 7), 42);
  EXPECT_EQ(TSettingsStore::parseInt(" -3 ", 7), -3);
  EXPECT_EQ(TSettingsStore::parseInt("4x", 7), 7);
  EXPECT_EQ(TSettingsStore::parseInt("", 7), 7);
  EXPECT_EQ(TSettingsStore::parseInt("99999999999", 7), 7);
  EXPECT_EQ(TSettingsStore::boolText(true), "True");
}

namespace {

// The empty group name addresses top-level keys. The path holds a comma and a space and must come
// back byte for byte.
void roundTrip(TSettingsStore& store) {
  store.writeString("", "DBPath", QStringLiteral("/home/u/DB/A, B/"));
  store.writeBool("Warning", "ShowWarning_1", false);
  store.writeInt("Grid", "Width", -12);
  EXPECT_EQ(store.readString("", "DBPath"), "/home/u/DB/A, B/");
  EXPECT_FALSE(store.readBool("Warning", "ShowWarning_1", true));
  EXPECT_EQ(store.readInt("Grid", "Width", 0), -12);
  EXPECT_EQ(store.readString("Grid", "Missing", "dflt"), "dflt");
  EXPECT_TRUE(store.contains("Grid", "Width"));
  // `contains` looks only in the named group, so "Width" stored under "Grid" is not found at top
  // level.
  EXPECT_FALSE(store.contains("", "Width"));
  EXPECT_EQ(store.names("Warning"), QStringList{"ShowWarning_1"});
  store.removeGroup("Warning");
  EXPECT_FALSE(store.contains("Warning", "ShowWarning_1"));
  EXPECT_TRUE(store.contains("", "DBPath"));
  // Removing the empty group clears every key, including those in named groups such as "Grid".
  store.removeGroup("");
  EXPECT_FALSE(store.contains("", "DBPath"));
  EXPECT_FALSE(store.contains("Grid", "Width"));
}

}  // namespace

TEST(TSettingsStore, MemoryStoreRoundTrip) {
  TMemorySettingsStore store;
  roundTrip(store);
}

TEST(TSettingsStore, FileStoreRoundTripAndDurability) {
  TTestDir dir;
  const QString path = dir.file("Q8.conf");
  {
    TFileSettingsStore store(path);
    roundTrip(store);
    store.writeString("Databases", "Holiday", QStringLiteral(u"/data/Été/"));
    // `sync` must succeed before the scope closes, so that the second store below reads the values
    // from disk, the accented path included.
    ASSERT_TRUE(store.sync());
  }
  TFileSettingsStore again(path);
  EXPECT_EQ(again.readString("Databases", "Holiday"), QStringLiteral(u"/data/Été/"));
}

// Built without a path, the store uses a per-user file whose name ends in "/Vexlor/Q8.conf".
TEST(TSettingsStore, UserFileLivesUnderVexlorQ8) {
  TFileSettingsStore store;
  EXPECT_TRUE(store.fileName().endsWith("/Vexlor/Q8.conf")) << store.fileName().toStdString();
}
