#pragma once

#include <QDialog>

class QTabWidget;
class TDatabaseSettingsPage;
class TdlgSourceFolders;
class TdmCatalogData;

// "Database Settings and Source Folders": the open catalog's settings and
// its source folders as two pages of one dialog. The source-folder page acts
// at once (each of its buttons asks first); OK writes the settings page and
// keeps the dialog open when it refuses a value.
// GUI thread only.
class TdlgSourceDir final : public QDialog {
  Q_OBJECT
 public:
  enum Page { kDatabaseSettings = 0, kSourceFolders = 1 };

  TdlgSourceDir(TdmCatalogData& catalog, Page page, QWidget* parent = nullptr);

  QTabWidget* pages() const { return mPages; }
  TDatabaseSettingsPage* settingsPage() const { return mSettings; }
  TdlgSourceFolders* foldersPage() const { return mFolders; }

 private:
  QTabWidget* mPages = nullptr;
  TDatabaseSettingsPage* mSettings = nullptr;
  TdlgSourceFolders* mFolders = nullptr;
};
