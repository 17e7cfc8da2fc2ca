#include "TWebPane.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

bool isLocal(const QUrl& url) {
  return url.isLocalFile() || url.scheme() == QLatin1String("file");
}

// What a page may use besides the network: its own data and the engine's.
bool isOwnContent(const QUrl& url) {
  const QString scheme = url.scheme();
  return isLocal(url) || scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
         scheme == QLatin1String("about");
}

void allowScripts(QWebEnginePage* page, bool on) {
  page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
}

// A local document loads nothing from outside: every request it makes for
// anything but its own content is blocked (its own navigation is the page's
// to judge).
class TLocalContentGuard final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
    if (isLocal(info.firstPartyUrl()) && !isOwnContent(info.requestUrl())) info.block(true);
  }
};

// Scripts run for web addresses only; a local document may not send the
// pane elsewhere by itself (a refresh, a form), only by a link clicked.
class TWebPage final : public QWebEnginePage {
 public:
  TWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!isMainFrame) return !isLocal(this->url()) || isOwnContent(url);
    const bool userAsked = type == NavigationTypeLinkClicked || type == NavigationTypeTyped ||
                           type == NavigationTypeBackForward || type == NavigationTypeReload;
    if (isLocal(this->url()) && !isOwnContent(url) && !userAsked) return false;
    allowScripts(this, !isOwnContent(url));
    return true;
  }
};

}  // namespace

TWebPane::TWebPane(QWidget* parent) : QWebEngineView(parent) {
  setObjectName(QStringLiteral("webViewer"));
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  auto* page = new TWebPage(profile, this);
  // The guard lives as long as the page it serves.
  page->setUrlRequestInterceptor(new TLocalContentGuard(page));
  QWebEngineSettings* settings = page->settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  allowScripts(page, false);
  setPage(page);
}

void TWebPane::showFile(const QString& path) {
  allowScripts(page(), false);
  load(QUrl::fromLocalFile(path));
}

void TWebPane::showAddress(const QUrl& address) {
  allowScripts(page(), !isOwnContent(address));
  load(address);
}

void TWebPane::blank() {
  stop();
  allowScripts(page(), false);
  load(QUrl(QStringLiteral("about:blank")));
}
