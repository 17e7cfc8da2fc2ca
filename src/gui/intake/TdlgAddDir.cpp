#include "TdlgAddDir.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  label->setFont(font);
  return label;
}

QLabel* paragraph(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TdlgAddDir::TdlgAddDir(TdmCatalogData& catalog, const TFormatRegistry& formats, TProgress& progress, QWidget* parent)
    : QDialog(parent), mCatalog(catalog), mFormats(formats), mProgress(progress), mProcess(catalog) {
  setWindowTitle(tr("Add Files to DB Wizard"));
  auto* layout = new QVBoxLayout(this);
  mPages = new QStackedWidget(this);
  mPages->addWidget(buildFolderPage());
  mPages->addWidget(buildTypesPage());
  mPages->addWidget(buildKeywordsPage());
  mPages->addWidget(buildFinishPage());
  layout->addWidget(mPages);

  auto* buttons = new QHBoxLayout;
  mPrevious = new QPushButton(tr("< &Previous"), this);
  mNext = new QPushButton(tr("&Next >"), this);
  mFinish = new QPushButton(tr("&Finish"), this);
  mCancel = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  for (QPushButton* button : {mPrevious, mNext, mFinish, mCancel}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  connect(mPrevious, &QPushButton::clicked, this, &TdlgAddDir::previousClick);
  connect(mNext, &QPushButton::clicked, this, &TdlgAddDir::nextClick);
  connect(mFinish, &QPushButton::clicked, this, &TdlgAddDir::finishClick);
  connect(mCancel, &QPushButton::clicked, this, &TdlgAddDir::reject);
  fillFormatList();
  showPage(kFolderPage);
  resize(560, 460);
}

TdlgAddDir::~TdlgAddDir() = default;

QWidget* TdlgAddDir::buildFolderPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("Add Files to your Database"), page));
  layout->addWidget(paragraph(
      tr("This tool will allow you to add files to your database by scanning the folders on your computer"), page));
  layout->addWidget(paragraph(tr("Please select a folder to add to your database:"), page));
  mFolderModel = new QFileSystemModel(page);
  mFolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  mFolderModel->setRootPath(QDir::rootPath());
  mFolderTree = new QTreeView(page);
  mFolderTree->setModel(mFolderModel);
  for (int column = 1; column < mFolderModel->columnCount(); ++column) mFolderTree->hideColumn(column);
  mFolderTree->setHeaderHidden(true);
  connect(mFolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            mStartFolder = mFolderModel->filePath(current);
            updateButtons();
          });
  layout->addWidget(mFolderTree, 1);
  mSubFolders = new QCheckBox(tr("Also add sub-folders"), page);
  mSubFolders->setChecked(true);
  mSubFolders->setToolTip(tr("If selected then Tallyframe will not only add the selected folder but will also include "
                             "any sub-folders that it contains"));
  layout->addWidget(mSubFolders);
  return page;
}

QWidget* TdlgAddDir::buildTypesPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("What file types would you like to add?"), page));
  layout->addWidget(paragraph(tr("Please choose which of your supported formats you want to add from these folders "
                                 "(Note: You can change your supported formats by selecting File|Supported Formats)"),
                              page));
  mAllFormats = new QRadioButton(tr("All supported formats"), page);
  mSelectedFormats = new QRadioButton(tr("The following selected formats:"), page);
  auto* group = new QButtonGroup(page);
  group->addButton(mAllFormats);
  group->addButton(mSelectedFormats);
  mAllFormats->setChecked(true);
  layout->addWidget(mAllFormats);
  layout->addWidget(mSelectedFormats);
  mFormatList = new QListWidget(page);
  layout->addWidget(mFormatList, 1);
  connect(mSelectedFormats, &QRadioButton::toggled, mFormatList, &QWidget::setEnabled);
  auto* edit = new QPushButton(tr("Edit Formats.."), page);
  connect(edit, &QPushButton::clicked, this, &TdlgAddDir::editFormatsClick);
  layout->addWidget(edit, 0, Qt::AlignLeft);
  return page;
}

QWidget* TdlgAddDir::buildKeywordsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("Default Keywords for your folders?"), page));
  layout->addWidget(paragraph(tr("The following folders were found containing supported files.  You can add default "
                                 "keywords to each folder if you wish."),
                              page));
  layout->addWidget(paragraph(tr("If a folder has default keywords then when a file is added to your database from "
                                 "that folder it will be assigned those keywords."),
                              page));
  layout->addWidget(new QLabel(tr("Folders to be added:"), page));
  mFolderList = new QListWidget(page);
  mFolderList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(mFolderList, &QListWidget::itemDoubleClicked, this, &TdlgAddDir::editDefaultKeywordsClick);
  layout->addWidget(mFolderList, 1);
  auto* row = new QHBoxLayout;
  auto* edit = new QPushButton(tr("Edit Default Keywords.."), page);
  auto* skip = new QPushButton(tr("Skip Selected Folder"), page);
  connect(edit, &QPushButton::clicked, this, &TdlgAddDir::editDefaultKeywordsClick);
  connect(skip, &QPushButton::clicked, this, &TdlgAddDir::skipSelectedFolderClick);
  row->addWidget(edit);
  row->addWidget(skip);
  row->addStretch();
  layout->addLayout(row);
  return page;
}

QWidget* TdlgAddDir::buildFinishPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("Finish"), page));
  layout->addWidget(paragraph(tr("If you are satisfied with your settings, please click 'Finish' to commence "
                                 "addition of files to your database."),
                              page));
  layout->addStretch();
  return page;
}

void TdlgAddDir::fillFormatList() {
  mChoices = TAddDirProcess::formatChoices(mFormats);
  mFormatList->clear();
  for (const TAddDirProcess::FormatChoice& choice : mChoices) {
    auto* item = new QListWidgetItem(choice.caption + QStringLiteral("  (") + choice.extensions + u')', mFormatList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // A choice among the categories only means something when there are some.
  mSelectedFormats->setEnabled(!mChoices.isEmpty());
  mFormatList->setEnabled(mSelectedFormats->isChecked());
}

void TdlgAddDir::fillFolderList() {
  mFolderList->clear();
  for (const QString& folder : mProcess.folders()) {
    auto* item = new QListWidgetItem(folder, mFolderList);
    item->setToolTip(folder);
  }
}

void TdlgAddDir::setStartFolder(const QString& folder) {
  mStartFolder = QDir::cleanPath(folder);
  const QModelIndex index = mFolderModel->index(mStartFolder);
  if (index.isValid()) {
    mFolderTree->setCurrentIndex(index);
    mFolderTree->scrollTo(index);
  }
  mStartFolder = QDir::cleanPath(folder);
  updateButtons();
}

void TdlgAddDir::setAddSubFolders(bool on) { mSubFolders->setChecked(on); }

int TdlgAddDir::page() const { return mPages->currentIndex(); }

QString TdlgAddDir::selectedFolder() const { return mStartFolder; }

void TdlgAddDir::showPage(int page) {
  mPages->setCurrentIndex(page);
  updateButtons();
}

void TdlgAddDir::updateButtons() {
  const int current = page();
  mPrevious->setEnabled(current > kFolderPage);
  mNext->setVisible(current != kFinishPage);
  mFinish->setVisible(current == kFinishPage);
  if (current == kFolderPage) mNext->setEnabled(!mStartFolder.isEmpty() && QFileInfo(mStartFolder).isDir());
  else mNext->setEnabled(true);
}

bool TdlgAddDir::leaveTypesPage() {
  QList<TAddDirProcess::FormatChoice> chosen;
  if (mSelectedFormats->isChecked()) {
    for (int i = 0; i < mFormatList->count(); ++i)
      if (mFormatList->item(i)->checkState() == Qt::Checked) chosen.append(mChoices.at(i));
    if (chosen.isEmpty()) {
      mCatalog.prompter().information(tr("You have not selected any file types to add!"));
      return false;
    }
  } else {
    chosen = mChoices;
  }
  const QString mask = TAddDirProcess::scanMask(chosen);
  setCursor(Qt::WaitCursor);
  const TAddDirProcess::Outcome found = mProcess.discover(mStartFolder, mSubFolders->isChecked(), mask, mProgress);
  unsetCursor();
  if (found != TAddDirProcess::Outcome::Done) return false;

  QString volumeName;
  if (mProcess.drivePromptWanted(mStartFolder)) {
    const QString noun = tr("disk");
    volumeName = mProcess.driveNameDefault(mStartFolder);
    bool always = true;
    const QString title = tr("%1 Name").arg(noun);
    const QString prompt = tr("What name do you want to give this %1?").arg(noun);
    bool answered = false;
    if (mDriveNamePrompt) {
      answered = mDriveNamePrompt(title, prompt, volumeName, always);
    } else {
      volumeName = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, volumeName, &answered);
    }
    if (!answered) volumeName.clear();
    volumeName = volumeName.left(30);
    mCatalog.settings().writeBool({}, QStringLiteral("PromptForCDName"), always);
  }
  if (mProcess.registerFolders(volumeName, false, mProgress) != TAddDirProcess::Outcome::Done) return false;
  fillFolderList();
  return true;
}

void TdlgAddDir::nextClick() {
  switch (page()) {
    case kFolderPage:
      if (!mStartFolder.isEmpty() && QFileInfo(mStartFolder).isDir()) showPage(kTypesPage);
      break;
    case kTypesPage:
      if (leaveTypesPage()) showPage(kKeywordsPage);
      break;
    case kKeywordsPage:
      if (mProcess.folders().isEmpty()) {
        mCatalog.prompter().information(tr("You do not have any folders to process.  Please select a new folder!"));
      } else if (mProcess.listsOutOfStep()) {
        mCatalog.prompter().warning(tr("Error processing your selected folder.  Please select a new folder."));
      } else {
        showPage(kFinishPage);
      }
      break;
    default: break;
  }
}

void TdlgAddDir::previousClick() {
  if (page() == kKeywordsPage) {
    (void)mProcess.removeFolders();
    mFolderList->clear();
  }
  if (page() > kFolderPage) showPage(page() - 1);
}

void TdlgAddDir::finishClick() {
  setEnabled(false);
  (void)mProcess.addFiles(&mReport);
  setEnabled(true);
  accept();
}

void TdlgAddDir::reject() {
  if (page() == kKeywordsPage || page() == kFinishPage) (void)mProcess.removeFolders();
  QDialog::reject();
}

void TdlgAddDir::editDefaultKeywordsClick() {
  const QList<QListWidgetItem*> selected = mFolderList->selectedItems();
  if (selected.isEmpty()) {
    mCatalog.prompter().information(tr("Please select the folder(s) that you want to modify the default keywords for!"));
    return;
  }
  QList<qint64> ids;
  for (QListWidgetItem* item : selected) {
    const int row = mFolderList->row(item);
    if (row < 0 || row >= mProcess.pathIDs().size()) {
      mCatalog.prompter().warning(tr("Selection Error"));
      return;
    }
    ids.append(mProcess.pathIDs().at(row));
  }
  const int focused = mFolderList->currentRow();
  const qint64 focusedID = focused >= 0 && focused < mProcess.pathIDs().size() ? mProcess.pathIDs().at(focused) : ids.first();
  if (mKeywordEditor) mKeywordEditor(ids, focusedID);
}

void TdlgAddDir::skipSelectedFolderClick() {
  const QList<QListWidgetItem*> selected = mFolderList->selectedItems();
  if (selected.isEmpty()) {
    mCatalog.prompter().information(tr("You have not selected any folders!"));
    return;
  }
  QList<int> rows;
  for (QListWidgetItem* item : selected) rows.append(mFolderList->row(item));
  const int first = *std::min_element(rows.begin(), rows.end());
  (void)mProcess.skipFolders(rows);
  fillFolderList();
  if (mFolderList->count() > 0) mFolderList->setCurrentRow(std::clamp(first - 1, 0, mFolderList->count() - 1));
}

void TdlgAddDir::editFormatsClick() {
  if (mFormatEditor) mFormatEditor();
  fillFormatList();
}

void TdlgAddDir::keyPressEvent(QKeyEvent* event) {
  if (page() == kKeywordsPage && event->key() == Qt::Key_Delete) {
    skipSelectedFolderClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TdlgAddDir::specialdirectoryinsert(TdmCatalogData& catalog, const TFormatRegistry& formats, TProgress& progress,
                                        const QString& folder, bool subFolders, QWidget* parent) {
  TdlgAddDir wizard(catalog, formats, progress, parent);
  wizard.setStartFolder(folder);
  wizard.setAddSubFolders(subFolders);
  return wizard.exec() == QDialog::Accepted;
}
