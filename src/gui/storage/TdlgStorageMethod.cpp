/*
 * Builds the storage-method dialog and, on OK, runs the conversion through TFileStorage. The radio
 * buttons pick the files (the chosen IDs or every catalog entry) and the method. chosenMethod()
 * maps the method to -1 for no link or to a TFileStorage constant, which choiceIsDefault() and
 * applyDefault() compare with, or write into, each catalogued category of the format registry.
 * updateEnabled() keeps the dependent controls in step after every toggle. run() saves the
 * after-insertion setting, applies the default, collects the IDs, asks where stored files go when
 * they leave the catalog, then converts and reports.
 */
#include "TdlgStorageMethod.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"
#include "storage/TFileStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {
const QString kMain;
const QString kAfterInsertSetting = QString::fromLatin1(TFileStorage::kAfterInsertionSetting);
}  // namespace

TdlgStorageMethod::TdlgStorageMethod(TdmCatalogData& catalog, TFormatRegistry& formats, QList<qint64> chosenFileIDs,
                                     QWidget* parent)
    : QDialog(parent), mData(catalog), mFormats(formats), mChosenFileIDs(std::move(chosenFileIDs)) {
  setWindowTitle(tr("Change Storage Method of Files"));
  auto* layout = new QVBoxLayout(this);

  auto* which = new QGroupBox(this);
  auto* whichLayout = new QVBoxLayout(which);
  mSelected = new QRadioButton(tr("Convert SELECTED files to the new storage method"), which);
  mAllFiles = new QRadioButton(tr("Convert ALL database files to the new storage method"), which);
  whichLayout->addWidget(mSelected);
  whichLayout->addWidget(mAllFiles);
  // With no chosen files the "selected" option is disabled and "all files" starts checked.
  const bool chosen = !mChosenFileIDs.isEmpty();
  mSelected->setEnabled(chosen);
  (chosen ? mSelected : mAllFiles)->setChecked(true);
  layout->addWidget(which);

  auto* method = new QGroupBox(this);
  auto* methodLayout = new QVBoxLayout(method);
  mNoLink = new QRadioButton(tr("No Link to the File(s) within the Database"), method);
  mLink = new QRadioButton(tr("Store Link to the File(s) within the Database"), method);
  mFalseExtension = new QCheckBox(
      tr("Give files a false extension so they cannot be viewed from other programs (images only)"), method);
  mStored = new QRadioButton(tr("Store the complete File(s) within the Database"), method);
  methodLayout->addWidget(mNoLink);
  methodLayout->addWidget(mLink);
  auto* indent = new QHBoxLayout;
  indent->addSpacing(24);
  indent->addWidget(mFalseExtension);
  methodLayout->addLayout(indent);
  methodLayout->addWidget(mStored);
  // The method starts at that of the first chosen file.
  const auto first = chosen ? mData.fileEntry(mChosenFileIDs.first()) : std::nullopt;
  // Without a chosen file, or when its entry is not found, the dialog starts on linked.
  const int currentMethod = first ? first->StorageMethod : TFileStorage::kLinked;
  (currentMethod == TFileStorage::kStored ? mStored : mLink)->setChecked(true);
  mFalseExtension->setChecked(currentMethod == TFileStorage::kFalseExtension);
  layout->addWidget(method);
  mDefault = new QCheckBox(tr("Use this as the default storage method for all newly added files"), this);
  layout->addWidget(mDefault);
  // Only a click by the user sets this, because setChecked does not emit clicked. Once it is set,
  // updateEnabled() stops overwriting the box and run() honours its state.
  connect(mDefault, &QCheckBox::clicked, this, [this] { mDefaultTouched = true; });

  auto* form = new QFormLayout;
  mAfterInsertion = new QComboBox(this);
  mAfterInsertion->addItems({tr("Do not modify the original file"),
                             tr("Rename the original file with an invalid extension (e.g. myfile.~?\?)"),
                             tr("Delete the original file")});
  // The stored choice is bounded to the combo's three rows, so an out-of-range setting falls on
  // the first or last row.
  mAfterInsertion->setCurrentIndex(qBound(0, mData.settings().readInt(kMain, kAfterInsertSetting, TFileStorage::kKeepOriginal), 2));
  form->addRow(tr("After Insertion:"), mAfterInsertion);
  layout->addLayout(form);
  mPause = new QCheckBox(tr("Pause conversion if error detected"), this);
  mPause->setChecked(true);
  layout->addWidget(mPause);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (run()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // toggled fires for the button turning off and for the one turning on, so updateEnabled() may
  // run twice per change; it only sets states from the buttons, so both runs give the same result.
  for (QRadioButton* button : {mNoLink, mLink, mStored})
    connect(button, &QRadioButton::toggled, this, &TdlgStorageMethod::updateEnabled);
  connect(mFalseExtension, &QCheckBox::toggled, this, &TdlgStorageMethod::updateEnabled);
  // Sets the enabled states and the default box once for the starting choice.
  updateEnabled();
}

void TdlgStorageMethod::updateEnabled() {
  mFalseExtension->setEnabled(mLink->isChecked());
  mAfterInsertion->setEnabled(mStored->isChecked());
  // The false extension matters only for a link, and the after-insertion choice only for storing;
  // no link can never become a default.
  mDefault->setEnabled(!mNoLink->isChecked());
  // Until the user clicks it, the default box mirrors whether the current choice already is every
  // catalogued category's default.
  if (!mDefaultTouched) mDefault->setChecked(choiceIsDefault());
}

namespace {
// What a category's default becomes for a choice: only pictures take a
// false extension, the rest stay linked.
int defaultFor(VKLType type, int method) {
  // For example, with a false extension chosen the image category keeps the false extension and
  // every other category gets linked; any other method passes through unchanged.
  return method == TFileStorage::kFalseExtension && type != VKLType::Image ? TFileStorage::kLinked : method;
}
}  // namespace

bool TdlgStorageMethod::choiceIsDefault() const {
  const int method = chosenMethod();
  // No link (-1) is never a default.
  if (method < 0) return false;
  // Walks every category before Unsupported; a negative default marks a category that is not
  // catalogued, and such a category is skipped.
  for (int type = 0; type < static_cast<int>(VKLType::Unsupported); ++type) {
    const int current = mFormats.GetDefaultStorageMethod(static_cast<VKLType>(type));
    if (current >= 0 && current != defaultFor(static_cast<VKLType>(type), method)) return false;
  }
  // Also true when no category is catalogued.
  return true;
}

void TdlgStorageMethod::applyDefault() {
  // run() calls this only when chosenMethod() is 0 or more.
  const int method = chosenMethod();
  for (int type = 0; type < static_cast<int>(VKLType::Unsupported); ++type) {
    const auto category = static_cast<VKLType>(type);
    TFormatRecord record = mFormats.GetFormatRecordbyVKLType(category);
    if (record.defaultStorage < 0) continue;  // not catalogued stays so
    // Through defaultFor, a false extension is written only to images and every other category
    // gets linked.
    record.defaultStorage = static_cast<std::int8_t>(defaultFor(category, method));
    mFormats.setFormatRecord(category, record);
  }
}

int TdlgStorageMethod::chosenMethod() const {
  // run() passes -1 to convertFiles unchanged; it also skips the extraction question and the
  // default writing.
  if (mNoLink->isChecked()) return -1;
  if (mStored->isChecked()) return TFileStorage::kStored;
  // The false-extension box counts only here, under the link choice; a tick left from an earlier
  // choice is ignored for stored or no link.
  return mFalseExtension->isChecked() ? TFileStorage::kFalseExtension : TFileStorage::kLinked;
}

bool TdlgStorageMethod::askExtractionFolder(QString& folder) {
  TPrompter& prompter = mData.prompter();
  // Loops until there is a usable answer. A cancelled folder dialog (empty path) asks again, and
  // any answer other than the two options asks whether to cancel everything, looping back on
  // anything but Yes.
  for (;;) {
    const int choice = prompter.choose(
        tr("Some of the files you have selected are stored within the database.  Where do you want these files to "
           "be saved to?"),
        {tr("Save all files to their original locations"), tr("Save all files to the following folder:")}, 0,
        tr("Saving of DB Stored Files"));
    if (choice == 0) {
      // An empty folder tells the conversion to use each file's original location.
      folder.clear();
      return true;
    }
    if (choice == 1) {
      folder = QFileDialog::getExistingDirectory(this, tr("Please select the folder where you would like your files "
                                                          "saved to"));
      if (!folder.isEmpty()) return true;
      continue;
    }
    if (prompter.confirm(tr("Do you want to cancel processing all files?")) == TModalResult::Yes) return false;
  }
}

bool TdlgStorageMethod::run() {
  const int method = chosenMethod();
  // Saved before anything else, so it persists even when the run is cancelled later.
  mData.settings().writeInt(kMain, kAfterInsertSetting, mAfterInsertion->currentIndex());
  // Defaults change only when the user clicked the box and left it ticked, and never for no link.
  if (mDefaultTouched && mDefault->isChecked() && method >= 0) applyDefault();
  QList<qint64> ids;
  // The chosen IDs are used only when that option is checked; otherwise every catalog entry is
  // read.
  if (mSelected->isChecked() && !mChosenFileIDs.isEmpty()) {
    ids = mChosenFileIDs;
  } else {
    QList<TdmCatalogData::TFileEntry> entries;
    if (const TStatus read = mData.fileEntries(entries); !read) {
      // A catalog that cannot be read to the end is not converted in part.
      mData.prompter().warning(read.message());
      return false;
    }
    for (const TdmCatalogData::TFileEntry& entry : entries) ids.append(entry.FileID);
  }
  bool anyStored = false;
  // One lookup per ID: a file stored inside the catalog must come out when the new method is not
  // stored, which decides whether to ask for a folder.
  for (const qint64 id : ids)
    if (const auto entry = mData.fileEntry(id); entry && entry->StorageMethod == TFileStorage::kStored) anyStored = true;
  QString folder;
  // Not asked for no link; declining here ends the run before anything is converted and keeps the
  // dialog open.
  if (anyStored && method != TFileStorage::kStored && method >= 0 && !askExtractionFolder(folder)) return false;

  TFileStorage storage(mData);
  // The combo's row index is cast straight to AfterInsertion, so the rows must stay in the enum's
  // order.
  storage.setAfterInsertion(static_cast<TFileStorage::AfterInsertion>(mAfterInsertion->currentIndex()));
  const TFileStorage::TBatchResult result = storage.convertFiles(ids, method, folder, mPause->isChecked());
  // Kept for report() and shown as one message, a line per entry.
  mReport = storage.report();
  if (!mReport.isEmpty())
    mData.prompter().information(mReport.join(u'\n'), tr("Database Storage Method Conversion"));
  // A finished run closes the dialog even with errors in the report; only a cancellation keeps it
  // open.
  return !result.cancelled;
}
