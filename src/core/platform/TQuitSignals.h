#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a normal, orderly quit of the event
// loop (settings and catalog saved, temporary files removed) instead of an
// abrupt end. Create one, on the GUI thread, after the application object.
class TQuitSignals : public QObject {
  Q_OBJECT
public:
  explicit TQuitSignals(QObject* parent = nullptr);
  ~TQuitSignals() override;

signals:
  void quitRequested(int signalNumber);

private:
  QSocketNotifier* mNotifier = nullptr;
};
