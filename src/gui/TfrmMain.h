#pragma once

#include <QMainWindow>

class QLabel;
class QProgressBar;
class QTabWidget;

// The main window: the Database, Folders and Favorites tabs, the viewer pane
// and the status bar with its progress gauge. It owns the window state only;
// commands live in the core. GUI thread only.
class TfrmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmMain(QWidget* parent = nullptr);

  QTabWidget* tabs() const { return mTabs; }
  QProgressBar* statusGauge() const { return mGauge; }

signals:
  // A second start handed its arguments over.
  void argumentsReceived(const QStringList& arguments);

public slots:
  void receiveArguments(const QStringList& arguments);

private:
  QTabWidget* mTabs = nullptr;
  QLabel* mViewer = nullptr;
  QLabel* mStatusText = nullptr;
  QProgressBar* mGauge = nullptr;
};
