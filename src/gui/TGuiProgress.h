#pragma once

#include "common/TProgress.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QProgressDialog;
class QWidget;

// The cancellable progress window. It appears at the first update, mirrors its
// percentage into an optional status-bar gauge, and lets pending input through
// between updates so that Cancel can be pressed. Cancel asks "Are you sure you
// want to cancel processing?"; any answer but No cancels.
// GUI thread only.
class TGuiProgress final : public TProgress {
public:
  explicit TGuiProgress(QWidget* parent, QProgressBar* statusGauge = nullptr);
  ~TGuiProgress() override;

protected:
  void render(const State& state) override;
  void poll() override;
  void close() override;

private:
  void askCancel();

  QWidget* mParent;
  QPointer<QProgressBar> mGauge;
  QPointer<QProgressDialog> mDialog;
  bool mAsking = false;
};
