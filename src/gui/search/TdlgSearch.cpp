/*
 * Runs the "Find File" dialog: its fields make a TFindFile::TQuery, and Find Now or Find Next
 * hands that query to mFind.findNext on the GUI thread. The walk calls back for each file it
 * processes; the callback shows the name and lets events through, which is how the Cancel button
 * is reached. mLastHit keeps the last file found, and Find Next carries on from it; any change to
 * the mask, text, folder, method or check boxes clears it and disables Find Next. The owner hears
 * about busy state and hits through onBusy and onHit. The "Look in:" combo keeps folder paths as
 * item data, with "Browse..." always last.
 */
#include "TdlgSearch.h"

#include "common/TPrompter.h"
#include "platform/TAppFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The "Look in:" item that asks for a folder.
const char kBrowse[] = "browse";

}  // namespace

// mPrompter is a pointer so setPrompter() can swap it later.
TdlgSearch::TdlgSearch(TdmCatalogData* catalog, TPrompter& prompter, QWidget* parent)
    : QDialog(parent), mPrompter(&prompter), mFind(catalog) {
  setObjectName(QStringLiteral("dlgSearch"));
  setWindowTitle(tr("Find File"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  mMask = new QLineEdit(this);
  mMask->setObjectName(QStringLiteral("edtFileMask"));
  mText = new QLineEdit(this);
  mText->setObjectName(QStringLiteral("edtSearchText"));
  mFolder = new QComboBox(this);
  mFolder->setObjectName(QStringLiteral("cmbDirectory"));
  // The home folder stands for the whole computer: the walk never starts at "/".
  mFolder->addItem(tr("Home Folder"), TAppFolders::home());
  mFolder->addItem(tr("Pictures"), TAppFolders::pictures());
  // "Browse..." stays the last item: addFolder() inserts new folders just before it.
  mFolder->addItem(tr("Browse..."), QString::fromLatin1(kBrowse));
  mMethod = new QComboBox(this);
  mMethod->setObjectName(QStringLiteral("cmbSearchType"));
  // The item order is cast to TFindFile::Method in query() and back in setQuery(), so it has to
  // match that enum.
  mMethod->addItems({tr("File Content"), tr("Description"), tr("File Content and Description")});
  form->addRow(tr("Find files named:"), mMask);
  form->addRow(tr("Containing the Text:"), mText);
  form->addRow(tr("Look in:"), mFolder);
  form->addRow(tr("Find Method:"), mMethod);
  layout->addLayout(form);
  mSubfolders = new QCheckBox(tr("Search Subfolders"), this);
  mSubfolders->setObjectName(QStringLiteral("chkSubfolders"));
  mSubfolders->setChecked(true);
  mMatchCase = new QCheckBox(tr("Match Case"), this);
  mMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
  layout->addWidget(mSubfolders);
  layout->addWidget(mMatchCase);
  mProgress = new QLabel(this);
  mProgress->setObjectName(QStringLiteral("lblProgress"));
  layout->addWidget(mProgress);

  auto* buttons = new QHBoxLayout;
  mFindNow = new QPushButton(tr("Find Now"), this);
  mFindNow->setObjectName(QStringLiteral("btnFindNow"));
  mFindNow->setDefault(true);
  mFindNext = new QPushButton(tr("Find Next"), this);
  mFindNext->setObjectName(QStringLiteral("btnFindNext"));
  // Find Next stays disabled until a search returns a hit.
  mFindNext->setEnabled(false);
  mCancel = new QPushButton(tr("Cancel Find"), this);
  mCancel->setObjectName(QStringLiteral("btnCancelFind"));
  mCancel->setEnabled(false);
  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  for (QPushButton* b : {mFindNow, mFindNext, mCancel, close}) buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(mFindNow, &QPushButton::clicked, this, &TdlgSearch::findNow);
  connect(mFindNext, &QPushButton::clicked, this, &TdlgSearch::findNext);
  // Cancel is enabled only inside run(), so this click is delivered by the processEvents call in
  // the progress callback while findNext is still running.
  connect(mCancel, &QPushButton::clicked, this, [this] { mFind.stop(); });
  // Close stops any running search and only hides the dialog, so the fields and the last hit are
  // still there when it is shown again.
  connect(close, &QPushButton::clicked, this, [this] {
    mFind.stop();
    hide();
  });
  // Changing what is searched for forgets where the last search stopped.
  for (QLineEdit* edit : {mMask, mText}) connect(edit, &QLineEdit::textEdited, this, &TdlgSearch::forgetHit);
  for (QCheckBox* box : {mSubfolders, mMatchCase}) connect(box, &QCheckBox::toggled, this, &TdlgSearch::forgetHit);
  connect(mMethod, &QComboBox::currentIndexChanged, this, &TdlgSearch::forgetHit);
  // activated fires only on a user's choice, not on setCurrentIndex. A cancelled folder chooser
  // returns an empty path and falls back to the first item, "Home Folder".
  connect(mFolder, &QComboBox::activated, this, [this](int index) {
    forgetHit();
    if (mFolder->itemData(index).toString() != QLatin1String(kBrowse)) return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Look in:"), TAppFolders::home());
    if (folder.isEmpty())
      mFolder->setCurrentIndex(0);
    else
      addFolder(folder);
  });
}

void TdlgSearch::forgetHit() {
  mLastHit.clear();
  mFindNext->setEnabled(false);
}

void TdlgSearch::addFolder(const QString& folder) {
  // The blocker keeps the insert and index change from emitting the combo's signals.
  const QSignalBlocker blocker(mFolder);
  // A folder already listed is matched by its data and reused, so choosing it twice adds no second
  // item.
  int index = mFolder->findData(folder);
  if (index < 0) {
    // Inserted at count - 1, just before "Browse...", so after the insert its index is count - 2.
    // Example: Home, Pictures, Browse gives position 2; the count becomes 4 and the new index is
    // 2.
    mFolder->insertItem(mFolder->count() - 1, QDir::toNativeSeparators(folder), folder);
    index = mFolder->count() - 2;
  }
  mFolder->setCurrentIndex(index);
}

TFindFile::TQuery TdlgSearch::query() const {
  TFindFile::TQuery q;
  q.mask = mMask->text();
  q.text = mText->text();
  // The path comes from the item data, not the shown text, which addFolder() turns into native
  // separators.
  q.folder = mFolder->currentData().toString();
  q.subfolders = mSubfolders->isChecked();
  q.matchCase = mMatchCase->isChecked();
  q.method = static_cast<TFindFile::Method>(mMethod->currentIndex());
  return q;
}

void TdlgSearch::setQuery(const TFindFile::TQuery& q) {
  mMask->setText(q.mask);
  mText->setText(q.text);
  addFolder(q.folder);
  mSubfolders->setChecked(q.subfolders);
  mMatchCase->setChecked(q.matchCase);
  mMethod->setCurrentIndex(static_cast<int>(q.method));
  // setText does not emit textEdited, so the last hit is cleared here explicitly.
  forgetHit();
}

// The enabled state of the Find Next button is the only record of whether a continuation is
// possible.
bool TdlgSearch::canFindNext() const { return mFindNext->isEnabled(); }

void TdlgSearch::findNow() {
  // mBusy guards against a second search starting from an event let through by a running one.
  if (mBusy) return;
  // An empty query is rejected before anything is reset, so the last hit and Find Next survive the
  // message.
  if (TFindFile::nothingToFind(query())) {
    mPrompter->information(tr("You have not specified any text to search your files for"));
    return;
  }
  // Clears the last hit and disables Find Next before a search from the start, which run(false)
  // begins with an empty starting point.
  forgetHit();
  run(false);
}

void TdlgSearch::findNext() {
  if (mBusy || !canFindNext()) return;
  run(true);
}

// Disables both find buttons and enables Cancel for the duration of the walk, then restores them,
// so no second search can be asked for while one is on the stack.
void TdlgSearch::run(bool continuing) {
  mBusy = true;
  mFindNow->setEnabled(false);
  mFindNext->setEnabled(false);
  mCancel->setEnabled(true);
  if (onBusy) onBusy(true);
  QString hit;
  // Each progress name is elided in the middle to the label's width, so the start and the end of a
  // long path both stay visible.
  const QFontMetrics metrics(mProgress->font());
  // When continuing, mLastHit tells findNext where to carry on; an empty string starts the walk
  // from the beginning.
  const TStatus status = mFind.findNext(query(), continuing ? mLastHit : QString(), hit, [&](const QString& file) {
    mProgress->setText(tr("Processing File: %1").arg(metrics.elidedText(file, Qt::ElideMiddle, mProgress->width())));
    QApplication::processEvents();
  });
  mProgress->clear();
  mCancel->setEnabled(false);
  mFindNow->setEnabled(true);
  mBusy = false;
  if (onBusy) onBusy(false);
  // A hit is kept for the next Find Next and handed to onHit. The dialog is then raised, since
  // showing the hit can bring the main window to the front.
  if (!hit.isEmpty()) {
    mLastHit = hit;
    mFindNext->setEnabled(true);
    if (onHit) onHit(hit);
    raise();
    activateWindow();
    return;
  }
  // A cancelled search says nothing. mLastHit is kept, but Find Next stays disabled from the start
  // of the run, so the next search starts from the beginning.
  if (status.code() == TStatus::Code::Cancelled) return;
  if (!status) {
    mPrompter->warning(status.message());
    return;
  }
  // With nothing more to find, the last hit is dropped; the message says whether the search had
  // started from a hit.
  mLastHit.clear();
  mPrompter->information(continuing ? tr("No more files were found that match your search terms")
                                    : tr("No files were found that match your search terms"));
}
