/*
 * Shows the open catalog's summary as one label, built from newline-joined lines that can be
 * selected with the mouse. refresh() rebuilds the text from the catalog record and the
 * TCatalogInfo counts. It runs at construction and again after each Change click, once
 * changeRequested() has been emitted. lines() splits the label text back at the newlines.
 */
#include "TdlgDatabaseInfo.h"

#include "catalog/TCatalogInfo.h"
#include "catalog/TdmCatalogData.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TdlgDatabaseInfo::TdlgDatabaseInfo(TdmCatalogData& catalog, QWidget* parent) : QDialog(parent), mData(catalog) {
  setObjectName(QStringLiteral("dlgDatabaseInfo"));
  setWindowTitle(tr("Current Database Information"));
  auto* layout = new QVBoxLayout(this);
  mText = new QLabel(this);
  mText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(mText);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* change = buttons->addButton(tr("Change"), QDialogButtonBox::ActionRole);
  // The signal is emitted before refresh(), so a directly connected handler that edits the
  // settings has already finished when the text is rebuilt.
  connect(change, &QPushButton::clicked, this, [this] {
    emit changeRequested();
    refresh();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  refresh();
}

void TdlgDatabaseInfo::refresh() {
  TCatalogInfo info;
  // An inactive catalog and a failed count read both give the single unavailable line.
  if (!mData.active() || !TCatalogInfo::read(mData.db(), info)) {
    mText->setText(tr("Database unavailable!"));
    return;
  }
  const TDBRecord& r = mData.dbRecord();
  QString readOnly;
  // The first matching case wins: a read-only file table outranks the record's flag, and that flag
  // outranks a read-only password.
  if (mData.fileTableReadOnly())
    readOnly = tr("Read Only: Yes, DB on Read-only drive");
  else if (r.readOnly)
    readOnly = tr("Read Only: Yes, Editing Disabled");
  else if (mData.hasReadOnlyPassword())
    readOnly = tr("Read Only: No, Editing temporarily enabled");
  else
    readOnly = tr("Read Only: No, EditingPermitted");
  const QLocale locale;
  const QStringList lines = {
      r.directory,
      r.name,
      tr("Number of Source Folders: %1").arg(info.sourceFolders),
      tr("Number of File References: %1").arg(info.files),
      tr("Number of Keywords: %1").arg(info.keywords),
      tr("Number of Keyword Groups: %1").arg(info.groups),
      !r.encrypted ? tr("Password Protected: No") : tr("Password Protected: Yes"),
      readOnly,
      r.description,
      tr("Owner: %1").arg(r.owner),
      tr("Creation Date: %1").arg(locale.toString(r.createDate.date(), QLocale::ShortFormat)),
      tr("Last Opened: %1").arg(locale.toString(r.lastOpenDate.date(), QLocale::ShortFormat)),
  };
  mText->setText(lines.join(u'\n'));
}

// The lines are joined with '\n', so a directory or description that contains a newline comes back
// as more than one entry.
QStringList TdlgDatabaseInfo::lines() const { return mText->text().split(u'\n'); }
