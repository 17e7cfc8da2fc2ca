/*
 * Builds a dialog that lists every transition effect as a checkable row, with rows pre-checked
 * from the stored selection, and a slider for how long a change takes, in half-second steps.
 * selection() turns the rows' check states into a string of '1' and '0', one character per effect
 * in list order. durationMs() turns the slider position back into milliseconds. OK closes the
 * dialog only when at least one row is checked.
 */
#include "slideshow/TdlgTransitions.h"

#include "slideshow/TTransitions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One slider position is worth this many milliseconds, so kSteps positions span 500 ms to 10000
// ms.
constexpr int kStepMs = 500;
constexpr int kSteps = 20;

}  // namespace

TdlgTransitions::TdlgTransitions(const QString& stored, int storedMs, QWidget* parent)
    : QDialog(parent), mList(new QListWidget(this)), mDuration(new QSlider(Qt::Horizontal, this)),
      mDurationText(new QLabel(this)) {
  setObjectName(QStringLiteral("dlgTransitions"));
  setWindowTitle(tr("Slideshow Transition Effects"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(tr("Transition effects are used to enhance the flipping of one image to the next.  "
                              "Select the transitions that you like from the following list:"),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  mList->setObjectName(QStringLiteral("lstTransitions"));
  const QList<int> chosen = TTransitions::selected(stored);
  // Effects are numbered from 1, so row i holds effect i + 1; selection() relies on this order.
  for (int effect = 1; effect <= TTransitions::kCount; ++effect) {
    auto* item = new QListWidgetItem(TTransitions::name(effect), mList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(chosen.contains(effect) ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(mList);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Duration:"), this));
  mDuration->setObjectName(QStringLiteral("tbDuration"));
  mDuration->setRange(1, kSteps);
  // Rounds the stored duration to the nearest step and keeps it within range. For example, 1300 ms
  // gives (1300 + 250) / 500 = 3, shown as 1.5 Sec, and zero or a negative value lands on step 1.
  mDuration->setValue(std::clamp((storedMs + kStepMs / 2) / kStepMs, 1, kSteps));
  row->addWidget(mDuration, 1);
  row->addWidget(mDurationText);
  layout->addLayout(row);
  connect(mDuration, &QSlider::valueChanged, this, &TdlgTransitions::showDuration);
  // Fills the label once for the starting value, since valueChanged fires only on later moves.
  showDuration();
  auto* note = new QLabel(tr("NOTE: Use of Transition Effects is not recommended on slower computers"), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The string is rebuilt from the check states; without any '1' nothing is checked, so the
    // dialog stays open after the message.
    if (!selection().contains(u'1')) {
      QMessageBox::information(this, windowTitle(), tr("You have not selected any transition effects!"));
      return;
    }
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString TdlgTransitions::selection() const {
  QString text;
  // One character per row, in row order: with three rows and only the second checked, the result
  // is "010".
  for (int i = 0; i < mList->count(); ++i) text += mList->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
  return text;
}

int TdlgTransitions::durationMs() const {
  return mDuration->value() * kStepMs;
}

void TdlgTransitions::showDuration() {
  // Seconds with at most two significant digits: 500 ms shows as "0.5 Sec" and 10000 ms as "10
  // Sec".
  mDurationText->setText(tr("%1 Sec").arg(durationMs() / 1000.0, 0, 'g', 2));
}
