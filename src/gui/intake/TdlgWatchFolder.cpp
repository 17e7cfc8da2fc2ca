// "Watch Folder": the folder whose new files the window shows.
#include "TdlgWatchFolder.h"

#include "common/TPrompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// mChooseFolder starts as the standard directory dialog, and browse calls through it. The path is
// shown with native separators.
TdlgWatchFolder::TdlgWatchFolder(TPrompter& prompter, const QString& folder, bool active, QWidget* parent)
    : QDialog(parent), mPrompter(prompter) {
  setWindowTitle(tr("Watch Folder"));
  mChooseFolder = [](QWidget* owner, const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(owner, caption, start);
  };
  auto* layout = new QVBoxLayout(this);
  mActive = new QCheckBox(tr("Automatically display files that are added to the folder:"), this);
  mActive->setObjectName(QStringLiteral("chkWatchActive"));
  mActive->setToolTip(
      tr("When checked, Tallyframe will monitor the folder below and automatically display any "
         "files that are saved, moved or copied to it"));
  mActive->setChecked(active);
  layout->addWidget(mActive);
  auto* row = new QHBoxLayout;
  mFolder = new QLineEdit(QDir::toNativeSeparators(folder), this);
  mFolder->setObjectName(QStringLiteral("edtWatchFolder"));
  mFolder->setToolTip(tr("This is the folder that will be monitored for added files"));
  mFolder->setMinimumWidth(360);
  row->addWidget(mFolder);
  mBrowse = new QPushButton(tr("Browse..."), this);
  mBrowse->setObjectName(QStringLiteral("btnWatchBrowse"));
  row->addWidget(mBrowse);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgWatchFolder::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(mBrowse, &QPushButton::clicked, this, &TdlgWatchFolder::browse);
  connect(mActive, &QCheckBox::toggled, this, &TdlgWatchFolder::updateControls);
  // Applies the initial enabled state for the given active flag.
  updateControls();
}

// Trims the text, converts it to '/' separators and normalises it. For example, "C:\Photos\.\In\"
// becomes "C:/Photos/In".
QString TdlgWatchFolder::folder() const {
  return QDir::cleanPath(QDir::fromNativeSeparators(mFolder->text().trimmed()));
}

bool TdlgWatchFolder::active() const {
  return mActive->isChecked();
}

// The raw text is checked for emptiness first so the user gets a distinct message. folder() is
// then tested as a directory. While inactive, any text, even empty or invalid, is accepted.
void TdlgWatchFolder::accept() {
  // Turning the watch off needs no folder.
  if (active()) {
    if (mFolder->text().trimmed().isEmpty()) {
      mPrompter.warning(tr("You have not entered a directory to watch!"));
      return;
    }
    if (!QFileInfo(folder()).isDir()) {
      mPrompter.warning(tr("The folder you have entered cannot be located!"));
      return;
    }
  }
  QDialog::accept();
}

// Opens in the current folder. An empty result, such as a cancel, leaves the text unchanged.
void TdlgWatchFolder::browse() {
  const QString chosen = mChooseFolder(this, tr("Please select the folder you want to watch"), folder());
  if (!chosen.isEmpty()) mFolder->setText(QDir::toNativeSeparators(chosen));
}

// The folder and Browse can only be used while watching is switched on.
void TdlgWatchFolder::updateControls() {
  mFolder->setEnabled(mActive->isChecked());
  mBrowse->setEnabled(mActive->isChecked());
}
