/*
 * Builds a grid with two check boxes per kind of file, one for viewing and one for adding to the
 * catalog, and returns the ticks as a TDefaultFormatChoices. The boxes sit in mViewed and mAdded
 * at the index of their VKLType, which choices and the viewedBox and addedBox accessors read back.
 * OK goes through applyAndAccept, which refuses when no viewing box is checked.
 */
#include "TdlgDefaultFormats.h"

#include "common/TPrompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QString kProduct = QStringLiteral("Q8");

}  // namespace

TdlgDefaultFormats::TdlgDefaultFormats(TPrompter& prompter, QWidget* parent) : QDialog(parent), mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgDefaultFormats"));
  setWindowTitle(tr("Supported Formats"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(tr("%1 can support a wide range of formats, please select those that you would like to "
                                "view with this program.")
                                     .arg(kProduct) +
                                 tr("  You can change these settings later using, File|Supported Formats.") +
                                 tr("  (This will NOT affect the associated program for the format)."),
                             this);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Select formats which can be viewed"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Select formats which can be added to your database"), this), 0, 1);
  // Shown in this order; the choices go by category.
  const QList<std::pair<VKLType, QString>> kinds = {
      {VKLType::Image, tr("Images (E.g. JPEG, GIF, BMP)")},
      {VKLType::Video, tr("Video files (E.g. MPEG, AVI, MOV)")},
      {VKLType::Sound, tr("Sound files (E.g. MP3, WAV, Midi)")},
      {VKLType::Common, tr("Common documents (E.g. DOC, XLS, HTML, PDF)")},
      {VKLType::Text, tr("Text files (E.g. RTF, TXT, CSV)")}};
  for (int row = 0; row < kinds.size(); ++row) {
    const auto [category, caption] = kinds.at(row);
    // The index is the category's enum value, not the row. The five categories listed must have
    // values 0 to 4, since choices reads exactly those slots and the object names use the same
    // number.
    const auto at = static_cast<size_t>(category);
    auto* viewed = new QCheckBox(caption, this);
    viewed->setObjectName(QStringLiteral("chkViewed%1").arg(at));
    // Both boxes start checked, so OK without changes accepts every kind.
    viewed->setChecked(true);
    auto* added = new QCheckBox(caption, this);
    added->setObjectName(QStringLiteral("chkAdded%1").arg(at));
    added->setChecked(true);
    grid->addWidget(viewed, row + 1, 0);
    grid->addWidget(added, row + 1, 1);
    mViewed[at] = viewed;
    mAdded[at] = added;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgDefaultFormats::applyAndAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

TDefaultFormatChoices TdlgDefaultFormats::choices() const {
  TDefaultFormatChoices choices;
  // The count is fixed at five, matching the array sizes.
  for (size_t kind = 0; kind < 5; ++kind) {
    choices.viewed[kind] = mViewed[kind]->isChecked();
    choices.added[kind] = mAdded[kind]->isChecked();
  }
  return choices;
}

bool TdlgDefaultFormats::applyAndAccept() {
  const TDefaultFormatChoices chosen = choices();
  // Only the viewing column is tested, so every adding box may be off. On refusal accept is not
  // called, and the dialog stays open with the boxes as they were.
  if (std::none_of(chosen.viewed.begin(), chosen.viewed.end(), [](bool on) { return on; })) {
    mPrompter.information(tr("You have not selected any formats for %1 to support!").arg(kProduct));
    return false;
  }
  accept();
  return true;
}
