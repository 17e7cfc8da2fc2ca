/*
 * Shows information for one file or a selection on tabbed pages: general rows and attribute boxes,
 * the catalog's keywords and description, camera rows when present, music tags for music files,
 * and custom fields. Edits only set flags: mAttributesChanged, mDescriptionChanged, mFieldsChanged
 * and mMusicChanged. OK runs save(), which writes attributes, then music tags, then description
 * and fields to the catalog, and closes the dialog only when save() returns true. For a single
 * file without an entry, firstEdit asks once whether to insert it and, on refusal, withdraws the
 * editing. Copy and Print both use pageText for whichever page is current.
 */
#include "TdlgFileInfo.h"

#include "app/TKeywordCommands.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "TGuiProgress.h"
#include "common/TPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

// Reads the information of one file and hands it to the main constructor.
TdlgFileInfo::TdlgFileInfo(const QString& fullName, TdmCatalogData* catalog, const TFormatRegistry* formats,
                           TPrompter& prompter, QWidget* parent)
    : TdlgFileInfo(TFileInformation::read(fullName, catalog, formats), catalog, prompter, parent) {}

TdlgFileInfo::TdlgFileInfo(TFileInformation info, TdmCatalogData* catalog, TPrompter& prompter,
                           QWidget* parent)
    : QDialog(parent), mInfo(std::move(info)), mCatalog(catalog), mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgFileInfo"));
  setWindowTitle(tr("File Information"));
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  auto* name =
      new QLabel(several() ? tr("%1 Selected Files").arg(mInfo.selection.size()) : mInfo.fullName, this);
  name->setObjectName(QStringLiteral("lblFileName"));
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(name);
  mPages = new QTabWidget(this);
  mPages->setObjectName(QStringLiteral("pgcFileInfo"));
  layout->addWidget(mPages);

  auto* general = new QWidget(mPages);
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(rowTable(mInfo.general, "grdFileInfo"));
  auto* boxes = new QHBoxLayout;
  // The box is tristate only when it starts partially checked. Only then can the user return it to
  // the untouched mixed state, which saveAttributes skips.
  const auto box = [&](const QString& text, const char* objectName, Qt::CheckState state, bool enabled) {
    auto* check = new QCheckBox(text, general);
    check->setObjectName(QString::fromLatin1(objectName));
    check->setTristate(state == Qt::PartiallyChecked);
    check->setCheckState(state);
    check->setEnabled(enabled);
    boxes->addWidget(check);
    return check;
  };
  // Only the write permission can be changed: hiding means renaming, and
  // Linux files have no system or archive mark.
  mReadOnly = box(tr("Read-only"), "chkReadOnly", mInfo.attributes.readOnly, mInfo.attributes.available);
  box(tr("Hidden"), "chkHidden", mInfo.attributes.hidden, false);
  box(tr("System"), "chkSystem", Qt::Unchecked, false);
  box(tr("Archive"), "chkArchive", Qt::Unchecked, false);
  boxes->addStretch();
  generalLayout->addLayout(boxes);
  // Connected after the initial state is set, so building the box does not mark the attributes as
  // changed.
  connect(mReadOnly, &QCheckBox::stateChanged, this, [this] { mAttributesChanged = true; });
  mPages->addTab(general, tr(" File Information "));

  // True when the single file has an entry or any selected file has one.
  const bool anyEntry = mInfo.fileID >= 0 || std::any_of(mInfo.selection.begin(), mInfo.selection.end(),
                                                         [](const TListedFile& f) { return f.fileID >= 0; });
  // A single file without an entry may get one at its first edit.
  const bool offered = !several() && mInfo.fileID < 0 && mCatalog && mCatalog->active();
  // Editing also requires a catalog that is not read-only. The description below is still enabled
  // in a read-only catalog, so it can be read but not typed into.
  const bool editable = (anyEntry || offered) && mCatalog && !mCatalog->dbRecord().readOnly;
  auto* database = new QWidget(mPages);
  auto* databaseLayout = new QVBoxLayout(database);
  auto* keywords = new QListWidget(database);
  keywords->setObjectName(QStringLiteral("lstKeywords"));
  keywords->addItems(mInfo.keywords);
  databaseLayout->addWidget(new QLabel(tr("Keywords:"), database));
  databaseLayout->addWidget(keywords);
  databaseLayout->addWidget(new QLabel(tr("Description:"), database));
  mDescription = new QPlainTextEdit(mInfo.description, database);
  mDescription->setObjectName(QStringLiteral("memDescription"));
  mDescription->setReadOnly(!editable);
  mDescription->setEnabled(anyEntry || offered);
  databaseLayout->addWidget(mDescription);
  // The editor was created with its text before this connection, so only later changes set the
  // flag. The first change may ask to insert the file through firstEdit.
  connect(mDescription, &QPlainTextEdit::textChanged, this, [this] {
    mDescriptionChanged = true;
    firstEdit();
  });
  mPages->addTab(database, tr(" Database "));

  if (!mInfo.camera.isEmpty()) {
    auto* camera = new QWidget(mPages);
    auto* cameraLayout = new QVBoxLayout(camera);
    cameraLayout->addWidget(
        new QLabel(tr("These are fields that are written to the image by your Digital Camera:"), camera));
    cameraLayout->addWidget(rowTable(mInfo.camera, "grdExif"));
    mPages->addTab(camera, tr("Digital Camera Fields"));
  }
  if (mInfo.musicFile) buildMusicPage();

  auto* custom = new QWidget(mPages);
  auto* customLayout = new QVBoxLayout(custom);
  mFields = new QTableWidget(0, 2, custom);
  mFields->setObjectName(QStringLiteral("grdCustomFields"));
  mFields->setHorizontalHeaderLabels({tr("Field"), tr("Value")});
  mFields->horizontalHeader()->setStretchLastSection(true);
  mFields->verticalHeader()->hide();
  for (const auto& [field, value] : mInfo.customFields) {
    // Rows with an empty field name are skipped. Names are made read-only, and only values are
    // editable.
    if (field.isEmpty()) continue;
    const int row = mFields->rowCount();
    mFields->insertRow(row);
    auto* nameItem = new QTableWidgetItem(field);
    nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    mFields->setItem(row, 0, nameItem);
    mFields->setItem(row, 1, new QTableWidgetItem(value));
  }
  mFields->setEnabled(editable);
  // Connected after the rows are filled, so loading the table does not count as a change.
  connect(mFields, &QTableWidget::itemChanged, this, [this] {
    mFieldsChanged = true;
    firstEdit();
  });
  customLayout->addWidget(mFields);
  auto* fieldButtons = new QHBoxLayout;
  auto* addButton = new QPushButton(tr("Add New Field..."), custom);
  auto* removeButton = new QPushButton(tr("Remove Field..."), custom);
  addButton->setEnabled(editable);
  removeButton->setEnabled(editable);
  connect(addButton, &QPushButton::clicked, this, &TdlgFileInfo::addField);
  connect(removeButton, &QPushButton::clicked, this, &TdlgFileInfo::removeField);
  fieldButtons->addWidget(addButton);
  fieldButtons->addWidget(removeButton);
  fieldButtons->addStretch();
  customLayout->addLayout(fieldButtons);
  mPages->addTab(custom, tr("Custom Fields"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("btnCopy"));
  copy->setToolTip(tr("Copy the displayed information to the clipboard"));
  auto* print = buttons->addButton(tr("Print..."), QDialogButtonBox::ActionRole);
  print->setObjectName(QStringLiteral("btnPrint"));
  print->setToolTip(tr("Print the displayed information"));
  connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(pageText()); });
  connect(print, &QPushButton::clicked, this, [this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print the displayed information"));
    if (dialog.exec() != QDialog::Accepted) return;
    QTextDocument document;
    document.setPlainText(pageText());
    printer.setDocName(tr("File Information"));
    document.print(&printer);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // A failed save keeps the dialog open with the user's edits.
    if (save()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Acts at most once per dialog, and only for a single file without an entry. The file is looked up
// by name, and the user is asked to insert it only if the lookup finds no ID. An ID from either
// step lets later saves reach the catalog.
void TdlgFileInfo::firstEdit() {
  if (several() || mInfo.fileID >= 0 || mInsertionAsked || !mCatalog) return;
  mInsertionAsked = true;
  TFileRecord record;
  mCatalog->setFileRecordByFileName(record, mInfo.fullName, true);
  if (record.FileID < 0) (void)mCatalog->confirminsertfile(record, false);
  if (record.FileID >= 0) {
    mInfo.fileID = record.FileID;
    return;
  }
  // Refused: nothing can be kept for a file the catalog does not hold.
  const QSignalBlocker quiet(mDescription);
  mDescription->clear();
  mDescription->setEnabled(false);
  mFields->setEnabled(false);
  mDescriptionChanged = mFieldsChanged = false;
}

// Builds a read-only two-column table without headers from name/value rows, with the name column
// sized to its contents.
QTableWidget* TdlgFileInfo::rowTable(const TFileInformation::TRows& rows, const char* name) {
  auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
  table->setObjectName(QString::fromLatin1(name));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < rows.size(); ++row) {
    table->setItem(row, 0, new QTableWidgetItem(rows[row].first));
    table->setItem(row, 1, new QTableWidgetItem(rows[row].second));
  }
  table->resizeColumnToContents(0);
  return table;
}

void TdlgFileInfo::buildMusicPage() {
  auto* page = new QWidget(mPages);
  auto* form = new QFormLayout(page);
  // Without a read tag, the fields start from a default TMusicTag.
  const TMusicTag tag = mInfo.music.value_or(TMusicTag());
  const auto line = [&](const QString& text, const char* objectName) {
    auto* edit = new QLineEdit(text, page);
    edit->setObjectName(QString::fromLatin1(objectName));
    // textEdited fires only for user typing, so the initial text does not set the flag.
    connect(edit, &QLineEdit::textEdited, this, [this] { mMusicChanged = true; });
    return edit;
  };
  const auto number = [&](int value, int maximum, const char* objectName) {
    auto* box = new QSpinBox(page);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setRange(0, maximum);
    box->setValue(value);
    // Connected after setValue, so the starting value does not count as a change. Track is limited
    // to 0–999 and year to 0–9999.
    connect(box, &QSpinBox::valueChanged, this, [this] { mMusicChanged = true; });
    return box;
  };
  mArtist = line(tag.artist, "edtArtist");
  mTitle = line(tag.title, "edtTitle");
  mAlbum = line(tag.album, "edtAlbum");
  mTrack = number(tag.track, 999, "spnTrack");
  mYear = number(tag.year, 9999, "spnYear");
  mComment = line(tag.comment, "edtComment");
  mGenre = new QComboBox(page);
  mGenre->setObjectName(QStringLiteral("cmbGenre"));
  // The empty first item lets a blank genre be shown and kept. The current text is set before the
  // signal is connected.
  mGenre->addItem(QString());
  mGenre->addItems(TMusicTag::genres());
  mGenre->setCurrentText(tag.genre);
  connect(mGenre, &QComboBox::currentIndexChanged, this, [this] { mMusicChanged = true; });
  form->addRow(tr("Artist:"), mArtist);
  form->addRow(tr("Title:"), mTitle);
  form->addRow(tr("Album:"), mAlbum);
  form->addRow(tr("Track:"), mTrack);
  form->addRow(tr("Year:"), mYear);
  form->addRow(tr("Comment:"), mComment);
  form->addRow(tr("Genre:"), mGenre);
  auto* addKeywords = new QPushButton(tr("Add as Keywords.."), page);
  addKeywords->setObjectName(QStringLiteral("btnAddAsKeywords"));
  addKeywords->setEnabled((several() || mInfo.fileID >= 0) && mCatalog && !mCatalog->dbRecord().readOnly);
  connect(addKeywords, &QPushButton::clicked, this, &TdlgFileInfo::addAsKeywords);
  form->addRow(QString(), addKeywords);
  if (several()) {
    auto* note =
        new QLabel(tr("Note: As you have multiple files selected, any fields for which you specify a "
                      "value will be applied to all the selected files.  If you leave a field as blank, "
                      "it will remain at its current value."),
                   page);
    note->setWordWrap(true);
    form->addRow(note);
  } else if (!mInfo.music) {
    form->addRow(new QLabel(tr("Error encountered while reading MP3 tags!"), page));
  }
  mPages->addTab(page, tr("Music Fields"));
}

// Text fields are trimmed; the genre is taken exactly as the combo box shows it.
TMusicTag TdlgFileInfo::shownTag() const {
  TMusicTag tag;
  tag.artist = mArtist->text().trimmed();
  tag.title = mTitle->text().trimmed();
  tag.album = mAlbum->text().trimmed();
  tag.track = mTrack->value();
  tag.year = mYear->value();
  tag.comment = mComment->text().trimmed();
  tag.genre = mGenre->currentText();
  return tag;
}

void TdlgFileInfo::addField() {
  bool ok = false;
  // The name is trimmed and cut to 200 characters. A cancelled or blank input adds nothing.
  const QString name =
      QInputDialog::getText(this, tr("New Field"), tr("Specify the custom field that you wish to add"),
                            QLineEdit::Normal, {}, &ok)
          .trimmed()
          .left(200);
  if (!ok || name.isEmpty()) return;
  // Any failure from addCustomField is reported as an existing field, and no row is added.
  if (const TStatus status = mCatalog->addCustomField(name); !status) {
    mPrompter.information(tr("The field, %1, already exists.").arg(name));
    return;
  }
  const int row = mFields->rowCount();
  mFields->insertRow(row);
  auto* item = new QTableWidgetItem(name);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  mFields->setItem(row, 0, item);
  mFields->setItem(row, 1, new QTableWidgetItem);
}

void TdlgFileInfo::removeField() {
  const int row = mFields->currentRow();
  if (row < 0) {
    mPrompter.information(tr("You have not selected a field to remove."));
    return;
  }
  const QString name = mFields->item(row, 0)->text();
  if (mPrompter.confirm(tr("Are you sure you want to remove the field, %1.").arg(name)) != TModalResult::Yes)
    return;
  // The catalog removal comes first; the row is removed and the flag set only when it succeeds.
  if (!mCatalog->removeCustomField(name)) {
    mPrompter.warning(tr("An error was encountered removing the selected field."));
    return;
  }
  mFields->removeRow(row);
  mFieldsChanged = true;
}

void TdlgFileInfo::addAsKeywords() {
  // One file: the fields shown. Several: each MP3 file's own tag with the
  // fields given laid over it, for every one with an entry.
  QList<std::pair<qint64, TMusicTag>> songs;
  if (!several()) {
    if (mInfo.fileID >= 0) songs.append({mInfo.fileID, shownTag()});
  } else {
    for (const TListedFile& file : TFileInformation::musicFiles(mInfo.selection)) {
      // Uses the listed entry ID or looks it up by full name; files without an entry are skipped.
      const qint64 fileID = file.fileID >= 0 ? file.fileID : mCatalog->fullNameToFileID(file.fullName);
      if (fileID < 0) continue;
      TMusicTag tag;
      (void)TMusicTag::read(file.fullName, tag);
      songs.append({fileID, givenFields(tag, shownTag())});
    }
  }
  // Nothing is changed when no file qualifies or the editing check is refused.
  if (songs.isEmpty() || !mCatalog->dbEditingCheck(tr("changes to the keywords"))) return;
  TCatalogKeywords keywords(*mCatalog);
  bool ok = true;
  for (const auto& [fileID, tag] : songs) {
    for (const auto& [value, group] : {std::pair{tag.artist, tr("Artist")},
                                       {tag.genre, tr("Genre")},
                                       {tag.album, tr("Album")},
                                       {tag.year > 0 ? QString::number(tag.year) : QString(), tr("Year")}}) {
      if (value.isEmpty()) continue;
      const qint64 keyword = keywords.keywordToKeywordID_CanCreate(value, group);
      // After the first failure ok stays false and the && skips the rest, so no further keywords
      // are created or assigned; one warning covers it all.
      ok = ok && keyword > 0 && keywords.assignKeywordIDToFileID(fileID, keyword);
    }
  }
  if (!ok) mPrompter.warning(tr("An error was encountered adding your MP3 tags as keywords!"));
}

// Lays the shown fields over a file's own tag: non-empty text and a positive track or year replace
// the file's value, and blanks keep it. For example, a file with artist "A" and year 1990, shown
// with a blank artist and year 1999, becomes artist "A", year 1999.
TMusicTag TdlgFileInfo::givenFields(TMusicTag tag, const TMusicTag& shown) {
  for (const auto& [to, from] : {std::pair{&tag.artist, &shown.artist},
                                 {&tag.title, &shown.title},
                                 {&tag.album, &shown.album},
                                 {&tag.comment, &shown.comment},
                                 {&tag.genre, &shown.genre}})
    if (!from->isEmpty()) *to = *from;
  if (shown.track > 0) tag.track = shown.track;
  if (shown.year > 0) tag.year = shown.year;
  return tag;
}

bool TdlgFileInfo::saveSeveralSongs() {
  // Answering other than Yes skips writing tags but returns true, so the rest of the save goes on.
  if (mPrompter.confirm(
          tr("Are you sure you want to modify the music fields for all your selected files?")) !=
      TModalResult::Yes)
    return true;
  const TMusicTag shown = shownTag();
  TGuiProgress progress(this);
  const TStatus written = TFileInformation::writeMusicTags(
      mInfo.selection, [&shown](TMusicTag tag) { return givenFields(std::move(tag), shown); }, progress);
  // A cancelled progress is not reported and does not stop the save.
  if (!written && written.code() != TStatus::Code::Cancelled) {
    mPrompter.information(tr("An error was encountered during processing of your MP3 tags."));
    return false;
  }
  return true;
}

bool TdlgFileInfo::saveAttributes() {
  // Unchanged, or left in the mixed state: nothing is written.
  if (!mAttributesChanged || mReadOnly->checkState() == Qt::PartiallyChecked) return true;
  const bool readOnly = mReadOnly->checkState() == Qt::Checked;
  QStringList files;
  if (several()) {
    for (const TListedFile& file : mInfo.selection)
      if (!file.stored() && QFileInfo(file.fullName).isFile()) files << file.fullName;
  } else {
    files << mInfo.fullName;
  }
  for (const QString& file : files)
    if (const TStatus status = TFileInformation::setReadOnly(file, readOnly); !status)
      if (mPrompter.confirm(status.message(), TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes)
        return false;
  return true;
}

bool TdlgFileInfo::saveSeveral() {
  if (mMusicChanged && !saveSeveralSongs()) return false;
  QList<qint64> entries;
  for (const TListedFile& file : mInfo.selection)
    if (file.fileID >= 0) entries << file.fileID;
  if (entries.isEmpty() || !mCatalog) return true;
  // Declining drops only the field change; a description change can still be saved.
  if (mFieldsChanged &&
      mPrompter.confirm(tr("You have multiple files selected.  If you modify the custom fields, all existing "
                           "fields will be cleared and replaced with those specified here.  Are you sure you "
                           "want to continue?")) != TModalResult::Yes)
    mFieldsChanged = false;
  if (!mDescriptionChanged && !mFieldsChanged) return true;
  if (mDescriptionChanged && !mCatalog->dbEditingCheck(tr("changes to the description"))) return false;
  if (mFieldsChanged && !mCatalog->dbEditingCheck(tr("changes to the custom fields"))) return false;
  TdmCatalogData::TFieldGrid grid;
  for (int row = 0; row < mFields->rowCount(); ++row)
    grid.append(
        {mFields->item(row, 0)->text(), mFields->item(row, 1) ? mFields->item(row, 1)->text() : QString()});
  // Every entry gets the same description and the same full field grid, and the loop stops at the
  // first entry that fails.
  for (const qint64 id : entries) {
    if (mDescriptionChanged && !mCatalog->assignDescriptionToFileid(id, mDescription->toPlainText(), false))
      return false;
    if (mFieldsChanged && !mCatalog->assignFieldsToFileID(id, grid)) return false;
  }
  (void)mCatalog->saveDatabase();
  mCatalog->updateDatabase(true, false);
  return true;
}

QString TdlgFileInfo::pageText() const {
  QStringList lines;
  const QWidget* page = mPages->currentWidget();
  // The Database page is recognised by its description editor. Keywords are listed only when a
  // catalog is present and mInfo.fileID is not negative.
  if (page->findChild<QPlainTextEdit*>(QStringLiteral("memDescription"))) {
    QString keywords;
    if (mCatalog && mInfo.fileID >= 0) {
      TCatalogKeywords catalogKeywords(*mCatalog);
      keywords = TKeywordCommands::keywordListText(catalogKeywords.keywordTree(
          catalogKeywords.fileKeywords(mInfo.fileID), mCatalog->dbRecord().useGroups));
    }
    return mDescription->toPlainText() + QStringLiteral("\n\n") + tr("Keywords") + u'\n' + keywords;
  }
  // mArtist is tested first because it is set only when the music page was built.
  if (mArtist && page == mArtist->parentWidget()) {
    const TMusicTag tag = shownTag();
    for (const auto& [name, value] : {std::pair{tr("Artist"), tag.artist},
                                      {tr("Title"), tag.title},
                                      {tr("Album"), tag.album},
                                      {tr("Genre"), tag.genre},
                                      {tr("Year"), tag.year > 0 ? QString::number(tag.year) : QString()},
                                      {tr("Comment"), tag.comment}})
      if (!value.isEmpty()) lines << name + QStringLiteral(": ") + value;
    return lines.join(u'\n') + u'\n';
  }
  // Other pages use their first table: general, camera or custom fields. Rows with an empty value
  // are left out, and a page without a table gives just a newline.
  if (const auto* grid = page->findChild<QTableWidget*>()) {
    for (int row = 0; row < grid->rowCount(); ++row) {
      const QTableWidgetItem* name = grid->item(row, 0);
      const QTableWidgetItem* value = grid->item(row, 1);
      if (name && value && !value->text().isEmpty())
        lines << name->text() + QStringLiteral(": ") + value->text();
    }
  }
  return lines.join(u'\n') + u'\n';
}

// Attributes come first, and a selection takes the saveSeveral path. For one file, the tag is
// written to the file before any catalog change. The catalog is touched only when the file has an
// entry and something changed; each change passes its editing check before being assigned.
bool TdlgFileInfo::save() {
  if (!saveAttributes()) return false;
  if (several()) return saveSeveral();
  if (mMusicChanged) {
    if (const TStatus status = TMusicTag::write(mInfo.fullName, shownTag()); !status) {
      mPrompter.warning(status.message());
      return false;
    }
  }
  if (mInfo.fileID < 0 || (!mDescriptionChanged && !mFieldsChanged)) return true;
  if (mDescriptionChanged &&
      (!mCatalog->dbEditingCheck(tr("changes to the description")) ||
       !mCatalog->assignDescriptionToFileid(mInfo.fileID, mDescription->toPlainText(), false)))
    return false;
  if (mFieldsChanged) {
    TdmCatalogData::TFieldGrid grid;
    for (int row = 0; row < mFields->rowCount(); ++row)
      grid.append(
          {mFields->item(row, 0)->text(), mFields->item(row, 1) ? mFields->item(row, 1)->text() : QString()});
    if (!mCatalog->dbEditingCheck(tr("changes to the custom fields")) ||
        !mCatalog->assignFieldsToFileID(mInfo.fileID, grid))
      return false;
  }
  (void)mCatalog->saveDatabase();
  mCatalog->updateDatabase(true, false);
  return true;
}

int TdlgFileInfo::currentPage() const {
  return mPages->currentIndex();
}
// Ignores an index out of range. Without camera or music pages there are three tabs, so a
// remembered index of 4 leaves the first tab shown.
void TdlgFileInfo::setCurrentPage(int page) {
  if (page >= 0 && page < mPages->count()) mPages->setCurrentIndex(page);
}
