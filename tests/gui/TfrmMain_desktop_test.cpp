/*
 * Drives the real main window's links to the desktop: wallpaper, e-mail and the Internet tool
 * bar's address box. DesktopWindow writes the e-mail settings through the callback it hands to
 * AttachedWindow, installs two fake shell programs in bin/, puts that folder at the head of PATH
 * and creates three 400 x 300 pictures in pics/, then lists that folder. Each test triggers a
 * window command and reads back what the fakes logged through runs(), or what the window and its
 * prompter show.
 */
#include "AttachedWindow.h"

#include "platform/TDesktopWallpaper.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace {

// The Folders tab listing pics/ with three pictures, pictures sent as JPEG
// copies of at most 100 x 100, and the desktop's programs replaced by fakes
// that write their arguments (one a line) to NAME.log.
struct DesktopWindow : AttachedWindow {
  // The 100 x 100 bound is what turns the 400 x 300 pictures into the 100 x 75 copies the e-mail
  // test expects: both sides are divided by 4, the larger factor.
  DesktopWindow()
      : AttachedWindow([this](TdmCatalogData&) {
          store.writeString({}, QStringLiteral("ConvertEmailFiles"), QStringLiteral("0"));
          store.writeString({}, QStringLiteral("ConvertEmailSizeX"), QStringLiteral("100"));
          store.writeString({}, QStringLiteral("ConvertEmailSizeY"), QStringLiteral("100"));
        }) {
    // Each run is added to the log whole (written aside, then renamed).
    for (const char* name : {"gsettings", "xdg-email"}) {
      // Each run prints one argument per line and ends with a "--" line, which is the separator
      // runs() splits on.
      const QByteArray file = log(name).toUtf8();
      TestFiles::program(dir.file(QStringLiteral("bin/")) + QLatin1String(name),
                         "{ cat '" + file + "' 2>/dev/null; printf '%s\\n' \"$@\" --; } > '" + file +
                             ".part'\nmv '" + file + ".part' '" + file + "'\n");
    }
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      QImage image(400, 300, QImage::Format_RGB32);
      image.fill(Qt::darkCyan);
      QDir().mkpath(dir.file(QStringLiteral("pics")));
      EXPECT_TRUE(image.save(dir.file(QStringLiteral("pics/")) + QLatin1String(name)));
    }
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
    grid = window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  }
  QString log(const char* program) const { return dir.file(QLatin1String(program)) + QStringLiteral(".log"); }
  // The runs of a fake program, each its arguments.
  QList<QStringList> runs(const char* program) {
    QList<QStringList> list;
    // The lambda is needed because the QTRY macro returns from the enclosing function on failure,
    // which only compiles in one returning void. It waits up to 20 s for the first run's log to
    // appear.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log(program)), 20000); }();
    QStringList run;
    // Lines gather into run until a "--" closes it. Empty lines are skipped, so an empty argument
    // is not seen, and lines after the last "--" are dropped. For example, "set", "x" and "--"
    // give one run of two arguments.
    for (const QString& line : QString::fromUtf8(TestFiles::read(log(program))).split(u'\n', Qt::SkipEmptyParts)) {
      if (line != QLatin1String("--")) {
        run.append(line);
        continue;
      }
      list.append(run);
      run.clear();
    }
    return list;
  }
  void select(const QStringList& names) {
    grid->setFocus();
    // Clearing first makes the selection exactly the given names. The current index is left alone,
    // so the shown picture does not change.
    grid->clearSelection();
    for (const QString& name : names) {
      const int row = window.foldersPage().folderFiles()->rowOfName(name);
      ASSERT_GE(row, 0) << qPrintable(name);
      grid->selectionModel()->select(window.foldersPage().folderFiles()->index(row, 0),
                                     QItemSelectionModel::Select);
    }
  }
  void showPicture(const QString& name) {
    const int row = window.foldersPage().folderFiles()->rowOfName(name);
    // Making the row current is what loads it into the viewer. The wait ends only once decoding
    // has finished and succeeded, or after 20 s.
    grid->setCurrentIndex(window.foldersPage().folderFiles()->index(row, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!window.pictureLoading() && window.shownPicture().ok(), 20000);
  }
  QTableView* grid = nullptr;
  // The fake bin folder comes first, so gsettings and xdg-email resolve to the logging scripts for
  // the fixture's lifetime.
  TScopedEnvironment path{"PATH", dir.file(QStringLiteral("bin:/usr/bin:/bin"))};
};

// A missing name records a failure that names it and returns null.
QAction* action(const QWidget& window, const char* name) {
  auto* found = window.findChild<QAction*>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

}  // namespace

// Image > Set Image as Wallpaper > Tiled: the desktop (GNOME here) is told
// through its settings program about a copy in the program's own folder.
TEST(TfrmMainDesktop, TheShownPictureBecomesTheWallpaper) {
  DesktopWindow w;
  const TScopedEnvironment desktop("XDG_CURRENT_DESKTOP", QStringLiteral("GNOME"));
  auto* image = w.window.findChild<QAction*>(QStringLiteral("mnuImage"));
  ASSERT_NE(image, nullptr);
  QAction* submenu = action(w.window, "mnuWallpaper");
  ASSERT_TRUE(image->menu()->actions().contains(submenu));
  // Before any picture is shown, the command must not be enabled while there is no current file.
  EXPECT_FALSE(action(w.window, "actWallpaperTiled")->isEnabled() && w.window.currentFile().isEmpty());

  w.showPicture(QStringLiteral("b.png"));
  // Emitting aboutToShow runs the submenu's update of its commands for the picture now shown,
  // without opening the menu.
  emit submenu->menu()->aboutToShow();
  QAction* tiled = action(w.window, "actWallpaperTiled");
  ASSERT_TRUE(tiled->isEnabled());
  tiled->trigger();
  const QString schema = QStringLiteral("org.gnome.desktop.background");
  const QList<QStringList> runs = w.runs("gsettings");
  // Tiled is sent as the 'wallpaper' picture option in the first run and the URI in the second;
  // the third run's arguments are not checked.
  ASSERT_EQ(runs.size(), 3);
  EXPECT_EQ(runs[0], (QStringList{"set", schema, "picture-options", "'wallpaper'"}));
  ASSERT_EQ(runs[1].size(), 4);
  EXPECT_EQ(runs[1].mid(0, 3), (QStringList{"set", schema, "picture-uri"}));
  const QString uri = runs[1][3];
  ASSERT_TRUE(uri.startsWith(QLatin1String("'file://")) && uri.endsWith(u'\'')) << qPrintable(uri);
  // The quotes around the URI are stripped before it is turned into a path. The copy must lie in
  // the wallpaper folder and match b.png byte for byte.
  const QString copy = QUrl(uri.mid(1, uri.size() - 2)).toLocalFile();
  EXPECT_TRUE(copy.startsWith(TDesktopWallpaper::folder())) << qPrintable(copy);
  EXPECT_EQ(TestFiles::read(copy), TestFiles::read(w.dir.file(QStringLiteral("pics/b.png"))));

  // A desktop without a known interface says so.
  const TScopedEnvironment other("XDG_CURRENT_DESKTOP", QStringLiteral("X-Unknown"));
  // With the unknown desktop in effect, the command reports through the prompter instead of
  // running a program.
  action(w.window, "actWallpaperCentered")->trigger();
  ASSERT_FALSE(w.prompter.messages().isEmpty());
  EXPECT_TRUE(w.prompter.messages().last().startsWith(QLatin1String("Error encountered setting your file as wallpaper.")))
      << qPrintable(w.prompter.messages().last());
}

// File > E-mail File: two chosen pictures go to the mail program as reduced
// JPEG copies, which are still there once it has ended.
TEST(TfrmMainDesktop, EmailSendsReducedCopiesThatStay) {
  DesktopWindow w;
  QAction* email = action(w.window, "actEmailFile");
  ASSERT_TRUE(w.window.findChild<QMenuBar*>()->actions().first()->menu()->actions().contains(email));
  EXPECT_EQ(email->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
  w.showPicture(QStringLiteral("a.png"));
  // a.png is current, but both chosen files are sent, which gives the subject "2 Files".
  w.select({QStringLiteral("a.png"), QStringLiteral("c.png")});
  email->trigger();
  const QList<QStringList> runs = w.runs("xdg-email");
  ASSERT_EQ(runs.size(), 1);
  const QStringList& arguments = runs[0];
  // The seven arguments are --utf8, --subject, "2 Files", then --attach and a path for each of the
  // two files.
  ASSERT_EQ(arguments.size(), 7) << qPrintable(arguments.join(u'|'));
  EXPECT_EQ(arguments.mid(0, 3), (QStringList{"--utf8", "--subject", "2 Files"}));
  for (int n : {3, 5}) EXPECT_EQ(arguments[n], QStringLiteral("--attach"));
  const QStringList copies{arguments[4], arguments[6]};
  EXPECT_EQ(QFileInfo(copies[0]).fileName(), QStringLiteral("a.jpg"));
  EXPECT_EQ(QFileInfo(copies[1]).fileName(), QStringLiteral("c.jpg"));
  // Settling lets the window finish after the program has ended; only then are the copies checked
  // to still be there.
  settle();
  for (const QString& copy : copies) {
    const QImage sent(copy);
    EXPECT_EQ(sent.size(), QSize(100, 75)) << qPrintable(copy);
  }
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/a.png"))));
  EXPECT_TRUE(w.prompter.messages().isEmpty()) << qPrintable(w.prompter.messages().join(u'\n'));
}

// The Internet tool bar's address box: a path on disk is shown as a file
// given from outside, each goes into the history (newest first), and Back
// and Next walk through it.
TEST(TfrmMainDesktop, TheAddressBoxShowsFilesAndKeepsItsHistory) {
  DesktopWindow w;
  auto* box = w.window.findChild<QComboBox*>(QStringLiteral("cmbWeb"));
  ASSERT_NE(box, nullptr);
  QToolBar* bar = qobject_cast<QToolBar*>(box->parentWidget());
  ASSERT_NE(bar, nullptr);
  // The box lives in a tool bar that is not visible by default, so the bar is shown before typing
  // into it.
  bar->show();
  const QString a = w.dir.file(QStringLiteral("pics/a.png"));
  const QString c = w.dir.file(QStringLiteral("pics/c.png"));
  for (const QString& path : {a, c}) {
    box->setEditText(path);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // Return in the box loads the path; the wait lasts until the window's current file is exactly
    // that path.
    QTRY_COMPARE_WITH_TIMEOUT(w.window.currentFile(), path, 20000);
  }
  EXPECT_EQ(box->count(), 2);
  // The newest entry, c, sits at index 0.
  EXPECT_EQ(box->itemText(0), c);
  QAction* back = action(w.window, "actWebBack");
  QAction* next = action(w.window, "actWebNext");
  ASSERT_TRUE(back->isEnabled());
  EXPECT_FALSE(next->isEnabled());
  back->trigger();
  QTRY_COMPARE_WITH_TIMEOUT(w.window.currentFile(), a, 20000);
  EXPECT_EQ(box->count(), 2) << "going back adds nothing";
  EXPECT_FALSE(back->isEnabled());
  ASSERT_TRUE(next->isEnabled());
  next->trigger();
  QTRY_COMPARE_WITH_TIMEOUT(w.window.currentFile(), c, 20000);
  // An empty box does nothing.
  box->setEditText(QString());
  // Return on an empty box leaves both the shown file and the history as they were.
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(w.window.currentFile(), c);
  EXPECT_EQ(box->count(), 2);
}
