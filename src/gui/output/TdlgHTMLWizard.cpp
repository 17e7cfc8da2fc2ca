/*
 * Builds the "Create Web Index" wizard and turns its state into TWebGallery options for the web
 * index command. The command calls prepare before each showing, and options(), selectedOnly() and
 * folder() after the dialog is accepted. updateEnabled ties dependent controls to the layout,
 * purpose, slideshow, resize and custom-heading choices. options() applies the same ties itself,
 * so a checked but disabled control does not reach the gallery.
 */
#include "TdlgHTMLWizard.h"

#include "TNamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using TNamedWidgets::named;
using TNamedWidgets::spin;

TdlgHTMLWizard::TdlgHTMLWizard(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgHTMLWizard"));
  setWindowTitle(tr("Create Web Index"));
  auto* top = new QVBoxLayout(this);

  auto* files = new QGroupBox(tr("Files"));
  auto* filesLayout = new QVBoxLayout(files);
  allFiles = named(new QRadioButton(tr("All Files in the current mode")), "rdbAllFiles");
  selectedFiles = named(new QRadioButton(tr("Selected Files in the current mode")), "rdbSelectedFiles");
  imagesOnly = named(new QCheckBox(tr("Images Only")), "chkImagesOnly");
  allFiles->setChecked(true);
  imagesOnly->setChecked(true);
  filesLayout->addWidget(allFiles);
  filesLayout->addWidget(selectedFiles);
  filesLayout->addWidget(imagesOnly);
  top->addWidget(files);

  auto* purpose = new QGroupBox(tr("Purpose"));
  auto* purposeLayout = new QFormLayout(purpose);
  publish = named(new QRadioButton(tr("Publishing on an Internet Web Site")), "rdbPublish");
  local = named(new QRadioButton(tr("As an index to files on my computer")), "rdbLocal");
  publish->setChecked(true);
  purposeLayout->addRow(publish);
  purposeLayout->addRow(local);
  folderEdit = named(new QLineEdit, "edtFolder");
  auto* browse = new QPushButton(tr("Browse..."));
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folderEdit);
  folderRow->addWidget(browse);
  purposeLayout->addRow(tr("Folder:"), folderRow);
  mainPage = named(new QLineEdit(QStringLiteral("index.html")), "edtMainPage");
  purposeLayout->addRow(tr("Main page:"), mainPage);
  top->addWidget(purpose);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Folder"), folderEdit->text());
    if (!chosen.isEmpty()) folderEdit->setText(chosen);
  });

  auto* pages = new QGroupBox(tr("Page Layout"));
  auto* pagesLayout = new QFormLayout(pages);
  layout = named(new QComboBox, "cbxLayout");
  // options() casts the combo index straight to TWebGallery::Layout, so these captions must stay
  // in the enum's order.
  layout->addItems({tr("Multiple columns of thumbnails"), tr("A single column with descriptions"),
                    tr("Frames: thumbnails on the left, the image on the right")});
  pagesLayout->addRow(tr("Layout:"), layout);
  // The spin ranges bound the values the gallery receives: 1–20 columns, 1–999 rows, thumbnails of
  // 20–900, a delay of 1–100000, and an image size of 100–10000.
  columns = spin(1, 20, 5, "spnColumns");
  rows = spin(1, 999, 5, "spnRows");
  auto* grid = new QHBoxLayout;
  grid->addWidget(columns);
  grid->addWidget(rows);
  pagesLayout->addRow(tr("Thumbnails across and down:"), grid);
  gridLines = named(new QCheckBox(tr("Show visible grid between rows and columns")), "chkGrid");
  noNames = named(new QCheckBox(tr("Do not display filenames")), "chkNoNames");
  pagesLayout->addRow(gridLines);
  pagesLayout->addRow(noNames);
  thumbSize = spin(20, 900, 100, "spnThumbSize");
  pagesLayout->addRow(tr("Thumbnail width and height:"), thumbSize);
  shadow = named(new QCheckBox(tr("Add a shadow to thumbnails")), "chkShadow");
  shadow->setChecked(true);
  pagesLayout->addRow(shadow);
  customHeading = named(new QCheckBox(tr("Use a custom heading")), "chkCustomHeading");
  heading = named(new QLineEdit, "edtHeading");
  // The heading edit is enabled only while "Use a custom heading" is checked.
  pagesLayout->addRow(customHeading, heading);
  top->addWidget(pages);

  auto* extra = new QGroupBox(tr("Images"));
  auto* extraLayout = new QFormLayout(extra);
  imagePages = named(new QCheckBox(tr("A page for each image")), "chkImagePages");
  extraLayout->addRow(imagePages);
  slideshow = named(new QCheckBox(tr("Add a image slideshow page to my Web Index")), "chkSlideshow");
  delay = spin(1, 100000, 5, "spnDelay");
  extraLayout->addRow(slideshow, delay);
  resize = named(new QCheckBox(tr("Resize all images and convert to JPEG format")), "chkResize");
  imageSize = spin(100, 10000, 800, "spnImageSize");
  extraLayout->addRow(resize, imageSize);
  top->addWidget(extra);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
  // Each of these toggles, and any change of layout, re-runs updateEnabled. Local is included
  // because picking it un-checks Publish.
  for (QAbstractButton* box :
       std::initializer_list<QAbstractButton*>{publish, local, slideshow, resize, customHeading})
    connect(box, &QAbstractButton::toggled, this, &TdlgHTMLWizard::updateEnabled);
  connect(layout, &QComboBox::currentIndexChanged, this, &TdlgHTMLWizard::updateEnabled);
  updateEnabled();
}

void TdlgHTMLWizard::updateEnabled() {
  // Only the first layout (several columns) uses the column count. Resizing and per-image pages
  // are offered only when publishing, and the image size needs both Publish and Resize.
  columns->setEnabled(layout->currentIndex() == 0);
  delay->setEnabled(slideshow->isChecked());
  resize->setEnabled(publish->isChecked());
  imageSize->setEnabled(publish->isChecked() && resize->isChecked());
  imagePages->setEnabled(publish->isChecked());
  heading->setEnabled(customHeading->isChecked());
}

void TdlgHTMLWizard::prepare(bool haveSelection, const QString& defaultFolder) {
  selectedFiles->setEnabled(haveSelection);
  if (!haveSelection) allFiles->setChecked(true);
  if (folderEdit->text().isEmpty()) folderEdit->setText(defaultFolder);
}

bool TdlgHTMLWizard::selectedOnly() const {
  return selectedFiles->isChecked();
}

QString TdlgHTMLWizard::folder() const {
  // The folder is trimmed, so a folder made only of spaces reads as empty, and the command warns
  // about it.
  return folderEdit->text().trimmed();
}

TWebGallery::TOptions TdlgHTMLWizard::options() const {
  TWebGallery::TOptions o;
  o.layout = static_cast<TWebGallery::Layout>(layout->currentIndex());
  o.columns = columns->value();
  o.rows = rows->value();
  o.gridLines = gridLines->isChecked();
  o.showNames = !noNames->isChecked();
  o.thumbSize = thumbSize->value();
  o.shadow = shadow->isChecked();
  o.publish = publish->isChecked();
  // Per-image pages and resizing are forced off when not publishing, even if their boxes were left
  // checked. An imageSize of 0 means no resizing.
  o.imagePages = o.publish && imagePages->isChecked();
  o.slideshow = slideshow->isChecked();
  o.slideSeconds = delay->value();
  o.imageSize = o.publish && resize->isChecked() ? imageSize->value() : 0;
  o.imagesOnly = imagesOnly->isChecked();
  // Without a custom heading the heading stays as TOptions sets it, and the command then fills it
  // from its describe hook.
  if (customHeading->isChecked()) o.heading = heading->text().trimmed();
  const QString page = mainPage->text().trimmed();
  // A main page name is taken only if it is non-empty, has no '/' and does not start with '.'. For
  // example, "gallery.html" is used, while "sub/index.html" or ".index.html" keeps the default in
  // TOptions.
  if (!page.isEmpty() && !page.contains(u'/') && !page.startsWith(u'.')) o.mainPage = page;
  return o;
}
