/*
 * Shows and edits the default keywords of a set of source folders, with mPathIDs as the folders
 * that are changed and mFocused as the one whose keywords are listed. The constructor builds the
 * list, a keyword edit that completes from every keyword name in the catalog, and a group box,
 * then fills the list through reload. addKeyword and removeSelected write to the catalog at once
 * and then call reload, so the list always shows the focused folder's current defaults. The other
 * chosen folders may hold different defaults that are not shown.
 */
#include "TdlgDefaultKeywords.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TdlgDefaultKeywords::TdlgDefaultKeywords(TdmCatalogData& catalog, const QList<qint64>& pathIDs, qint64 focused,
                                         QWidget* parent)
    : QDialog(parent), mCatalog(catalog), mPathIDs(pathIDs), mFocused(focused) {
  setObjectName(QStringLiteral("dlgDefaultKeywords"));
  setWindowTitle(tr("Default Keywords"));
  auto* layout = new QVBoxLayout(this);
  const QString folder = QDir::toNativeSeparators(mCatalog.pathIDToFolder(mFocused));
  // With three path IDs the label reads "Default keywords of <focused folder> and 2 more
  // folders:".
  layout->addWidget(new QLabel(mPathIDs.size() > 1 ? tr("Default keywords of %1 and %2 more folders:")
                                                         .arg(folder)
                                                         .arg(mPathIDs.size() - 1)
                                                   : tr("Default keywords of %1:").arg(folder),
                               this));
  mList = new QListWidget(this);
  // Several items can be selected, so removeSelected can take away many keywords in one call.
  mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mList->setSortingEnabled(true);
  layout->addWidget(mList, 1);

  auto* form = new QFormLayout;
  mKeyword = new QLineEdit(this);
  QStringList known;
  TCatalogKeywords keywords(mCatalog);
  for (const TCatalogKeywords::TKeywordRow& row : keywords.keywords()) known << row.KeywordName;
  // The completer lists every keyword name the catalog knows and matches them without regard to
  // case. It is parented to mKeyword, so it is deleted with the edit.
  auto* completer = new QCompleter(known, mKeyword);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  mKeyword->setCompleter(completer);
  form->addRow(tr("&Keyword:"), mKeyword);
  mGroup = new QComboBox(this);
  // The empty first entry is the initial current text, so addKeyword passes an empty group unless
  // the user picks one.
  mGroup->addItem(QString());
  mGroup->addItems(keywords.groupNames());
  // When the catalog does not use groups the box is disabled, but its current text, which starts
  // empty, is still passed to addKeyword.
  mGroup->setEnabled(mCatalog.dbRecord().useGroups);
  form->addRow(tr("&Group of a new keyword:"), mGroup);
  layout->addLayout(form);

  auto* row = new QHBoxLayout;
  auto* add = new QPushButton(tr("&Add"), this);
  auto* remove = new QPushButton(tr("&Remove"), this);
  row->addWidget(add);
  row->addWidget(remove);
  row->addStretch();
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);
  // Close has the rejecting role, yet here it ends the dialog as Accepted. The buttons have
  // already written every change by then.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  connect(add, &QPushButton::clicked, this, &TdlgDefaultKeywords::addKeyword);
  connect(mKeyword, &QLineEdit::returnPressed, this, &TdlgDefaultKeywords::addKeyword);
  connect(remove, &QPushButton::clicked, this, &TdlgDefaultKeywords::removeSelected);
  reload();
  resize(420, 380);
}

// The list is rebuilt from the focused folder only. Each item keeps its KeywordID in Qt::UserRole
// for removeSelected, and the keyword's group, when it has one, becomes the tooltip.
void TdlgDefaultKeywords::reload() {
  mList->clear();
  for (const TCatalogKeywords::TKeywordRow& row : TCatalogKeywords(mCatalog).defaultKeywords(mFocused)) {
    auto* item = new QListWidgetItem(row.KeywordName, mList);
    item->setData(Qt::UserRole, row.KeywordID);
    if (!row.KeywordGroup.isEmpty()) item->setToolTip(row.KeywordGroup);
  }
}

// A blank name or a negative keyword ID returns false before anything changes. The `&=` does not
// short-circuit, so every folder is tried even after one fails, and done is true only when all of
// them succeeded. The edit is cleared and the list reloaded either way.
bool TdlgDefaultKeywords::addKeyword() {
  const QString name = mKeyword->text().trimmed();
  if (name.isEmpty()) return false;
  TCatalogKeywords keywords(mCatalog);
  const qint64 keywordID = keywords.keywordToKeywordID_CanCreate(name, mGroup->currentText());
  if (keywordID < 0) return false;
  bool done = true;
  for (const qint64 pathID : mPathIDs) done &= keywords.addDefaultKeywordsToPathID(pathID, keywordID);
  mKeyword->clear();
  reload();
  return done;
}

// Collects the KeywordIDs stored by reload and removes them from all chosen folders in a single
// call. An empty selection only shows a message.
bool TdlgDefaultKeywords::removeSelected() {
  QList<qint64> keywordIDs;
  for (QListWidgetItem* item : mList->selectedItems()) keywordIDs << item->data(Qt::UserRole).toLongLong();
  if (keywordIDs.isEmpty()) {
    mCatalog.prompter().information(tr("Please select the keywords to remove."));
    return false;
  }
  const bool done = TCatalogKeywords(mCatalog).removeDefaultsKeywordsFromPathID(mPathIDs, keywordIDs);
  reload();
  return done;
}
