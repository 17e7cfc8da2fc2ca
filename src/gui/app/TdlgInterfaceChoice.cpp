/*
 * Builds a modal choice between the simplified and the standard interface, with an explanation
 * under each option, and reports the pick through simpleChosen or the static askSimpleInterface.
 */
#include "TdlgInterfaceChoice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Product name filled into every %1 of the texts below.
const QString kProduct = QStringLiteral("Q8");

QLabel* explanation(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // The left margin of 24 indents each explanation beneath the option above it.
  label->setContentsMargins(24, 0, 0, 8);
  return label;
}

}  // namespace

TdlgInterfaceChoice::TdlgInterfaceChoice(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgInterfaceChoice"));
  setWindowTitle(tr("%1 User Interface").arg(kProduct));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(tr("Please select your preference for the %1 user interface (you can change this "
                              "setting later under Options):")
                               .arg(kProduct),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  mSimple = new QRadioButton(tr("Simplified User Interface"), this);
  // Simplified is preselected, so OK without a change picks it. Both buttons share this dialog as
  // parent, so checking one unchecks the other.
  mSimple->setChecked(true);
  layout->addWidget(mSimple);
  layout->addWidget(explanation(
      tr("This setting is recommended if you are new user of %1 or have limited experience with computers.  "
         "High-level functions are hidden so as to make the interface easier to use and understand")
          .arg(kProduct),
      this));
  mStandard = new QRadioButton(tr("Standard Interface"), this);
  layout->addWidget(mStandard);
  layout->addWidget(explanation(tr("This setting is recommended for existing users of %1 or advanced computer "
                                   "users.  It provides fullest access to program functionality")
                                    .arg(kProduct),
                                this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(460);
}

bool TdlgInterfaceChoice::simpleChosen() const { return mSimple->isChecked(); }

bool TdlgInterfaceChoice::askSimpleInterface(QWidget* parent) {
  TdlgInterfaceChoice dialog(parent);
  // A rejected dialog returns false whichever button is checked, which is the same answer as
  // Standard.
  return dialog.exec() == QDialog::Accepted && dialog.simpleChosen();
}
