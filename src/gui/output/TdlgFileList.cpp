/*
 * Builds the "Print/Export File List" form and reads the user's choices back for the file list
 * command, which calls prepare before each showing and the getters after it is accepted. Every
 * export field is listed checked, with its enum value stored on the item, so the current order and
 * check marks are all that fields() needs. updateEnabled keeps the move buttons and the file name
 * field in step with the current row and the save choice. OK accepts only when the check callback
 * is absent or returns true.
 */
#include "TdlgFileList.h"

#include "TNamedWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using TNamedWidgets::named;

TdlgFileList::TdlgFileList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgFileList"));
  setWindowTitle(tr("Print/Export File List"));
  auto* top = new QVBoxLayout(this);
  auto* fieldsRow = new QHBoxLayout;
  fieldList = named(new QListWidget, "lbxFields");
  // The field is stored under Qt::UserRole as an int, so fields() maps each item back to its enum
  // whatever its caption or position.
  for (const TFileListExport::Field field : TFileListExport::allFields()) {
    auto* item = new QListWidgetItem(TFileListExport::caption(field), fieldList);
    item->setData(Qt::UserRole, static_cast<int>(field));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  fieldsRow->addWidget(fieldList);
  auto* moves = new QVBoxLayout;
  up = named(new QPushButton(tr("Move Field Up")), "bkmkup");
  down = named(new QPushButton(tr("Move Field Down")), "bkmkdown");
  moves->addWidget(up);
  moves->addWidget(down);
  moves->addStretch();
  fieldsRow->addLayout(moves);
  top->addLayout(fieldsRow);
  connect(up, &QPushButton::clicked, this, [this] { moveField(-1); });
  connect(down, &QPushButton::clicked, this, [this] { moveField(1); });
  // Changing the current row refreshes the move buttons, including after moveField resets the row.
  connect(fieldList, &QListWidget::currentRowChanged, this, &TdlgFileList::updateEnabled);

  printer = named(new QRadioButton(tr("Export the File List to a Printer")), "rdbPrintList");
  save = named(new QRadioButton(tr("Save the File List to the following file")), "rdbSaveList");
  // Printer is the default, so the name field starts disabled until Save is chosen.
  printer->setChecked(true);
  top->addWidget(printer);
  top->addWidget(save);
  auto* nameRow = new QHBoxLayout;
  nameEdit = named(new QLineEdit, "edtlist");
  auto* saveAs = new QPushButton(tr("Save as..."));
  nameRow->addWidget(nameEdit);
  nameRow->addWidget(saveAs);
  top->addLayout(nameRow);
  // The file dialog starts from the current text; cancelling it returns an empty string, which
  // leaves the name unchanged.
  connect(saveAs, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Select file to save entries to"), nameEdit->text(),
        tr("Text file (*.txt);;Comma-separated Text file (*.csv);;HTML File (*.htm);;HTML File (*.html)"));
    if (!chosen.isEmpty()) nameEdit->setText(chosen);
  });
  selectedFiles = named(new QRadioButton(tr("Export information on SELECTED files ")), "rdbselected");
  allFiles = named(new QRadioButton(tr("Export information on ALL files in this mode")), "rdball");
  allFiles->setChecked(true);
  top->addWidget(selectedFiles);
  top->addWidget(allFiles);
  header = named(new QCheckBox(tr("Include header row with field titles")), "chkHeaderRow");
  header->setChecked(true);
  top->addWidget(header);
  auto* delimiterRow = new QHBoxLayout;
  // Only one character can be typed; clearing it makes delimiter() return a comma.
  delimiterEdit = named(new QLineEdit(QStringLiteral("#")), "edtDelimitChar");
  delimiterEdit->setMaxLength(1);
  delimiterRow->addWidget(new QLabel(tr("Separate fields with the character:")));
  delimiterRow->addWidget(delimiterEdit);
  top->addLayout(delimiterRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Without this test, OK would close the dialog even when the choices are incomplete.
    if (!check || check()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
  connect(save, &QRadioButton::toggled, this, &TdlgFileList::updateEnabled);
  updateEnabled();
}

// Up is enabled from the second row on and Down up to the second-to-last row, so with five fields
// row 0 allows only Down and row 4 only Up. With no current row (-1), both are off.
void TdlgFileList::updateEnabled() {
  const int row = fieldList->currentRow();
  up->setEnabled(row > 0);
  down->setEnabled(row >= 0 && row + 1 < fieldList->count());
  nameEdit->setEnabled(save->isChecked());
}

// The target wraps: with 5 fields, row 0 with step -1 gives (0 - 1 + 5) % 5 = 4, and row 4 with
// step +1 gives 0. The item is taken out first, so inserting at 4 in the four that remain puts it
// last. Setting the current row keeps the moved field selected.
void TdlgFileList::moveField(int step) {
  const int row = fieldList->currentRow();
  if (row < 0) return;
  const int count = fieldList->count();
  const int target = (row + step + count) % count;
  QListWidgetItem* item = fieldList->takeItem(row);
  fieldList->insertItem(target, item);
  fieldList->setCurrentRow(target);
}

// Without a selection, the selected-files choice is disabled and All is forced on. The default
// name is filled in only when the field is empty, so a name typed earlier survives.
void TdlgFileList::prepare(bool haveSelection, const QString& defaultName) {
  selectedFiles->setEnabled(haveSelection);
  if (!haveSelection) allFiles->setChecked(true);
  if (nameEdit->text().isEmpty()) nameEdit->setText(defaultName);
}

QList<TFileListExport::Field> TdlgFileList::fields() const {
  QList<TFileListExport::Field> result;
  for (int i = 0; i < fieldList->count(); ++i)
    if (fieldList->item(i)->checkState() == Qt::Checked)
      result.append(static_cast<TFileListExport::Field>(fieldList->item(i)->data(Qt::UserRole).toInt()));
  return result;
}

bool TdlgFileList::selectedOnly() const {
  return selectedFiles->isChecked();
}
bool TdlgFileList::toPrinter() const {
  return printer->isChecked();
}
QString TdlgFileList::fileName() const {
  return nameEdit->text();
}
bool TdlgFileList::headerRow() const {
  return header->isChecked();
}
// Only the first character is used, and an empty field gives a comma.
QChar TdlgFileList::delimiter() const {
  const QString text = delimiterEdit->text();
  return text.isEmpty() ? QChar(u',') : text.front();
}
