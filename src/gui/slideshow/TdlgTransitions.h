#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QSlider;

// "Slideshow Transition Effects": which of the 30 effects a slideshow may
// choose from, and how long a change takes (half a second to ten seconds).
// OK with none checked says so and stays open. GUI thread.
class TdlgTransitions : public QDialog {
  Q_OBJECT
 public:
  // stored: the "TransSelection" string (any length but 30 checks all);
  // storedMs: "TransDuration".
  TdlgTransitions(const QString& stored, int storedMs, QWidget* parent = nullptr);

  QString selection() const;
  int durationMs() const;
  QListWidget* list() const { return mList; }

 private:
  void showDuration();

  QListWidget* mList;
  QSlider* mDuration;
  QLabel* mDurationText;
};
