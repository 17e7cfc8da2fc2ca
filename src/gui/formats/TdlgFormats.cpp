/*
 * Builds the "Supported Formats" dialog: six tabs of per-category controls, a side column of
 * actions and a multimedia strip. The constructor reads the known-formats list when a path is
 * given, builds every control, then copies the registry's records into the rows through
 * showRecords. takeRecords reads the rows back into records, and that one path feeds OK, saving,
 * loading and associating. The registry is written only in applyAndAccept, so loads, resets and
 * Select... edits stay in the widgets until OK. Association changes go through TdlgChooseFormat
 * and TAssociations; the static edit and editSimply wrap the whole run for callers.
 */
#include "TdlgFormats.h"

#include "TdlgChooseFormat.h"
#include "TdlgDefaultFormats.h"
#include "TIcons.h"
#include "app/TSettings.h"
#include "common/TPrompter.h"
#include "formats/TFormatFile.h"
#include "formats/TFormatRegistry.h"
#include "formats/TFormatSupport.h"
#include "platform/TAppFolders.h"
#include "platform/TAssociations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The categories in the order the dialog lists them.
constexpr std::array<VKLType, kFormatCategoryCount> kShown{VKLType::Image, VKLType::Video, VKLType::Sound,
                                                           VKLType::Common, VKLType::Text, VKLType::Custom,
                                                           VKLType::Other};
// Matched to kShown by position, not by enum value: buildTabs uses the same loop index for both.
// QT_TRANSLATE_NOOP only marks each caption, and tr() translates it where the checkbox is made.
constexpr std::array<const char*, kFormatCategoryCount> kCaptions{
    QT_TRANSLATE_NOOP("TdlgFormats", "Images"), QT_TRANSLATE_NOOP("TdlgFormats", "Videos"),
    QT_TRANSLATE_NOOP("TdlgFormats", "Sounds"), QT_TRANSLATE_NOOP("TdlgFormats", "Common"),
    QT_TRANSLATE_NOOP("TdlgFormats", "Text"),   QT_TRANSLATE_NOOP("TdlgFormats", "Custom"),
    QT_TRANSLATE_NOOP("TdlgFormats", "Other")};

// The icons offered for the program's file types, by their numbers.
struct TIconChoice {
  // The number kept in the combo's item data. iconIndex returns it and setIconIndex searches for
  // it, so it is independent of the item's position.
  int index;
  const char* theme;  // empty: the program's own
  const char* caption;
};
// The list order is the combo order, while index is the stored value; for example "Camera" is the
// third item but iconIndex returns 13 for it.
constexpr std::array<TIconChoice, 4> kIcons{{{0, "", QT_TRANSLATE_NOOP("TdlgFormats", "Program")},
                                             {7, "image-x-generic", QT_TRANSLATE_NOOP("TdlgFormats", "Picture")},
                                             {13, "camera-photo", QT_TRANSLATE_NOOP("TdlgFormats", "Camera")},
                                             {15, "folder-pictures", QT_TRANSLATE_NOOP("TdlgFormats", "Pictures")}}};

// Shared by the load and save choosers; the save path adds ".fmt" itself when the chosen name has
// no suffix.
const QString kFormatFilter = QStringLiteral("Vexlor Format File (*.fmt)");

// The product's short name in the texts.
const QString kProduct = QStringLiteral("Q8");

// mRows and the record arrays are indexed by enum value, not by display line, so every lookup goes
// through this cast.
size_t at(VKLType category) { return static_cast<size_t>(category); }

// A long list is read from its start; the whole of it is the field's tip.
void showExtensions(QLineEdit* field, const QString& patterns) {
  field->setText(patterns);
  // setText leaves the cursor at the end, so it is moved back to show the first patterns.
  field->setCursorPosition(0);
  field->setToolTip(patterns);
}

// "*.a;*.b;" as a set of lower-case patterns.
QStringList patternList(const QString& text) {
  QStringList patterns;
  // Splitting with SkipEmptyParts drops the empty piece after a trailing ';', so "*.JPG; *.png;"
  // gives "*.jpg" and "*.png". Duplicates are kept.
  for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) patterns << part.trimmed().toLower();
  return patterns;
}

}  // namespace

TdlgFormats::TdlgFormats(TFormatRegistry& formats, TPrompter& prompter, QWidget* parent,
                         const QString& knownFormatsPath)
    : QDialog(parent), mFormats(formats), mPrompter(prompter), mKnownFormatsPath(knownFormatsPath) {
  setObjectName(QStringLiteral("dlgFormats"));
  setWindowTitle(tr("Supported Formats"));
  // The read's result is dropped; setToDefault later checks mKnown.formats() for emptiness
  // instead.
  if (!mKnownFormatsPath.isEmpty())
    (void)mKnown.read(mKnownFormatsPath, mPrompter, TFormatSupport::multimediaExtensions());

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(
      tr("Please select the file types that you want to be displayed and supported by this program:"), this);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* middle = new QHBoxLayout;
  mTabs = new QTabWidget(this);
  mTabs->setObjectName(QStringLiteral("pgcFormats"));
  buildTabs();
  middle->addWidget(mTabs, 1);
  middle->addWidget(buildSideColumn());
  layout->addLayout(middle);
  layout->addWidget(buildMultimedia());
  setMinimumWidth(860);

  // This must follow buildTabs, because showRecords writes into mRows and mFalseExtension, which
  // buildTabs creates.
  TRecords records;
  for (VKLType category : kShown) records[at(category)] = mFormats.GetFormatRecordbyVKLType(category);
  showRecords(records);
}

void TdlgFormats::buildTabs() {
  // Each call adds one tab and returns its grid, so the tab order is the order of the calls below.
  const auto page = [this](const QString& title, const char* id) {
    auto* widget = new QWidget(mTabs);
    widget->setObjectName(QString::fromLatin1(id));
    auto* grid = new QGridLayout(widget);
    mTabs->addTab(widget, title);
    return grid;
  };
  QGridLayout* extensions = page(tr("File Extensions"), "tabExtensions");
  QGridLayout* single = page(tr("Single-Click"), "tabSingleClick");
  QGridLayout* dbl = page(tr("Double-Click"), "tabDoubleClick");
  QGridLayout* editors = page(tr("  Editor  "), "tabEditor");
  QGridLayout* storage = page(tr("Database"), "tabDatabase");
  QGridLayout* associations = page(tr("Associations"), "tabAssociations");

  // A combo's item index is the action number. actionList adds items 0..highest, so a category
  // whose highest action is 2 offers only the first three texts.
  const QString actions[] = {tr("Ignore (do not display)"), tr("Use the Desktop's Default Program"),
                             tr("Display with Specified Editor"), tr("Display with %1").arg(kProduct),
                             tr("Display Full-Screen in %1").arg(kProduct)};
  // Combo item i stands for storage value i-1: showRecords selects defaultStorage+1 and
  // takeRecords subtracts 1 again.
  const QString storages[] = {tr("Do not insert links to these files into the DB"),
                              tr("Insert links to these files into the DB"),
                              tr("Store these files within the Tallyframe DB"),
                              tr("Give these files a false ext and link in DB")};
  const auto actionList = [this, &actions](int highest, const QString& id) {
    auto* list = new QComboBox(this);
    list->setObjectName(id);
    for (int n = 0; n <= highest; ++n) list->addItem(actions[n]);
    return list;
  };

  // line is the grid row in every tab, so a category sits on the same row in each. n is its enum
  // value and only names the widgets.
  for (int line = 0; line < kFormatCategoryCount; ++line) {
    const VKLType category = kShown[static_cast<size_t>(line)];
    const int n = static_cast<int>(category);
    TRow& row = mRows[at(category)];
    row.check = new QCheckBox(tr(kCaptions[static_cast<size_t>(line)]), this);
    row.check->setObjectName(QStringLiteral("chkFormats%1").arg(n));
    connect(row.check, &QCheckBox::toggled, this, [this, category](bool on) { categoryToggled(category, on); });
    extensions->addWidget(row.check, line, 0);
    // A new label on each call, because each tab's grid needs a widget of its own to hold the
    // caption.
    const auto caption = [this, category] { return new QLabel(GetVKLTypeName(category, true) + u':', this); };

    // Other has no extension field or Select button. Its row.extensions and row.select stay null,
    // which categoryToggled and showRecords check for, and takeRecords gives it "*.*" instead.
    if (category == VKLType::Other) {
      extensions->addWidget(new QLabel(tr("All other formats"), this), line, 1, 1, 2);
    } else {
      row.extensions = new QLineEdit(this);
      row.extensions->setObjectName(QStringLiteral("edtFormats%1").arg(n));
      // Read-only: the text changes only through Select..., loading, resetting or expanding the
      // multimedia support.
      row.extensions->setReadOnly(true);
      row.select = new QPushButton(tr("Select..."), this);
      row.select->setObjectName(QStringLiteral("btnSelect%1").arg(n));
      // Not auto-default, so Enter in a field does not press this button; OK is the dialog's
      // default button.
      row.select->setAutoDefault(false);
      connect(row.select, &QPushButton::clicked, this, [this, category] { (void)chooseFormats(category); });
      extensions->addWidget(row.extensions, line, 1);
      extensions->addWidget(row.select, line, 2);
    }

    // Each category's highest allowed action limits how many of the action texts its combos offer.
    row.singleClick = actionList(TFormatRecord::maxSingleClickAction(category), QStringLiteral("cmbSingleClick%1").arg(n));
    single->addWidget(caption(), line, 0);
    single->addWidget(row.singleClick, line, 1);
    row.doubleClick = actionList(TFormatRecord::maxDoubleClickAction(category), QStringLiteral("cmbDoubleClick%1").arg(n));
    dbl->addWidget(caption(), line, 0);
    dbl->addWidget(row.doubleClick, line, 1);

    row.editor = new QLineEdit(this);
    row.editor->setObjectName(QStringLiteral("edtEditor%1").arg(n));
    auto* browse = row.browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("btnEditor%1").arg(n));
    browse->setAutoDefault(false);
    // The lambda holds the editor field itself, so Browse... writes straight into that row's
    // field.
    connect(browse, &QPushButton::clicked, this, [this, editor = row.editor] {
      // "Applications" lists the files that may be run; folders stay to move through.
      const QString applications = tr("Applications (*)");
      // Starts in the folder of the current editor text, or in /usr/bin when the field is empty.
      QFileDialog chooser(this, tr("Select an Editor Application"),
                          editor->text().isEmpty() ? QStringLiteral("/usr/bin") : editor->text());
      chooser.setOption(QFileDialog::DontUseNativeDialog);
      chooser.setFileMode(QFileDialog::ExistingFile);
      chooser.setNameFilters({applications, tr("All Files (*)")});
      // Switches the directory listing with the chosen name filter: "Applications" lists all
      // folders plus executable files, "All Files" lists any file, and NoDot hides ".". It is
      // applied once by hand below, because filterSelected fires only when the user changes the
      // filter.
      const auto listing = [&chooser, applications](const QString& filter) {
        chooser.setFilter(filter == applications ? QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDot
                                                 : QDir::AllDirs | QDir::Files | QDir::NoDot);
      };
      connect(&chooser, &QFileDialog::filterSelected, &chooser, listing);
      listing(applications);
      // Only an accepted choice with a file changes the field; Cancel leaves the old editor.
      if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        editor->setText(chooser.selectedFiles().constFirst());
    });
    editors->addWidget(caption(), line, 0);
    editors->addWidget(row.editor, line, 1);
    editors->addWidget(browse, line, 2);

    row.storage = new QComboBox(this);
    row.storage->setObjectName(QStringLiteral("cmbStorage%1").arg(n));
    // Offers storage values from kStorageNone up to the highest this category allows.
    for (int s = TFormatRecord::kStorageNone; s <= TFormatRecord::maxDefaultStorage(category); ++s)
      row.storage->addItem(storages[s + 1]);
    storage->addWidget(caption(), line, 0);
    storage->addWidget(row.storage, line, 1);

    // Other gets no associations button, which leaves its line on that tab empty.
    if (category != VKLType::Other) {
      row.associations = new QPushButton(tr("File Associations..."), this);
      row.associations->setObjectName(QStringLiteral("btnAssociations%1").arg(n));
      row.associations->setAutoDefault(false);
      connect(row.associations, &QPushButton::clicked, this, [this, category] { chooseAssociations(category); });
      associations->addWidget(caption(), line, 0);
      associations->addWidget(row.associations, line, 1, Qt::AlignLeft);
    }
  }

  // The false extension sits beside the pictures' storage.
  mFalseExtension = new QComboBox(this);
  mFalseExtension->setObjectName(QStringLiteral("cmbFalseExtension"));
  // Only registry false-extension patterns that start with "*." are offered, shown without the
  // star; for example "*.abc" becomes ".abc".
  for (const QString& pattern : patternList(mFormats.GetImageFormats(TFormatRegistry::kFalseExtensions)))
    if (pattern.startsWith(QLatin1String("*."))) mFalseExtension->addItem(pattern.mid(1));
  auto* falseRow = new QHBoxLayout;
  falseRow->addWidget(new QLabel(tr("False Extension:"), this));
  falseRow->addWidget(mFalseExtension);
  storage->addLayout(falseRow, 0, 2);

  auto* clear = new QPushButton(tr("Clear All Associations..."), this);
  clear->setObjectName(QStringLiteral("btnClearAssociations"));
  clear->setAutoDefault(false);
  connect(clear, &QPushButton::clicked, this, &TdlgFormats::clearAssociations);
  // Placed on the row after the last category.
  associations->addWidget(clear, kFormatCategoryCount, 1, Qt::AlignLeft);
  // Column 1 takes the spare width, and the row below the clear button takes the spare height, so
  // the rows stay at the top.
  for (QGridLayout* grid : {extensions, single, dbl, editors, storage, associations}) {
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kFormatCategoryCount + 1, 1);
  }
}

QWidget* TdlgFormats::buildSideColumn() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(tr("File Icon:"), column));
  mIcon = new QComboBox(column);
  mIcon->setObjectName(QStringLiteral("cmbFileIcon"));
  for (const TIconChoice& choice : kIcons) {
    const QString theme = QString::fromLatin1(choice.theme);
    // The item data holds choice.index, the value iconIndex reports.
    mIcon->addItem(theme.isEmpty() ? TIcons::application() : TIcons::get(theme), tr(choice.caption), choice.index);
  }
  // The desktop draws each MIME type with its theme's icon, whoever opens it.
  mIcon->setToolTip(tr("Kept with your settings for the file types given to this program; your desktop shows "
                       "each file type with the icon of its own icon theme"));
  layout->addWidget(mIcon);
  // Buttons are stacked in the column in the order they are made, so the calls below set the
  // column's order.
  const auto button = [this, column, layout](const QString& text, const char* id, auto slot) {
    auto* b = new QPushButton(text, column);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    layout->addWidget(b);
    return b;
  };
  layout->addSpacing(12);
  // The question defaults to No, and setToDefault runs only on Yes.
  QPushButton* defaults = button(tr("Set to Default.."), "btnFormatDefaults", [this] {
    if (mPrompter.confirm(tr("Set every file type back to the program's defaults?  The file types given "
                             "to this program on the desktop are cleared too."),
                          TPrompt::Yes | TPrompt::No, {}, windowTitle(), TModalResult::No) == TModalResult::Yes)
      setToDefault();
  });
  // Hidden when there is no known-formats path, because then mKnown was never read and
  // setToDefault would do nothing.
  defaults->setVisible(!mKnownFormatsPath.isEmpty());
  button(tr("Load from File.."), "btnFormatLoad", [this] {
    const QString path = QFileDialog::getOpenFileName(this, tr("Please Select a Format File"), {},
                                                      kFormatFilter + QStringLiteral(";;") + tr("All Files (*)"));
    if (!path.isEmpty()) (void)loadFormatFile(path);
  });
  button(tr("Save to File.."), "btnFormatSave", [this] {
    QString path = QFileDialog::getSaveFileName(this, tr("Please choose a filename"), {}, kFormatFilter);
    if (path.isEmpty()) return;
    // A suffix is added only when there is none: "list" becomes "list.fmt", while "list.txt" is
    // kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fmt");
    (void)saveFormatFile(path);
  });
  layout->addStretch();
  // applyAndAccept may refuse and keep the dialog open. Cancel needs no undo, because the registry
  // has not been touched yet.
  QPushButton* ok = button(tr("OK"), "btnOK", [this] { (void)applyAndAccept(); });
  ok->setDefault(true);
  button(tr("Cancel"), "btnCancel", [this] { reject(); });
  button(tr("Help"), "btnHelp", [this] { showHelp(); });
  return column;
}

// The read-only field shows the multimedia extensions found when the dialog is built;
// expandFormatSupport refreshes it.
QWidget* TdlgFormats::buildMultimedia() {
  auto* group = new QGroupBox(tr("Multimedia"), this);
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(new QLabel(tr("Supported Multimedia Extensions:"), group));
  mMultimedia = new QLineEdit(group);
  mMultimedia->setObjectName(QStringLiteral("edtMultimedia"));
  mMultimedia->setReadOnly(true);
  showExtensions(mMultimedia, TFormatSupport::multimediaExtensions());
  layout->addWidget(mMultimedia, 1);
  auto* expand = new QPushButton(tr("Expand Format Support"), group);
  expand->setObjectName(QStringLiteral("btnExpandFormats"));
  expand->setAutoDefault(false);
  connect(expand, &QPushButton::clicked, this, &TdlgFormats::expandFormatSupport);
  layout->addWidget(expand);
  return group;
}

// A short path without the full dialog. It writes the registry directly from the chosen defaults,
// then offers the picture associations. When the known-formats file cannot be read it returns
// false and leaves the registry as it was. It returns true even if the association chooser is then
// cancelled.
bool TdlgFormats::editSimply(TFormatRegistry& formats, TPrompter& prompter, QWidget* parent) {
  TdlgDefaultFormats dialog(prompter, parent);
  // Cancel keeps everything as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  TKnownFormatList known;
  if (!known.read(TAppFolders::programData() + QStringLiteral("formats.sdl"), prompter,
                  TFormatSupport::multimediaExtensions()))
    return false;
  formats.GetDefaultSettings(known, dialog.choices());
  associate(VKLType::Image, formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, prompter, parent);
  return true;
}

// The icon setting is handed in before exec and written back only on accept; saving the settings
// stays with the caller.
bool TdlgFormats::edit(TFormatRegistry& formats, TPrompter& prompter, TSettings& settings, QWidget* parent) {
  TdlgFormats dialog(formats, prompter, parent, TAppFolders::programData() + QStringLiteral("formats.sdl"));
  dialog.setIconIndex(settings.currentIconIndex);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.currentIconIndex = dialog.iconIndex();
  return true;
}

// Returns the stored number of the selected icon, not its position in the combo.
int TdlgFormats::iconIndex() const { return mIcon->currentData().toInt(); }

// A saved number that no item carries falls back to item 0, the program's own icon.
void TdlgFormats::setIconIndex(int index) {
  const int found = mIcon->findData(index);
  mIcon->setCurrentIndex(found >= 0 ? found : 0);
}

void TdlgFormats::showRecords(const TRecords& records) {
  for (VKLType category : kShown) {
    const TRow& row = mRows[at(category)];
    const TFormatRecord& record = records[at(category)];
    if (row.extensions) showExtensions(row.extensions, record.extensions);
    row.singleClick->setCurrentIndex(record.singleClickAction);
    row.doubleClick->setCurrentIndex(record.doubleClickAction);
    row.editor->setText(record.editor);
    // Storage item index is value+1; see the matching -1 in takeRecords.
    row.storage->setCurrentIndex(record.defaultStorage + 1);
    // Set after the field, so that switching on does not fill it again.
    const QSignalBlocker quiet(row.check);
    row.check->setChecked(!record.extensions.isEmpty());
    // Called by hand because the signal is blocked, and because toggled would not fire anyway when
    // the box already had this state; this keeps the row's enabled state in step with the box.
    categoryToggled(category, row.check->isChecked());
  }
  // MatchFixedString compares without case. A value not in the list keeps the current selection.
  const int falseIndex = mFalseExtension->findText(mFormats.falseExtension(), Qt::MatchFixedString);
  if (falseIndex >= 0) mFalseExtension->setCurrentIndex(falseIndex);
}

void TdlgFormats::categoryToggled(VKLType category, bool on) {
  const TRow& row = mRows[at(category)];
  // Null entries (Other's missing field, Select and associations buttons) are skipped.
  for (QWidget* control : std::initializer_list<QWidget*>{row.extensions, row.select, row.singleClick, row.doubleClick,
                                                         row.editor, row.browse, row.storage, row.associations})
    if (control) control->setEnabled(on);
  // The false extension belongs to pictures, so it follows the Image box.
  if (category == VKLType::Image) mFalseExtension->setEnabled(on);
  // Switched on again with nothing chosen: what the build shows of it.
  if (on && row.extensions && row.extensions->text().isEmpty() && category <= VKLType::Common)
    showExtensions(row.extensions, mKnown.GetAllSupportedFormats(category));
}

// An unticked category is stored as an empty extension list; showRecords ticks a box only when the
// list is non-empty, so the two stay inverse. An empty field in a ticked category is stored the
// same way.
TdlgFormats::TRecords TdlgFormats::takeRecords() const {
  TRecords records;
  for (VKLType category : kShown) {
    const TRow& row = mRows[at(category)];
    TFormatRecord& record = records[at(category)];
    const bool on = row.check->isChecked();
    if (category == VKLType::Other)
      record.extensions = on ? QStringLiteral("*.*") : QString();
    else
      record.extensions = on ? row.extensions->text() : QString();
    // A combo with no selection reports -1, which is clamped to 0 before the narrowing cast.
    record.singleClickAction = static_cast<std::uint8_t>(std::max(0, row.singleClick->currentIndex()));
    record.doubleClickAction = static_cast<std::uint8_t>(std::max(0, row.doubleClick->currentIndex()));
    record.editor = row.editor->text().trimmed();
    // Item 0 becomes storage -1, as the items are value+1.
    record.defaultStorage = static_cast<std::int8_t>(std::max(0, row.storage->currentIndex()) - 1);
  }
  return records;
}

bool TdlgFormats::applyAndAccept() {
  // At least one box must be ticked; otherwise a warning is shown and the dialog stays open.
  const bool any = std::any_of(mRows.begin(), mRows.end(), [](const TRow& row) { return row.check->isChecked(); });
  if (!any) {
    mPrompter.warning(tr("You have not selected any formats for %1 to support!").arg(kProduct), windowTitle());
    return false;
  }
  const TRecords records = takeRecords();
  // The only place where the dialog writes format records into the registry.
  for (VKLType category : kShown) mFormats.setFormatRecord(category, records[at(category)]);
  // An empty combo leaves the registry's false extension as it was.
  if (!mFalseExtension->currentText().isEmpty()) mFormats.setFalseExtension(mFalseExtension->currentText());
  // Set only by setToDefault. A failed clear is reported, but the dialog is still accepted.
  if (mClearAssociations) {
    if (const TStatus cleared = TAssociations::clear(); !cleared) mPrompter.warning(cleared.message());
  }
  accept();
  return true;
}

bool TdlgFormats::loadFormatFile(const QString& path) {
  TFormatFile::TFoundRecords found;
  // On failure the rows are left untouched and the warning carries the path and the loader's
  // message.
  if (const TStatus loaded = TFormatFile::load(path, found); !loaded) {
    mPrompter.warning(tr("Error encountered loading format entries from the file, %1.").arg(path) +
                      QStringLiteral("\n\n") + loaded.message());
    return false;
  }
  // What is chosen so far stays where the file says nothing.
  TRecords records = takeRecords();
  // Programs named by a file from elsewhere are started only when the user
  // agrees to each one now.
  QStringList foreign;
  // found is indexed by enum value and holds an empty entry for each category the file leaves out.
  // Only editors that are set and differ from the current one are listed.
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto& record = found[static_cast<size_t>(n)];
    if (record && !record->editor.isEmpty() && record->editor != records[static_cast<size_t>(n)].editor)
      foreign << QStringLiteral("%1: %2").arg(GetVKLTypeName(static_cast<VKLType>(n), true), record->editor);
  }
  bool takeEditors = foreign.isEmpty();
  // The question defaults to No; when nothing differs, the file's editors are taken without
  // asking.
  if (!takeEditors)
    takeEditors = mPrompter.confirm(tr("The format file names these editor programs:\n\n%1\n\nDo you want "
                                       "them to open your files?  No keeps your own editors.")
                                        .arg(foreign.join(u'\n')),
                                    TPrompt::Yes | TPrompt::No, {}, windowTitle(), TModalResult::No) == TModalResult::Yes;
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto& record = found[static_cast<size_t>(n)];
    if (!record) continue;
    const QString editor = records[static_cast<size_t>(n)].editor;
    // The file's record replaces the whole row, extensions included. For example, if the file
    // names /usr/bin/a for pictures and the user has /usr/bin/b, a No answer restores /usr/bin/b.
    records[static_cast<size_t>(n)] = *record;
    if (!takeEditors) records[static_cast<size_t>(n)].editor = editor;
  }
  showRecords(records);
  return true;
}

bool TdlgFormats::saveFormatFile(const QString& path) {
  // Saves what the rows show now, including unapplied changes, not the registry.
  if (const TStatus saved = TFormatFile::save(path, takeRecords()); !saved) {
    mPrompter.warning(tr("An error was encountered saving the file, %1.  Please ensure you have sufficient "
                         "disk space and write access to this folder!")
                          .arg(path) +
                      QStringLiteral("\n\n") + saved.message());
    return false;
  }
  return true;
}

void TdlgFormats::setToDefault() {
  // Without a known-formats list there is nothing to rebuild from, so the rows stay as they are.
  if (mKnown.formats().isEmpty()) return;
  // A fresh registry gives defaults without touching mFormats until OK.
  TFormatRegistry defaults;
  defaults.GetDefaultSettings(mKnown);
  TRecords records;
  for (VKLType category : kShown) records[at(category)] = defaults.GetFormatRecordbyVKLType(category);
  // The associations are cleared only when OK follows; Cancel drops this flag along with the
  // dialog.
  mClearAssociations = true;
  showRecords(records);
}

bool TdlgFormats::chooseFormats(VKLType category) {
  QLineEdit* field = mRows[at(category)].extensions;
  // Other has no field to fill.
  if (!field) return false;
  if (category == VKLType::Common && !TFormatSupport::canShowDocuments()) {
    mPrompter.warning(tr("Support for common formats is not available on this system."));
    // The Common field is emptied, which takeRecords then stores as no formats for that category.
    field->clear();
    return false;
  }
  TdlgChooseFormat chooser(TdlgChooseFormat::Mode::Formats, category, mPrompter, this);
  chooser.showFormats(mKnown, field->text());
  if (chooser.exec() != QDialog::Accepted) return false;
  const QString patterns = chooser.checkedPatterns();
  // Returns true only when the chosen patterns differ from what the field already shows.
  if (patterns == field->text()) return false;
  showExtensions(field, patterns);
  return true;
}

void TdlgFormats::chooseAssociations(VKLType category) {
  // Uses the row's current patterns, so an unticked category gives an empty list and only the
  // information message.
  associate(category, takeRecords()[at(category)].extensions, mPrompter, this);
}

// Static, so editSimply can use it without a dialog. For pictures the list is lower-cased before
// *.ico and *.cur are removed: "*.JPG;*.ico;" becomes "*.jpg".
void TdlgFormats::associate(VKLType category, QString patterns, TPrompter& prompter, QWidget* parent) {
  if (category == VKLType::Image) {
    // Cursors and icons stay with the desktop's own tools.
    QStringList list = patternList(patterns);
    list.removeAll(QStringLiteral("*.ico"));
    list.removeAll(QStringLiteral("*.cur"));
    patterns = list.join(u';');
  }
  TdlgChooseFormat chooser(TdlgChooseFormat::Mode::Associations, category, prompter, parent);
  // An empty list, or one the chooser cannot show, gives the message instead of the chooser.
  if (patterns.isEmpty() || !chooser.showAssociations(patterns)) {
    prompter.information(tr("You have not specified any supported files for this file type."));
    return;
  }
  if (chooser.exec() != QDialog::Accepted) return;
  // Types the program owned but the user now left unchecked are collected to be released.
  const QStringList owned = TAssociations::ownedTypes();
  QStringList dropped;
  for (const QString& type : chooser.uncheckedTypes())
    if (owned.contains(type)) dropped << type;
  TStatus status = TAssociations::setDefault(chooser.checkedTypes());
  // Dropped types are released only after setting the checked ones succeeded, so one warning
  // reports the first failure.
  if (status && !dropped.isEmpty()) status = TAssociations::clear(dropped);
  if (!status) prompter.warning(status.message());
}

void TdlgFormats::clearAssociations() {
  if (mPrompter.confirm(tr("Do you want to unassociate all formats from %1?  This will mean that when you "
                           "open them from your desktop then %1 will not be used to display them.")
                            .arg(kProduct),
                        TPrompt::Yes | TPrompt::No, {}, windowTitle(), TModalResult::No) != TModalResult::Yes)
    return;
  // Acts at once, unlike a reset: a later Cancel does not restore the associations.
  if (const TStatus cleared = TAssociations::clear(); !cleared) mPrompter.warning(cleared.message());
}

void TdlgFormats::expandFormatSupport() {
  if (mPrompter.confirm(tr("This process will poll the formats support by your system and add any extensions "
                           "that are not presently registered."),
                        TPrompt::Ok | TPrompt::Cancel, {}, windowTitle(), TModalResult::Cancel) != TModalResult::Yes)
    return;
  // The multimedia field is refreshed even when no category gains an extension.
  const QString playable = TFormatSupport::multimediaExtensions();
  showExtensions(mMultimedia, playable);
  // Each extension goes to the category the formats file gives it, else to
  // the one of its MIME type.
  QHash<QString, VKLType> knownCategory;
  // An extension's category from the formats file is used before the one of its MIME type.
  for (const TFileFormat& format : mKnown.formats()) knownCategory.insert(format.extension, format.category);
  const QMimeDatabase mimes;
  int updated = 0;
  for (const QString& pattern : patternList(playable)) {
    VKLType category = knownCategory.value(pattern, VKLType::Unsupported);
    if (category == VKLType::Unsupported) {
      // A dummy name built from the pattern, for example "*.ogg" gives "x.ogg", so the MIME type
      // is found by extension alone.
      const QString type = mimes.mimeTypeForFile(QStringLiteral("x") + pattern.mid(1), QMimeDatabase::MatchExtension).name();
      if (type.startsWith(QLatin1String("audio/"))) category = VKLType::Sound;
      if (type.startsWith(QLatin1String("video/"))) category = VKLType::Video;
    }
    // Only sound and video extensions are added; all others are skipped.
    if (category != VKLType::Sound && category != VKLType::Video) continue;
    const TRow& row = mRows[at(category)];
    // A category switched off stays off.
    if (!row.check->isChecked() || patternList(row.extensions->text()).contains(pattern)) continue;
    // Appended with its own ';', for example "*.mp3;" becomes "*.mp3;*.flac;". It reaches the
    // registry only on OK.
    showExtensions(row.extensions, row.extensions->text() + pattern + u';');
    ++updated;
  }
  // The count is the number of extensions added across both categories.
  if (updated > 0)
    mPrompter.information(tr("Support for %1 files was updated!").arg(updated), windowTitle());
  else
    mPrompter.information(tr("No multimedia formats needed updating!"), windowTitle());
}

// Only shows a text; nothing in the dialog changes.
void TdlgFormats::showHelp() {
  mPrompter.information(
      tr("Tick a kind of file to show and catalogue files of that kind, and choose its extensions with "
         "\"Select...\".\n\n"
         "Single-Click and Double-Click: what a click on such a file in a list does.\n"
         "Editor: the program \"Open in Editor\" (Ctrl+E) starts for such a file.\n"
         "Database: how such files are added to the catalog; pictures can be given a false extension so that "
         "other programs leave them alone.\n"
         "Associations: make this program the desktop's default application for chosen file types.\n\n"
         "Nothing changes until you press OK."),
      windowTitle());
}
