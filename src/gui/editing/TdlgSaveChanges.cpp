/*
 * A "Save Changes?" prompt that names the changed file and offers four buttons, each mapped to a
 * TAnswer. A button stores its answer and closes the dialog: only Cancel closes it as Rejected,
 * and every other choice as Accepted. Callers read answer() after exec().
 */
#include "TdlgSaveChanges.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TdlgSaveChanges::TdlgSaveChanges(QWidget* parent, const QString& fileName) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSaveChanges"));
  setWindowTitle(tr("Save Changes?"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("The following file has changed:"), this));
  // A long path is shortened in its middle to fit; the whole of it is the hint.
  auto* name = new QLabel(this);
  name->setObjectName(QStringLiteral("lblChangedFile"));
  // Plain text keeps a file name containing "<" or "&" from being read as markup.
  name->setTextFormat(Qt::PlainText);
  const QString shown = QDir::toNativeSeparators(fileName);
  // The width limit is 420 pixels in the label's own font; native separators make the path look as
  // the platform shows it.
  name->setText(name->fontMetrics().elidedText(shown, Qt::ElideMiddle, 420));
  name->setToolTip(shown);
  layout->addWidget(name);
  layout->addWidget(new QLabel(tr("Do you want to save your changes?"), this));
  auto* buttons = new QDialogButtonBox(this);
  // The helper gives each button an object name, turns off auto-default so focus moving between
  // buttons does not change what Return does, and connects its click to the answer.
  const auto add = [this, buttons](const QString& text, const char* id, QDialogButtonBox::ButtonRole role,
                                   TAnswer answer) {
    QPushButton* button = buttons->addButton(text, role);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, answer] {
      mAnswer = answer;
      // done() ends exec() with the chosen result; the stored answer tells Save, SaveAs and
      // Discard apart, which all report Accepted.
      done(answer == TAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
    });
    return button;
  };
  add(tr("&Yes"), "btnSaveChangesYes", QDialogButtonBox::AcceptRole, TAnswer::Save);
  add(tr("Save &as.."), "btnSaveChangesAs", QDialogButtonBox::AcceptRole, TAnswer::SaveAs);
  add(tr("&No"), "btnSaveChangesNo", QDialogButtonBox::DestructiveRole, TAnswer::Discard);
  QPushButton* cancel =
      add(tr("Cancel"), "btnSaveChangesCancel", QDialogButtonBox::RejectRole, TAnswer::Cancel);
  // Cancel is the default and starts with focus, so Return without any other choice keeps the
  // picture unsaved and unchanged.
  cancel->setDefault(true);
  cancel->setFocus();
  layout->addWidget(buttons);
}
