#include "TInsertionFollowUp.h"

#include "TCatalogThumbs.h"
#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"
#include "storage/TFileStorage.h"

#include <array>
#include <optional>

namespace TInsertionFollowUp {

namespace {

// What every new entry gets, worked out from the format registry and the
// settings. A scan of many files works it out once: it stays right while the
// scan's settings are held and nothing was written to them.
struct Plan {
  const TFormatRegistry* formats = nullptr;
  quint64 generation = 0;
  // The storage method to give each category, when it is not "linked".
  std::array<std::optional<int>, static_cast<std::size_t>(VKLType::Unsupported)> kept{};
  bool anyKept = false;
  TFileStorage::AfterInsertion after = TFileStorage::kKeepOriginal;
  bool thumbs = false;

  bool current(const TdmCatalogData& data) const {
    return data.settingsRun().holding() && generation == data.settingsRun().generation() &&
           formats == data.formatRegistry();
  }
  void workOut(TdmCatalogData& data, Originals originals) {
    formats = data.formatRegistry();
    generation = data.settingsRun().generation();
    anyKept = false;
    for (std::size_t type = 0; type < kept.size(); ++type) {
      const int method = formats ? formats->GetDefaultStorageMethod(static_cast<VKLType>(type)) : -1;
      const bool keep = method == TFileStorage::kStored || method == TFileStorage::kFalseExtension;
      kept[type] = keep ? std::optional<int>(method) : std::nullopt;
      anyKept |= keep;
    }
    thumbs = data.settings().readInt(QString(), QStringLiteral("DBThumbSetting"), 0) != 0;
    const int chosen = data.settings().readInt(QString(), QString::fromLatin1(TFileStorage::kAfterInsertionSetting),
                                               TFileStorage::kKeepOriginal);
    after = originals == Originals::AsChosen && chosen >= TFileStorage::kKeepOriginal &&
                    chosen <= TFileStorage::kTrashOriginal
                ? static_cast<TFileStorage::AfterInsertion>(chosen)
                : TFileStorage::kKeepOriginal;
  }
};

}  // namespace

void attach(TdmCatalogData& data, Originals originals) {
  data.setInsertionFollowUp([&data, originals, plan = Plan()](qint64 fileID) mutable {
    if (!plan.current(data)) plan.workOut(data, originals);
    // Both steps are off by default: then a new entry costs nothing here.
    if (plan.anyKept) {
      if (const auto entry = data.fileEntry(fileID)) {
        const auto type = static_cast<std::size_t>(FileTypeToVKLType(entry->VKLFileType));
        if (type < plan.kept.size() && plan.kept[type]) {
          TFileStorage storage(data);
          storage.setAfterInsertion(plan.after);
          (void)storage.changeStorageMethod(fileID, *plan.kept[type]);
        }
      }
    }
    if (plan.thumbs) (void)TCatalogThumbs(data).createDBThumb(fileID, true);
  });
}

}  // namespace TInsertionFollowUp
