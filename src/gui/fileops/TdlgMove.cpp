/*
 * A modal dialog that asks where to move or copy files: the Move/Copy radio buttons, a destination
 * line, a Folders tab (a folder tree with New Folder, Refresh and Go to) and a Quick Links tab
 * that both fill in that line, and a group for what happens to each file's catalog reference. The
 * caller reads destination(), move() and refAction() once the dialog is accepted. Toggling the
 * mode through setMode rewrites the title, heading and reference captions. The tree tries again to
 * show the destination as the model loads folders, until the user clicks in the tree.
 */
#include "TdlgMove.h"

#include "common/TFolderPrefix.h"
#include "common/TPrompter.h"
#include "fileops/TFileOperations.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The destination line is made before refreshFolders is called, because that step shows the folder
// in destination().
TdlgMove::TdlgMove(TPrompter& prompter, const TSetup& setup, QWidget* parent)
    : QDialog(parent), mPrompter(prompter), mSetup(setup) {
  setObjectName(QStringLiteral("dlgMove"));
  auto* layout = new QVBoxLayout(this);
  mHeading = new QLabel(this);
  mHeading->setObjectName(QStringLiteral("lblHeading"));
  mHeading->setWordWrap(true);
  layout->addWidget(mHeading);

  auto* modes = new QHBoxLayout;
  mMove = new QRadioButton(tr("Move Files"), this);
  mMove->setObjectName(QStringLiteral("rbMove"));
  mCopy = new QRadioButton(tr("Copy Files"), this);
  mCopy->setObjectName(QStringLiteral("rbCopy"));
  for (QRadioButton* button : {mMove, mCopy}) {
    button->setToolTip(
        tr("Select whether Tallyframe should move the file to its new location or save a copy there"));
    modes->addWidget(button);
  }
  modes->addStretch();
  layout->addLayout(modes);

  auto* destinationRow = new QHBoxLayout;
  destinationRow->addWidget(new QLabel(tr("Destination:"), this));
  mDestination = new QLineEdit(setup.startFolder, this);
  mDestination->setObjectName(QStringLiteral("edtDestination"));
  destinationRow->addWidget(mDestination, 1);
  auto* browse = new QPushButton(tr("Browse..."), this);
  browse->setObjectName(QStringLiteral("btnBrowse"));
  destinationRow->addWidget(browse);
  layout->addLayout(destinationRow);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("Select a destination folder"), destination());
    if (!chosen.isEmpty()) mDestination->setText(chosen);
  });

  mTabs = new QTabWidget(this);
  auto* folderPage = new QWidget(mTabs);
  auto* folderLayout = new QVBoxLayout(folderPage);
  mFolders = new QTreeView(folderPage);
  mFolders->setObjectName(QStringLiteral("tvMoveFolders"));
  mFolders->header()->hide();
  folderLayout->addWidget(mFolders, 1);
  auto* folderButtons = new QHBoxLayout;
  // Auto-default is off so that Enter in the dialog goes to OK, not to New Folder, Refresh or Go
  // to.
  const auto folderButton = [&](const char* name, const QString& text, void (TdlgMove::*step)()) {
    auto* button = new QPushButton(text, folderPage);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, step);
    folderButtons->addWidget(button);
  };
  folderButton("btnNewFolder", tr("New Folder"), &TdlgMove::newFolder);
  folderButton("btnRefresh", tr("Refresh"), &TdlgMove::refreshFolders);
  folderButton("btnGoTo", tr("Go to.."), &TdlgMove::goToFolder);
  folderButtons->addStretch();
  folderLayout->addLayout(folderButtons);
  refreshFolders();
  connect(mFolders, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    mShownFolder.clear();  // the user moves the tree now
    mDestination->setText(mFolderModel->filePath(index));
  });
  mTabs->addTab(folderPage, tr("Folders"));
  mLinks = new QListWidget(mTabs);
  mLinks->setObjectName(QStringLiteral("lstQuickLinks"));
  mLinks->addItems(setup.quickLinks);
  connect(mLinks, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { mDestination->setText(item->text()); });
  connect(mLinks, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    mDestination->setText(item->text());
    accept();
  });
  mTabs->addTab(mLinks, tr("Quick Links"));
  // Tab 0 is Folders and tab 1 is Quick Links.
  mTabs->setCurrentIndex(setup.foldersFirst ? 0 : 1);
  layout->addWidget(mTabs, 1);

  mReference = new QGroupBox(tr("File Reference"), this);
  mReference->setToolTip(
      tr("Specifies what Tallyframe should do the reference (the keywords and description) for this file"));
  auto* references = new QVBoxLayout(mReference);
  mActions = new QButtonGroup(this);
  // Three buttons with ids 0 to 2, so the checked id is the index of the caption that setMode
  // gives; in move mode the third is hidden.
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(mReference);
    button->setObjectName(QStringLiteral("rbReference%1").arg(i));
    mActions->addButton(button, i);
    mActionButtons.append(button);
    references->addWidget(button);
  }
  // The reference choice only matters for catalogued files: a single file outside the catalog
  // disables the group, while two or more files always leave it enabled.
  mReference->setEnabled(setup.count != 1 || setup.singleInCatalog);
  layout->addWidget(mReference);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgMove::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Connected before the initial check so that checking Move runs setMode; checking Copy does not
  // toggle Move, hence the explicit call after it.
  connect(mMove, &QRadioButton::toggled, this, [this](bool on) { setMode(on); });
  (setup.move ? mMove : mCopy)->setChecked(true);
  setMode(setup.move);
  resize(520, 560);
}

void TdlgMove::setMode(bool move) {
  setWindowTitle(move ? tr("Move Files") : tr("Copy Files"));
  if (mSetup.count == 1)
    mHeading->setText((move ? tr("Where would you like to move the file, %1?")
                            : tr("Where would you like to copy the file, %1?"))
                          .arg(mSetup.singleName));
  else
    mHeading->setText((move ? tr("Where would you like to move these %1 files?")
                            : tr("Where would you like to copy these %1 files?"))
                          .arg(mSetup.count));
  // Move mode offers two reference actions and copy mode three; the chosen index is what
  // refAction() returns.
  const QStringList captions = move ? QStringList{tr("Delete file reference from database"),
                                                  tr("Move database reference to the new file")}
                                    : QStringList{tr("Leave database reference with original file"),
                                                  tr("Move database reference to the new file"),
                                                  tr("Copy database reference to the new file")};
  for (int i = 0; i < mActionButtons.size(); ++i) {
    mActionButtons[i]->setVisible(i < captions.size());
    if (i < captions.size()) mActionButtons[i]->setText(captions[i]);
  }
  const int stored = move ? mSetup.moveAction : mSetup.copyAction;
  // A stored action outside the captions falls back to the first. For example, copyAction 2 with
  // captions of size 3 checks the third button, but moveAction 2 checks button 0. Checking a
  // button in the exclusive group also unchecks one that was left checked but is now hidden.
  mActionButtons[stored >= 0 && stored < captions.size() ? stored : 0]->setChecked(true);
}

QString TdlgMove::destination() const {
  return mDestination->text().trimmed();
}
bool TdlgMove::move() const {
  return mMove->isChecked();
}
int TdlgMove::refAction() const {
  // checkedId() is -1 when no button is checked, which is read as action 0.
  return std::max(0, mActions->checkedId());
}

// An empty or blank destination keeps the dialog open with a warning. A double-click on a quick
// link goes through this check as well.
void TdlgMove::accept() {
  if (destination().isEmpty()) {
    mPrompter.warning(tr("You have not selected a folder to move or copy to!"));
    return;
  }
  QDialog::accept();
}

// The tree shows only folders, without "." and "..", rooted at the file system root.
void TdlgMove::refreshFolders() {
  // A new model reads the folders again from the disk.
  QFileSystemModel* old = mFolderModel;
  mFolderModel = new QFileSystemModel(this);
  mFolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  mFolderModel->setRootPath(QStringLiteral("/"));
  // The model reads folders as they are reached: the folder shown is
  // scrolled to again once the folders above it are read.
  connect(mFolderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // When a folder at or above the shown folder has just loaded, the shown folder is tried again
    // a little later, since its index may only now exist. Clicking in the tree clears
    // mShownFolder, which stops these retries.
    if (!mShownFolder.isEmpty() && TFolderPrefix::isAtOrBelow(mShownFolder, QDir::cleanPath(loaded)))
      QTimer::singleShot(100, this, [this] { showFolder(mShownFolder); });
  });
  mFolders->setModel(mFolderModel);
  // The old model is deleted only once the view holds the new one, so the view never refers to a
  // deleted model.
  delete old;
  // Only the name column stays visible.
  for (int column = 1; column < mFolderModel->columnCount(); ++column) mFolders->hideColumn(column);
  showFolder(destination());
}

void TdlgMove::showFolder(const QString& folder) {
  // The folder is recorded even when the model has no index for it yet, so the directoryLoaded
  // handler can finish the job later. An empty folder clears it and stops the retries.
  mShownFolder = QDir::cleanPath(folder);
  if (folder.isEmpty()) return;
  const QModelIndex index = mFolderModel->index(folder);
  if (!index.isValid()) return;
  mFolders->setCurrentIndex(index);
  mFolders->scrollTo(index);
}

void TdlgMove::newFolder() {
  // The new folder goes into the destination (the folder chosen in the tree).
  const QString parent = destination();
  // The parent is whatever the destination line holds, so a typed path that is not an existing
  // folder is refused here.
  if (!QFileInfo(parent).isDir()) {
    mPrompter.warning(tr("The folder, %1, does not exist.").arg(parent));
    return;
  }
  bool ok = false;
  const QString name =
      QInputDialog::getText(this, tr("New Folder"), tr("Name of the new folder in %1:").arg(parent),
                            QLineEdit::Normal, tr("New Folder"), &ok)
          .trimmed();
  if (!ok || name.isEmpty()) return;
  if (const TStatus valid = TFileOperations::checkName(name); !valid) {
    mPrompter.warning(valid.message());
    return;
  }
  const QString made = QDir(parent).filePath(name);
  // An existing name counts as a failure too, so an existing folder is never picked up as if it
  // had been made.
  if (QFileInfo::exists(made) || !QDir(parent).mkdir(name)) {
    mPrompter.warning(tr("An error was encountered whilst trying to create the folder, %1.").arg(made));
    return;
  }
  // The new folder becomes the destination, so a second New Folder nests inside it.
  mDestination->setText(made);
  showFolder(made);
}

void TdlgMove::goToFolder() {
  bool ok = false;
  const QString typed = QInputDialog::getText(this, tr("Go to.."), tr("Go to the folder:"), QLineEdit::Normal,
                                              destination(), &ok)
                            .trimmed();
  if (!ok || typed.isEmpty()) return;
  // A relative path is taken from the home folder and then cleaned. For example,
  // "Pictures/../Music" becomes the Music folder in the home folder, while an absolute path stays
  // as typed apart from cleaning.
  const QString folder = QDir::cleanPath(QDir::home().absoluteFilePath(typed));
  if (!QFileInfo(folder).isDir()) {
    mPrompter.warning(tr("The folder, %1, does not exist.").arg(folder));
    return;
  }
  mDestination->setText(folder);
  showFolder(folder);
}
