/*
 * Builds the user-facing texts of the display modes from plain values: the window caption, the
 * header title, the selection status line, the selection description and the end-of-list notice.
 * Each function switches on the mode number; apart from endOfListText, mode 3 and any unknown
 * number take the folder branch. Every text goes through tr(), with the program name from kProduct
 * as its first argument where it appears.
 */
#include "TModeTexts.h"

#include <algorithm>

namespace {

const QLatin1String kProduct("Q8");

}  // namespace

QString TModeTexts::caption(const TPlace& place) {
  switch (place.mode) {
    case 1:
    case 2:
      // In modes 1 and 2 with no catalog open there is no catalog to name, so the caption is the
      // program's title alone.
      if (place.catalogName.isEmpty()) return tr("Tallyframe Manager");
      return (place.mode == 1 ? tr("%1 - Search on Database: %2 (%3)") : tr("%1 - Database: %2 (%3)"))
          .arg(kProduct, place.catalogName, place.catalogFolder);
    case 4:
      return place.defaultFavorites ? tr("%1 - Favorites List: Default").arg(kProduct)
                                    : tr("%1 - Favorites List: %2").arg(kProduct, place.favoritesName);
    default:
      return tr("%1 - Folder: %2").arg(kProduct, place.folder);
  }
}

QString TModeTexts::fileCaption(const QString& name) { return tr("%1 - %2").arg(kProduct, name); }

QString TModeTexts::headerTitle(const TPlace& place) {
  switch (place.mode) {
    case 1: return tr("Search on DB: %1").arg(place.catalogName);
    case 2: return tr("Files in DB: %1").arg(place.catalogName);
    case 4:
      return place.defaultFavorites ? tr("Files in Default Favorites List") : tr("Favorites in %1").arg(place.favoritesName);
    default: return place.shownFolder;
  }
}

QString TModeTexts::statusLine(const TSelection& s) {
  // Viewing file by file shows the position instead of a count, e.g. position 3 of total 20 gives
  // "File# 3 of 20".
  if (s.fileByFile) return tr("File# %1 of %2").arg(s.position).arg(s.total);
  // Large counts take the shorter prefix: 1500 of 2000, or 5 of 12000, give "Sel: …".
  if (s.selected > 1000 || s.total > 10000) return tr("Sel: %1 of %2").arg(s.selected).arg(s.total);
  // The selected count is capped at the total: 12 selected of 10 shows "Selected: 10 of 10".
  return tr("Selected: %1 of %2").arg(std::min(s.selected, s.total)).arg(s.total);
}

QString TModeTexts::selectionDescription(const TPlace& place, bool selectedOnly) {
  QString what;
  switch (place.mode) {
    case 1:
      // Search results ignore selectedOnly: the text always speaks of selected files.
      return tr("Selected files from %1").arg(place.catalogName);
    case 2: what = place.catalogName; break;
    case 4:
      // The default favorites list has one fixed text whatever selectedOnly says.
      if (place.defaultFavorites) return tr("Selected Favorites");
      what = place.favoritesName;
      break;
    default: what = place.folder; break;
  }
  return selectedOnly ? tr("Selected files from %1").arg(what) : tr("All files in %1").arg(what);
}

QString TModeTexts::endOfListText(int mode) {
  QString kind;
  switch (mode) {
    case 1:
      kind = tr("search");
      break;
    case 2:
      kind = tr("database");
      break;
    case 3:
      kind = tr("folder");
      break;
    // Mode 4 and any number not matched above both name the favorites list.
    default:
      kind = tr("Favorites List");
      break;
  }
  return tr("There are no files remaining in this %1!  Switching to Normal mode.").arg(kind);
}
