// Database menu: where files' content lives, and the catalog's thumbnails.
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "storage/TdlgStorageMethod.h"
#include "thumbs/TdlgDatabaseThumbnails.h"

#include <QMenu>

// Adds two Database menu commands, each run through runCatalogCommand. Each callable returns false
// when the editing check fails or its dialog is cancelled, and true once the dialog is accepted.
void TfrmMain::buildStorageCommands(QMenu* menu) {
  QAction* storage = menu->addAction(tr("DB Stora&ge Method..."), this, [this] {
    runCatalogCommand([this] {
      if (!mCatalog->dbEditingCheck(tr("DB Storage Method"))) return false;
      // The dialog receives the current file's catalog ID, or -1 when no file is current.
      const qint64 current = currentFile().isEmpty() ? -1 : mCatalog->fullNameToFileID(currentFile());
      TdlgStorageMethod dialog(*mCatalog, mFormats, current, this);
      if (dialog.exec() != QDialog::Accepted) return false;
      // The category defaults may have changed: they are settings.
      writeSettings();
      return true;
    });
  });
  storage->setObjectName(QStringLiteral("actStorageMethod"));
  QAction* thumbs = menu->addAction(tr("Database T&humbnails..."), this, [this] {
    runCatalogCommand([this] {
      if (!mCatalog->dbEditingCheck(tr("Database Thumbnails"))) return false;
      TdlgDatabaseThumbnails dialog(*mCatalog, this);
      return dialog.exec() == QDialog::Accepted;
    });
  });
  thumbs->setObjectName(QStringLiteral("actDatabaseThumbnails"));
}
