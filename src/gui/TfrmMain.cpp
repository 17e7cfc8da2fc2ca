#include "TfrmMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(tr("Tallyframe Manager"));
  resize(1024, 700);

  auto* splitter = new QSplitter(this);
  mTabs = new QTabWidget(splitter);
  mTabs->setObjectName(QStringLiteral("pcMain"));
  for (const QString& name : {tr("Database"), tr("Folders"), tr("Favorites")}) {
    auto* page = new QWidget(mTabs);
    mTabs->addTab(page, name);
  }
  mViewer = new QLabel(splitter);
  mViewer->setObjectName(QStringLiteral("pnlViewer"));
  mViewer->setAlignment(Qt::AlignCenter);
  mViewer->setMinimumSize(200, 200);
  mViewer->setFrameShape(QFrame::StyledPanel);
  splitter->addWidget(mTabs);
  splitter->addWidget(mViewer);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({320, 700});
  setCentralWidget(splitter);

  mStatusText = new QLabel(this);
  mGauge = new QProgressBar(this);
  mGauge->setMaximumWidth(160);
  mGauge->setVisible(false);
  statusBar()->addWidget(mStatusText, 1);
  statusBar()->addPermanentWidget(mGauge);
}

void TfrmMain::receiveArguments(const QStringList& arguments) {
  const QString joined = arguments.join(QLatin1Char(' '));
  qInfo("tallyframe: received %s", qPrintable(joined));
  mStatusText->setText(tr("Received: %1").arg(joined));
  emit argumentsReceived(arguments);
}
