/*
 * Shows progress in a window-modal dialog made on the first render(), mirrors the percentage into
 * an optional status-bar gauge, and hides and deletes the dialog in close(). poll() runs pending
 * events so a Cancel click is seen, and askCancel() turns a confirmed click into requestCancel().
 */
#include "TGuiProgress.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>

TGuiProgress::TGuiProgress(QWidget* parent, QProgressBar* statusGauge)
    : mParent(parent), mGauge(statusGauge) {}

TGuiProgress::~TGuiProgress() { close(); }

void TGuiProgress::render(const State& state) {
  if (!mDialog) {
    mDialog = new QProgressDialog(mParent);
    mDialog->setWindowModality(Qt::WindowModal);
    // Without these the dialog would hide or reset itself on reaching its maximum; here it stays
    // until close().
    mDialog->setAutoClose(false);
    mDialog->setAutoReset(false);
    mDialog->setMinimumDuration(0);
    mDialog->setMinimumWidth(420);
    // Our own handler asks first; the dialog must not cancel by itself.
    QObject::disconnect(mDialog, &QProgressDialog::canceled, mDialog, &QProgressDialog::cancel);
    QObject::connect(mDialog, &QProgressDialog::canceled, mDialog, [this] { askCancel(); });
  }
  mDialog->setWindowTitle(state.title);
  mDialog->setLabelText(state.message);
  // A range of 0 to 0 makes QProgressDialog show a busy bar with no percentage.
  if (state.maximum == kNoBar || state.maximum <= 0) {
    mDialog->setRange(0, 0);
  } else {
    mDialog->setRange(0, 100);
    mDialog->setValue(state.percent());
  }
  if (!mDialog->isVisible()) mDialog->show();
  if (mGauge) {
    mGauge->setRange(0, 100);
    mGauge->setValue(state.percent());
    mGauge->setVisible(state.maximum > 0);
  }
}

void TGuiProgress::poll() { QApplication::processEvents(QEventLoop::AllEvents, 20); }

void TGuiProgress::askCancel() {
  // The question box runs its own event loop, where poll() or another click could call this again;
  // mAsking allows only one box at a time.
  if (mAsking) return;
  mAsking = true;
  const auto answer = QMessageBox::question(mDialog ? static_cast<QWidget*>(mDialog) : mParent,
                                            mDialog ? mDialog->windowTitle() : QString(),
                                            QObject::tr("Are you sure you want to cancel processing?"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  mAsking = false;
  if (answer != QMessageBox::No) requestCancel();
}

void TGuiProgress::close() {
  if (mDialog) {
    mDialog->hide();
    // The delete waits for the event loop; the QPointer member is set to null here, so later calls
    // make a new dialog.
    mDialog->deleteLater();
    mDialog = nullptr;
  }
  if (mGauge) mGauge->setVisible(false);
}
