/*
 * Runs the web tool bar's commands. Every button is registered in the command table and added to
 * the bar, with an enabled test the table checks on updateStates. Text from the address box goes
 * through load: a path on disk goes to the showLocal hook; anything else clears the viewer, opens
 * in the web pane and has its loading watched. Back and Next use the pane's own history while it
 * has a step, else the box's TWebHistory. mPending holds the address being loaded, so a failed
 * load can be reported.
 */
#include "TWebCommands.h"

#include "TIcons.h"
#include "app/TCommandTable.h"
#include "common/TPrompter.h"
#include "viewer/TViewerPage.h"
#include "viewer/TViewerPanes.h"
#include "viewer/TWebPane.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineHistoryItem>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <utility>

namespace {

// The engine's own start page: no address of anybody's.
const QUrl kHome(QStringLiteral("about:blank"));

}  // namespace

TWebCommands::TWebCommands(const TMainServices& services, TViewerPage& viewer, QToolBar* bar, THooks hooks,
                           QObject* parent)
    : QObject(parent), mServices(services), mViewer(viewer), mBar(bar), mHooks(std::move(hooks)) {
  TCommandTable& commands = *mServices.commands;
  // Registers one command and adds its action to the bar, so the bar's order is the order of the
  // calls: the five buttons, then the box, then Go.
  const auto add = [&](const char* id, const QString& text, const char* icon, const QString& hint,
                       std::function<void()> run, std::function<bool()> enabled = {}) {
    TCommand command;
    command.id = QLatin1String(id);
    command.text = text;
    command.icon = QLatin1String(icon);
    command.hint = hint;
    command.run = std::move(run);
    command.enabled = std::move(enabled);
    mBar->addAction(commands.add(std::move(command)));
  };
  add("actWebBack", tr("Back"), "go-previous", tr("Go back"), [this] { step(false); },
      [this] { return webStep(false) || mHistory.canGoBack(); });
  add("actWebNext", tr("Next"), "go-next", tr("Go forward"), [this] { step(true); },
      [this] { return webStep(true) || mHistory.canGoNext(); });
  // With mPending cleared, loadingChanged has no address left to report for the load stopped here.
  add("actWebStop", tr("Stop"), "process-stop", tr("Stop loading"), [this] {
    mPending.clear();
    if (TWebPane* web = mViewer.panes()->webPane()) web->stop();
  });
  add("actWebRefresh", tr("Refresh"), "view-refresh", tr("Load the page again"), [this] { refresh(); });
  add("actWebHome", tr("Home"), "go-home", tr("Go to the start page"), [this] { home(); });

  mBox = new QComboBox(mBar);
  mBox->setObjectName(QStringLiteral("cmbWeb"));
  mBox->setEditable(true);
  // The box's items come only from fillBox, which rebuilds them from the history.
  mBox->setInsertPolicy(QComboBox::NoInsert);
  mBox->setMinimumContentsLength(40);
  mBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  mBox->lineEdit()->setPlaceholderText(tr("Address or file"));
  mBar->addWidget(mBox);
  connect(mBox->lineEdit(), &QLineEdit::returnPressed, this, &TWebCommands::go);
  connect(mBox, &QComboBox::activated, this, &TWebCommands::go);
  add("actWebGo", tr("Go"), "go-jump", tr("Go to the address"), [this] { go(); });
}

void TWebCommands::go() {
  load(mBox->currentText().trimmed(), false);
}

QString TWebCommands::localPath(const QString& text) const {
  QString path = text;
  // "~" or "~/x" is read from the home folder, e.g. "~/a.html" becomes the home path plus
  // "/a.html". A relative or missing path gives empty, so that text is treated as a web address.
  if (path == u'~' || path.startsWith(QLatin1String("~/"))) path = QDir::homePath() + path.mid(1);
  const QUrl url(path);
  if (url.isLocalFile()) path = url.toLocalFile();
  if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path)) return {};
  return QFileInfo(path).absoluteFilePath();
}

bool TWebCommands::webAddressShown() const {
  return mViewer.panes()->webShown() && localPath(mBox->currentText().trimmed()).isEmpty();
}

void TWebCommands::load(const QString& text, bool fromHistory) {
  if (text.isEmpty()) return;
  mBox->setEditText(text);
  if (const QString path = localPath(text); !path.isEmpty()) {
    mHooks.showLocal(path);
  } else {
    // The viewer lets go of its file first (an edited picture may keep it).
    mViewer.clearViewer();
    // A file still current means the viewer kept it, so the address is dropped before the history
    // or the command states change.
    if (!mViewer.currentFile().isEmpty()) return;
    mPending = text;
    mViewer.panes()->showWebAddress(QUrl::fromUserInput(text));
    mViewer.panes()->setLabel(QStringLiteral("  ") + text, text);
    TWebPane* web = mViewer.panes()->webPane();
    // load runs for every address on the same pane, so UniqueConnection keeps one connection to
    // its page.
    connect(web->page(), &QWebEnginePage::loadingChanged, this, &TWebCommands::loadingChanged,
            Qt::UniqueConnection);
    mServices.statusText(text);
  }
  // An address reached by stepping through the box's history is not added again, and nothing is
  // recorded while the bar is hidden.
  if (!fromHistory && !mBar->isHidden()) {
    mHistory.add(text);
    fillBox();
  }
  mServices.commands->updateStates();
}

void TWebCommands::loadingChanged(const QWebEngineLoadingInfo& info) {
  mServices.commands->updateStates();
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
  // Only a failed load with mPending still set is reported. mPending is emptied on every finished
  // load, so a later failure, e.g. from a link in the page, finds it empty and shows no message.
  const QString failed = info.status() == QWebEngineLoadingInfo::LoadFailedStatus ? std::exchange(mPending, {})
                                                                                  : QString();
  mPending.clear();
  if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && webAddressShown() &&
      info.url() != kHome)
    mBox->setEditText(info.url().toDisplayString());
  // Told once the engine's signal has returned.
  if (!failed.isEmpty())
    QTimer::singleShot(0, this, [this, failed] {
      mServices.prompter().information(tr("An error was encountered loading %1").arg(failed));
    });
}

bool TWebCommands::webStep(bool forward) const {
  if (!webAddressShown()) return false;
  // The empty page between the viewer's files and the addresses is no step.
  const QWebEngineHistory* history = mViewer.panes()->webPane()->history();
  return forward ? history->canGoForward() && history->forwardItem().url() != kHome
                 : history->canGoBack() && history->backItem().url() != kHome;
}

void TWebCommands::step(bool forward) {
  if (webStep(forward)) {
    TWebPane* web = mViewer.panes()->webPane();
    if (forward)
      web->forward();
    else
      web->back();
  } else if (const QString item = forward ? mHistory.next() : mHistory.back(); !item.isEmpty()) {
    load(item, true);
  }
  mServices.commands->updateStates();
}

void TWebCommands::refresh() {
  if (webAddressShown())
    mViewer.panes()->webPane()->reload();
  else
    (void)mServices.commands->run(QStringLiteral("actReload"));
}

void TWebCommands::home() {
  mViewer.clearViewer();
  if (!mViewer.currentFile().isEmpty()) return;
  mViewer.panes()->showWebAddress(kHome);
  // The box is emptied so the blank start page shows no address; Home is not recorded in the
  // history.
  mBox->setEditText(QString());
}

void TWebCommands::fillBox() {
  const QString text = mBox->currentText();
  // Signals stay blocked while the items are rebuilt; clear drops the typed text, which is then
  // put back.
  const QSignalBlocker quiet(mBox);
  mBox->clear();
  mBox->addItems(mHistory.items());
  mBox->setEditText(text);
}
