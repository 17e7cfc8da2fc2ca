/*
 * Runs the Keywords tool window: a Keywords of File tree and an All Keywords tree over models of
 * its own, a third model for the Edit Keywords dialog, and the commands and pop-up menu that act
 * on them. The menu commands act on mPopupTree, which a press or a context menu in any connected
 * tree sets. Every catalog change goes through mKeywordCommands inside inDialog, which brackets it
 * with the beginDialog and endDialog hooks. refresh reloads the models and the Add Keyword menus
 * from the catalog, and file lists registered through acceptKeywordDrops reach the window through
 * its event filter.
 */
#include "TKeywordWindow.h"

#include "TKeywordDialogs.h"
#include "TKeywordTreeView.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// More keywords than this make the "Add Keyword" submenus too long to use.
constexpr int kMenuKeywordLimit = 600;

// Asks for a name, at most the catalog's name length; empty when cancelled.
QString askName(QWidget* parent, const QString& caption, const QString& prompt, const QString& text) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(text);
  // The input dialog's label and line edit are found among its children; if one is not found, its
  // setting is skipped.
  if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);  // the prompt holds a name
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(TCatalogSchema::kKeywordNameSize);
  // Cancel and an accepted empty field both give an empty string, and callers treat a blank result
  // as cancelled.
  return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

// A name as a menu shows it: "&" is no access key there.
QString menuCaption(QString name) { return name.replace(u'&', QStringLiteral("&&")); }

bool hasKeywords(const QMimeData* mime) {
  // Null mime data counts as carrying no keywords.
  return mime && mime->hasFormat(QString::fromLatin1(TKeywordTreeModel::kMimeType));
}

}  // namespace

TKeywordWindow::TKeywordWindow(TdmCatalogData& catalog, THooks hooks, QWidget* parent)
    : QWidget(parent), mCatalog(catalog), mHooks(std::move(hooks)), mKeywordCommands(catalog) {
  setObjectName(QStringLiteral("pnlKeywords"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter);

  auto* filePart = new QWidget(splitter);
  auto* fileLayout = new QVBoxLayout(filePart);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  mFileCaption = new QLabel(tr("Keywords of File"), filePart);
  fileLayout->addWidget(mFileCaption);
  mFileTree = new TKeywordTreeView(TKeywordTreeKind::FileKeywords, filePart);
  mFileTree->setObjectName(QStringLiteral("dbgCurrentKeywords"));
  mFileTree->setKeywordModel(&mFileModel);
  fileLayout->addWidget(mFileTree);
  auto* buttons = new QHBoxLayout;
  mAdd = new QPushButton(tr("Add"), filePart);
  mAdd->setObjectName(QStringLiteral("btnAddKeyword"));
  mAdd->setToolTip(tr("Add the keywords selected in All Keywords to the selected files"));
  mRemove = new QPushButton(tr("Remove"), filePart);
  mRemove->setObjectName(QStringLiteral("btnRemoveKeyword"));
  mRemove->setToolTip(tr("Remove the selected keywords from the selected files"));
  buttons->addWidget(mAdd);
  buttons->addWidget(mRemove);
  fileLayout->addLayout(buttons);

  auto* allPart = new QWidget(splitter);
  auto* allLayout = new QVBoxLayout(allPart);
  allLayout->setContentsMargins(0, 0, 0, 0);
  allLayout->addWidget(new QLabel(tr("All Keywords"), allPart));
  mAllTree = new TKeywordTreeView(TKeywordTreeKind::AllKeywords, allPart);
  mAllTree->setObjectName(QStringLiteral("dbgAvailableKeywords"));
  mAllTree->setKeywordModel(&mAllModel);
  allLayout->addWidget(mAllTree);

  // The buttons act on fixed trees, whichever tree was pressed last: Add on All Keywords'
  // selection, Remove on Keywords of File's.
  connect(mAdd, &QPushButton::clicked, this, [this] { addSelectedKeywords(mAllTree); });
  connect(mRemove, &QPushButton::clicked, this, [this] { removeSelectedKeywords(mFileTree); });
  // A double click on a group does nothing; on a keyword it adds or removes the whole selection,
  // which the click has just made.
  connect(mAllTree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (const TKeywordNode* node = mAllModel.node(index); node && !node->isGroup) addSelectedKeywords(mAllTree);
  });
  connect(mFileTree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (const TKeywordNode* node = mFileModel.node(index); node && !node->isGroup) removeSelectedKeywords(mFileTree);
  });
  connectTree(mAllTree);
  connectTree(mFileTree);
  // Until a tree is pressed the menu commands act on "All Keywords".
  mPopupTree = mAllTree;
  // Filters on the trees themselves catch key events; connectTree filters their viewports for
  // mouse releases.
  mAllTree->installEventFilter(this);
  mFileTree->installEventFilter(this);

  // The commands of the main window.
  mAddMenu = new QMenu(tr("Add Keyword"), this);
  mAddMenu->setObjectName(QStringLiteral("mnuAddKeyword"));
  // The Add Keyword menu and picker are made here rather than through command, so they stay out of
  // mCommands. Listing them in mAddMenus and mAddPickers lets rebuildAddMenus fill and enable them
  // along with the file lists' copies.
  mAddPicker = new QAction(tr("Add Keyword..."), this);
  mAddPicker->setObjectName(QStringLiteral("actAddKeywordPicker"));
  connect(mAddPicker, &QAction::triggered, this, &TKeywordWindow::pickAndAddKeywords);
  mAddMenus.append(mAddMenu);
  mAddPickers.append(mAddPicker);
  mAddSelected = new QAction(tr("Add Keyword"), this);
  mAddSelected->setObjectName(QStringLiteral("actAddSelectedKeywords"));
  // With no popup tree it falls back to All Keywords.
  connect(mAddSelected, &QAction::triggered, this, [this] { addSelectedKeywords(mPopupTree ? mPopupTree.data() : mAllTree); });
  mRemoveAction = command(QStringLiteral("actRemoveKeyword"), tr("Remove Keyword"));
  // removeSelectedKeywords beeps when there is no popup tree.
  connect(mRemoveAction, &QAction::triggered, this, [this] { removeSelectedKeywords(mPopupTree); });
  mNewKeyword = command(QStringLiteral("actNewKeyword"), tr("Create New Keyword..."), QKeySequence(Qt::ALT | Qt::Key_K));
  connect(mNewKeyword, &QAction::triggered, this, &TKeywordWindow::newKeyword);
  mNewGroup = command(QStringLiteral("actNewGroup"), tr("Create New Keyword Group..."));
  connect(mNewGroup, &QAction::triggered, this, &TKeywordWindow::newGroup);
  mRename = command(QStringLiteral("actRenameKeyword"), tr("Rename Keyword"));
  connect(mRename, &QAction::triggered, this, &TKeywordWindow::renameKeyword);
  mDelete = command(QStringLiteral("actDeleteKeyword"), tr("Delete Keyword"));
  connect(mDelete, &QAction::triggered, this, &TKeywordWindow::deleteKeyword);
  mEditKeywords = command(QStringLiteral("actEditKeywords"), tr("Edit Keywords..."), QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(mEditKeywords, &QAction::triggered, this, &TKeywordWindow::editKeywords);
  mMerge = command(QStringLiteral("actMergeKeyword"), tr("Merge Keyword..."));
  connect(mMerge, &QAction::triggered, this, &TKeywordWindow::mergeKeyword);
  mGroupKeywords = command(QStringLiteral("actGroupKeywords"), tr("Group Keywords"));
  // Checkable, so triggered carries the new checked state to setGroupKeywords.
  mGroupKeywords->setCheckable(true);
  connect(mGroupKeywords, &QAction::triggered, this, &TKeywordWindow::setGroupKeywords);

  mPopup = new QMenu(this);
  mPopup->setObjectName(QStringLiteral("pmnKeywords"));
  mPopup->addMenu(mAddMenu);
  mPopup->addAction(mAddPicker);
  mPopup->addAction(mAddSelected);
  mPopup->addAction(mRemoveAction);
  mPopup->addSeparator();
  mPopup->addAction(mNewKeyword);
  mPopup->addAction(mNewGroup);
  mPopup->addSeparator();
  mPopup->addAction(mRename);
  mPopup->addAction(mDelete);
  mPopup->addAction(mEditKeywords);
  mPopup->addSeparator();
  mPopup->addAction(mGroupKeywords);
  // Sets the file tree and its buttons before the first refresh; without chosen files they start
  // disabled.
  updateFileTreeState();
}

TKeywordWindow::~TKeywordWindow() = default;

TKeywordTreeView* TKeywordWindow::popupTree() const { return mPopupTree; }
TdlgEditKeywords* TKeywordWindow::editor() const { return mEditor; }

// Every action made here is appended to mCommands in order; an empty shortcut leaves the action
// with none.
QAction* TKeywordWindow::command(const QString& name, const QString& text, const QKeySequence& shortcut) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  mCommands.append(action);
  return action;
}

void TKeywordWindow::connectTree(TKeywordTreeView* tree) {
  // Context menus arrive as a signal, so showPopup can prepare the menu for this tree first. The
  // viewport filter sends mouse releases and drops over the tree to eventFilter. The editor's tree
  // is connected each time the editor opens.
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &TKeywordTreeView::pressedTree, this, [this](TKeywordTreeView* pressed) { mPopupTree = pressed; });
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) { showPopup(tree, at); });
  connect(tree, &TKeywordTreeView::keywordsDropped, this, &TKeywordWindow::treeDropped);
  connect(tree, &TKeywordTreeView::filesDroppedOnKeyword, this, &TKeywordWindow::filesDroppedOnKeyword);
  tree->viewport()->installEventFilter(this);
}

void TKeywordWindow::inDialog(const std::function<void()>& run) {
  // Either hook may be unset; run happens in any case.
  if (mHooks.beginDialog) mHooks.beginDialog();
  run();
  if (mHooks.endDialog) mHooks.endDialog();
}

// --- Rebuilding --------------------------------------------------------------------

TKeywordTree TKeywordWindow::editorTree() {
  // Flat tree when groups are off.
  TCatalogKeywords keywords(mCatalog);
  const bool useGroups = mCatalog.dbRecord().useGroups;
  TKeywordTree tree = keywords.keywordTree(keywords.keywords(), useGroups);
  if (!useGroups) return tree;
  // The editor shows empty groups too, so they can be filled or deleted.
  for (const QString& name : keywords.groupNames()) {
    // A group with no keywords is absent from keywordTree, so it is appended with no children:
    // with groups A (two keywords) and B (none), the tree holds A and gains B at its end.
    const qint64 id = keywords.groupToGroupID(name);
    const bool shown = std::any_of(tree.cbegin(), tree.cend(), [id](const TKeywordNode& n) { return n.isGroup && n.id == id; });
    if (!shown) tree.append({name, id, true, {}});
  }
  return tree;
}

void TKeywordWindow::refresh(bool currentFileOnly) {
  // An inactive catalog counts as not using groups, so Group Keywords is unchecked and New Group
  // disabled.
  const bool active = mCatalog.active();
  const bool useGroups = active && mCatalog.dbRecord().useGroups;
  mGroupKeywords->setChecked(useGroups);
  mNewGroup->setEnabled(useGroups);
  // A read-only catalog shows its keyword trees on the window colour.
  const bool readOnly = active && mCatalog.dbRecord().readOnly;
  for (TKeywordTreeView* tree : {mAllTree, mFileTree}) {
    QPalette palette = tree->palette();
    // The base colour comes from the application palette each time, so leaving read-only restores
    // the normal base.
    palette.setColor(QPalette::Base, QApplication::palette(tree).color(readOnly ? QPalette::Window : QPalette::Base));
    tree->setPalette(palette);
  }
  TCatalogKeywords keywords(mCatalog);
  // While the editor is open only its model is rebuilt; the main trees catch up when the editor
  // closes and announces stale lists. The last inserted name is selected only when the editor's
  // tree is the popup tree.
  if (mEditor && mEditor->isVisible()) {
    mEditorModel.setTree(active ? editorTree() : TKeywordTree{}, useGroups);
    mEditor->tree()->focusName(mLastInserted, mPopupTree == mEditor->tree());
  } else {
    // A current-file refresh leaves All Keywords and the Add Keyword menus alone and rebuilds only
    // Keywords of File.
    if (!currentFileOnly) {
      mAllModel.setTree(active ? keywords.keywordTree(keywords.keywords(), useGroups) : TKeywordTree{}, useGroups);
      mAllTree->focusName(mLastInserted, mPopupTree == mAllTree);
      rebuildAddMenus();
    }
    // -1, and so an empty file tree, when the catalog is inactive, the hook is unset or the hook
    // finds no file.
    const qint64 fileID = active && mHooks.currentFileID ? mHooks.currentFileID() : -1;
    mFileModel.setTree(fileID >= 0 ? keywords.keywordTree(keywords.fileKeywords(fileID), useGroups) : TKeywordTree{},
                       useGroups);
    updateFileTreeState();
  }
  // Cleared after every refresh, so a new name is focused once.
  mLastInserted.clear();
}

void TKeywordWindow::rebuildAddMenus() {
  // An inactive catalog counts as read-only here: every Add Keyword menu is emptied and disabled
  // along with its picker, and nothing is built.
  const bool readOnly = !mCatalog.active() || mCatalog.dbRecord().readOnly;
  for (QMenu* menu : mAddMenus) {
    menu->clear();
    menu->menuAction()->setEnabled(!readOnly);
  }
  for (QAction* picker : mAddPickers) picker->setEnabled(!readOnly);
  if (readOnly) return;
  // Counts keywords: a group adds its children, a loose keyword adds one. Groups of 400 and 250
  // make 650, over 600, so the picker setting is switched on if it was off; nothing here switches
  // it off.
  if (mAllModel.rowCount() > 0 && mHooks.setUseKeywordPicker) {
    int count = 0;
    for (const TKeywordNode& node : mAllModel.tree()) count += node.isGroup ? int(node.children.size()) : 1;
    if (count > kMenuKeywordLimit && mHooks.useKeywordPicker && !mHooks.useKeywordPicker())
      mHooks.setUseKeywordPicker(true);
  }
  // In picker mode the menus stay empty.
  if (mHooks.useKeywordPicker && mHooks.useKeywordPicker()) return;
  // Each item keeps only the keyword ID. The selected files are fetched when it is triggered, and
  // the single pick is resolved against All Keywords' tree as it is then.
  const auto addItem = [this](QMenu* menu, const TKeywordNode& keyword) {
    QAction* item = menu->addAction(menuCaption(keyword.name));
    const qint64 id = keyword.id;
    connect(item, &QAction::triggered, this, [this, id] {
      QList<TFileRecord> files = mHooks.selectedFiles ? mHooks.selectedFiles() : QList<TFileRecord>{};
      inDialog([&] { mKeywordCommands.addKeywords(mAllModel.tree(), {{id, false}}, files); });
    });
  };
  // Every registered menu gets the same items; each group becomes a submenu of its keywords, one
  // level deep.
  for (QMenu* menu : mAddMenus) {
    for (const TKeywordNode& node : mAllModel.tree()) {
      if (!node.isGroup) {
        addItem(menu, node);
        continue;
      }
      QMenu* group = menu->addMenu(menuCaption(node.name));
      for (const TKeywordNode& child : node.children) addItem(group, child);
    }
  }
}

// Gives a file list's pop-up its own Add Keyword submenu and picker, owned by the pop-up and
// inserted before before, and registers both so every rebuild fills them too.
void TKeywordWindow::addKeywordItems(QMenu* popup, QAction* before) {
  auto* menu = new QMenu(tr("Add Keyword"), popup);
  menu->setObjectName(QStringLiteral("mnuListAddKeyword"));
  auto* picker = new QAction(tr("Add Keyword..."), popup);
  picker->setObjectName(QStringLiteral("actListAddKeywordPicker"));
  connect(picker, &QAction::triggered, this, &TKeywordWindow::pickAndAddKeywords);
  popup->insertMenu(before, menu);
  popup->insertAction(before, picker);
  mAddMenus.append(menu);
  mAddPickers.append(picker);
  // Before each showing, exactly one of the submenu and the picker is visible, by the picker
  // setting; the submenu stays enabled only if it already is and files are chosen.
  connect(popup, &QMenu::aboutToShow, menu, [this, menu, picker] {
    const bool usePicker = mHooks.useKeywordPicker && mHooks.useKeywordPicker();
    const bool haveFiles = mHooks.haveSelectedFiles && mHooks.haveSelectedFiles();
    menu->menuAction()->setVisible(!usePicker);
    picker->setVisible(usePicker);
    menu->menuAction()->setEnabled(menu->menuAction()->isEnabled() && haveFiles);
  });
  // Fills the new menu at once.
  rebuildAddMenus();
}

void TKeywordWindow::updateFileTreeState() {
  // The hook is called only with an active catalog.
  const bool haveFiles = mHooks.haveSelectedFiles && mCatalog.active() && mHooks.haveSelectedFiles();
  const bool readOnly = mCatalog.active() && mCatalog.dbRecord().readOnly;
  // Without chosen files the file tree is disabled; Add and Remove are also off on a read-only
  // catalog.
  mFileTree->setEnabled(haveFiles);
  mFileCaption->setEnabled(haveFiles);
  mAdd->setEnabled(haveFiles && !readOnly);
  mRemove->setEnabled(haveFiles && !readOnly);
}

// --- The pop-up menu ---------------------------------------------------------------

void TKeywordWindow::preparePopup(TKeywordTreeView* tree) {
  mPopupTree = tree;
  TKeywordTreeModel* model = tree->keywordModel();
  const bool useGroups = mCatalog.active() && mCatalog.dbRecord().useGroups;
  // menuState decides what the menu shows, from this tree's kind, its tree, its selection and the
  // group setting.
  const TKeywordMenuState state = TKeywordCommands::menuState(tree->kind(), model->tree(), tree->picks(), useGroups);
  const bool picker = mHooks.useKeywordPicker && mHooks.useKeywordPicker();
  // The submenu and the picker entry are never both visible.
  mAddMenu->menuAction()->setVisible(state.addMenuVisible && !picker);
  mAddPicker->setVisible(state.addMenuVisible && picker);
  mAddSelected->setVisible(state.addSelectedVisible);
  mRemoveAction->setVisible(state.removeVisible);
  mEditKeywords->setVisible(state.editVisible);
  // These four need a selection.
  for (QAction* action : {mRemoveAction, mDelete, mRename, mAddSelected}) action->setEnabled(state.selectionEnabled);
  mNewGroup->setEnabled(state.newGroupEnabled);
  mRename->setText(state.renameCaption);
  mDelete->setText(state.deleteCaption);
}

void TKeywordWindow::showPopup(TKeywordTreeView* tree, const QPoint& at) {
  preparePopup(tree);
  // The position is in viewport coordinates, so it is mapped from the viewport.
  mPopup->popup(tree->viewport()->mapToGlobal(at));
}

// --- Commands ----------------------------------------------------------------------

void TKeywordWindow::addSelectedKeywords(TKeywordTreeView* tree) {
  // No tree: beep, and nothing is added.
  if (!tree) {
    QApplication::beep();
    return;
  }
  // Read before the command runs, so it acts on the files chosen when it started.
  QList<TFileRecord> files = mHooks.selectedFiles ? mHooks.selectedFiles() : QList<TFileRecord>{};
  // The picks are resolved against the model of the tree they were made in.
  inDialog([&] { mKeywordCommands.addKeywords(tree->keywordModel()->tree(), tree->picks(), files); });
}

void TKeywordWindow::removeSelectedKeywords(TKeywordTreeView* tree) {
  if (!tree) {
    QApplication::beep();
    return;
  }
  const QList<TFileRecord> files = mHooks.selectedFiles ? mHooks.selectedFiles() : QList<TFileRecord>{};
  inDialog([&] { mKeywordCommands.removeKeywords(tree->keywordModel()->tree(), tree->picks(), files); });
}

void TKeywordWindow::pickAndAddKeywords() {
  inDialog([&] {
    // The picker shows the All Keywords model and allows several picks.
    TdlgAddKeywords picker(mAllModel, tr("Please select the keywords to add to the selected file(s):"), false, window());
    if (picker.exec() != QDialog::Accepted) return;
    // Read after the picker closes, so the files are those chosen then.
    QList<TFileRecord> files = mHooks.selectedFiles ? mHooks.selectedFiles() : QList<TFileRecord>{};
    mKeywordCommands.addKeywords(mAllModel.tree(), picker.picks(), files);
  });
}

void TKeywordWindow::newKeyword() {
  inDialog([&] {
    // A failed editing check ends the command.
    if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return;
    const bool useGroups = mCatalog.dbRecord().useGroups;
    QString group;
    // With groups on, the group of the popup tree's focused node is offered; no focus passes
    // nullptr to groupOfFocus.
    if (useGroups && mPopupTree) {
      const auto focused = mPopupTree->focusedPick();
      group = TKeywordCommands::groupOfFocus(mPopupTree->keywordModel()->tree(), focused ? &*focused : nullptr);
    }
    TdlgNewKeyword dialog(TCatalogKeywords(mCatalog).groupNames(), group, useGroups,
                          [this](const QString& name, const QString& chosen) {
                            if (!mKeywordCommands.createKeyword(name, chosen)) return false;
                            mLastInserted = TCatalogKeywords::normalName(name.trimmed());
                            return true;
                          },
                          window());
    dialog.exec();
    // Saved after the dialog, whether or not a keyword was created.
    mCatalog.saveDatabase();
  });
}

void TKeywordWindow::newGroup() {
  inDialog([&] {
    if (!mCatalog.dbEditingCheck(tr("Keyword Group editing"))) return;
    // No popup tree: beep, and no group is made.
    if (!mPopupTree) {
      QApplication::beep();
      return;
    }
    const QString name = askName(window(), tr("Create Keyword Group"),
                                 tr("Please enter the name of the group you would like to create"), {});
    // Cancel or a blank name ends here.
    if (name.trimmed().isEmpty()) return;
    if (mKeywordCommands.createGroup(name)) mLastInserted = TCatalogKeywords::normalName(name.trimmed());
  });
}

void TKeywordWindow::renameKeyword() {
  inDialog([&] {
    if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return;
    if (!mPopupTree) {
      QApplication::beep();
      return;
    }
    const auto focused = mPopupTree->focusedPick();
    // focusedPick and node both come from the current index, so they agree; none means there is
    // nothing to rename.
    const TKeywordNode* node = focused ? mPopupTree->keywordModel()->node(mPopupTree->currentIndex()) : nullptr;
    if (!node) {
      QApplication::beep();
      mCatalog.prompter().information(tr("You have not selected a keyword to rename!"));
      return;
    }
    if (node->isGroup && node->id == TKeywordNode::kOtherGroupID) {
      mKeywordCommands.rename(*focused, {});  // says why it cannot
      return;
    }
    // The prompt names the node, and the field starts with its current name.
    const QString name =
        node->isGroup ? askName(window(), tr("Rename Keyword Group"),
                                tr("What would you like to rename the keyword group, %1, to?").arg(node->name), node->name)
                      : askName(window(), tr("Rename Keyword"),
                                tr("What would you like to rename the keyword, %1, to?").arg(node->name), node->name);
    if (name.trimmed().isEmpty()) return;
    // The new name is remembered only when rename succeeds.
    if (mKeywordCommands.rename(*focused, name)) mLastInserted = TCatalogKeywords::normalName(name.trimmed());
  });
}

void TKeywordWindow::deleteKeyword() {
  // Checked before inDialog, so a missing tree opens no dialog bracket.
  if (!mPopupTree) {
    QApplication::beep();
    return;
  }
  // Every selected node of the popup tree goes to deleteSelection, not only the focused one.
  inDialog([&] { mKeywordCommands.deleteSelection(mPopupTree->keywordModel()->tree(), mPopupTree->picks()); });
}

void TKeywordWindow::mergeKeyword() {
  inDialog([&] {
    if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return;
    // No popup tree counts as nothing selected.
    const auto focused = mPopupTree ? mPopupTree->focusedPick() : std::nullopt;
    if (!focused) {
      mCatalog.prompter().information(tr("You have not selected a keyword to merge!"));
      return;
    }
    if (focused->isGroup) {
      mCatalog.prompter().information(tr("You have selected a Keyword Group.  Keyword Groups cannot be merged!"));
      return;
    }
    // The keyword's catalog name goes into the picker's prompt.
    const QString name = TCatalogKeywords(mCatalog).keywordName(focused->id);
    TdlgAddKeywords picker(mAllModel, tr("Please select the keyword which you want to merge with, %1").arg(name), true,
                           window());
    // Single-selection picker: its first pick is the keyword to merge with, and OK with nothing
    // selected does nothing.
    if (picker.exec() != QDialog::Accepted || picker.picks().isEmpty()) return;
    mKeywordCommands.merge(*focused, picker.picks().first());
  });
}

void TKeywordWindow::editKeywords() {
  // A failed check, or a request while the editor is already open, does nothing.
  if (!mCatalog.dbEditingCheck(tr("Keyword editing")) || mEditor) return;
  inDialog([&] {
    // The editor gets the window's own actions, so its buttons run these commands, which act on
    // the editor's tree once it becomes the popup tree below.
    TdlgEditKeywords dialog(mEditorModel, {mDelete, mRename, mNewGroup, mNewKeyword, mMerge, mGroupKeywords}, window());
    // mEditor is set before the model is filled, so refreshes while the editor is open rebuild
    // only the editor model; Edit Keywords is hidden so it cannot be reopened from the menu.
    mEditor = &dialog;
    mEditKeywords->setVisible(false);
    mEditorModel.setTree(editorTree(), mCatalog.dbRecord().useGroups);
    connectTree(dialog.tree());
    mPopupTree = dialog.tree();
    // Modal; afterwards the popup tree returns to All Keywords and the menu entry comes back.
    dialog.exec();
    mEditor = nullptr;
    mPopupTree = mAllTree;
    mEditKeywords->setVisible(true);
    // What the editor changed shows in the main window's trees at the next idle step.
    emit mCatalog.keywordListsStale();
  });
  // The main window is raised once the editor has closed.
  window()->raise();
}

void TKeywordWindow::setGroupKeywords(bool on) {
  // The action is set first, so it shows the request even when nothing changes.
  mGroupKeywords->setChecked(on);
  // An inactive catalog or an unchanged setting ends here.
  if (!mCatalog.active() || mCatalog.dbRecord().useGroups == on) return;
  mCatalog.setUseGroups(on);
  emit mCatalog.keywordListsStale();
}

// --- Dragging and dropping ---------------------------------------------------------

void TKeywordWindow::treeDropped(TKeywordTreeView* from, TKeywordTreeView* to, const TKeywordPicks& picks,
                                 const std::optional<TKeywordTreeModel::TPick>& at) {
  const bool useGroups = mCatalog.active() && mCatalog.dbRecord().useGroups;
  const TKeywordTree& fromTree = from->keywordModel()->tree();
  switch (TKeywordCommands::dropAction(from->kind(), to->kind(), useGroups)) {
    case TKeywordDrop::Regroup:
      // dropGroup gives the target group; without one nothing happens.
      if (const auto group = TKeywordCommands::dropGroup(to->keywordModel()->tree(), at ? &*at : nullptr))
        inDialog([&] { mKeywordCommands.regroup(fromTree, picks, *group); });
      break;
    case TKeywordDrop::AddToFiles:
      // The picks go to the files chosen at drop time.
      filesDropped(picks, from, mHooks.selectedFiles ? mHooks.selectedFiles() : QList<TFileRecord>{});
      break;
    case TKeywordDrop::RemoveFromFiles: {
      const QList<TFileRecord> files = mHooks.selectedFiles ? mHooks.selectedFiles() : QList<TFileRecord>{};
      // The picks are taken off the files chosen at drop time.
      inDialog([&] { mKeywordCommands.removeKeywords(fromTree, picks, files); });
      break;
    }
    case TKeywordDrop::Refused:
      break;
  }
}

void TKeywordWindow::filesDropped(const TKeywordPicks& picks, TKeywordTreeView* from, QList<TFileRecord> files) {
  inDialog([&] { mKeywordCommands.addKeywords(from->keywordModel()->tree(), picks, files); });
}

void TKeywordWindow::filesDroppedOnKeyword(TKeywordTreeView* to, const QList<TDraggedFile>& dropped,
                                           const TKeywordTreeModel::TPick& at) {
  // Files dropped on an inactive or read-only catalog are ignored.
  if (!mCatalog.active() || mCatalog.dbRecord().readOnly) return;
  QList<TFileRecord> files;
  for (const TDraggedFile& file : dropped) {
    TFileRecord record;
    // The entry a drag named counts only while it is still that file's.
    if (file.FileID >= 0 && mCatalog.fileIDToFullName(file.FileID) == file.fullName)
      record.FileID = file.FileID;
    else  // not in the catalog yet: the insertion question follows
      mCatalog.setFileRecordByFileName(record, file.fullName, true);
    // A record with neither an ID nor a name is skipped.
    if (record.FileID >= 0 || !record.FullName.isEmpty()) files.append(record);
  }
  // The node dropped on is the single pick, resolved against the tree it was dropped on; the file
  // tree is then refreshed.
  filesDropped({at}, to, files);
  refresh(true);
}

void TKeywordWindow::acceptKeywordDrops(QAbstractItemView* list, std::function<QList<TFileRecord>(const QPoint&)> filesAt) {
  // First registration only: drops are enabled on the list and its viewport, the viewport is
  // filtered, and both map entries are removed when the list is destroyed.
  if (!mListViews.contains(list)) {
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
    connect(list, &QObject::destroyed, this, [this, viewport = list->viewport()](QObject* gone) {
      mFileLists.remove(viewport);
      mListViews.remove(gone);
    });
  }
  // Registering again replaces the file lookup kept for the viewport.
  mFileLists.insert(list->viewport(), std::move(filesAt));
  // The previous selection connection is dropped and one to the current selection model made, so a
  // list with a new selection model still refreshes the file tree; without a selection model an
  // empty connection is stored.
  disconnect(mListViews.value(list));
  mListViews.insert(list, list->selectionModel() ? connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                                                           this, [this] { refresh(true); })
                                                 : QMetaObject::Connection());
}

bool TKeywordWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only viewports of registered lists get drop handling.
  const auto found = mFileLists.constFind(watched);
  if (found != mFileLists.constEnd()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        auto* from = qobject_cast<TKeywordTreeView*>(drag->source());
        // Any other drag is left to the list.
        if (!hasKeywords(drag->mimeData()) || !from) return false;  // the list's own drags
        const bool searchTree = from->kind() == TKeywordTreeKind::Search || from->kind() == TKeywordTreeKind::NotSearch;
        // Keywords from a search tree, or onto an inactive or read-only catalog, are refused;
        // either way the event is consumed, so the list never handles keyword drags.
        if (searchTree || !mCatalog.active() || mCatalog.dbRecord().readOnly)
          drag->ignore();
        else
          drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* from = qobject_cast<TKeywordTreeView*>(drop->source());
        if (!hasKeywords(drop->mimeData()) || !from) return false;
        drop->acceptProposedAction();
        const TKeywordPicks picks =
            TKeywordTreeModel::decodePicks(drop->mimeData()->data(QString::fromLatin1(TKeywordTreeModel::kMimeType)));
        // The list's lookup turns the drop point into the files that get the keywords.
        filesDropped(picks, from, (*found)(drop->position().toPoint()));
        refresh(true);
        return true;
      }
      default:
        break;
    }
  }
  // Delete in a keyword panel acts on keywords: the window's own Delete
  // (the files' command) must not see it.
  if (event->type() == QEvent::ShortcutOverride && (watched == mAllTree || watched == mFileTree)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      // Accepting the override makes Qt deliver Delete to the tree as a key press, handled below.
      key->accept();
      return true;
    }
  }
  // Enter adds the keywords chosen in "All Keywords" and removes those chosen in "Keywords of File".
  if (event->type() == QEvent::KeyPress && (watched == mAllTree || watched == mFileTree)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      // Off the file in "Keywords of File"; out of the catalog (asked first) in "All Keywords".
      if (watched == mFileTree) {
        removeSelectedKeywords(mFileTree);
      } else {
        // All Keywords becomes the popup tree, so deleteKeyword acts on it whatever was pressed
        // last.
        mPopupTree = mAllTree;
        deleteKeyword();
      }
      return true;
    }
    // Return and the keypad's Enter both count.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == mAllTree)
        addSelectedKeywords(mAllTree);
      else
        removeSelectedKeywords(mFileTree);
      return true;
    }
  }
  // Releasing the mouse over a keyword tree shows whether there are files to act on.
  if (event->type() == QEvent::MouseButtonRelease) updateFileTreeState();
  // Every other event takes its usual course.
  return QWidget::eventFilter(watched, event);
}
