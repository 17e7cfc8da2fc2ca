/*
 * Builds the full format dialog: one row per category with its extension patterns and editor
 * program, plus buttons to reset to defaults, load or save a format file, and change desktop
 * associations. The dialog works on mRecords, a copy of the registry's records taken at
 * construction. showRecords writes that copy into the fields, and takeFields validates the fields
 * back into a record array. Loading, saving and choosing associations all read the current fields
 * first, so typed changes are kept. Only applyAndAccept writes to the registry, and the
 * association buttons act on the desktop at once.
 */
#include "TdlgFormatEditor.h"

#include "common/TPrompter.h"
#include "formats/TFormatFile.h"
#include "formats/TFormatRecord.h"
#include "formats/TFormatRegistry.h"
#include "formats/TFormatSupport.h"
#include "formats/TKnownFormatList.h"
#include "platform/TAssociations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "*.JPG; *.png;;" -> {"*.jpg", "*.png"}: lower case, no blanks, no doubles, sorted.
QStringList patternsOf(const QString& text) {
  // Sorting means the stored field can differ in order from what was typed: "*.png;*.JPG" is
  // stored as "*.jpg;*.png;".
  QStringList patterns;
  for (QString pattern : text.split(u';', Qt::SkipEmptyParts)) {
    pattern = pattern.trimmed().toLower();
    if (!pattern.isEmpty() && !patterns.contains(pattern)) patterns << pattern;
  }
  patterns.sort();
  return patterns;
}

const QString kFormatFilter = QStringLiteral("Vexlor Format File (*.fmt)");

}  // namespace

TdlgFormatEditor::TdlgFormatEditor(TFormatRegistry& formats, TPrompter& prompter, QWidget* parent,
                                   const QString& knownFormatsPath)
    : QDialog(parent), mFormats(formats), mPrompter(prompter), mKnownFormatsPath(knownFormatsPath) {
  setObjectName(QStringLiteral("dlgFormatEditor"));
  setWindowTitle(tr("Supported Formats"));
  // Records are taken by casting each index below kFormatCategoryCount to VKLType, so the enum
  // values must run from 0 upwards without gaps.
  for (int n = 0; n < kFormatCategoryCount; ++n)
    mRecords[static_cast<size_t>(n)] = mFormats.GetFormatRecordbyVKLType(static_cast<VKLType>(n));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(tr("The extensions of each kind of file, separated by \";\" (for example *.jpg;*.png). "
                             "An empty line switches the kind off. The editor opens files of its kind with "
                             "\"Open in Editor\"."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("File Extensions"), this), 0, 1);
  grid->addWidget(new QLabel(tr("Editor"), this), 0, 2);
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto category = static_cast<VKLType>(n);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edtFormats%1").arg(n));
    // Only Other gets this tip; its field is not checked as a list of patterns.
    if (category == VKLType::Other)
      edit->setToolTip(tr("*.* adds every file no other kind claims; empty switches it off"));
    auto* editor = new QLineEdit(this);
    editor->setObjectName(QStringLiteral("edtEditor%1").arg(n));
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("btnEditor%1").arg(n));
    // The file dialog starts at the typed editor path if there is one, else at /usr/bin, and a
    // cancelled choice leaves the text alone.
    connect(browse, &QPushButton::clicked, this, [this, editor] {
      const QString program = QFileDialog::getOpenFileName(this, tr("Select an Editor Application"),
                                                           editor->text().isEmpty() ? QStringLiteral("/usr/bin") : editor->text(),
                                                           tr("All Files (*)"));
      if (!program.isEmpty()) editor->setText(program);
    });
    grid->addWidget(new QLabel(GetVKLTypeName(category, true) + u':', this), n + 1, 0);
    grid->addWidget(edit, n + 1, 1);
    grid->addWidget(editor, n + 1, 2);
    grid->addWidget(browse, n + 1, 3);
    mEdits[static_cast<size_t>(n)] = edit;
    mEditors[static_cast<size_t>(n)] = editor;
  }
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 2);
  layout->addLayout(grid);

  auto* row = new QHBoxLayout;
  // This helper builds the row of buttons. Turning autoDefault off keeps Enter from triggering a
  // focused button, leaving Enter to OK.
  const auto button = [this, row](const QString& text, const char* id, auto slot) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
    return b;
  };
  QPushButton* defaults = button(tr("Set to Default.."), "btnFormatDefaults", [this] {
    // A reset only changes the fields and sets mClearAssociations; nothing reaches the registry or
    // the desktop until OK.
    if (mPrompter.confirm(tr("Set every file type back to the program's defaults?  The file types given "
                             "to this program on the desktop are cleared too."),
                          TPrompt::Yes | TPrompt::No, {}, windowTitle(), TModalResult::No) == TModalResult::Yes)
      setToDefault();
  });
  // Without a known formats file there is nothing to reset from, so the button is hidden.
  defaults->setVisible(!mKnownFormatsPath.isEmpty());
  button(tr("Load from File.."), "btnFormatLoad", [this] {
    const QString path = QFileDialog::getOpenFileName(this, tr("Please Select a Format File"), {},
                                                      kFormatFilter + QStringLiteral(";;") + tr("All Files (*)"));
    if (!path.isEmpty()) (void)loadFormatFile(path);
  });
  button(tr("Save to File.."), "btnFormatSave", [this] {
    QString path = QFileDialog::getSaveFileName(this, tr("Please choose a filename"), {}, kFormatFilter);
    if (path.isEmpty()) return;
    // A name with no suffix gets .fmt; a name with any other suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fmt");
    (void)saveFormatFile(path);
  });
  button(tr("File Associations..."), "btnAssociations", [this] { chooseAssociations(); });
  button(tr("Clear All Associations..."), "btnClearAssociations", [this] { clearAssociations(); });
  row->addStretch();
  layout->addLayout(row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgFormatEditor::applyAndAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  showRecords();
  resize(820, sizeHint().height());
}

void TdlgFormatEditor::showRecords() {
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    mEdits[static_cast<size_t>(n)]->setText(mRecords[static_cast<size_t>(n)].extensions);
    mEditors[static_cast<size_t>(n)]->setText(mRecords[static_cast<size_t>(n)].editor);
  }
}

bool TdlgFormatEditor::takeFields(TRecords& records) {
  // The first pass only validates, so an error returns before any record in records is changed.
  std::array<QStringList, kFormatCategoryCount> lists;
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    lists[static_cast<size_t>(n)] = patternsOf(mEdits[static_cast<size_t>(n)]->text());
    // Other is not validated, because any non-empty text there becomes "*.*" below.
    if (static_cast<VKLType>(n) == VKLType::Other) continue;
    for (const QString& pattern : lists[static_cast<size_t>(n)]) {
      const TStatus checked = TFormatRecord::checkUserExtension(pattern);
      // A pattern that checkUserExtension accepts but that lacks "*." gets its own message;
      // otherwise checkUserExtension's message is shown. Either way focus moves to the bad field.
      if (!checked || !pattern.startsWith(QLatin1String("*."))) {
        mPrompter.warning(checked ? tr("%1 is not an extension pattern such as *.jpg.").arg(pattern)
                                     : checked.message());
        mEdits[static_cast<size_t>(n)]->setFocus();
        return false;
      }
    }
  }
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto category = static_cast<VKLType>(n);
    TFormatRecord& record = records[static_cast<size_t>(n)];
    const QStringList& patterns = lists[static_cast<size_t>(n)];
    // Example: "*.JPG; *.png;;" is stored as "*.jpg;*.png;", and an empty field is stored as an
    // empty string.
    record.extensions = patterns.isEmpty() ? QString() : patterns.join(u';') + u';';
    if (category == VKLType::Other) record.extensions = patterns.isEmpty() ? QString() : QStringLiteral("*.*");
    // Editor text is trimmed but not checked.
    record.editor = mEditors[static_cast<size_t>(n)]->text().trimmed();
  }
  return true;
}

bool TdlgFormatEditor::applyAndAccept() {
  // The method works on a copy, so a failed check leaves mRecords untouched and the dialog open.
  TRecords records = mRecords;
  if (!takeFields(records)) return false;
  for (int n = 0; n < kFormatCategoryCount; ++n)
    mFormats.setFormatRecord(static_cast<VKLType>(n), records[static_cast<size_t>(n)]);
  // A failed clear is reported, but the records are already set and the dialog still closes.
  if (mClearAssociations) {
    if (const TStatus cleared = TAssociations::clear(); !cleared)
      mPrompter.warning(cleared.message());
  }
  accept();
  return true;
}

bool TdlgFormatEditor::loadFormatFile(const QString& path) {
  TFormatFile::TFoundRecords found;
  if (const TStatus loaded = TFormatFile::load(path, found); !loaded) {
    mPrompter.warning(tr("Error encountered loading format entries from the file, %1.").arg(path) +
                             QStringLiteral("\n\n") + loaded.message());
    return false;
  }
  // What is typed so far stays where the file says nothing.
  TRecords records = mRecords;
  // A bad field stops the load, so the file's records are never mixed with unvalidated text.
  if (!takeFields(records)) return false;
  // Programs named by a file from elsewhere are started only when the user
  // agrees to each one now.
  QStringList foreign;
  // Editors in the file that differ from the current field are listed; matching or empty ones need
  // no question.
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto& record = found[static_cast<size_t>(n)];
    if (record && !record->editor.isEmpty() && record->editor != records[static_cast<size_t>(n)].editor)
      foreign << QStringLiteral("%1: %2").arg(GetVKLTypeName(static_cast<VKLType>(n), true), record->editor);
  }
  // With no differing editors, takeEditors is true without asking. When the user is asked, No is
  // the default answer.
  bool takeEditors = foreign.isEmpty();
  if (!takeEditors)
    takeEditors = mPrompter.confirm(tr("The format file names these editor programs:\n\n%1\n\nDo you want "
                                       "them to open your files?  No keeps your own editors.")
                                        .arg(foreign.join(u'\n')),
                                    TPrompt::Yes | TPrompt::No, {}, windowTitle(), TModalResult::No) == TModalResult::Yes;
  // Each category the file names replaces its whole record, then gets its old editor back if the
  // user said No. Categories the file omits keep the typed fields.
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto& record = found[static_cast<size_t>(n)];
    if (!record) continue;
    const QString editor = records[static_cast<size_t>(n)].editor;
    records[static_cast<size_t>(n)] = *record;
    if (!takeEditors) records[static_cast<size_t>(n)].editor = editor;
  }
  // mRecords takes the result so that the fields shown and later reads agree.
  mRecords = records;
  showRecords();
  return true;
}

bool TdlgFormatEditor::saveFormatFile(const QString& path) {
  // What is typed is validated and saved without changing mRecords; on a bad field nothing is
  // written.
  TRecords records = mRecords;
  if (!takeFields(records)) return false;
  if (const TStatus saved = TFormatFile::save(path, records); !saved) {
    mPrompter.warning(tr("An error was encountered saving the file, %1.  Please ensure you have sufficient "
                            "disk space and write access to this folder!")
                                 .arg(path) +
                             QStringLiteral("\n\n") + saved.message());
    return false;
  }
  return true;
}

void TdlgFormatEditor::setToDefault() {
  TKnownFormatList known;
  // If the known formats list cannot be read, the fields stay as they were.
  if (!known.read(mKnownFormatsPath, mPrompter, TFormatSupport::multimediaExtensions())) return;
  // A fresh registry supplies the defaults without touching mFormats.
  TFormatRegistry defaults;
  defaults.GetDefaultSettings(known);
  for (int n = 0; n < kFormatCategoryCount; ++n)
    mRecords[static_cast<size_t>(n)] = defaults.GetFormatRecordbyVKLType(static_cast<VKLType>(n));
  // The desktop associations are cleared only when OK is pressed later; Cancel drops both the
  // reset and the clearing.
  mClearAssociations = true;
  showRecords();
}

void TdlgFormatEditor::chooseAssociations() {
  TRecords records = mRecords;
  if (!takeFields(records)) return;
  // Only the Image row's patterns, as typed now, give the MIME types offered.
  const QStringList types = TAssociations::mimeTypesOf(records[static_cast<size_t>(VKLType::Image)].extensions);
  if (types.isEmpty()) {
    mPrompter.information(tr("You have not specified any supported files for this file type."));
    return;
  }
  const QStringList owned = TAssociations::ownedTypes();
  QDialog chooser(this);
  chooser.setObjectName(QStringLiteral("dlgChooseAssociations"));
  chooser.setWindowTitle(tr("Choose Formats"));
  auto* layout = new QVBoxLayout(&chooser);
  auto* heading = new QLabel(tr("Please choose the file types that %1 will be used for display when opening them "
                                "from your desktop")
                                 .arg(QApplication::applicationDisplayName()),
                             &chooser);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* list = new QListWidget(&chooser);
  list->setObjectName(QStringLiteral("lstAssociations"));
  for (const QString& type : types) {
    auto* item = new QListWidgetItem(type, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(owned.contains(type) ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &chooser);
  connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
  layout->addWidget(buttons);
  if (chooser.exec() != QDialog::Accepted) return;
  QStringList chosen;
  QStringList dropped;
  // Checked types are made defaults. Unchecked types are cleared only if they are in ownedTypes,
  // so types the program never had are left alone.
  for (int row = 0; row < list->count(); ++row) {
    const QListWidgetItem* item = list->item(row);
    if (item->checkState() == Qt::Checked)
      chosen << item->text();
    else if (owned.contains(item->text()))
      dropped << item->text();
  }
  TStatus status = TAssociations::setDefault(chosen);
  // Clearing runs only when setting the defaults succeeded, and either failure is reported once.
  if (status && !dropped.isEmpty()) status = TAssociations::clear(dropped);
  if (!status) mPrompter.warning(status.message());
}

void TdlgFormatEditor::clearAssociations() {
  // Unlike Set to Default, this clears at once, even if the dialog is cancelled later.
  if (mPrompter.confirm(tr("Do you want to unassociate all formats from %1?  This will mean that when you "
                           "open them from your desktop then %1 will not be used to display them.")
                            .arg(QApplication::applicationDisplayName()),
                        TPrompt::Yes | TPrompt::No, {}, windowTitle(), TModalResult::No) != TModalResult::Yes)
    return;
  if (const TStatus cleared = TAssociations::clear(); !cleared)
    mPrompter.warning(cleared.message());
}
