/*
 * Registers the frame editor's commands and opens TdlgGIFEditor on the shown file or on a new
 * animation. Which commands are enabled, and which Image menu item is visible, depends only on the
 * shown file's suffix. editFrames checks a large film first, then loads the dialog inside the
 * window's dialog bracket under a wait cursor and runs it. Once the dialog closes, the viewer
 * shows the page it asked for and, after a new animation, the folder list is read again.
 */
#include "TFrameCommands.h"

#include "TdlgGIFEditor.h"

#include "app/TCommandTable.h"
#include "app/TFolderKinds.h"
#include "catalog/TdmCatalogData.h"
#include "common/TFreeFileName.h"
#include "common/TPrompter.h"
#include "preload/TVideoFrame.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

namespace {

// Above this size a film's stills are asked for first.
constexpr qint64 kLargeFilm = 10'240'000;
// The edge of a film's stills.
constexpr int kStillEdge = 320;

}  // namespace

TFrameCommands::TFrameCommands(const TMainServices& services, THooks hooks)
    : mServices(services), mHooks(std::move(hooks)) {
  TCommandTable& commands = *mServices.commands;
  const auto add = [&](const char* id, const QString& text, std::function<void()> run,
                       std::function<bool()> enabled) {
    commands.add(TCommand{QString::fromLatin1(id), text, {}, {}, {}, std::move(run), std::move(enabled)});
  };
  // The GIF, TIFF and AVI items all run editFrames(false); TdlgGIFEditor::modeFor tells the file
  // kinds apart.
  add("mkEditGIF", tr("Edit Animated GIF..."), [this] { editFrames(false); }, [this] { return shownIs({"GIF"}); });
  add("mkEditTiff", tr("Edit Tiff Pages..."), [this] { editFrames(false); },
      [this] { return shownIs({"TIF", "TIFF"}); });
  add("mkViewAVIFrames", tr("View AVI Frames..."), [this] { editFrames(false); }, [this] { return shownIs({"AVI"}); });
  add("mkNewGIF", tr("Animated GIF..."), [this] { editFrames(true); }, [] { return true; });
}

QStringList TFrameCommands::imageMenuIds() {
  return {QStringLiteral("mkEditGIF"), QStringLiteral("mkEditTiff"), QStringLiteral("mkViewAVIFrames")};
}

void TFrameCommands::followMenu(QMenu* imageMenu) {
  // A TIFF shows only the Tiff item; any other file, or none, shows the GIF item, which its
  // enabled check greys unless the file is a GIF.
  QObject::connect(imageMenu, &QMenu::aboutToShow, imageMenu, [this] {
    const bool tiff = shownIs({"TIF", "TIFF"});
    mServices.commands->action(QStringLiteral("mkEditTiff"))->setVisible(tiff);
    mServices.commands->action(QStringLiteral("mkEditGIF"))->setVisible(!tiff);
  });
}

void TFrameCommands::addToNewMenu(QMenu* newMenu) {
  newMenu->addAction(mServices.commands->action(QStringLiteral("mkNewGIF")));
}

bool TFrameCommands::shownIs(std::initializer_list<const char*> suffixes) const {
  const QString shown = mHooks.shownFile ? mHooks.shownFile() : QString();
  if (shown.isEmpty()) return false;
  // Upper-casing the suffix makes the match case-insensitive, so "photo.Tif" counts as TIF.
  const QString suffix = QFileInfo(shown).suffix().toUpper();
  for (const char* wanted : suffixes)
    if (suffix == QLatin1String(wanted)) return true;
  return false;
}

void TFrameCommands::editFrames(bool newAnimation) {
  const QString current = mHooks.shownFile ? mHooks.shownFile() : QString();
  if (!newAnimation && current.isEmpty()) return;
  TPrompter& prompter = mServices.prompter();
  // Only films larger than kLargeFilm are asked about, with No as the default; any answer but Yes
  // returns before the dialog bracket opens.
  if (!newAnimation && TdlgGIFEditor::modeFor(current) == TdlgGIFEditor::TMode::Film &&
      QFileInfo(current).size() > kLargeFilm &&
      prompter.confirm(tr("The AVI file, %1, is very large.  Loading the frames from this file may take a very long "
                          "time and make your system unstable.  Are you sure you want to continue?")
                           .arg(current),
                       TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No) != TModalResult::Yes)
    return;
  // -1 means the dialog asked for no page.
  int page = -1;
  mServices.beginDialog();
  {
    TdlgGIFEditor::THooks hooks;
    hooks.prompter = mServices.prompter;
    hooks.catalog = mServices.catalog;
    hooks.saved = mHooks.thumbnailChanged;
    // current is captured by value; for a new animation it is empty, so the thumbnail request is
    // ignored.
    hooks.useAsThumbnail = [this, current](const QImage& picture) {
      if (mHooks.setThumbnail && !current.isEmpty()) mHooks.setThumbnail(current, picture);
    };
    hooks.workingFolder = [] { return TFolderKinds::folder(TFolderKind::Working); };
    hooks.filmStills = [](const QString& film, int count, QString* error) {
      QList<QImage> stills;
      for (int i = 0; i < count; ++i) {
        // The positions are spread evenly: count 4 gives 0, 25, 50, 75; the first failed grab ends
        // the list, so fewer stills than count may come back.
        const QImage still = TVideoFrame::grabAt(film, kStillEdge, i * 100 / count, error);
        if (still.isNull()) break;
        stills.append(still);
      }
      return stills;
    };
    TdlgGIFEditor dialog(mServices.window, std::move(hooks));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool loaded = true;
    if (newAnimation) {
      const QString name = TFreeFileName::freeName(
          TFolderKinds::folder(TFolderKind::Working) + QStringLiteral("Untitled.gif"), QStringLiteral(" "));
      // A new file's load result is not checked, so loaded stays true.
      dialog.loadFile(name, false);
    } else {
      loaded = dialog.loadFile(current, true, &error);
    }
    QApplication::restoreOverrideCursor();
    // After the warning the dialog still opens.
    if (!loaded)
      prompter.warning(tr("An error was encountered displaying the file, %1").arg(current) + QStringLiteral("\n\n") +
                       error);
    if (mHooks.opened) mHooks.opened(dialog);
    dialog.exec();
    // The page is read here because the dialog is destroyed at the end of this block.
    page = dialog.requestedPage();
  }
  mServices.endDialog();
  if (page >= 0 && mHooks.showAgain) mHooks.showAgain(page);
  // The folder is read again after any new-animation dialog, whether or not it saved.
  if (newAnimation && mHooks.refreshFolder) mHooks.refreshFolder();
}
