/*
 * Adds the text pane's File commands (new text document, Save, Save Text As) to the command table
 * and builds a toolbar that formats rich text. The viewer calls leaveFile through the leave check
 * registered in the constructor before it moves away from an edited text. The panes' textEdited
 * signal sets the changed flag, and every change of that flag refreshes the command states, which
 * decide whether Save acts on the text or on the picture. Saving writes either RTF from the
 * document or plain text in the pane's own plain form. Save As also moves or copies a catalog
 * entry and switches the pane between plain and rich to match the new name.
 */
#include "TTextCommands.h"

#include "app/TCommandTable.h"
#include "app/TFolderKinds.h"
#include "app/TMainContext.h"
#include "catalog/TDBRecordAction.h"
#include "catalog/TFileRecord.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "formats/TEditableText.h"
#include "formats/TRtf.h"
#include "imaging/TPictureSaver.h"
#include "viewer/TViewerPage.h"
#include "viewer/TViewerPanes.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <optional>
#include <utility>

namespace {

using TEditableText::TKind;

// The formatting keys of the text pane: the pane's own, so they never clash
// with the window's shortcuts, and only while it has the focus.
class TFormatKeys final : public QObject {
 public:
  TFormatKeys(QObject* parent, std::function<QAction*(int key)> actionFor)
      : QObject(parent), mActionFor(std::move(actionFor)) {}

 protected:
  // Only key presses are handled here; every other event goes to the base filter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be exactly Ctrl, with the keypad flag ignored, so Ctrl+Shift+B or Alt+B
    // reach the editor untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    QAction* action = mActionFor(key->key());
    // Returning false for a key without an enabled action lets the text edit handle it as usual.
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }

 private:
  std::function<QAction*(int key)> mActionFor;
};

}  // namespace

// The commands are built first and the toolbar second, because the connections below use mBar as
// their context and followCaret touches the bar's actions.
TTextCommands::TTextCommands(const TMainServices& services, TViewerPage& viewer, QMainWindow& window,
                             THooks hooks)
    : mServices(services), mViewer(viewer), mPanes(viewer.panes()), mHooks(std::move(hooks)) {
  buildCommands();
  buildToolBar(window);
  mViewer.setTextLeaveCheck([this] { return leaveFile(); });
  // Only the first edit calls setChanged, so the command states are not refreshed on every
  // keystroke.
  QObject::connect(mPanes, &TViewerPanes::textEdited, mServices.commands, [this] {
    if (!mChanged) setChanged(true);
  });
  QTextEdit* text = mPanes->textEdit();
  QObject::connect(text, &QTextEdit::currentCharFormatChanged, mBar, [this] { followCaret(); });
  QObject::connect(text, &QTextEdit::cursorPositionChanged, mBar, [this] { followCaret(); });
  QObject::connect(mPanes, &TViewerPanes::shownChanged, mBar, [this] { followCaret(); });
}

// The leave check is cleared so the viewer never calls into this object after it is destroyed.
TTextCommands::~TTextCommands() {
  mViewer.setTextLeaveCheck({});
}

QStringList TTextCommands::menuIds() {
  return {QStringLiteral("actNewTextDocument"), QStringLiteral("actSaveFile"), QStringLiteral("actSaveTextAs")};
}

void TTextCommands::buildCommands() {
  TCommandTable& commands = *mServices.commands;
  commands.add(TCommand{QStringLiteral("actNewTextDocument"), tr("New Text &Document"), {},
                        QStringLiteral("document-new"), tr("Start a new plain text document"),
                        [this] { newDocument(); }, [] { return true; }});
  // The window's one Save: a changed text here, a changed picture through the Image menu's.
  const auto pictureSave = [this] { return mServices.commands->action(QStringLiteral("actSaveImage")); };
  // Save acts on the text when it has changed and can be written; otherwise it runs the picture's
  // save command. It is enabled when either of those could act.
  commands.add(TCommand{QStringLiteral("actSaveFile"), tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        QStringLiteral("document-save"), tr("Save the file shown"),
                        [this] {
                          if (mChanged && editable())
                            (void)save();
                          else
                            (void)mServices.commands->run(QStringLiteral("actSaveImage"));
                        },
                        [this, pictureSave] {
                          const QAction* picture = pictureSave();
                          return (mChanged && editable()) || (picture && picture->isEnabled());
                        }});
  // Save As is available whenever the text is editable, even when nothing has changed.
  commands.add(TCommand{QStringLiteral("actSaveTextAs"), tr("Save Text &As..."), {},
                        QStringLiteral("document-save-as"), tr("Save the text shown under another name"),
                        [this] { (void)saveAs(); }, [this] { return editable(); }});
}

void TTextCommands::buildToolBar(QMainWindow& window) {
  mBar = new QToolBar(tr("Text Toolbar"), &window);
  mBar->setObjectName(QStringLiteral("tbrText"));
  mFont = new QFontComboBox(mBar);
  mFont->setObjectName(QStringLiteral("cbxTextFont"));
  // The width of 145 is restored by the orientation handler below when the bar is docked
  // horizontally again.
  mFont->setFixedWidth(145);
  mBar->addWidget(mFont);
  QObject::connect(mFont, &QFontComboBox::currentFontChanged, mBar, [this](const QFont& font) {
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    formatSelection(format);
  });
  mSize = new QComboBox(mBar);
  mSize->setObjectName(QStringLiteral("cbxTextSize"));
  mSize->setEditable(true);
  for (const int size : QFontDatabase::standardSizes()) mSize->addItem(QString::number(size));
  mBar->addWidget(mSize);
  QObject::connect(mSize, &QComboBox::textActivated, mBar, [this](const QString& text) {
    bool ok = false;
    const double points = text.toDouble(&ok);
    // Entries that are not numbers, or are zero, negative or above 1638 points, are ignored. For
    // example "12.5" applies, while "0" and "2000" do nothing.
    if (!ok || points <= 0 || points > 1638) return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    formatSelection(format);
  });
  mColour = mBar->addAction(QIcon::fromTheme(QStringLiteral("format-text-color")), tr("Text Colour..."));
  mColour->setObjectName(QStringLiteral("actTextColour"));
  QObject::connect(mColour, &QAction::triggered, mBar, [this] {
    mServices.beginDialog();
    const QColor colour = QColorDialog::getColor(mPanes->textEdit()->textColor(), mServices.window);
    mServices.endDialog();
    if (!colour.isValid()) return;
    QTextCharFormat format;
    format.setForeground(colour);
    formatSelection(format);
  });
  // The key sequence appears only in the tooltip and is never set as the action's shortcut.
  // TFormatKeys delivers these keys, and only while the text has the focus.
  const auto toggle = [this](const char* id, const char* icon, const QString& text, const QKeySequence& key) {
    QAction* action = mBar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), text);
    action->setObjectName(QString::fromLatin1(id));
    action->setCheckable(true);
    if (!key.isEmpty())
      action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    return action;
  };
  mBold = toggle("actTextBold", "format-text-bold", tr("Bold"), QKeySequence(Qt::CTRL | Qt::Key_B));
  QObject::connect(mBold, &QAction::triggered, mBar, [this](bool on) {
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    formatSelection(format);
  });
  mItalic = toggle("actTextItalic", "format-text-italic", tr("Italic"), QKeySequence(Qt::CTRL | Qt::Key_I));
  QObject::connect(mItalic, &QAction::triggered, mBar, [this](bool on) {
    QTextCharFormat format;
    format.setFontItalic(on);
    formatSelection(format);
  });
  mUnderline =
      toggle("actTextUnderline", "format-text-underline", tr("Underline"), QKeySequence(Qt::CTRL | Qt::Key_U));
  QObject::connect(mUnderline, &QAction::triggered, mBar, [this](bool on) {
    QTextCharFormat format;
    format.setFontUnderline(on);
    formatSelection(format);
  });
  mPanes->textEdit()->installEventFilter(new TFormatKeys(mBar, [this](int key) -> QAction* {
    if (!richShown()) return nullptr;
    // Triggered, the button toggles as under a click.
    return key == Qt::Key_B ? mBold : key == Qt::Key_I ? mItalic : key == Qt::Key_U ? mUnderline : nullptr;
  }));
  mBullets = toggle("actTextBullets", "format-list-unordered", tr("Bullets"), {});
  QObject::connect(mBullets, &QAction::triggered, mBar, [this](bool on) {
    // Nothing happens while followCaret is setting the bar or when the text shown is not rich.
    if (mUpdatingBar || !richShown()) return;
    QTextCursor cursor = mPanes->textEdit()->textCursor();
    if (on) {
      cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
      // The block is taken out of the list and its indent is reset to 0, so the former item does
      // not stay indented.
      list->remove(cursor.block());
      QTextBlockFormat block = cursor.blockFormat();
      block.setIndent(0);
      cursor.setBlockFormat(block);
    }
  });
  mBar->addSeparator();
  const std::pair<const char*, Qt::Alignment> alignments[] = {
      {"format-justify-left", Qt::AlignLeft},
      {"format-justify-center", Qt::AlignHCenter},
      {"format-justify-right", Qt::AlignRight}};
  const QString names[] = {tr("Align Left"), tr("Centre"), tr("Align Right")};
  // The three actions are named actTextAlign0 to actTextAlign2, in the order left, centre, right.
  // followCaret runs after each one so that exactly one of them is checked.
  for (int n = 0; n < 3; ++n) {
    QAction* action = mBar->addAction(QIcon::fromTheme(QString::fromLatin1(alignments[n].first)), names[n]);
    action->setObjectName(QStringLiteral("actTextAlign%1").arg(n));
    action->setCheckable(true);
    const Qt::Alignment alignment = alignments[n].second;
    QObject::connect(action, &QAction::triggered, mBar, [this, alignment] {
      if (mUpdatingBar || !richShown()) return;
      mPanes->textEdit()->setAlignment(alignment);
      followCaret();
    });
    mAlignments.append(action);
  }
  // The bar docked at a side is as narrow as the size box.
  QObject::connect(mBar, &QToolBar::orientationChanged, mBar, [this](Qt::Orientation orientation) {
    // When docked vertically, the font box takes the size box's hinted width; horizontally it
    // returns to 145.
    mFont->setFixedWidth(orientation == Qt::Vertical ? mSize->sizeHint().width() : 145);
  });
  // A row of its own: the window's bars fill theirs.
  window.addToolBarBreak(Qt::TopToolBarArea);
  window.addToolBar(Qt::TopToolBarArea, mBar);
  // The bar stays hidden until followCaret finds rich text shown.
  mBar->hide();
}

// Editing requires a shown text pane that is not read-only, no file load in progress, and a
// current file name.
bool TTextCommands::editable() const {
  return mPanes->textShown() && mPanes->textKind() != TKind::ReadOnly && !mViewer.fileLoading() &&
         !mViewer.currentFile().isEmpty();
}

bool TTextCommands::richShown() const {
  return mPanes->textShown() && mPanes->textKind() == TKind::Rich;
}

// Without a selection, the format applies to the word under the caret. It is also merged into the
// current character format, so text typed next carries it, and the focus goes back to the text.
void TTextCommands::formatSelection(const QTextCharFormat& format) {
  if (mUpdatingBar || !richShown()) return;
  QTextEdit* text = mPanes->textEdit();
  QTextCursor cursor = text->textCursor();
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  cursor.mergeCharFormat(format);
  text->mergeCurrentCharFormat(format);
  text->setFocus();
}

// The bar is visible only while rich text is shown. mUpdatingBar is held while the checks and
// boxes are set, so formatSelection ignores any signal they cause.
void TTextCommands::followCaret() {
  const bool rich = richShown();
  mBar->setVisible(rich);
  if (!rich) return;
  const QTextEdit* text = mPanes->textEdit();
  const QTextCharFormat format = text->currentCharFormat();
  mUpdatingBar = true;
  // Any weight of DemiBold or heavier counts as bold.
  mBold->setChecked(format.fontWeight() >= QFont::DemiBold);
  mItalic->setChecked(format.fontItalic());
  mUnderline->setChecked(format.fontUnderline());
  mBullets->setChecked(text->textCursor().currentList() != nullptr);
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty()) mFont->setCurrentFont(QFont(families.first()));
  // A format without an explicit point size leaves the size box as it was.
  if (format.fontPointSize() > 0) mSize->setEditText(QString::number(format.fontPointSize()));
  const Qt::Alignment alignment = text->alignment();
  // Left is checked whenever neither the centre nor the right bit is set. Justified text, for
  // example, therefore shows as left.
  mAlignments[0]->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
  mAlignments[1]->setChecked(alignment & Qt::AlignHCenter);
  mAlignments[2]->setChecked(alignment & Qt::AlignRight);
  mUpdatingBar = false;
}

QString TTextCommands::target() const {
  const QString& shown = mViewer.currentFile();
  // A new document is saved to the name it was shown under, which is in the working folder.
  if (mNewDocument) return shown;
  // A file kept inside the catalog is shown from a private copy: the text
  // goes back to its entry.
  const TListedFile current = mServices.context->currentFile();
  // For a listed file kept in the catalog, the entry's full name is the target rather than the
  // private copy being shown.
  if (current.valid() && current.stored() && !current.fullName.isEmpty()) return current.fullName;
  return shown;
}

// The command states are refreshed on every change, which is what enables or disables Save.
void TTextCommands::setChanged(bool changed) {
  mChanged = changed;
  mServices.commands->updateStates();
}

bool TTextCommands::save() {
  if (!editable()) return false;
  // A new document has no file yet: its name is asked for.
  if (mNewDocument) return saveAs();
  // An existing file is always saved in the pane's current kind and replaces the file in place.
  if (!write(target(), true, mPanes->textKind())) return false;
  setChanged(false);
  return true;
}

bool TTextCommands::write(const QString& name, bool replace, TEditableText::TKind kind) {
  const QFileInfo info(name);
  // A read-only file is made writable only when the user says so.
  if (info.exists() && !info.isWritable()) {
    if (mServices.prompter().confirm(
            tr("The file, %1, is read-only.  Do you want to make it writable and save it?").arg(name),
            TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No) != TModalResult::Yes)
      return false;
    // Only the owner's write permission is added to the existing permissions.
    if (!QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner)) {
      mServices.prompter().warning(tr("The file, %1, cannot be made writable.").arg(name));
      return false;
    }
  }
  QByteArray bytes;
  // Rich text is written as RTF of the whole document. Plain text is encoded with the pane's plain
  // form.
  if (kind == TKind::Rich) {
    bytes = TRtf::write(*mPanes->textEdit()->document());
  } else {
    bytes = TEditableText::encodePlain(mPanes->textEdit()->toPlainText(), mPanes->plainForm());
  }
  TPictureSaver saver(mServices.catalog());
  QByteArray old;
  TStatus status = TStatus::ok();
  // Replacing first reads the old content, and the replace step is given both the old and the new
  // bytes. A name with nothing there goes through TSafeFile instead.
  if (replace) {
    status = saver.read(name, old);
    if (status) status = saver.replace(name, old, bytes);
  } else {
    status = TSafeFile::write(name, bytes);
  }
  // The status's own message is appended after a blank line below the general advice.
  if (!status) {
    mServices.prompter().warning(tr("An error was encountered saving the file, %1.  Please ensure you have "
                                    "sufficient disk space and write access to this folder!")
                                         .arg(name) +
                                     QStringLiteral("\n\n") + status.message(),
                                 tr("Save Error"));
    return false;
  }
  // A private copy of a catalog-stored file under this name is discarded, and the thumbnails are
  // redrawn.
  mViewer.forgetStoredCopy(name);
  if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(name);
  mServices.statusText(tr("Saved %1").arg(name));
  return true;
}

bool TTextCommands::saveAs() {
  if (!editable()) return false;
  const QString current = target();
  QFileDialog dialog(mServices.window, tr("Please select a filename to save this file to"));
  dialog.setObjectName(QStringLiteral("dlgSaveTextAs"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The overwrite question is ours: its safe answer is No.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters({tr("Text Files (*.txt)"), tr("Rich Text Files (*.rtf)"), tr("All Files (*)")});
  // The rich filter is preselected when the current name is a rich-text name.
  if (TEditableText::isRichName(current)) dialog.selectNameFilter(tr("Rich Text Files (*.rtf)"));
  const QFileInfo info(current);
  dialog.setDirectory(info.absolutePath());
  dialog.selectFile(info.fileName());
  mServices.beginDialog();
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  mServices.endDialog();
  if (!accepted) return false;
  const QString name = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
  // Picking the same name for an existing file is an ordinary save.
  if (name == current && !mNewDocument) return save();
  const bool exists = QFileInfo::exists(name);
  if (exists && mServices.prompter().confirm(
                    tr("A file already exists by the name of %1.  Are you sure you want to overwrite it?")
                        .arg(name),
                    TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) != TModalResult::Yes)
    return false;
  // The old file's catalog entry goes to the new file, is copied to it, stays
  // or goes, as the user says (a file replaced keeps its own entry).
  TdmCatalogData* catalog = mServices.catalog();
  std::optional<TDBRecordAction> entryAction;
  TFileRecord record;
  // The catalog is consulted only for an existing file, with the catalog active, when the new name
  // has no entry of its own. Entries whose storage method is 1 are left alone. If the user gives
  // no answer for the entry, nothing is written.
  if (!mNewDocument && catalog && catalog->active() && catalog->fullNameToFileID(name) < 0) {
    record.FileID = catalog->fullNameToFileID(current);
    const auto entry = record.FileID >= 0 ? catalog->fileEntry(record.FileID) : std::nullopt;
    if (entry && entry->StorageMethod != 1) {
      record.FullName = current;
      record.FileName = info.fileName();
      record.InDatabase = true;
      entryAction = catalog->getActionForExistingDBRecord(record, name);
      if (!entryAction) return false;
    }
  }
  // The name says plain or rich text; the pane follows once it is written.
  const TKind before = mPanes->textKind();
  const TKind kind = TEditableText::isRichName(name) ? TKind::Rich : TKind::Plain;
  // A file that already exists under the new name is replaced; otherwise a new one is written.
  if (!write(name, exists, kind)) return false;
  // The file is already written at this point, so a failed catalog change only produces a warning.
  if (entryAction && !catalog->doActionForExistingDBRecord(record, name, *entryAction))
    mServices.prompter().warning(tr("The catalog entry of %1 could not be changed.").arg(record.FullName));
  if (entryAction && *entryAction == TDBRecordAction::Move)
    if (const TStatus followed = TPictureSaver(catalog).follow(name); !followed)
      mServices.prompter().warning(followed.message());
  // Remembers whether this was a new document, for the hook, and clears the flag before the viewer
  // is switched to the new name.
  const bool newDocument = std::exchange(mNewDocument, false);
  mViewer.setCurrentFile(name);
  // Saving an .rtf text as .txt, for example, resets the pane to its plain text, dropping the
  // formatting, so the screen matches the plain file.
  if (kind != before) {
    // What is on screen is what the file holds.
    if (kind == TKind::Plain) mPanes->textEdit()->setPlainText(mPanes->textEdit()->toPlainText());
    mPanes->setTextKind(kind);
  }
  setChanged(false);
  if (mHooks.savedAs) mHooks.savedAs(name, newDocument);
  return true;
}

// Another changed text must first pass its leave checks; otherwise the new document is not
// started.
void TTextCommands::newDocument() {
  if (!mViewer.leaveChecksPass()) return;
  mChanged = false;
  mNewDocument = true;
  // The new document is named NewTextDocument.txt in the working folder. mNewDocument is set first
  // so that target() returns this name.
  mViewer.showNewText(QDir(TFolderKinds::folder(TFolderKind::Working)).filePath(QStringLiteral("NewTextDocument.txt")));
  setChanged(false);
  // A new document is plain text, so this hides the formatting bar.
  followCaret();
}

// Without changes, the answer is always true and any new-document state is dropped.
bool TTextCommands::leaveFile() {
  if (!mChanged) {
    mNewDocument = false;
    return true;
  }
  const TEditableText::TSaveAnswer answer =
      TEditableText::askSaveChanges(mServices.prompter(), QDir::toNativeSeparators(target()));
  // leaveChangedText decides, from the answer and whether the text is a new document, whether to
  // call save or saveAs. False keeps the user on the text.
  if (!TEditableText::leaveChangedText(answer, mNewDocument, [this] { return save(); },
                                       [this] { return saveAs(); }))
    return false;
  mChanged = false;
  mNewDocument = false;
  // The flags are cleared directly rather than through setChanged, so the states are refreshed
  // here.
  mServices.commands->updateStates();
  return true;
}
