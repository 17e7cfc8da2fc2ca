#pragma once

#include "app/TMainServices.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <functional>

class QMenu;
class TdlgGIFEditor;

// The frame editor's commands: "Edit Animated GIF..." and "Edit Tiff
// Pages..." (Image menu, on a shown GIF or TIFF), "View AVI Frames..." (on
// a shown AVI film) and File > New > "Animated GIF..." (a new animation,
// "Untitled.gif" in the working folder, numbered when taken). Each opens
// TdlgGIFEditor on the file; once it closes after a save or "Display Page"
// the viewer shows the file again (or that page).
//
// GUI thread only.
class TFrameCommands final {
  Q_DECLARE_TR_FUNCTIONS(TFrameCommands)
 public:
  struct THooks {
    // The file shown in the viewer; the commands act on it.
    std::function<QString()> shownFile;
    // A saved file's thumbnails are to be drawn again in the lists.
    std::function<void(const QString& fullName)> thumbnailChanged;
    // The picture becomes the permanent thumbnail of the shown file.
    std::function<void(const QString& fullName, const QImage& picture)> setThumbnail;
    // The viewer shows the current file again: its first page (page 0) or
    // the page given.
    std::function<void(int page)> showAgain;
    // The folder list is read again (a new animation was saved).
    std::function<void()> refreshFolder;
    // For tests: the dialog, made and loaded, before it is shown.
    std::function<void(TdlgGIFEditor&)> opened;
  };

  TFrameCommands(const TMainServices& services, THooks hooks);

  // The Image menu's items of these commands, in their order.
  static QStringList imageMenuIds();
  // Shows only the item that fits the file (GIF or TIFF) as the menu opens.
  void followMenu(QMenu* imageMenu);
  // File > New.
  void addToNewMenu(QMenu* newMenu);

  // The commands (mkEditGIFClick): newAnimation for "Animated GIF...".
  void editFrames(bool newAnimation);

 private:
  bool shownIs(std::initializer_list<const char*> suffixes) const;

  TMainServices mServices;
  THooks mHooks;
};
