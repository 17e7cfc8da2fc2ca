/*
 * Edits the list of sound files stored in the playlist file. The constructor loads the file's
 * non-empty lines, and Add, Remove and Clear change only the list widget. OK writes the list back
 * through save and keeps the dialog open if writing fails. The play-order choice is not stored
 * here; the caller reads it from randomOrder.
 */
#include "TdlgMusicPlaylist.h"

#include "common/TTextFile.h"
#include "platform/TAppFolders.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgMusicPlaylist::TdlgMusicPlaylist(const QString& soundFilter, bool random, QWidget* parent)
    : QDialog(parent), mSoundFilter(soundFilter) {
  setObjectName(QStringLiteral("dlgMusicPlaylist"));
  setWindowTitle(tr("Background Music Playlist"));
  auto* layout = new QGridLayout(this);
  mList = new QListWidget(this);
  mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(mList, 0, 0, 4, 1);
  auto* add = new QPushButton(tr("&Add Sound File..."), this);
  auto* remove = new QPushButton(tr("&Remove File"), this);
  auto* clear = new QPushButton(tr("&Clear All"), this);
  layout->addWidget(add, 0, 1);
  layout->addWidget(remove, 1, 1);
  layout->addWidget(clear, 2, 1);
  auto* inOrder = new QRadioButton(tr("Play Sound Files in the &order above"), this);
  mRandom = new QRadioButton(tr("Play Sound Files in ra&ndom order"), this);
  (random ? mRandom : inOrder)->setChecked(true);
  layout->addWidget(inOrder, 4, 0, 1, 2);
  layout->addWidget(mRandom, 5, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons, 6, 0, 1, 2);
  connect(add, &QPushButton::clicked, this, &TdlgMusicPlaylist::addFiles);
  connect(remove, &QPushButton::clicked, this, &TdlgMusicPlaylist::removeSelected);
  connect(clear, &QPushButton::clicked, this, [this] {
    // Only a list of more than 10 entries asks before clearing; any answer but Yes leaves it
    // unchanged.
    if (mList->count() > 10 &&
        QMessageBox::question(this, windowTitle(),
                              tr("Are you sure you want to clear all the items in your Favorites list?")) !=
            QMessageBox::Yes)
      return;
    mList->clear();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (save()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QStringList lines;
  // A missing or unreadable file leaves the list empty. Empty lines are dropped here and in
  // entryCount alike, so the two agree on the count.
  if (TTextFile::readLines(playlistFile(), lines))
    for (const QString& line : lines)
      if (!line.isEmpty()) mList->addItem(line);
}

QString TdlgMusicPlaylist::playlistFile() {
  return TAppFolders::userData() + QStringLiteral("BackgroundMusic.bkmk");
}

int TdlgMusicPlaylist::entryCount() {
  QStringList lines;
  if (!TTextFile::readLines(playlistFile(), lines)) return 0;
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return !l.isEmpty(); }));
}

bool TdlgMusicPlaylist::randomOrder() const { return mRandom->isChecked(); }

bool TdlgMusicPlaylist::save() {
  QStringList lines;
  // Every item is written in list order, one per line.
  for (int i = 0; i < mList->count(); ++i) lines << mList->item(i)->text();
  const TStatus written = TTextFile::writeLines(playlistFile(), lines);
  // save shows the failure itself, so callers only need its result.
  if (!written) QMessageBox::warning(this, windowTitle(), written.message());
  return written.isOk();
}

void TdlgMusicPlaylist::addFiles() {
  const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add Sound File"), {}, mSoundFilter);
  for (const QString& file : files) {
    // A file already listed moves to the end.
    for (QListWidgetItem* item : mList->findItems(file, Qt::MatchExactly)) delete item;
    mList->addItem(file);
  }
}

void TdlgMusicPlaylist::removeSelected() {
  const int row = mList->currentRow();
  qDeleteAll(mList->selectedItems());
  // The current row stays near where it was: removing 3 of 8 items with row 5 current leaves 5
  // items and row min(5, 4) = 4.
  if (mList->count() > 0) mList->setCurrentRow(std::min(row, mList->count() - 1));
}
