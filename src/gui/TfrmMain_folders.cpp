// The main window's side of the source folders and keywords: the Source
// Folders dialog, the default-keyword and format editors the wizard opens,
// and the catalog's "read again" signals reaching the views.
#include "TfrmMain.h"

#include "TIcons.h"
#include "catalog/TdlgSourceFolders.h"
#include "catalog/TdmCatalogData.h"
#include "formats/TdlgFormatEditor.h"
#include "intake/TdlgDefaultKeywords.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

void TfrmMain::connectCatalogSignals() {
  // The Database tab's summary stands for the catalog's file views until the
  // file list comes; it follows every change of files or folders.
  auto* page = mTabs->widget(kTabDatabase);
  if (!page->layout()) new QVBoxLayout(page);
  auto* summary = new QLabel(page);
  summary->setObjectName(QStringLiteral("lblCatalogSummary"));
  summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  summary->setWordWrap(true);
  page->layout()->addWidget(summary);
  const auto refreshSummary = [this, summary] {
    if (!mCatalog->active()) {
      summary->clear();
      return;
    }
    const qint64 files = mCatalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_file")).toLongLong();
    const qint64 folders = mCatalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_path")).toLongLong();
    summary->setText(tr("%1 files in %2 source folders").arg(files).arg(folders));
  };
  refreshSummary();
  connect(mCatalog, &TdmCatalogData::catalogOpened, summary, refreshSummary);
  connect(mCatalog, &TdmCatalogData::catalogClosed, summary, refreshSummary);
  connect(mCatalog, &TdmCatalogData::pathCacheStale, summary, refreshSummary);
  connect(mCatalog, &TdmCatalogData::filesRefreshRequested, summary, refreshSummary);
  // Keyword views are rebuilt at the next idle moment, never inside the change.
  connect(mCatalog, &TdmCatalogData::keywordListsStale, this, [this] { mFlags.keywordsDirty = true; });
  connect(mCatalog, &TdmCatalogData::linkViewsStale, this, [this] { mFlags.keywordsDirty = true; });
  connect(mCatalog, &TdmCatalogData::groupCacheStale, this, [this] { mFlags.groupsDirty = true; });
}

void TfrmMain::showSourceFolders() {
  if (!mCatalog || !mCatalog->active()) return;
  beginDialogDisplay();
  TdlgSourceFolders dialog(*mCatalog, this);
  dialog.exec();
  endDialogDisplay();
}

void TfrmMain::editDefaultKeywords(const QList<qint64>& pathIDs, qint64 focused) {
  TdlgDefaultKeywords dialog(*mCatalog, pathIDs, focused, this);
  dialog.exec();
}

void TfrmMain::editFormats() {
  TdlgFormatEditor dialog(mFormats, this);
  if (dialog.exec() == QDialog::Accepted) writeSettings();
}
