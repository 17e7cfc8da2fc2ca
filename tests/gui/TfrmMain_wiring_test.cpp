// The real main window as a user reaches it: every signal of the catalog has
// a listener, every menu can be worked by keyboard, every tool bar has its
// switch and its icons, and the Options follow-ups change the window.
// Before any Qt header: the settings table's page names meet X11's.
#include "app/TSettingsTable.h"

#include "AttachedWindow.h"
#include "app/TdlgOptions.h"
#include "formats/TdlgFormats.h"
#include "intake/TdlgAddDir.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QToolBar>

#include <functional>
#include <map>

namespace {


// Looks the action up by object name anywhere below the window and returns null when no child has
// that name, so callers either check the result or rely on the name existing.
QAction* action(QWidget& window, const char* name) {
  return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Takes the character after the first '&' and upper-cases it. It gives a null QChar when there is
// no '&', when the '&' is the last character, or when the first one starts a literal "&&". For
// example "&Re-open" gives 'R', while "Save && &Quit" gives null because only the first '&' is
// looked at.
QChar accessKey(const QString& text) {
  const qsizetype at = text.indexOf(u'&');
  return at >= 0 && at + 1 < text.size() && text[at + 1] != u'&' ? text[at + 1].toUpper() : QChar();
}

// Every menu below bar, recursively, with its path for messages.
void walk(QMenu* menu, const QString& path, const std::function<void(QMenu*, const QString&)>& visit) {
  // The menu itself is visited before its submenus, so the top menu of each branch is checked as
  // well; submenu paths join the item texts with '|'.
  visit(menu, path);
  for (QAction* item : menu->actions())
    if (item->menu()) walk(item->menu(), path + u'|' + item->text(), visit);
}

}  // namespace

// The loop starts at methodOffset, so only signals declared by TdmCatalogData are checked, not the
// ones it inherits from QObject. Each of them must have at least one connection once the window is
// attached. Counting them stops the test from passing silently if the meta-object had no signals
// at all.
TEST(TfrmMainWiring, EveryCatalogSignalHasAReceiverInTheWindow) {
  AttachedWindow w;
  const QMetaObject& meta = TdmCatalogData::staticMetaObject;
  int signalCount = 0;
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod method = meta.method(i);
    if (method.methodType() != QMetaMethod::Signal) continue;
    ++signalCount;
    EXPECT_TRUE(w.catalog.isSignalConnected(method)) << "nobody hears " << method.methodSignature().toStdString();
  }
  EXPECT_GT(signalCount, 0);
}

// Access keys only have to be unique at one level: among the menu-bar titles, and separately among
// the items of each single menu. Shortcuts, by contrast, must be unique across every action in the
// window, and none may equal Alt plus a menu-bar letter.
TEST(TfrmMainWiring, NoMenuRepeatsAnAccessKeyOrAShortcut) {
  AttachedWindow w;
  QSet<QChar> barKeys;
  for (QAction* top : w.window.menuBar()->actions()) {
    const QChar key = accessKey(top->text());
    // A title without an access key would leave barKeys incomplete for the shortcut check below,
    // so the test stops there instead of going on.
    ASSERT_FALSE(key.isNull()) << top->text().toStdString() << " has no access key";
    EXPECT_FALSE(barKeys.contains(key)) << "Alt+" << QString(key).toStdString() << " opens two menus";
    barKeys.insert(key);
    // Each visited menu gets a fresh map, so the same letter used in two different menus is
    // allowed. Items without an '&' are skipped.
    walk(top->menu(), top->text(), [](QMenu* menu, const QString& path) {
      std::map<QChar, QString> seen;
      for (QAction* item : menu->actions()) {
        const QChar letter = accessKey(item->text());
        if (letter.isNull()) continue;
        // emplace keeps the first text stored for a letter. When fresh is false, `at` points at
        // that earlier item, so the message can name both items.
        const auto [at, fresh] = seen.emplace(letter, item->text());
        EXPECT_TRUE(fresh) << path.toStdString() << ": " << at->second.toStdString() << " and "
                           << item->text().toStdString() << " share &" << QString(letter).toStdString();
      }
    });
  }
  // Shortcuts are keyed by their text form, and every alternate shortcut of an action is counted,
  // not only the first one.
  std::map<QString, QString> shortcuts;
  for (QAction* item : w.window.findChildren<QAction*>()) {
    for (const QKeySequence& key : item->shortcuts()) {
      const QString text = key.toString();
      const auto [at, fresh] = shortcuts.emplace(text, item->text());
      EXPECT_TRUE(fresh) << text.toStdString() << " is bound to " << at->second.toStdString() << " and "
                         << item->text().toStdString();
      // barKeys hold upper-case letters, so for example 'F' is compared against "Alt+F".
      for (const QChar barKey : barKeys)
        EXPECT_NE(key, QKeySequence(QStringLiteral("Alt+") + barKey))
            << item->text().toStdString() << " takes the key of a menu";
    }
  }
}

// The theme is cleared before AttachedWindow is built, so the icons the window creates cannot come
// from a system icon theme.
TEST(TfrmMainWiring, SeventeenToolbarSwitchesAndIconsWithoutATheme) {
  // A bare system: no icon theme at all.
  QIcon::setThemeSearchPaths({});
  QIcon::setThemeName(QStringLiteral("none"));
  AttachedWindow w;
  const auto& entries = TSettingsTable::toolbars();
  // Switch n must carry the name of toolbar entry n in the settings table, so the switches and the
  // table have to stay in the same order.
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    QAction* item = w.window.toolbarSwitch(n);
    ASSERT_NE(item, nullptr) << n;
    EXPECT_EQ(item->text(), QLatin1String(entries[static_cast<size_t>(n)].name));
    EXPECT_TRUE(item->isCheckable());
  }
  QToolBar* main = w.window.toolbar(0);
  ASSERT_NE(main, nullptr);
  ASSERT_FALSE(main->actions().isEmpty());
  // A null 22x22 pixmap means the icon has no usable image, so the button would show no picture.
  for (QAction* item : main->actions())
    EXPECT_FALSE(item->icon().pixmap(22, 22).isNull()) << item->text().toStdString() << " has no icon";

  // A switch hides its bar; Reset Settings (asked and agreed) brings it back.
  ASSERT_TRUE(main->isVisible());
  // Triggering the checkable switch unchecks it, which hides toolbar 0.
  w.window.toolbarSwitch(0)->trigger();
  EXPECT_FALSE(main->isVisible());
  // The reset asks first. pending() being 0 afterwards shows that the scripted question was
  // actually asked and answered.
  w.prompter.expect(QStringLiteral("Are you sure you want to reset all your view settings?"), TPrompter::Reply::Yes);
  w.window.resetSettingsCommand();
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(w.window.toolbarSwitch(0)->isChecked());
  EXPECT_EQ(w.prompter.pending(), 0);
}

// The loop goes to the simple interface first and then back. Because the box must start opposite
// to the target in each round, the window has to begin in the standard interface.
TEST(TfrmMainWiring, OptionsSwitchTheSimplifiedInterfaceInTheMenus) {
  AttachedWindow w;
  QAction* manage = action(w.window, "actManageDatabases");
  QAction* toolbars = action(w.window, "mnuToolbars");
  ASSERT_TRUE(manage && toolbars);
  ASSERT_TRUE(manage->isVisible());
  for (const bool simple : {true, false}) {
    // The callback is registered before the action is triggered, because it is what works the
    // dialog that the trigger opens.
    whenModal([simple](QWidget* modal) {
      auto* options = qobject_cast<TdlgOptions*>(modal);
      ASSERT_NE(options, nullptr);
      const TdlgOptions::Hooks& hooks = options->hooks();
      EXPECT_TRUE(hooks.backgroundMusicCount && hooks.openBackgroundMusicList && hooks.switchInterface &&
                  hooks.deleteCatalogThumbnails && hooks.writeSettings)
          << "every follow-up of Options reaches the window";
      // The object name is spelt exactly as the dialog sets it.
      auto* box = options->findChild<QCheckBox*>(QStringLiteral("SimpleUserInteface"));
      ASSERT_NE(box, nullptr);
      EXPECT_NE(box->isChecked(), simple);
      box->setChecked(simple);
      EXPECT_TRUE(options->applyAndAccept());
    });
    action(w.window, "actOptions")->trigger();
    EXPECT_EQ(w.window.simpleUser(), simple);
    EXPECT_EQ(manage->isVisible(), !simple) << "Manage Databases follows the interface";
    EXPECT_EQ(toolbars->isVisible(), !simple);
  }
}

// Inside the wizard's callback a second callback is registered before Edit Formats.. is clicked,
// so the formats dialog opened from inside the wizard is caught, recorded and closed.
TEST(TfrmMainWiring, WizardFromTheMenuReachesTheFormatEditor) {
  AttachedWindow w;
  bool editorOpened = false;
  whenModal([&editorOpened](QWidget* modal) {
    auto* wizard = qobject_cast<TdlgAddDir*>(modal);
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->hasEditors()) << "the keyword and format editors are reachable";
    EXPECT_GT(wizard->placesList()->count(), 1) << "Home and the whole computer at least";
    EXPECT_EQ(wizard->placesList()->item(0)->text(), QStringLiteral("Home"));
    wizard->setStartFolder(QDir::homePath());
    wizard->nextButton()->click();
    whenModal([&editorOpened](QWidget* editor) {
      editorOpened = qobject_cast<TdlgFormats*>(editor) != nullptr;
      editor->close();
    });
    // Matches the button text exactly, including its two dots.
    for (QPushButton* button : wizard->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Edit Formats..")) button->click();
    // Rejecting the wizard ends it, so the trigger below returns and the flag can be checked.
    wizard->reject();
  });
  action(w.window, "actAddFilesWizard")->trigger();
  EXPECT_TRUE(editorOpened);
}

// The Database tab is made current before the second catalog is created, and settle() lets the
// window react to the change before the caption is read.
TEST(TfrmMainWiring, CaptionAndReopenFollowASecondCatalog) {
  AttachedWindow w;
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  ASSERT_TRUE(w.catalog.createDatabase(w.dir.file(QStringLiteral("second/")), QStringLiteral("Second"), false));
  settle();
  EXPECT_TRUE(w.window.windowTitle().startsWith(QStringLiteral("Q8 - Search on Database: Second ("))) << w.window.windowTitle().toStdString();
  QMenu* reopen = nullptr;
  for (QMenu* menu : w.window.findChildren<QMenu*>())
    if (menu->title() == QStringLiteral("&Re-open")) reopen = menu;
  ASSERT_NE(reopen, nullptr);
  // Two entries: the catalog AttachedWindow opened and "Second".
  EXPECT_EQ(reopen->actions().size(), 2);
  EXPECT_TRUE(reopen->isEnabled()) << "two known catalogs: the other one can be re-opened";
}

TEST(TfrmMainWiring, AdvisoryNoteComesOnceAndCanBeSwitchedOff) {
  AttachedWindow w;
  int shown = 0;
  // The callback ticks the note's check box and accepts, which both counts the showing and
  // switches note 39 off.
  const auto answer = [&shown](QWidget* modal) {
    ++shown;
    EXPECT_EQ(modal->objectName(), QStringLiteral("dlgAdvisoryNote"));
    modal->findChild<QCheckBox*>()->setChecked(true);
    static_cast<QDialog*>(modal)->accept();
  };
  whenModal(answer);
  w.window.requestNote(39);
  settle();
  EXPECT_EQ(shown, 1);
  w.window.requestNote(39);
  settle();
  // The second request for note 39 in the same run shows nothing, so the count stays at 1.
  EXPECT_EQ(shown, 1) << "once a run";
  EXPECT_FALSE(w.window.settings().noteVisible[39]) << "and never again when ticked";
}

TEST(TfrmMainWiring, CatalogViewFollowsChangesAndOptimiseReportsWhenDone) {
  AttachedWindow w;
  auto* summary = w.window.findChild<QLabel*>(QStringLiteral("lblCatalogSummary"));
  ASSERT_NE(summary, nullptr);
  // The label counts files and source folders.
  EXPECT_EQ(summary->text(), QStringLiteral("0 files in 0 source folders"));
  w.picture(QStringLiteral("a.png"));
  ASSERT_TRUE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))) >= 0);
  // insertpath adds only a folder record, so the file count stays 0 while the folder count becomes
  // 1. This shows the label follows folder changes.
  EXPECT_EQ(summary->text(), QStringLiteral("0 files in 1 source folders")) << "folder records changed";

  // The question is scripted to Yes. The last message then reports the outcome of optimising.
  w.prompter.expect(QStringLiteral("Do you want to optimize your database"), TPrompter::Reply::Yes);
  for (QAction* item : w.window.findChildren<QAction*>())
    if (item->text() == QStringLiteral("&Optimise Database")) item->trigger();
  ASSERT_FALSE(w.prompter.messages().isEmpty());
  EXPECT_TRUE(w.prompter.messages().last().startsWith(QStringLiteral("Your database has been optimised: ")))
      << w.prompter.messages().last().toStdString();
}
