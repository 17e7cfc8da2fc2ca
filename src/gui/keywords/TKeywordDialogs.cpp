/*
 * Builds the three keyword dialogs. TdlgNewKeyword collects a name and, when groups are in use, a
 * group, and hands both to the caller's create callback. TdlgAddKeywords shows the given model in
 * a picker tree and reports the nodes selected there on OK or on a double click of a keyword.
 * TdlgEditKeywords puts the editor tree beside buttons that trigger the caller's QActions. It
 * keeps their enabled state and captions in step with the tree's focus, selection and rebuilds,
 * and copies or prints the text TKeywordCommands::keywordListText makes of the whole tree.
 */
#include "TKeywordDialogs.h"

#include "TKeywordTreeView.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TKeywordTreeModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

// --- Create New Keyword ------------------------------------------------------------

TdlgNewKeyword::TdlgNewKeyword(const QStringList& groups, const QString& group, bool useGroups,
                               std::function<bool(const QString&, const QString&)> create, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dlgNewKeyword"));
  setWindowTitle(tr("Create New Keyword"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Please enter the keyword you would like to create:"), this));
  auto* form = new QFormLayout;
  mKeyword = new QLineEdit(this);
  mKeyword->setObjectName(QStringLiteral("edtKeyword"));
  // Capped at the catalog schema's keyword name size, so the field cannot hold a longer name than
  // the catalog takes.
  mKeyword->setMaxLength(TCatalogSchema::kKeywordNameSize);
  form->addRow(tr("Keyword:"), mKeyword);
  layout->addLayout(form);
  auto* question = new QLabel(tr("What keyword group should the keyword be added to?"), this);
  layout->addWidget(question);
  auto* groupForm = new QFormLayout;
  mGroup = new QComboBox(this);
  mGroup->setObjectName(QStringLiteral("cmbGroup"));
  // Editable, so a group that does not exist yet can be typed. setCurrentText after addItems
  // preselects the given group, and in an editable combo it sets the text even when that group is
  // not in the list.
  mGroup->setEditable(true);
  mGroup->lineEdit()->setMaxLength(TCatalogSchema::kGroupNameSize);
  mGroup->addItems(groups);
  mGroup->setCurrentText(group);
  groupForm->addRow(tr("Add to Group:"), mGroup);
  layout->addLayout(groupForm);
  // With groups off the whole group row is hidden; the form's label is a separate widget, reached
  // through labelForField.
  question->setVisible(useGroups);
  mGroup->setVisible(useGroups);
  groupForm->labelForField(mGroup)->setVisible(useGroups);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  mCreate = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
  // Create starts disabled and the user's first edit enables it; textEdited does not fire for
  // programmatic changes, and nothing here disables the button again.
  mCreate->setEnabled(false);
  layout->addWidget(buttons);
  connect(mKeyword, &QLineEdit::textEdited, mCreate, [this] { mCreate->setEnabled(true); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The dialog stays open after a refusal, so the name can be corrected.
  disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
  // The name reaches create as typed, but the group is trimmed, and it is an empty string when
  // groups are off: " Birds " in the combo arrives as "Birds".
  connect(mCreate, &QPushButton::clicked, this, [this, useGroups, create = std::move(create)] {
    if (create(mKeyword->text(), useGroups ? mGroup->currentText().trimmed() : QString())) accept();
  });
}

// --- Add Keywords --------------------------------------------------------------------

TdlgAddKeywords::TdlgAddKeywords(TKeywordTreeModel& model, const QString& prompt, bool single, QWidget* parent)
    : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("dlgAddKeywords"));
  setWindowTitle(tr("Add Keywords"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(prompt, this);
  // The prompt can contain a keyword name, as the merge prompt does, so it is shown as plain text
  // and any markup in the name stays literal.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  mTree = new TKeywordTreeView(TKeywordTreeKind::Picker, this);
  mTree->setObjectName(QStringLiteral("dbgAddKeywords"));
  // setModel gives the view its own selection model over the shared model, so choices here leave
  // other trees on the same model untouched.
  mTree->setKeywordModel(&model);
  // Single selection is for a one-node choice such as a merge target; otherwise the view keeps the
  // extended selection it starts with.
  if (single) mTree->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(mTree);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double click on a keyword accepts with the selection that click just made; on a group it
  // does nothing, and the tree view does not expand on double click either.
  connect(mTree, &QAbstractItemView::doubleClicked, this, [this, &model](const QModelIndex& index) {
    if (const TKeywordNode* node = model.node(index); node && !node->isGroup) accept();
  });
  resize(320, 420);
}

// Read from the tree when called, so it is the selection at that moment; empty if nothing is
// selected.
TKeywordPicks TdlgAddKeywords::picks() const { return mTree->picks(); }

// --- Edit Keywords -------------------------------------------------------------------

TdlgEditKeywords::TdlgEditKeywords(TKeywordTreeModel& model, const TCommands& commands, QWidget* parent)
    : QDialog(parent), mModel(model), mCommands(commands) {
  setObjectName(QStringLiteral("dlgEditKeywords"));
  setWindowTitle(tr("Edit Keywords"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("This dialog alllows you to edit your keywords and keyword groups"), this));
  mUseGroups = new QCheckBox(tr("Use Keyword Groups to organise Keywords"), this);
  mUseGroups->setObjectName(QStringLiteral("chkUseGroups"));
  // The checkbox starts from the action's checked state; a toggle triggers the action, so the
  // change runs the same command as the menu entry.
  mUseGroups->setChecked(commands.groupKeywords->isChecked());
  connect(mUseGroups, &QCheckBox::toggled, commands.groupKeywords, &QAction::trigger);
  layout->addWidget(mUseGroups);
  auto* body = new QHBoxLayout;
  mTree = new TKeywordTreeView(TKeywordTreeKind::Editor, this);
  mTree->setObjectName(QStringLiteral("dbgAllKeywords"));
  mTree->setKeywordModel(&model);
  // Key presses reach the tree and mouse releases reach its viewport, so both need the filter.
  mTree->installEventFilter(this);
  mTree->viewport()->installEventFilter(this);
  body->addWidget(mTree, 1);
  auto* side = new QVBoxLayout;
  const auto button = [&](const QString& text, const QString& name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    side->addWidget(b);
    return b;
  };
  // Initial captions come from the actions; updateButtons replaces them with the captions for the
  // current selection.
  mDelete = button(commands.deleteKeyword->text(), QStringLiteral("btnDelete"));
  mRename = button(commands.renameKeyword->text(), QStringLiteral("btnRename"));
  QPushButton* newGroup = button(tr("New Group..."), QStringLiteral("btnNewGroup"));
  QPushButton* newKeyword = button(tr("New Keyword..."), QStringLiteral("btnNewKeyword"));
  mMerge = button(tr("Merge Keyword..."), QStringLiteral("btnMerge"));
  side->addStretch();
  QPushButton* copy = button(tr("Copy"), QStringLiteral("btnCopy"));
  copy->setToolTip(tr("Copy the keyword list to the clipboard"));
  QPushButton* print = button(tr("Print..."), QStringLiteral("btnPrint"));
  print->setToolTip(tr("Print the keyword list"));
  QPushButton* close = button(tr("&Close"), QStringLiteral("btnClose"));
  body->addLayout(side);
  layout->addLayout(body);
  // These buttons only trigger the caller's actions; whatever is connected to those actions
  // carries out the command.
  connect(mDelete, &QPushButton::clicked, commands.deleteKeyword, &QAction::trigger);
  connect(mRename, &QPushButton::clicked, commands.renameKeyword, &QAction::trigger);
  connect(newGroup, &QPushButton::clicked, commands.newGroup, &QAction::trigger);
  connect(newKeyword, &QPushButton::clicked, commands.newKeyword, &QAction::trigger);
  connect(mMerge, &QPushButton::clicked, commands.mergeKeyword, &QAction::trigger);
  // Only New Group mirrors its action's enabled state. changed fires only on later changes, so the
  // current state is copied once by hand.
  connect(commands.newGroup, &QAction::changed, newGroup,
          [newGroup, action = commands.newGroup] { newGroup->setEnabled(action->isEnabled()); });
  newGroup->setEnabled(commands.newGroup->isEnabled());
  connect(copy, &QPushButton::clicked, this, &TdlgEditKeywords::copyList);
  connect(print, &QPushButton::clicked, this, &TdlgEditKeywords::printList);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(mTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TdlgEditKeywords::updateButtons);
  // A rebuilt tree can leave a different node focused and selected, so the buttons are recomputed
  // along with the checkbox.
  connect(&model, &TKeywordTreeModel::treeReplaced, this, [this] {
    const QSignalBlocker quiet(mUseGroups);  // showing the state is no request to change it
    mUseGroups->setChecked(mModel.useGroups());
    updateButtons();
  });
  updateButtons();
  resize(460, 480);
}

// Delete in the tree triggers the delete action, with any modifiers, and is consumed, so the
// tree's own key handling never sees it.
bool TdlgEditKeywords::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    mCommands.deleteKeyword->trigger();
    return true;
  }
  // A click can move the current node without changing the selection, which emits no
  // selectionChanged, so a release recomputes too; the event is passed on.
  if (event->type() == QEvent::MouseButtonRelease) updateButtons();
  return QDialog::eventFilter(watched, event);
}

void TdlgEditKeywords::updateButtons() {
  // Delete and Rename need a focused node and Merge a focused keyword rather than a group. The
  // captions follow the whole selection, because menuState gets every pick while enabling looks
  // only at the focus.
  const auto focused = mTree->focusedPick();
  const TKeywordMenuState state =
      TKeywordCommands::menuState(TKeywordTreeKind::Editor, mModel.tree(), mTree->picks(), mModel.useGroups());
  mDelete->setEnabled(focused.has_value());
  mRename->setEnabled(focused.has_value());
  mMerge->setEnabled(focused && !focused->isGroup);
  mDelete->setText(state.deleteCaption);
  mRename->setText(state.renameCaption);
}

void TdlgEditKeywords::copyList() {
  // The whole tree's list text, not just the selection.
  QApplication::clipboard()->setText(TKeywordCommands::keywordListText(mModel.tree()));
}

// Static, so the list can be printed without a dialog; QTextDocument::print lays the plain text
// out in pages on the printer.
void TdlgEditKeywords::printKeywordList(const QString& text, QPrinter& printer) {
  QTextDocument document;
  document.setPlainText(text);
  document.setMetaInformation(QTextDocument::DocumentTitle, tr("Keywords"));
  printer.setDocName(tr("Keywords"));
  document.print(&printer);
}

void TdlgEditKeywords::printList() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(tr("Print the keyword list"));
  // A cancelled print dialog prints nothing.
  if (dialog.exec() != QDialog::Accepted) return;
  printKeywordList(TKeywordCommands::keywordListText(mModel.tree()), printer);
}
