/*
 * Builds the thumbnail-sheet dialog and turns its choices into TThumbSheets options, plus separate
 * getters for the destination, file stem, page size and JPEG quality. The constructor lays out the
 * form with its defaults, connects "Save as..." to a file picker that writes into the stem field,
 * and connects "Preview.." to a callback the owner installs. updateEnabled keeps the file-only
 * fields usable only when saving is chosen, and the heading editable only when a custom heading is
 * checked. prepare() is meant to run before each showing, so that the choice of selected files
 * matches the current list.
 */
#include "TdlgThumbSheets.h"

#include "TNamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using TNamedWidgets::named;
using TNamedWidgets::spin;

TdlgThumbSheets::TdlgThumbSheets(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgThumbSheets"));
  setWindowTitle(tr("Print/Export Thumbnail Sheets"));
  auto* form = new QFormLayout(this);
  form->addRow(
      new QLabel(tr("This function creates pages of multiple thumbnails for the files in the current mode")));
  columns = spin(1, 20, 6, "spnColumns");
  rows = spin(1, 20, 4, "spnRows");
  auto* grid = new QHBoxLayout;
  grid->addWidget(new QLabel(tr("Horizontally:")));
  grid->addWidget(columns);
  grid->addWidget(new QLabel(tr("Vertically:")));
  grid->addWidget(rows);
  form->addRow(tr("Number of thumbnails per page:"), grid);
  printer = named(new QRadioButton(tr("Export the Thumbsheets to the following printer:")), "rdbPrinter");
  save = named(new QRadioButton(tr("Save the Thumbsheets to the following filename stem:")), "rdbSave");
  printer->setChecked(true);
  form->addRow(printer);
  form->addRow(save);
  stemEdit = named(new QLineEdit, "edtStem");
  auto* saveAs = new QPushButton(tr("Save as..."));
  auto* stemRow = new QHBoxLayout;
  stemRow->addWidget(stemEdit);
  stemRow->addWidget(saveAs);
  form->addRow(stemRow);
  // The picker starts from the current stem. Cancelling returns an empty name, which leaves the
  // stem as it was.
  connect(saveAs, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Save the Thumbsheets"), stemEdit->text(),
                                                        tr("JPEG pictures (*.jpg);;PDF file (*.pdf)"));
    if (!chosen.isEmpty()) stemEdit->setText(chosen);
  });
  width = spin(200, 7200, 1024, "spnWidth");
  height = spin(200, 7200, 768, "spnHeight");
  jpegQuality = spin(1, 100, 75, "spnQuality");
  auto* size = new QHBoxLayout;
  size->addWidget(new QLabel(tr("Width:")));
  size->addWidget(width);
  size->addWidget(new QLabel(tr("Height:")));
  size->addWidget(height);
  form->addRow(tr("Resolution of destination file (Pixels):"), size);
  form->addRow(tr("JPEG quality:"), jpegQuality);
  allFiles = named(new QRadioButton(tr("Create Thumbsheets for ALL files in this mode")), "rdbAllFiles");
  selectedFiles = named(new QRadioButton(tr("Create Thumbsheets for SELECTED files ")), "rdbSelectedFiles");
  allFiles->setChecked(true);
  form->addRow(allFiles);
  form->addRow(selectedFiles);
  excludeOthers = named(new QCheckBox(tr("Exclude non-image files")), "chkExclude");
  excludeOthers->setChecked(true);
  form->addRow(excludeOthers);
  caption = named(new QComboBox, "cbxCaption");
  caption->addItems({tr("Top"), tr("Bottom"), tr("None")});
  form->addRow(tr("Filename Position:"), caption);
  customHeading = named(new QCheckBox(tr("Custom Heading:")), "chkCustomHeading");
  heading = named(new QLineEdit(tr("Tallyframe Thumbnails")), "edtHeading");
  form->addRow(customHeading, heading);
  pageNumbers = named(new QCheckBox(tr("Append the page number to the heading")), "chkPageNumbers");
  pageNumbers->setChecked(true);
  form->addRow(pageNumbers);
  marginX = spin(1, 20, 3, "spnMarginX");
  marginY = spin(1, 20, 3, "spnMarginY");
  auto* margins = new QHBoxLayout;
  margins->addWidget(new QLabel(tr("Horizontal:")));
  margins->addWidget(marginX);
  margins->addWidget(new QLabel(tr("Vertical:")));
  margins->addWidget(marginY);
  form->addRow(tr("Page Margins:"), margins);
  border = named(new QCheckBox(tr("Add a border to thumbnails")), "chkBorder");
  shadow = named(new QCheckBox(tr("Add a shadow to thumbnails")), "chkShadow");
  shadow->setChecked(true);
  form->addRow(border);
  form->addRow(shadow);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* preview = buttons->addButton(tr("Preview.."), QDialogButtonBox::ActionRole);
  preview->setObjectName(QStringLiteral("btnPreview"));
  // Until setPreview() installs a callback, the button does nothing. The dialog stays open either
  // way, so the user can adjust and preview again.
  connect(preview, &QPushButton::clicked, this, [this] {
    if (mPreview) mPreview();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  // toggled fires on both check and uncheck, so one slot covers switching either way. The call
  // below sets the enabled state for the defaults before the first showing.
  for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{save, customHeading})
    connect(box, &QAbstractButton::toggled, this, &TdlgThumbSheets::updateEnabled);
  updateEnabled();
}

void TdlgThumbSheets::updateEnabled() {
  // Stem, width, height and quality apply only to saved files, so they are disabled while the
  // printer is chosen.
  for (QWidget* w : std::initializer_list<QWidget*>{stemEdit, width, height, jpegQuality})
    w->setEnabled(save->isChecked());
  heading->setEnabled(customHeading->isChecked());
}

// Without a selection, the selected-files choice is disabled and all files are forced.
void TdlgThumbSheets::prepare(bool haveSelection, const QString& defaultStem) {
  selectedFiles->setEnabled(haveSelection);
  if (!haveSelection) allFiles->setChecked(true);
  // The default stem fills only an empty field, so a stem the user typed survives later openings.
  if (stemEdit->text().isEmpty()) stemEdit->setText(defaultStem);
}

TThumbSheets::TOptions TdlgThumbSheets::options(const QString& description) const {
  TThumbSheets::TOptions o;
  o.layout.columns = columns->value();
  o.layout.rows = rows->value();
  o.layout.horizontalMargin = marginX->value();
  o.layout.verticalMargin = marginY->value();
  // The combo's index is cast straight to TSheetLayout::Caption, so the item order Top, Bottom,
  // None must match that enum's order.
  o.layout.caption = static_cast<TSheetLayout::Caption>(caption->currentIndex());
  // Without a custom heading, the caller's description becomes the heading.
  o.heading = customHeading->isChecked() ? heading->text() : description;
  o.pageNumbers = pageNumbers->isChecked();
  o.imagesOnly = excludeOthers->isChecked();
  o.border = border->isChecked();
  o.shadow = shadow->isChecked();
  return o;
}

bool TdlgThumbSheets::selectedOnly() const {
  return selectedFiles->isChecked();
}
bool TdlgThumbSheets::toPrinter() const {
  return printer->isChecked();
}
QString TdlgThumbSheets::stem() const {
  // Surrounding spaces are dropped; the result may be empty if the user cleared the field.
  return stemEdit->text().trimmed();
}
// The pixel size of saved sheets.
QSize TdlgThumbSheets::pageSize() const {
  return {width->value(), height->value()};
}
int TdlgThumbSheets::quality() const {
  return jpegQuality->value();
}
