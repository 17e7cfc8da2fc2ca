// The registry's settings: reading and writing them, and building the defaults
// at start-up.
#include "TFormatRegistry.h"

#include "TFormatSupport.h"
#include "TKnownFormatList.h"

#include "common/TPrompter.h"
#include "platform/TSettingsStore.h"

#include <QCoreApplication>

namespace {

// The settings this registry keeps, all under the main key.
const QString kMainKey;
// Indexed by category value c in readSettings and writeSettings, so the name at each position is
// the stored key of that category.
const QString kRecordNames[kFormatCategoryCount] = {
    QStringLiteral("ImageFormat"), QStringLiteral("TextFormat"),   QStringLiteral("SoundFormat"),
    QStringLiteral("VideoFormat"), QStringLiteral("OfficeFormat"), QStringLiteral("CustomFormat"),
    QStringLiteral("OtherFormat")};
const QString kFalseExtensionName = QStringLiteral("FalseExtension");
const QString kShowShortcutsName = QStringLiteral("ShowShortcuts");
const QString kShowThumbnailFilesName = QStringLiteral("ShowTHBFiles");

}  // namespace

// Each record is parsed in place; fromStoredText leaves a record it cannot read unchanged, so it
// keeps what it held before. All failures are gathered, and the other settings and the index are
// still brought up to date before the Invalid result is returned.
TStatus TFormatRegistry::readSettings(const TSettingsStore& store) {
  QStringList failures;
  for (int c = 0; c < kFormatCategoryCount; ++c) {
    TFormatRecord& record = mRecords[static_cast<std::size_t>(c)];
    const TStatus status = TFormatRecord::fromStoredText(store.readString(kMainKey, kRecordNames[c]),
                                                         static_cast<VKLType>(c), record);
    if (!status) failures.append(status.message());
  }
  // An empty value falls back to the default false extension.
  setFalseExtension(store.readString(kMainKey, kFalseExtensionName));
  mShowShortcuts = store.readBool(kMainKey, kShowShortcutsName, true);
  mShowThumbnailFiles = store.readBool(kMainKey, kShowThumbnailFilesName, false);
  rebuildIndex();
  if (!failures.isEmpty()) return TStatus::invalid(failures.join(u'\n'));
  return TStatus::ok();
}

// Writes each record's stored text, then the three other settings.
void TFormatRegistry::writeSettings(TSettingsStore& store) const {
  for (int c = 0; c < kFormatCategoryCount; ++c)
    store.writeString(kMainKey, kRecordNames[c], mRecords[static_cast<std::size_t>(c)].toStoredText());
  store.writeString(kMainKey, kFalseExtensionName, mFalseExtension);
  store.writeBool(kMainKey, kShowShortcutsName, mShowShortcuts);
  store.writeBool(kMainKey, kShowThumbnailFilesName, mShowThumbnailFiles);
}

bool TFormatRegistry::loadAtStartUp(const TSettingsStore& store, TPrompter& prompter, const QString& formatsPath,
                                    bool firstRun) {
  // Read first so the index that readSettings rebuilds already holds the false-extension list.
  setFalseExtensionFormats(TKnownFormatList::readFalseExtensions(formatsPath));
  bool rebuild = false;
  if (!readSettings(store)) {
    // On a first run the defaults are built without asking.
    rebuild = firstRun ||
              prompter.confirm(QCoreApplication::translate(
                                   "TFormatRegistry",
                                   "An error was encountered while reading your format support information!  "
                                   "Would you like to rebuild your format list?"),
                               TPrompt::Yes | TPrompt::No) == TModalResult::Yes;
  }
  // Even when a rebuild was declined it still happens if every category ended up switched off.
  if (!rebuild && !allExtensionListsEmpty()) return false;
  TKnownFormatList known;
  (void)known.read(formatsPath, prompter, TFormatSupport::multimediaExtensions());
  GetDefaultSettings(known);
  return true;
}
