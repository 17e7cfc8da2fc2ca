/*
 * Hosts the settings page and the source-folder page as two tabs, opened at the tab given by page,
 * whose enum values match the tab indices. OK calls the settings page's apply() and closes only
 * when it succeeds. Cancel closes without applying, while changes made on the folder page have
 * already taken effect.
 */
#include "TdlgSourceDir.h"

#include "TDatabaseSettingsPage.h"
#include "TdlgSourceFolders.h"
#include "catalog/TdmCatalogData.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

TdlgSourceDir::TdlgSourceDir(TdmCatalogData& catalog, Page page, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSourceDir"));
  setWindowTitle(tr("Database Settings and Source Folders"));
  auto* layout = new QVBoxLayout(this);
  mPages = new QTabWidget(this);
  mSettings = new TDatabaseSettingsPage(catalog, catalog.settings(), mPages);
  mFolders = new TdlgSourceFolders(catalog, mPages);
  mPages->addTab(mSettings, tr("Database Settings"));
  mPages->addTab(mFolders, tr("Source Folders"));
  mPages->setCurrentIndex(page);
  layout->addWidget(mPages);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (mSettings->apply()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(900, 520);
}
