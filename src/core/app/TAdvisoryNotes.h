#pragma once

#include "app/TSettings.h"
#include "common/TStatus.h"

#include <QString>

#include <array>

// The numbered usage tips ("advisory notes"): their titles and texts from the
// program's data file "advice.sdl", and which of them may still be shown in
// this run. A note is shown while its show flag (kept in TSettings) is on and
// it has not been shown in this run yet. During a slideshow only the
// slideshow and multishow notes appear. GUI thread only.
class TAdvisoryNotes {
 public:
  static constexpr int kSlideshowNote = 1;
  static constexpr int kMultishowNote = 7;
  // A data file larger than this is refused rather than read.
  static constexpr qint64 kMaxFileSize = 1024 * 1024;

  TAdvisoryNotes();

  // The data file in the program's data folder.
  static QString defaultPath();
  // Loads the texts; a missing or oversized file is an error and leaves none.
  TStatus load(const QString& path);
  // Takes the texts from the file's content: section "Warnings", keys
  // "Warning_n_Title" and "Warning_n" (names without regard to case), "^" for
  // a line break. Other sections, unknown keys and malformed lines are skipped.
  void parse(const QString& content);

  QString title(int note) const;
  QString text(int note) const;

  bool shouldShow(int note, const TSettings& settings, bool slideshowRunning) const;
  // The note was shown: not again in this run, and ever again only when the
  // user left its box ticked.
  void markShown(int note, bool showAgain, TSettings& settings);

  // "Set all Usage Tips to be displayed" and "Disable the display of all Usage Tips".
  static void setAllVisible(TSettings& settings, bool visible);

 private:
  static bool valid(int note) { return note >= 0 && note < TSettings::kNoteCount; }

  std::array<bool, TSettings::kNoteCount> mPending;
  std::array<QString, TSettings::kNoteCount> mTitles;
  std::array<QString, TSettings::kNoteCount> mTexts;
};
