/*
 * Builds a modal confirmation that states how many entries there are and lists their names in the
 * order given. confirm shows it and reports whether OK was pressed.
 */
#include "TdlgDeletion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QVBoxLayout>

TdlgDeletion::TdlgDeletion(const QStringList& sortedNames, QWidget* parent)
    : QDialog(parent), mList(new QListWidget(this)) {
  setWindowTitle(tr("File Deletion List"));
  auto* layout = new QVBoxLayout(this);
  auto* question = new QLabel(
      tr("Are you sure you wish to remove these %1 references to files that no longer exist?").arg(sortedNames.size()),
      this);
  question->setWordWrap(true);
  layout->addWidget(question);
  // Names are shown as text, never interpreted.
  mList->setUniformItemSizes(true);
  mList->addItems(sortedNames);
  layout->addWidget(mList);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Cancel is the default button, so pressing Enter keeps the entries.
  buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 420);
}

// Closing the window or pressing Cancel returns false. Only OK returns true.
bool TdlgDeletion::confirm(const QStringList& sortedNames, QWidget* parent) {
  TdlgDeletion dialog(sortedNames, parent);
  return dialog.exec() == QDialog::Accepted;
}
