/*
 * Checks TAdvisoryNotes: parsing the note text, deciding when a note may be shown, loading the
 * shipped file, and refusing files that are missing or too large.
 */
#include "app/TAdvisoryNotes.h"
#include "app/TSettingsTable.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(TAdvisoryNotes, ParsesTheWarningsSectionOnly) {
  TAdvisoryNotes notes;
  // Section and key names match regardless of case, and spaces around keys and values are trimmed.
  // A ^ becomes a line break, and only the first = splits a line. Other sections, comments, lines
  // without =, number 55 and non-numeric keys are all ignored.
  notes.parse(
      QStringLiteral("[Other]\r\nWarning_1=wrong section\r\n"
                     "[warnings]\r\n"
                     "warning_1_title = Slideshows \r\n"
                     "Warning_1=First line^Second = line\r\n"
                     "; a comment\r\nnot a pair\r\nWarning_55=out of range\r\nWarning_x=bad\r\n"));
  EXPECT_EQ(notes.title(1), "Slideshows");
  EXPECT_EQ(notes.text(1), "First line\nSecond = line");
  EXPECT_TRUE(notes.text(55).isEmpty());
  EXPECT_TRUE(notes.title(2).isEmpty());
}

TEST(TAdvisoryNotes, ShownOncePerRunAndUntilSwitchedOff) {
  TAdvisoryNotes notes;
  TSettings settings = TSettingsTable::defaults();
  EXPECT_TRUE(notes.shouldShow(9, settings, false));
  EXPECT_FALSE(notes.shouldShow(9, settings, true));  // only the slideshow notes during one
  EXPECT_TRUE(notes.shouldShow(TAdvisoryNotes::kMultishowNote, settings, true));
  // markShown with true stops only this object, since noteVisible stays set for later runs; with
  // false it clears the setting, as the next run shows.
  notes.markShown(9, true, settings);
  EXPECT_FALSE(notes.shouldShow(9, settings, false));
  EXPECT_TRUE(settings.noteVisible[9]);

  TAdvisoryNotes nextRun;
  EXPECT_TRUE(nextRun.shouldShow(9, settings, false));
  nextRun.markShown(10, false, settings);
  EXPECT_FALSE(settings.noteVisible[10]);
  EXPECT_FALSE(TAdvisoryNotes().shouldShow(10, settings, false));
  TAdvisoryNotes::setAllVisible(settings, true);
  EXPECT_TRUE(TAdvisoryNotes().shouldShow(10, settings, false));
  EXPECT_FALSE(notes.shouldShow(-1, settings, false));
  EXPECT_FALSE(notes.shouldShow(55, settings, false));
}

TEST(TAdvisoryNotes, ShippedFileHasEveryNoteTheProgramShows) {
  TAdvisoryNotes notes;
  ASSERT_TRUE(notes.load(TAdvisoryNotes::defaultPath()).isOk());
  for (int note : {1,  7,  9,  10, 12, 14, 17, 18, 19, 21, 23, 24, 25, 27, 33, 35,
                   36, 37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 50, 51, 52, 54}) {
    EXPECT_FALSE(notes.title(note).isEmpty()) << note;
    EXPECT_FALSE(notes.text(note).isEmpty()) << note;
  }
}

TEST(TAdvisoryNotes, MissingOrOversizedFileIsRefused) {
  TTestDir dir;
  TAdvisoryNotes notes;
  EXPECT_EQ(notes.load(dir.file(QStringLiteral("none.sdl"))).code(), TStatus::Code::NotFound);
  // One byte over kMaxFileSize is enough for the file to be refused.
  TestFiles::write(dir.file(QStringLiteral("big.sdl")), QByteArray(TAdvisoryNotes::kMaxFileSize + 1, 'a'));
  EXPECT_EQ(notes.load(dir.file(QStringLiteral("big.sdl"))).code(), TStatus::Code::Invalid);
}

}  // namespace
