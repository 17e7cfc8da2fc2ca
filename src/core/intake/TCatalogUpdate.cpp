// "Update Database": the choices and the run.
#include "TCatalogUpdate.h"

#include "catalog/TdmCatalogData.h"

TScanOptions TUpdateChoices::scanOptions() const {
  TScanOptions options;
  options.addNew = addNew;
  options.removeVanished = removeVanished;
  // The two keep boxes mean something only while vanished files are removed.
  options.keepMissingHardDiskFolders = removeVanished && keepMissingHardDiskFolders;
  options.keepUnavailableRemovable = !removeVanished || keepUnavailableRemovable;
  options.confirm = !withoutConfirmation;
  return options;
}

TUpdateChoices TCatalogUpdate::automaticChoices(Automatic mode, TUpdateChoices from) {
  from.addNew = mode == Automatic::NewFiles || mode == Automatic::Both;
  from.removeVanished = mode == Automatic::VanishedFiles || mode == Automatic::Both;
  from.withoutConfirmation = true;
  return from;
}

bool TCatalogUpdate::run(TdmCatalogData& catalog, TFolderScan& scan, const TUpdateChoices& choices,
                         const QString& pathIDList, TScanReport* report) {
  bool ok = true;
  if (choices.scans())
    ok = scan.updateVKLDatabase(choices.scanSelected ? pathIDList : QString(), QStringLiteral("*.*"),
                                choices.scanOptions(), report);
  // Optimised in every case, even with nothing to scan.
  if (!catalog.optimiseDatabase(false)) ok = false;
  catalog.deleteBackUpFiles();
  return ok;
}
