// The format readers: the known-format list file and the stored form of the
// per-category settings. Any bytes must read without a crash, and whatever a
// record accepts must stay within what its category offers and survive a
// write and read.
#include "formats/TFormatRecord.h"
#include "formats/TKnownFormatList.h"
#include "formats/TSdlFile.h"

#include "common/TPrompter.h"
#include "common/TTextFile.h"

#include "FuzzTarget.h"

namespace {

// Answers every question with Yes, so reading goes past bad entries.
class TYesPrompter final : public TPrompter {
protected:
  Reply show(const TPrompt&) override { return Reply::Yes; }
  int showChoice(const QString&, const QString&, const QStringList&, int defaultIndex) override {
    return defaultIndex;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  TSdlFile file;
  file.parse(bytes);
  TYesPrompter prompter;
  TKnownFormatList list;
  (void)list.read(file, QStringLiteral("formats.sdl"), prompter, QStringLiteral("*.mp3;"));
  if (list.formats().size() > TKnownFormatList::kMaxFormats) __builtin_trap();
  for (const TFileFormat& format : list.formats())
    if (format.category > VKLType::Common) __builtin_trap();

  const QString text = TTextFile::decode(bytes);
  for (int c = 0; c < kFormatCategoryCount; ++c) {
    const auto category = static_cast<VKLType>(c);
    TFormatRecord record;
    if (!TFormatRecord::fromStoredText(text, category, record)) continue;
    if (record.singleClickAction > TFormatRecord::maxSingleClickAction(category) ||
        record.doubleClickAction > TFormatRecord::maxDoubleClickAction(category) ||
        record.defaultStorage < TFormatRecord::kStorageNone ||
        record.defaultStorage > TFormatRecord::maxDefaultStorage(category))
      __builtin_trap();
    TFormatRecord again;
    if (!TFormatRecord::fromStoredText(record.toStoredText(), category, again) || !(again == record))
      __builtin_trap();
  }
  return 0;
}
