/*
 * Edits a TDBFilter through a grid of checkbox-and-value rows and keeps mApplied, the filter last
 * accepted, which is what applied() hands out. A change to a date, size or unit ticks the box of
 * its row, and ticking the "after" or "greater than" box relabels the row below it as the second
 * half of a range. filter() reads the controls into a TDBFilter, and showFilter() writes one back
 * with the value signals blocked so the writes tick nothing. done() validates and stores on accept
 * and restores the controls from mApplied on any other result. Clear resets the controls and
 * stores the result as applied.
 */
#include "TdlgDBFilter.h"

#include "common/TPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The item order Bytes, KB, MB gives indexes 0, 1 and 2, which filter() and showFilter() cast
// straight to and from TDBFilter::SizeUnit, so the order has to match that enum. KB (index 1) is
// the starting unit.
QComboBox* unitBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB")});
  box->setCurrentIndex(1);
  return box;
}

}  // namespace

TdlgDBFilter::TdlgDBFilter(TPrompter& prompter, QWidget* parent) : QDialog(parent), mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgDBFilter"));
  setWindowTitle(tr("Database Filter"));
  auto* grid = new QGridLayout(this);
  mUseAfter = new QCheckBox(tr("Only files created after the date:"), this);
  mAfter = new QDateEdit(this);
  // The second box of each range has no text yet; relabel(), reached through clear() at the end of
  // the constructor, gives it one.
  mUseBefore = new QCheckBox(this);
  mBefore = new QDateEdit(this);
  mUseMin = new QCheckBox(tr("Only files with a size greater than:"), this);
  mMin = new QSpinBox(this);
  mMinUnit = unitBox(this);
  mUseMax = new QCheckBox(this);
  mMax = new QSpinBox(this);
  mMaxUnit = unitBox(this);
  for (QDateEdit* date : {mAfter, mBefore}) date->setCalendarPopup(true);
  // The upper bound fits in an int, and showFilter() casts the filter's sizes to int before it
  // sets them.
  for (QSpinBox* spin : {mMin, mMax}) spin->setRange(0, 2000000000);
  mUseMin->setObjectName(QStringLiteral("chkMinSize"));
  mUseMax->setObjectName(QStringLiteral("chkMaxSize"));
  mMin->setObjectName(QStringLiteral("spnMinSize"));
  mMax->setObjectName(QStringLiteral("spnMaxSize"));
  mStorage = new QComboBox(this);
  mStorage->setObjectName(QStringLiteral("cmbStorage"));
  mStorage->addItems({tr("All files referenced by the current database"),
                      tr("Only files that are linked by the database"),
                      tr("Only files are stored within the current database"),
                      tr("Only DB files that have been given a false file extension")});
  mUseExt = new QCheckBox(tr("Only files with the extension:"), this);
  mExt = new QLineEdit(this);
  mExt->setObjectName(QStringLiteral("edtExtension"));
  // Three columns: the checkbox, the value, and the unit (size rows only); the dates, storage and
  // extension span the free columns. row++ on the last widget of a row moves on to the next row.
  int row = 0;
  grid->addWidget(mUseAfter, row, 0);
  grid->addWidget(mAfter, row++, 1, 1, 2);
  grid->addWidget(mUseBefore, row, 0);
  grid->addWidget(mBefore, row++, 1, 1, 2);
  grid->addWidget(mUseMin, row, 0);
  grid->addWidget(mMin, row, 1);
  grid->addWidget(mMinUnit, row++, 2);
  grid->addWidget(mUseMax, row, 0);
  grid->addWidget(mMax, row, 1);
  grid->addWidget(mMaxUnit, row++, 2);
  grid->addWidget(mStorage, row++, 0, 1, 3);
  grid->addWidget(mUseExt, row, 0);
  grid->addWidget(mExt, row++, 1, 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // With ResetRole the button emits neither accepted nor rejected, so only the lambda below
  // handles it.
  QPushButton* clearButton = buttons->addButton(tr("Clear"), QDialogButtonBox::ResetRole);
  grid->addWidget(buttons, row, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Clear closes through QDialog::done directly, so the override's validate step is not run for
  // it. The reset controls become the applied filter.
  connect(clearButton, &QPushButton::clicked, this, [this] {
    clear();
    mApplied = filter();
    QDialog::done(Accepted);
  });

  // Changing a value ticks its box.
  connect(mAfter, &QDateEdit::dateChanged, mUseAfter, [this] { mUseAfter->setChecked(true); });
  connect(mBefore, &QDateEdit::dateChanged, mUseBefore, [this] { mUseBefore->setChecked(true); });
  // The same two connections for the minimum and maximum rows: either a new number or a new unit
  // ticks that row's box.
  for (auto [spin, unit, box] : {std::tuple{mMin, mMinUnit, mUseMin}, std::tuple{mMax, mMaxUnit, mUseMax}}) {
    connect(spin, &QSpinBox::valueChanged, box, [box] { box->setChecked(true); });
    connect(unit, &QComboBox::currentIndexChanged, box, [box] { box->setChecked(true); });
  }
  // textEdited comes only from typing, not from setText, and the box follows whether any text is
  // left. Example: deleting the last character unticks it.
  connect(mExt, &QLineEdit::textEdited, mUseExt,
          [this](const QString& text) { mUseExt->setChecked(!text.isEmpty()); });
  // Only the first box of each range is watched, because relabel() changes the text of the second
  // box alone.
  connect(mUseAfter, &QCheckBox::toggled, this, &TdlgDBFilter::relabel);
  connect(mUseMin, &QCheckBox::toggled, this, &TdlgDBFilter::relabel);
  // The applied filter starts as the defaults, so a Cancel before any OK restores them.
  clear();
  mApplied = filter();
}

void TdlgDBFilter::relabel() {
  // While the first box is ticked, the second box reads as the rest of one range, pushed in by
  // five spaces.
  mUseBefore->setText(mUseAfter->isChecked() ? QStringLiteral("     ") + tr("...and before the date:")
                                             : tr("Only files created before the date:"));
  mUseMax->setText(mUseMin->isChecked() ? QStringLiteral("     ") + tr("...and less than")
                                        : tr("Only files with a size less than:"));
}

// Resets the dates to the defaults for today, unticks the four range boxes and picks the first
// storage item. The size numbers, units, extension text and extension box keep what they held.
void TdlgDBFilter::clear() {
  const TDBFilter defaults = TDBFilter::defaults(QDate::currentDate());
  // The signals are blocked so setDate does not fire dateChanged, which would tick the boxes
  // unticked just below.
  for (QWidget* w : std::initializer_list<QWidget*>{mAfter, mBefore, mMin, mMax, mMinUnit, mMaxUnit})
    w->blockSignals(true);
  mAfter->setDate(defaults.after);
  mBefore->setDate(defaults.before);
  for (QWidget* w : std::initializer_list<QWidget*>{mAfter, mBefore, mMin, mMax, mMinUnit, mMaxUnit})
    w->blockSignals(false);
  // This runs after the unblocking, so toggled still reaches relabel(); the relabel() call below
  // also covers boxes that were already unticked.
  for (QCheckBox* box : {mUseAfter, mUseBefore, mUseMin, mUseMax}) box->setChecked(false);
  mStorage->setCurrentIndex(0);
  relabel();
}

void TdlgDBFilter::showFilter(const TDBFilter& filter) {
  // mExt is blocked too. The checkboxes are left out of the list, so their toggled signals still
  // call relabel().
  const std::initializer_list<QWidget*> values{mAfter, mBefore, mMin, mMax, mMinUnit, mMaxUnit, mExt};
  for (QWidget* w : values) w->blockSignals(true);
  mAfter->setDate(filter.after);
  mBefore->setDate(filter.before);
  // The sizes are cast to int to fit the spin boxes, whose range is 0 to 2000000000.
  mMin->setValue(static_cast<int>(filter.minSize));
  mMinUnit->setCurrentIndex(static_cast<int>(filter.minUnit));
  mMax->setValue(static_cast<int>(filter.maxSize));
  mMaxUnit->setCurrentIndex(static_cast<int>(filter.maxUnit));
  mExt->setText(filter.extension);
  for (QWidget* w : values) w->blockSignals(false);
  // The boxes are set after the values, from the filter itself, so a value being written cannot
  // leave a box ticked that the filter has off.
  mUseAfter->setChecked(filter.useAfter);
  mUseBefore->setChecked(filter.useBefore);
  mUseMin->setChecked(filter.useMinSize);
  mUseMax->setChecked(filter.useMaxSize);
  mUseExt->setChecked(filter.useExtension);
  mStorage->setCurrentIndex(filter.storageItem);
  relabel();
}

// Every field comes straight from a control; unticked rows still carry their values, so a later
// tick brings them back.
TDBFilter TdlgDBFilter::filter() const {
  TDBFilter filter;
  filter.useAfter = mUseAfter->isChecked();
  filter.after = mAfter->date();
  filter.useBefore = mUseBefore->isChecked();
  filter.before = mBefore->date();
  filter.useMinSize = mUseMin->isChecked();
  filter.minSize = mMin->value();
  filter.minUnit = static_cast<TDBFilter::SizeUnit>(mMinUnit->currentIndex());
  filter.useMaxSize = mUseMax->isChecked();
  filter.maxSize = mMax->value();
  filter.maxUnit = static_cast<TDBFilter::SizeUnit>(mMaxUnit->currentIndex());
  filter.storageItem = mStorage->currentIndex();
  filter.useExtension = mUseExt->isChecked();
  filter.extension = mExt->text();
  return filter;
}

// On accept an invalid filter shows its message and returns before QDialog::done, so the dialog
// stays open with the user's edits in place.
void TdlgDBFilter::done(int result) {
  if (result == Accepted) {
    if (const TStatus status = filter().validate(); !status) {
      mPrompter.warning(status.message());
      return;
    }
    mApplied = filter();
  } else {
    // Cancel, Escape or closing the window puts the controls back to the applied filter, so the
    // next opening shows what the lists use.
    showFilter(mApplied);
  }
  QDialog::done(result);
}
