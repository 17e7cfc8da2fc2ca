/*
 * Asks for a new name for one file and, when several are selected, offers a batch page with a
 * stem, a start number and a minimum digit count. The caller reads the answers through the getters
 * after the dialog closes. accept() checks either the stem or the single name before letting the
 * dialog close. Switching tabs keeps the batch tick in step with the page on screen.
 */
#include "TdlgRename.h"

#include "common/TPrompter.h"
#include "fileops/TFileOperations.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TdlgRename::TdlgRename(TPrompter& prompter, const QString& fullName, int count, bool inCatalog, QWidget* parent)
    : QDialog(parent), mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgRename"));
  setWindowTitle(tr("Rename File"));
  const QString name = QFileInfo(fullName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  // The extension is what follows the last dot. A leading dot or no dot leaves it empty, so
  // ".profile" stays whole in the name field. The value is kept to spot a changed extension in
  // accept() and to build the example.
  mExtensionBefore = dot > 0 ? name.mid(dot + 1) : QString();

  auto* layout = new QVBoxLayout(this);
  mPages = new QTabWidget(this);
  auto* single = new QWidget(mPages);
  auto* singleLayout = new QVBoxLayout(single);
  singleLayout->addWidget(new QLabel(tr("What would you like to rename the file, %1, to?").arg(name), single));
  auto* nameRow = new QHBoxLayout;
  mName = new QLineEdit(dot > 0 ? name.left(dot) : name, single);
  mName->setObjectName(QStringLiteral("edtName"));
  mExtension = new QLineEdit(mExtensionBefore, single);
  mExtension->setObjectName(QStringLiteral("edtExtension"));
  mExtension->setMaximumWidth(80);
  nameRow->addWidget(mName, 1);
  nameRow->addWidget(new QLabel(QStringLiteral("."), single));
  nameRow->addWidget(mExtension);
  singleLayout->addLayout(nameRow);
  // The note about the catalog reference shows for several files, or for one file that is in the
  // catalog.
  if (count > 1 || inCatalog) {
    auto* note = new QLabel(tr("Note:  This procedure will rename both the original file and the reference of the file "
                               "in the Tallyframe database."), single);
    note->setWordWrap(true);
    singleLayout->addWidget(note);
  }
  singleLayout->addStretch();
  mPages->addTab(single, tr("Rename"));

  auto* batchPage = new QWidget(mPages);
  auto* form = new QFormLayout(batchPage);
  mStem = new QLineEdit(batchPage);
  mStem->setObjectName(QStringLiteral("edtStem"));
  mStem->setToolTip(tr("Enter the text to appear at the start of each filename"));
  mStart = new QSpinBox(batchPage);
  mStart->setObjectName(QStringLiteral("spnStart"));
  mStart->setRange(0, 99999);
  mStart->setValue(1);
  mStart->setToolTip(tr("The files will be given a number suffix that increments with each filename.  Choose the "
                        "number of the first filename"));
  mDigits = new QSpinBox(batchPage);
  mDigits->setObjectName(QStringLiteral("spnDigits"));
  mDigits->setRange(1, 9);
  mDigits->setToolTip(tr("Enter the minimum number of digits of the number added to the filename.  The number will be "
                         "padded with zeros if it is not long enough.  E.g. if you enter three, your first number will "
                         "be 001"));
  mExample = new QLabel(batchPage);
  mExample->setObjectName(QStringLiteral("lblExample"));
  mBatch = new QCheckBox(tr("Rename the remaining selected files to this stem"), batchPage);
  mBatch->setObjectName(QStringLiteral("chkBatch"));
  form->addRow(tr("Stem:"), mStem);
  form->addRow(tr("Start number:"), mStart);
  form->addRow(tr("Minimum digits:"), mDigits);
  form->addRow(mExample);
  form->addRow(mBatch);
  mBatchIndex = mPages->addTab(batchPage, tr("Batch Rename"));
  // The batch page is always created but is visible only with more than one file, so mBatchIndex
  // is valid either way.
  mPages->setTabVisible(mBatchIndex, count > 1);
  // Changing tabs sets the Batch tick exactly when the batch page is shown, and moves focus to
  // that page's first field. The visible page therefore decides which check accept() runs.
  connect(mPages, &QTabWidget::currentChanged, this, [this](int index) {
    mBatch->setChecked(index == mBatchIndex);
    (index == mBatchIndex ? static_cast<QWidget*>(mStem) : mName)->setFocus();
  });
  for (QSpinBox* box : {mStart, mDigits}) connect(box, &QSpinBox::valueChanged, this, &TdlgRename::updateExample);
  connect(mStem, &QLineEdit::textChanged, this, &TdlgRename::updateExample);
  layout->addWidget(mPages);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgRename::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  mName->setFocus();
  mName->selectAll();
  updateExample();
}

// Does nothing with a single file, since the batch tab is hidden then.
void TdlgRename::showBatchPage() {
  if (mPages->isTabVisible(mBatchIndex)) mPages->setCurrentIndex(mBatchIndex);
}

bool TdlgRename::batch() const { return mBatch->isChecked(); }

QString TdlgRename::newName() const {
  // An empty extension gives the bare name with no trailing dot.
  return mExtension->text().isEmpty() ? mName->text() : mName->text() + u'.' + mExtension->text();
}

QString TdlgRename::stem() const { return mStem->text(); }
int TdlgRename::start() const { return mStart->value(); }
int TdlgRename::digits() const { return mDigits->value(); }

// Runs batchName on a sample path with the original extension for three numbers in a row from the
// start number, and drops the first character of each result. The line is hidden while the stem is
// empty. For example, start 1 with 3 digits shows the numbers 001, 002 and 003.
void TdlgRename::updateExample() {
  mExample->setVisible(!mStem->text().isEmpty());
  if (mStem->text().isEmpty()) return;
  const QString sample = QStringLiteral("/x.") + mExtensionBefore;
  QStringList names;
  for (int k = 0; k < 3; ++k)
    names.append(TFileOperations::batchName(sample, mStem->text(), mStart->value() + k, mDigits->value()).mid(1));
  mExample->setText(tr("(e.g. %1...)").arg(names.join(QStringLiteral(", "))));
}

void TdlgRename::accept() {
  if (batch()) {
    // In batch mode only the stem is checked, with "0" appended so it is tested as a name that
    // ends like the numbered ones. An empty stem is therefore tested as "0".
    if (const TStatus status = TFileOperations::checkName(mStem->text() + u'0'); !status) {
      mPrompter.warning(status.message());
      return;
    }
    QDialog::accept();
    return;
  }
  // In single mode, an empty name part is refused even when an extension is typed, since newName()
  // would then start with a dot.
  if (mName->text().isEmpty()) {
    mPrompter.warning(tr("Please enter a new file name into the space provided"));
    return;
  }
  if (const TStatus status = TFileOperations::checkName(newName()); !status) {
    mPrompter.warning(status.message());
    return;
  }
  // A changed extension needs a Yes; any other answer leaves the dialog open.
  if (mExtension->text() != mExtensionBefore &&
      mPrompter.confirm(tr("Are you sure you want to change the file extension.  This will make it unusable by %1 and "
                           "other programs").arg(QStringLiteral("Tallyframe"))) != TModalResult::Yes)
    return;
  QDialog::accept();
}
