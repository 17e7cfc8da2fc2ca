#pragma once

#include <QUrl>
#include <QWebEngineView>

// The viewer's web pane: web documents kept on disk and addresses typed in
// the web tool bar, in the desktop's web engine (an off-the-record profile:
// nothing of a visit is kept).
//
// A local document is only shown: its scripts do not run, it reaches no
// other file, and it loads nothing from outside (no pictures, frames or
// style sheets from the network, no redirection to a web address; a link
// the user clicks is followed). Addresses from the tool bar are browsed as
// in a web browser, scripts on. GUI thread only.
class TWebPane final : public QWebEngineView {
  Q_OBJECT
 public:
  explicit TWebPane(QWidget* parent);

  void showFile(const QString& path);
  void showAddress(const QUrl& address);
  // Lets go of the page shown (an empty page).
  void blank();
};
