#include "TdlgFileInfo.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TdlgFileInfo::TdlgFileInfo(const QString& fullName, TdmCatalogData* catalog, const TFormatRegistry* formats,
                           TPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      mInfo(TFileInformation::read(fullName, catalog, formats)),
      mCatalog(catalog),
      mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgFileInfo"));
  setWindowTitle(tr("File Information"));
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(fullName, this);
  name->setObjectName(QStringLiteral("lblFileName"));
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(name);
  mPages = new QTabWidget(this);
  mPages->setObjectName(QStringLiteral("pgcFileInfo"));
  layout->addWidget(mPages);

  mPages->addTab(rowTable(mInfo.general, "grdFileInfo"), tr(" File Information "));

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
  const bool editable = mInfo.fileID >= 0 && !mCatalog->dbRecord().readOnly;
  mDescription->setReadOnly(!editable);
  mDescription->setEnabled(mInfo.fileID >= 0);
  databaseLayout->addWidget(mDescription);
  connect(mDescription, &QPlainTextEdit::textChanged, this, [this] { mDescriptionChanged = true; });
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
    if (field.isEmpty()) continue;
    const int row = mFields->rowCount();
    mFields->insertRow(row);
    auto* nameItem = new QTableWidgetItem(field);
    nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    mFields->setItem(row, 0, nameItem);
    mFields->setItem(row, 1, new QTableWidgetItem(value));
  }
  mFields->setEnabled(editable);
  connect(mFields, &QTableWidget::itemChanged, this, [this] { mFieldsChanged = true; });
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
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (save()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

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
  const TMusicTag tag = mInfo.music.value_or(TMusicTag());
  const auto line = [&](const QString& text, const char* objectName) {
    auto* edit = new QLineEdit(text, page);
    edit->setObjectName(QString::fromLatin1(objectName));
    connect(edit, &QLineEdit::textEdited, this, [this] { mMusicChanged = true; });
    return edit;
  };
  const auto number = [&](int value, int maximum, const char* objectName) {
    auto* box = new QSpinBox(page);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setRange(0, maximum);
    box->setValue(value);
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
  if (!mInfo.music) form->addRow(new QLabel(tr("Error encountered while reading MP3 tags!"), page));
  mPages->addTab(page, tr("Music Fields"));
}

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
  const QString name =
      QInputDialog::getText(this, tr("New Field"), tr("Specify the custom field that you wish to add"),
                            QLineEdit::Normal, {}, &ok)
          .trimmed()
          .left(200);
  if (!ok || name.isEmpty()) return;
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
  if (!mCatalog->removeCustomField(name)) {
    mPrompter.warning(tr("An error was encountered removing the selected field."));
    return;
  }
  mFields->removeRow(row);
  mFieldsChanged = true;
}

bool TdlgFileInfo::save() {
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
void TdlgFileInfo::setCurrentPage(int page) {
  if (page >= 0 && page < mPages->count()) mPages->setCurrentIndex(page);
}
