/*
 * Drives the Options dialog over a TSettings that it fills its widgets from and writes back into
 * on OK. It talks to the user only through a TScriptedPrompter and reaches the rest of the program
 * only through the Hooks callbacks: writing settings, switching the interface, deleting
 * thumbnails, and counting or opening the music list. The tests cover value round-trips and
 * index-to-value mappings, as well as checks that keep the dialog open. They also cover the order
 * in which the follow-ups run and pages added by other modules, whose apply callbacks can veto OK.
 */
#include "app/TdlgOptions.h"
#include "app/TSettingsIo.h"
#include "app/TSettingsTable.h"
#include "platform/TAppFolders.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using Reply = TPrompter::Reply;

// A missing widget is reported with its name as a non-fatal failure, so the remaining checks of
// the test still run.
template <typename T>
T* child(QWidget& dialog, const char* name) {
  T* widget = dialog.findChild<T*>(QLatin1String(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void clickOk(QDialog& dialog) {
  // An empty name matches any object of the type, so this picks the dialog's button box by type
  // alone.
  child<QDialogButtonBox>(dialog, "")->button(QDialogButtonBox::Ok)->click();
}

// Values are compared through their text form for every table entry. noteVisible is compared
// separately.
void expectSameValues(const TSettings& a, const TSettings& b) {
  for (const TSettingEntry& entry : TSettingsTable::entries())
    EXPECT_EQ(TSettingsIo::textOf(entry, a), TSettingsIo::textOf(entry, b)) << entry.name;
  EXPECT_EQ(a.noteVisible, b.noteVisible);
}

// The settings are set away from the defaults, including a cache size that is not in the combo
// list, so OK without edits must copy every awkward value back unchanged and ask nothing.
TEST(TdlgOptions, OkWithoutEditsChangesNothing) {
  TTestDir dir;
  TSettings settings = TSettingsTable::defaults();
  settings.saveLastDirectory = false;
  settings.lastDir = dir.path();
  settings.renameSuffix = QStringLiteral("^old_");
  settings.diskCacheMaxCount = 500;  // not one of the offered sizes
  settings.convertEmailFiles = 300;
  settings.convertEmailSizeX = 1024;
  settings.convertEmailSizeY = 768;
  settings.backgroundColour = QColor(0x20, 0x40, 0x60);
  settings.slideshowMode = QStringLiteral("Random");
  settings.showHiddenFiles = true;
  settings.beepOnAction = false;
  settings.fileSizeDetailLevel = 2;
  settings.zipPassword = QStringLiteral("pw");
  const TSettings before = settings;

  TScriptedPrompter prompter;
  TdlgOptions dialog(settings, prompter);
  EXPECT_EQ(dialog.windowTitle(), "Options");
  clickOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  expectSameValues(settings, before);
  EXPECT_TRUE(prompter.shown().isEmpty());
}

// The ShowHiddenFiles box is labelled "Hide", so it shows the inverse of the setting. false is
// shown ticked, and unticking stores true. The combo indexes map to values: Beeps 1 gives errors
// only, DiskCacheMaxCount 4 gives 9999, SlideshowMode 1 gives "Up", and ConvertEmailFiles 1 gives
// 0. Unticking ConvertEmailSize sets both sizes to -1. writeSettings runs once.
TEST(TdlgOptions, ShowsCurrentValuesAndAppliesEdits) {
  TSettings settings = TSettingsTable::defaults();
  settings.showHiddenFiles = false;
  TScriptedPrompter prompter;
  int writes = 0;
  TdlgOptions::Hooks hooks;
  hooks.writeSettings = [&] { ++writes; };
  TdlgOptions dialog(settings, prompter, hooks);

  auto* hideHidden = child<QCheckBox>(dialog, "ShowHiddenFiles");
  EXPECT_EQ(hideHidden->text(), "Hide 'Hidden' Files");
  EXPECT_TRUE(hideHidden->isChecked());
  hideHidden->setChecked(false);
  child<QComboBox>(dialog, "Beeps")->setCurrentIndex(1);
  child<QComboBox>(dialog, "DiskCacheMaxCount")->setCurrentIndex(4);
  child<QComboBox>(dialog, "SlideshowMode")->setCurrentIndex(1);
  child<QLineEdit>(dialog, "FalseExtension")->setText(QStringLiteral(".pkd"));
  child<QComboBox>(dialog, "ConvertEmailFiles")->setCurrentIndex(1);
  child<QCheckBox>(dialog, "ConvertEmailSize")->setChecked(false);
  child<QRadioButton>(dialog, "BackgroundColour1")->setChecked(true);
  clickOk(dialog);

  EXPECT_TRUE(settings.showHiddenFiles);
  EXPECT_TRUE(settings.beepOnError);
  EXPECT_FALSE(settings.beepOnAction);
  EXPECT_EQ(settings.diskCacheMaxCount, 9999);
  EXPECT_EQ(settings.slideshowMode, "Up");
  EXPECT_EQ(settings.falseExtension, ".pkd");
  EXPECT_EQ(settings.convertEmailFiles, 0);
  EXPECT_EQ(settings.convertEmailSizeX, -1);
  EXPECT_EQ(settings.convertEmailSizeY, -1);
  EXPECT_EQ(settings.backgroundColour, TdlgOptions::grayBackground());
  EXPECT_EQ(writes, 1);
}

// Ticking music with an empty list asks a question. Yes opens the list through the hook and
// returns false with nothing applied, so confirmDragDrop stays at its default. No accepts the
// dialog, but music stays off while the other edits are applied.
TEST(TdlgOptions, BackgroundMusicWithAnEmptyList) {
  for (const Reply answer : {Reply::Yes, Reply::No}) {
    TSettings settings = TSettingsTable::defaults();
    TScriptedPrompter prompter;
    prompter.expect(QStringLiteral("have not selected any files to play"), answer);
    int opened = 0;
    TdlgOptions::Hooks hooks;
    hooks.backgroundMusicCount = [] { return 0; };
    hooks.openBackgroundMusicList = [&] { ++opened; };
    TdlgOptions dialog(settings, prompter, hooks);
    child<QCheckBox>(dialog, "BGMusicEnabled")->setChecked(true);
    child<QCheckBox>(dialog, "ConfirmDragDrop")->setChecked(false);

    EXPECT_EQ(dialog.applyAndAccept(), answer == Reply::No);
    if (answer == Reply::Yes) {
      // The dialog stays open on the music list, nothing applied yet.
      EXPECT_EQ(opened, 1);
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(settings.confirmDragDrop);
    } else {
      EXPECT_EQ(opened, 0);
      EXPECT_FALSE(settings.bgMusicEnabled);
      EXPECT_FALSE(settings.confirmDragDrop);
    }
  }
}

// A count above zero means the tick is taken without any question.
TEST(TdlgOptions, BackgroundMusicWithFilesIsNotQuestioned) {
  TSettings settings = TSettingsTable::defaults();
  TScriptedPrompter prompter;
  TdlgOptions::Hooks hooks;
  hooks.backgroundMusicCount = [] { return 3; };
  TdlgOptions dialog(settings, prompter, hooks);
  child<QCheckBox>(dialog, "BGMusicEnabled")->setChecked(true);
  EXPECT_TRUE(dialog.applyAndAccept());
  EXPECT_TRUE(settings.bgMusicEnabled);
}

struct StartFolderCase {
  int choice;          // 0 remember, 1 default to.., 2 pictures
  const char* folder;  // relative to a test folder; null: a folder that does not exist
  bool accepted;
};

// Each case starts with saveLastDirectory opposite to the expected result so that the change
// shows. Choice 1 with a missing folder is refused with a message and lastDir stays "/old/".
// Choice 1 with "start" stores the typed path. Choice 2 stores the pictures folder even though
// LastDir names a missing folder. Choice 0 only turns remembering on.
TEST(TdlgOptions, FoldersModeStartupDirectory) {
  TTestDir dir;
  TestFiles::write(dir.file(QStringLiteral("start/keep.txt")), "x");
  const StartFolderCase cases[] = {
      {1, nullptr, false}, {1, "start", true}, {2, nullptr, true}, {0, nullptr, true}};
  for (const StartFolderCase& c : cases) {
    TSettings settings = TSettingsTable::defaults();
    settings.lastDir = QStringLiteral("/old/");
    settings.saveLastDirectory = c.choice != 0;
    TScriptedPrompter prompter;
    TdlgOptions dialog(settings, prompter);
    // Builds the names StartFolder0 to StartFolder2 from the choice.
    child<QRadioButton>(dialog, QStringLiteral("StartFolder%1").arg(c.choice).toLatin1().constData())
        ->setChecked(true);
    const QString folder =
        c.folder != nullptr ? dir.file(QLatin1String(c.folder)) : dir.file(QStringLiteral("gone"));
    child<QLineEdit>(dialog, "LastDir")->setText(folder);

    EXPECT_EQ(dialog.applyAndAccept(), c.accepted) << c.choice;
    if (!c.accepted) {
      EXPECT_EQ(prompter.messages(),
                QStringList{
                    "The folder that you have entered as the default folder for Browse mode is not valid."});
      EXPECT_EQ(settings.lastDir, "/old/");
    } else if (c.choice == 0) {
      EXPECT_TRUE(settings.saveLastDirectory);
    } else {
      EXPECT_FALSE(settings.saveLastDirectory);
      EXPECT_EQ(settings.lastDir, c.choice == 1 ? folder : TAppFolders::pictures());
    }
  }
}

// A leading caret marks a suffix placed before the name. For example "^x_" ticks Before and shows
// "x_", and typing "old_" stores "^old_". Suffixes placed after are stored as typed, and an empty
// one shows After.
TEST(TdlgOptions, RenameSuffixBeforeTheNameGetsACaret) {
  const struct {
    const char* stored;
    int place;  // 0 before, 1 after
    const char* shownText;
    const char* typed;
    const char* expected;
  } cases[] = {{"^x_", 0, "x_", "old_", "^old_"}, {"_x", 1, "_x", "_copy", "_copy"}, {"", 1, "", "", ""}};
  for (const auto& c : cases) {
    TSettings settings = TSettingsTable::defaults();
    settings.renameSuffix = QLatin1String(c.stored);
    TScriptedPrompter prompter;
    TdlgOptions dialog(settings, prompter);
    EXPECT_TRUE(child<QRadioButton>(dialog, c.place == 0 ? "RenamePlace0" : "RenamePlace1")->isChecked())
        << c.stored;
    auto* text = child<QLineEdit>(dialog, "RenameSuffix");
    EXPECT_EQ(text->text(), QLatin1String(c.shownText));
    text->setText(QLatin1String(c.typed));
    clickOk(dialog);
    EXPECT_EQ(settings.renameSuffix, QLatin1String(c.expected));
  }
  // Choosing Before on default settings adds the caret and keeps the trailing space: "new "
  // becomes "^new ".
  TSettings settings = TSettingsTable::defaults();
  TScriptedPrompter prompter;
  TdlgOptions dialog(settings, prompter);
  child<QRadioButton>(dialog, "RenamePlace0")->setChecked(true);
  child<QLineEdit>(dialog, "RenameSuffix")->setText(QStringLiteral("new "));
  clickOk(dialog);
  EXPECT_EQ(settings.renameSuffix, "^new ");
}

// Starting at thumbnail setting 2 and choosing index 0 asks whether to delete the thumbnails. The
// setting is stored whatever the answer. Only Ok runs the deletion, and it runs between the
// interface switch and the final write. The sharing change only shows a restart message.
TEST(TdlgOptions, InterfaceSharingAndThumbnailChangesRunTheirFollowUps) {
  for (const Reply answer : {Reply::Ok, Reply::Cancel}) {
    TSettings settings = TSettingsTable::defaults();
    settings.dbThumbSetting = 2;
    TScriptedPrompter prompter;
    prompter.expect(QStringLiteral("delete all the thumbnails"), answer);
    QStringList calls;
    TdlgOptions::Hooks hooks;
    hooks.switchInterface = [&](bool simple) { calls << (simple ? "simple" : "standard"); };
    hooks.deleteCatalogThumbnails = [&] { calls << "delete thumbnails"; };
    hooks.writeSettings = [&] { calls << "write"; };
    TdlgOptions dialog(settings, prompter, hooks);
    child<QCheckBox>(dialog, "SimpleUserInteface")->setChecked(true);
    child<QCheckBox>(dialog, "TableSharing")->setChecked(true);
    child<QComboBox>(dialog, "DBThumbSetting")->setCurrentIndex(0);
    clickOk(dialog);

    EXPECT_TRUE(settings.simpleUserInterface);
    EXPECT_TRUE(settings.tableSharing);
    EXPECT_EQ(settings.dbThumbSetting, 0);
    EXPECT_EQ(prompter.messages(),
              QStringList{"Changes to Database sharing will not take effect until you restart "
                          "Tallyframe Manager"});
    const QStringList expected = answer == Reply::Ok ? QStringList{"simple", "delete thumbnails", "write"}
                                                     : QStringList{"simple", "write"};
    EXPECT_EQ(calls, expected);
  }
}

// A file that holds text instead of an image produces an error message, but the dialog is still
// accepted.
TEST(TdlgOptions, UnreadableBackgroundPictureIsReported) {
  TTestDir dir;
  TestFiles::write(dir.file(QStringLiteral("bg.png")), "not a picture");
  TSettings settings = TSettingsTable::defaults();
  TScriptedPrompter prompter;
  TdlgOptions dialog(settings, prompter);
  child<QLineEdit>(dialog, "BackgroundImage")->setText(dir.file(QStringLiteral("bg.png")));
  clickOk(dialog);
  EXPECT_EQ(prompter.messages(), QStringList{"Error loading your background file!"});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Flag 3 starts false so that the array starts mixed. Hide sets every flag false, Show sets every
// flag true, and each click shows one message.
TEST(TdlgOptions, UsageTipButtonsSetEveryFlag) {
  TSettings settings = TSettingsTable::defaults();
  settings.noteVisible[3] = false;
  TScriptedPrompter prompter;
  TdlgOptions dialog(settings, prompter);
  child<QPushButton>(dialog, "btnHideAllTips")->click();
  EXPECT_EQ(std::count(settings.noteVisible.begin(), settings.noteVisible.end(), true), 0);
  child<QPushButton>(dialog, "btnShowAllTips")->click();
  EXPECT_EQ(std::count(settings.noteVisible.begin(), settings.noteVisible.end(), false), 0);
  EXPECT_EQ(prompter.messages().size(), 2);
}

// showPage fails for a title that has not been added. After addPage, it makes that widget the
// current page of the stack.
TEST(TdlgOptions, AnotherModuleCanAddItsPage) {
  TSettings settings = TSettingsTable::defaults();
  TScriptedPrompter prompter;
  TdlgOptions dialog(settings, prompter);
  EXPECT_FALSE(dialog.showPage(QStringLiteral("Database Settings")));
  auto* page = new QLabel(QStringLiteral("catalog"));
  dialog.addPage(page, QStringLiteral("Database Settings"));
  EXPECT_TRUE(dialog.showPage(QStringLiteral("Database Settings")));
  EXPECT_EQ(dialog.findChild<QStackedWidget*>()->currentWidget(), page);
}

// The page's apply callback runs on every applyAndAccept. When it returns false the dialog stays
// open and writeSettings is not called; when it returns true the settings are written once.
TEST(TdlgOptions, AddedPageIsAppliedOnOkAndCanKeepTheDialogOpen) {
  TSettings settings = TSettingsTable::defaults();
  TScriptedPrompter prompter;
  int written = 0;
  TdlgOptions::Hooks hooks;
  hooks.writeSettings = [&] { ++written; };
  TdlgOptions dialog(settings, prompter, hooks);
  bool accept = false;
  int applied = 0;
  dialog.addPage(new QLabel(QStringLiteral("catalog")), QStringLiteral("Database Settings"), [&] {
    ++applied;
    return accept;
  });
  // A page that refuses its values keeps the dialog open and nothing is written.
  EXPECT_FALSE(dialog.applyAndAccept());
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(written, 0);
  accept = true;
  EXPECT_TRUE(dialog.applyAndAccept());
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(written, 1);
}

}  // namespace
