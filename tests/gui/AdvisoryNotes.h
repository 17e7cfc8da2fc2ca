#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTimer>

// Answers the usage tips ("dlgAdvisoryNote") as they come up, keeping the
// text of each so a test can tell which tips were shown.
class TAdvisoryNoteCloser {
 public:
  TAdvisoryNoteCloser() {
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!modal || modal->objectName() != QStringLiteral("dlgAdvisoryNote")) return;
      const auto* label = modal->findChild<QLabel*>();
      shown.append(label ? label->text() : QString());
      modal->accept();
    });
    mTimer.start(20);
  }

  QStringList shown;

 private:
  QTimer mTimer;
};
