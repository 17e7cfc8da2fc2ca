#pragma once

#include "TScriptedPrompter.h"
#include "TestFiles.h"
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "platform/TSettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Lets the event loop run and go idle a few times, as the real loop does
// (the idle pass runs only when the loop is about to wait).
inline void settle() {
  for (int i = 0; i < 5; ++i) {
    QTimer::singleShot(5, qApp, [] {});
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Runs step on the next modal dialog once it is up (dialogs run their own loop).
inline void whenModal(std::function<void(QWidget*)> step) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    poll->deleteLater();
    poll->stop();
    step(modal);
  });
  poll->start(20);
}

// A picture of one colour saved in that format; fails the test when it
// cannot be written.
inline QString solidPicture(const TTestDir& dir, const QString& name, QSize size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkYellow);
  const QString path = dir.file(name);
  EXPECT_TRUE(image.save(path, format)) << qPrintable(path);
  return path;
}

// A drop on a widget as a drag ends there: entering, moving, dropping.
// The drop event is returned to look at.
inline bool dropOn(QWidget* target, const QPoint& at, const QMimeData* data, Qt::KeyboardModifiers keys) {
  const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
  QDragEnterEvent enter(at, actions, data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, actions, data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// The real catalog module; tests may ask whether anyone listens to a signal.
class TProbedCatalog : public TdmCatalogData {
 public:
  using QObject::isSignalConnected;
  using TdmCatalogData::TdmCatalogData;
};

// A main window attached to a real catalog in a temporary folder, with the
// settings of a second start (no first-start question).
struct AttachedWindow {
  TTestDir dir;
  TMemorySettingsStore store;
  TScriptedPrompter prompter;
  TNullProgress progress;
  TProbedCatalog catalog{store, prompter, progress};
  TfrmMain window;

  // beforeAttach fills the new catalog before the window reads its settings.
  explicit AttachedWindow(const std::function<void(TdmCatalogData&)>& beforeAttach = {})
      : AttachedWindow(QStringList(), beforeAttach) {}
  // A window started with these command-line arguments.
  AttachedWindow(const QStringList& arguments, const std::function<void(TdmCatalogData&)>& beforeAttach)
      : window(arguments) {
    store.writeString({}, QStringLiteral("Version"), QStringLiteral("0.1.0"));
    store.writeString({}, QStringLiteral("SimpleUserInteface"), QStringLiteral("False"));
    // The one-time offer of folder names as keywords was answered before.
    store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_48_Visible"),
                      QStringLiteral("False"));
    EXPECT_TRUE(catalog.createDatabase(dir.file(QStringLiteral("catalog/")), QStringLiteral("Test"), false));
    if (beforeAttach) beforeAttach(catalog);
    window.setPrompter(prompter);
    window.attach(store, catalog);
    window.show();
    settle();
  }
  // A picture of its own (no two are duplicates).
  QString picture(const QString& name) {
    static int made = 0;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setText(QStringLiteral("n"), QStringLiteral("%1").arg(++made, 8, 10, QLatin1Char('0')));
    QDir().mkpath(dir.file(QStringLiteral("pics")));
    const QString path = dir.file(QStringLiteral("pics/") + name);
    EXPECT_TRUE(image.save(path));
    return path;
  }
};
