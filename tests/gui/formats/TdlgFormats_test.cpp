/*
 * Drives the Formats dialog, its Choose Formats chooser and the association chooser with a
 * scripted prompter and a registry from registry(), checking both what the controls show and what
 * reaches the registry. Edits in TdlgFormats stay in its controls until applyAndAccept, which
 * writes them or refuses, while reject and destruction leave the registry alone. The dialogs and
 * choosers read their known formats from kKnown. itemOf finds a chooser row by its pattern.
 * whenModal hands a test the chooser that chooseFormats opens so it can check and close it, and
 * the association tests rewrite the user's mimeapps.list.
 */
#include "formats/TdlgFormats.h"
#include "AttachedWindow.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"
#include "formats/TdlgChooseFormat.h"

#include "formats/TFormatFile.h"
#include "formats/TFormatRegistry.h"
#include "platform/TAssociations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A registry with pictures and texts on, and an editor for pictures.
TFormatRegistry registry() {
  // Only Image and Text are switched on here, which is why Sound, Video and Other start unchecked
  // in the tests.
  TFormatRegistry formats;
  TFormatRecord image = TFormatRecord::defaults(VKLType::Image);
  image.extensions = QStringLiteral("*.jpg;*.png;");
  image.editor = QStringLiteral("/usr/bin/my-editor");
  formats.setFormatRecord(VKLType::Image, image);
  TFormatRecord text = TFormatRecord::defaults(VKLType::Text);
  text.extensions = QStringLiteral("*.txt;");
  formats.setFormatRecord(VKLType::Text, text);
  return formats;
}

// A format file from elsewhere: other picture types and another editor.
QString foreignFile(const TTestDir& dir) {
  const QString path = dir.file(QStringLiteral("other.fmt"));
  // Only pictures are named, with an editor unknown to registry(), so loading it raises one
  // question.
  TestFiles::write(path, "[Formats]\nImageFormat=*.gif;*.tif;#3#4#0#/tmp/unknown-tool\n");
  return path;
}

// The chooser rows, their descriptions and the *.doc info text all come from this file.
const QString kKnown = QStringLiteral(TF_DATA_DIR "/formats.sdl");

// The item of a pattern in a chooser's list.
QTreeWidgetItem* itemOf(const TdlgChooseFormat& chooser, const QString& pattern) {
  // Rows are matched on the pattern stored under Qt::UserRole, not on the shown text, which
  // carries a description. A null return means no row holds that pattern.
  for (int n = 0; n < chooser.list()->topLevelItemCount(); ++n)
    if (chooser.list()->topLevelItem(n)->data(0, Qt::UserRole).toString() == pattern)
      return chooser.list()->topLevelItem(n);
  return nullptr;
}

}  // namespace

// The controls show the records; OK writes what they then show, Cancel nothing.
TEST(TdlgFormats, OkTakesBoxesActionsStorageAndFalseExtensionCancelKeepsThem) {
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  {
    // The constructor fills the controls from the registry: Image was set by registry() and Sound
    // was not, so Sound's box is clear and its controls are greyed.
    TdlgFormats dialog(formats, prompter, nullptr, kKnown);
    EXPECT_TRUE(dialog.categoryBox(VKLType::Image)->isChecked());
    EXPECT_FALSE(dialog.categoryBox(VKLType::Sound)->isChecked());
    EXPECT_FALSE(dialog.storageList(VKLType::Sound)->isEnabled()) << "a category switched off is greyed";
    EXPECT_EQ(dialog.singleClickList(VKLType::Image)->count(), 4);
    EXPECT_EQ(dialog.doubleClickList(VKLType::Image)->count(), 5);
    EXPECT_EQ(dialog.doubleClickList(VKLType::Sound)->count(), 4);
    EXPECT_EQ(dialog.singleClickList(VKLType::Custom)->count(), 3);
    EXPECT_EQ(dialog.storageList(VKLType::Image)->count(), 4) << "pictures may get a false extension";
    EXPECT_EQ(dialog.storageList(VKLType::Text)->count(), 3);
    EXPECT_EQ(dialog.storageList(VKLType::Image)->currentIndex(), 1) << "storage 0 shows as its index + 1";
    EXPECT_EQ(dialog.falseExtensionList()->currentText(), QStringLiteral(".vkl"));
    dialog.categoryBox(VKLType::Text)->setChecked(false);
    dialog.doubleClickList(VKLType::Image)->setCurrentIndex(TFormatRecord::kActionEditor);
    // The edits above are made and then thrown away, so the Text extensions and the Image
    // double-click action must stay as registry() set them.
    dialog.reject();
  }
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Text).extensions, QStringLiteral("*.txt;"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).doubleClickAction, TFormatRecord::kActionFullScreen);

  TdlgFormats dialog(formats, prompter, nullptr, kKnown);
  // Unchecking a category greys its editor field at once, before OK.
  dialog.categoryBox(VKLType::Text)->setChecked(false);
  EXPECT_FALSE(dialog.editorEdit(VKLType::Text)->isEnabled());
  // Other was off; once checked and accepted, it is stored with *.* as its extensions.
  dialog.categoryBox(VKLType::Other)->setChecked(true);
  dialog.singleClickList(VKLType::Image)->setCurrentIndex(TFormatRecord::kActionDefaultProgram);
  dialog.doubleClickList(VKLType::Image)->setCurrentIndex(TFormatRecord::kActionEditor);
  // Index 0 sits before storage 0, since each storage shows at its index plus one, and OK turns it
  // into kStorageNone.
  dialog.storageList(VKLType::Image)->setCurrentIndex(0);
  dialog.falseExtensionList()->setCurrentIndex(dialog.falseExtensionList()->findText(QStringLiteral(".xxx")));
  // The spaces around the path are trimmed when OK writes it.
  dialog.editorEdit(VKLType::Image)->setText(QStringLiteral(" /usr/bin/other-editor "));
  ASSERT_TRUE(dialog.applyAndAccept());
  const TFormatRecord image = formats.GetFormatRecordbyVKLType(VKLType::Image);
  EXPECT_EQ(image.extensions, QStringLiteral("*.jpg;*.png;"));
  EXPECT_EQ(image.singleClickAction, TFormatRecord::kActionDefaultProgram);
  EXPECT_EQ(image.doubleClickAction, TFormatRecord::kActionEditor);
  EXPECT_EQ(image.defaultStorage, TFormatRecord::kStorageNone);
  EXPECT_EQ(image.editor, QStringLiteral("/usr/bin/other-editor"));
  EXPECT_EQ(formats.falseExtension(), QStringLiteral(".xxx"));
  // The unchecked Text category is stored with no extensions.
  EXPECT_TRUE(formats.GetFormatRecordbyVKLType(VKLType::Text).extensions.isEmpty());
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Other).extensions, QStringLiteral("*.*"));
}

TEST(TdlgFormats, OkWithNoCategoryStaysOpenAndABoxCheckedAgainGetsTheKnownFormats) {
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  TdlgFormats dialog(formats, prompter, nullptr, kKnown);
  for (VKLType category : {VKLType::Image, VKLType::Text}) dialog.categoryBox(category)->setChecked(false);
  // With every category unchecked, OK refuses, shows exactly one message and leaves the registry
  // as it was.
  EXPECT_FALSE(dialog.applyAndAccept());
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages().first(), QStringLiteral("You have not selected any formats for Q8 to support!"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, QStringLiteral("*.jpg;*.png;"));

  EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.jpg;*.png;")) << "a field kept is not refilled";
  // Checking a category again keeps text its field still holds; only an empty field is filled from
  // the known formats, as Sound shows next.
  dialog.categoryBox(VKLType::Image)->setChecked(true);
  EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.jpg;*.png;"));
  ASSERT_TRUE(dialog.extensionsEdit(VKLType::Sound)->text().isEmpty());
  dialog.categoryBox(VKLType::Sound)->setChecked(true);
  EXPECT_TRUE(dialog.extensionsEdit(VKLType::Sound)->text().contains(QStringLiteral("*.mp3;")));
  ASSERT_TRUE(dialog.applyAndAccept());
  // Sound's filled-in list reaches the registry on OK; *.wav comes from the known formats, because
  // registry() gave Sound nothing.
  EXPECT_TRUE(formats.GetFormatRecordbyVKLType(VKLType::Sound).extensions.contains(QStringLiteral("*.wav;")));
}

// "Select..." opens Choose Formats over the known formats of the category;
// OK writes the checked patterns back in list order.
TEST(TdlgFormats, SelectEditsTheFieldThroughChooseFormats) {
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  TdlgFormats dialog(formats, prompter, nullptr, kKnown);
  // *.mine is not in the known list, so the chooser has to keep it as a row of its own.
  dialog.extensionsEdit(VKLType::Image)->setText(QStringLiteral("*.png;*.mine;"));
  bool seen = false;
  // The callback runs when chooseFormats opens its modal chooser. A failed ASSERT inside it ends
  // only the callback, so seen is checked afterwards to prove the checks ran.
  whenModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<TdlgChooseFormat*>(modal);
    ASSERT_NE(chooser, nullptr);
    seen = true;
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Choose Formats"));
    EXPECT_FALSE(chooser->addButton()->isVisibleTo(chooser)) << "pictures are what the build reads";
    QTreeWidgetItem* png = itemOf(*chooser, QStringLiteral("*.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->text(0), QStringLiteral("Portable Network Graphics (*.png)"));
    EXPECT_EQ(png->checkState(0), Qt::Checked);
    QTreeWidgetItem* mine = chooser->list()->topLevelItem(chooser->list()->topLevelItemCount() - 1);
    EXPECT_EQ(mine->text(0), QStringLiteral("*.MINE Files")) << "a user's own pattern stays, at the end";
    EXPECT_EQ(mine->checkState(0), Qt::Checked);
    EXPECT_EQ(itemOf(*chooser, QStringLiteral("*.gif"))->checkState(0), Qt::Unchecked);
    // Checking gif and unchecking png gives a field in list order: known rows first, then the
    // user's *.mine.
    itemOf(*chooser, QStringLiteral("*.gif"))->setCheckState(0, Qt::Checked);
    png->setCheckState(0, Qt::Unchecked);
    chooser->accept();
  });
  // chooseFormats returns true only when the chooser is accepted, and only then rewrites the
  // field.
  ASSERT_TRUE(dialog.chooseFormats(VKLType::Image));
  ASSERT_TRUE(seen);
  EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.gif;*.mine;"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, QStringLiteral("*.jpg;*.png;"))
      << "the registry waits for OK";

  whenModal([](QWidget* modal) {
    auto* chooser = qobject_cast<TdlgChooseFormat*>(modal);
    ASSERT_NE(chooser, nullptr);
    // allButton checks every row, but reject discards that, so chooseFormats returns false and the
    // field is kept.
    chooser->allButton()->click();
    chooser->reject();
  });
  EXPECT_FALSE(dialog.chooseFormats(VKLType::Image)) << "Cancel keeps the field";
  EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.gif;*.mine;"));
}

TEST(TdlgChooseFormat, AddTakesOneExtensionAndRefusesTheRest) {
  struct Case {
    const char* typed;
    const char* added;  // empty: nothing added
    bool refused;
  };
  // Each case gives the typed text, the pattern expected in the list, and whether a refusal
  // message appears. Spaces, a leading *. or ., a trailing ; or , and capitals are dropped, so "
  // *.XYZ; " becomes *.xyz. Empty input adds nothing and shows no message. A wildcard, a second
  // dot, an empty extension, a # or eleven letters are refused.
  const Case cases[] = {
      {"abc", "*.abc", false},     {" *.XYZ; ", "*.xyz", false}, {".raw,", "*.raw", false},
      {"", "", false},             {"*.a*b", "", true},          {"a.b.c", "", true},
      {"*.", "", true},            {"a#b", "", true},            {"abcdefghijk", "", true},
      {"*.mp3", "*.mp3", false},
  };
  TKnownFormatList known;
  TScriptedPrompter prompter;
  // *.mp3; is passed as the extensions the player reads, as in the red-row test below.
  ASSERT_TRUE(known.read(kKnown, prompter, QStringLiteral("*.mp3;")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh chooser for each case, with only *.wav checked, so every case starts from the same
    // list and pattern string.
    TdlgChooseFormat chooser(TdlgChooseFormat::Mode::Formats, VKLType::Sound, prompter);
    chooser.showFormats(known, QStringLiteral("*.wav;"));
    ASSERT_TRUE(chooser.addButton()->isVisibleTo(&chooser));
    const int before = chooser.list()->topLevelItemCount();
    const qsizetype messages = prompter.messages().size();
    // The scripted reply is what the user types into the extension prompt.
    prompter.expectText(QStringLiteral("Please enter the extension to add (e.g. *.ABC)"), QString::fromLatin1(c.typed));
    // addFormat returns true only when a pattern ends up checked; a case with an empty added
    // string expects false.
    EXPECT_EQ(chooser.addFormat(), *c.added != 0);
    EXPECT_EQ(prompter.messages().size() > messages, c.refused);
    if (c.refused) {
      EXPECT_EQ(prompter.messages().last(), QStringLiteral("You did not enter a valid file extension!"));
    }
    QString expected = QStringLiteral("*.wav;");
    if (*c.added) {
      expected += QString::fromLatin1(c.added) + u';';
      // A known format is checked where it stands, a new one appended.
      const bool listed = QLatin1String(c.added) == QLatin1String("*.mp3");
      EXPECT_EQ(chooser.list()->topLevelItemCount(), before + (listed ? 0 : 1));
      if (listed) expected = QStringLiteral("*.mp3;*.wav;");
    }
    EXPECT_EQ(chooser.checkedPatterns(), expected);
  }
}

TEST(TdlgChooseFormat, UnsupportedFormatsAreRedAndCommonOnesOfferMoreInfo) {
  TKnownFormatList known;
  TScriptedPrompter prompter;
  ASSERT_TRUE(known.read(kKnown, prompter, QStringLiteral("*.mp3;")));
  TdlgChooseFormat sounds(TdlgChooseFormat::Mode::Formats, VKLType::Sound, prompter);
  sounds.showFormats(known, {});
  // Rows the player cannot read are drawn red and italic; mp3 is the one extension the known list
  // was told the player reads.
  EXPECT_NE(itemOf(sounds, QStringLiteral("*.mp3"))->foreground(0).color(), QColor(Qt::red));
  QTreeWidgetItem* wav = itemOf(sounds, QStringLiteral("*.wav"));
  EXPECT_EQ(wav->foreground(0).color(), QColor(Qt::red)) << "the player of this test knows only mp3";
  EXPECT_TRUE(wav->font(0).italic());

  TdlgChooseFormat common(TdlgChooseFormat::Mode::Formats, VKLType::Common, prompter);
  common.showFormats(known, {});
  QTreeWidgetItem* doc = itemOf(common, QStringLiteral("*.doc"));
  ASSERT_NE(doc, nullptr);
  // Common rows carry a second column; clicking it shows that format's info text through the
  // prompter.
  EXPECT_EQ(doc->text(1), QStringLiteral("More Info"));
  // Emitting the signal directly stands in for a mouse click on the second column.
  emit common.list()->itemClicked(doc, 1);
  EXPECT_EQ(prompter.messages().last(), known.formatInfo(QStringLiteral("*.doc")));
}

TEST(TdlgFormats, ExpandFormatSupportAddsThePlayersMissingExtensions) {
  TFormatRegistry formats = registry();
  // Sound is switched on with only mp3, so the expansion has extensions to add.
  TFormatRecord sound = TFormatRecord::defaults(VKLType::Sound);
  sound.extensions = QStringLiteral("*.mp3;");
  formats.setFormatRecord(VKLType::Sound, sound);
  TScriptedPrompter prompter;
  TdlgFormats dialog(formats, prompter, nullptr, kKnown);
  EXPECT_FALSE(dialog.multimediaEdit()->text().isEmpty());
  // Answered before the call, because expandFormatSupport asks before it polls.
  prompter.expect(QStringLiteral("This process will poll the formats"), TPrompter::Reply::Ok);
  dialog.expandFormatSupport();
  const QString sounds = dialog.extensionsEdit(VKLType::Sound)->text();
  EXPECT_TRUE(sounds.startsWith(QStringLiteral("*.mp3;"))) << "what was there stays first";
  EXPECT_TRUE(sounds.contains(QStringLiteral("*.flac;")));
  // Video is off in registry(), so mkv is neither added there nor moved into Sound.
  EXPECT_FALSE(sounds.contains(QStringLiteral("*.mkv;"))) << "a film goes to the videos only";
  EXPECT_TRUE(dialog.extensionsEdit(VKLType::Video)->text().isEmpty()) << "a category switched off stays off";
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("Support for ")));
  EXPECT_TRUE(prompter.messages().last().endsWith(QStringLiteral(" files was updated!")));

  // A second run finds nothing missing in the fields and says so. The registry still holds only
  // *.mp3; because OK never ran.
  prompter.expect(QStringLiteral("This process will poll the formats"), TPrompter::Reply::Ok);
  dialog.expandFormatSupport();
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("No multimedia formats needed updating!"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Sound).extensions, QStringLiteral("*.mp3;"));
}

// The association chooser lists each MIME type once with the desktop's
// current default, or the one before the program.
TEST(TdlgChooseFormat, AssociationsShowTheDesktopsDefaults) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  ASSERT_TRUE(QDir().mkpath(config));
  const QByteArray ours = TAssociations::desktopId().toUtf8();
  TestFiles::write(config + QStringLiteral("/mimeapps.list"),
                   "[Default Applications]\nimage/png=" + ours + ";viewer.desktop;\nimage/jpeg=viewer.desktop;\n");
  TScriptedPrompter prompter;
  TdlgChooseFormat chooser(TdlgChooseFormat::Mode::Associations, VKLType::Image, prompter);
  // *.jpg and *.jpeg share image/jpeg and make one row; *.nothing-known maps to no MIME type and
  // is left out, which leaves two rows.
  ASSERT_TRUE(chooser.showAssociations(QStringLiteral("*.jpg;*.png;*.jpeg;*.nothing-known;")));
  ASSERT_EQ(chooser.list()->topLevelItemCount(), 2);
  QTreeWidgetItem* jpeg = chooser.list()->topLevelItem(0);
  EXPECT_TRUE(jpeg->text(0).startsWith(QStringLiteral("*.JPG, *.JPEG "))) << jpeg->text(0).toStdString();
  // A type we do not own shows its current default, unchecked. A type we own shows the default
  // behind ours as Previously, checked and bold.
  EXPECT_TRUE(jpeg->text(0).endsWith(QStringLiteral("  (Currently: viewer.desktop)")));
  EXPECT_EQ(jpeg->checkState(0), Qt::Unchecked);
  QTreeWidgetItem* png = chooser.list()->topLevelItem(1);
  EXPECT_TRUE(png->text(0).endsWith(QStringLiteral("  (Previously: viewer.desktop)")));
  EXPECT_EQ(png->checkState(0), Qt::Checked);
  EXPECT_TRUE(png->font(0).bold());
  EXPECT_EQ(chooser.checkedTypes(), QStringList{QStringLiteral("image/png")});
  // A pattern list with no known MIME type makes showAssociations return false.
  EXPECT_FALSE(chooser.showAssociations(QStringLiteral("*.nothing-known;")));
}

TEST(TdlgFormats, LoadingChangesNothingUntilOkAndCancelUndoesIt) {
  TTestDir dir;
  TFormatRegistry formats = registry();
  const TFormatRecord before = formats.GetFormatRecordbyVKLType(VKLType::Image);
  TScriptedPrompter prompter;
  {
    TdlgFormats dialog(formats, prompter);
    prompter.expect(QStringLiteral("/tmp/unknown-tool"), TPrompter::Reply::Yes);
    ASSERT_TRUE(dialog.loadFormatFile(foreignFile(dir)));
    EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.gif;*.tif;"));
    EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image), before) << "nothing applied before OK";
    dialog.reject();
  }
  // Destroying the rejected dialog at the brace writes nothing back.
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image), before);

  TdlgFormats dialog(formats, prompter);
  prompter.expect(QStringLiteral("/tmp/unknown-tool"), TPrompter::Reply::Yes);
  ASSERT_TRUE(dialog.loadFormatFile(foreignFile(dir)));
  ASSERT_TRUE(dialog.applyAndAccept());
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, QStringLiteral("*.gif;*.tif;"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).editor, QStringLiteral("/tmp/unknown-tool"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Text).extensions, QStringLiteral("*.txt;"))
      << "a category the file does not name stays";
}

TEST(TdlgFormats, AForeignEditorIsTakenOnlyWhenTheUserAgrees) {
  TTestDir dir;
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  TdlgFormats dialog(formats, prompter);
  // Refusing the foreign editor still takes the file's extensions.
  prompter.expect(QStringLiteral("/tmp/unknown-tool"), TPrompter::Reply::No);
  ASSERT_TRUE(dialog.loadFormatFile(foreignFile(dir)));
  ASSERT_TRUE(dialog.applyAndAccept());
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, QStringLiteral("*.gif;*.tif;"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).editor, QStringLiteral("/usr/bin/my-editor"));
}

TEST(TdlgFormats, SavedFormatFileHoldsWhatTheDialogShowsAndBadFilesAreRefused) {
  TTestDir dir;
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  TdlgFormats dialog(formats, prompter);
  dialog.editorEdit(VKLType::Text)->setText(QStringLiteral("/usr/bin/kate"));
  const QString path = dir.file(QStringLiteral("mine.fmt"));
  // The Text editor typed above is saved although the registry never held it.
  ASSERT_TRUE(dialog.saveFormatFile(path));
  TFormatFile::TFoundRecords found;
  ASSERT_TRUE(TFormatFile::load(path, found).isOk());
  ASSERT_TRUE(found[static_cast<size_t>(VKLType::Text)]);
  EXPECT_EQ(found[static_cast<size_t>(VKLType::Text)]->editor, QStringLiteral("/usr/bin/kate"));
  EXPECT_EQ(found[static_cast<size_t>(VKLType::Image)]->extensions, QStringLiteral("*.jpg;*.png;"));

  const QString bad = dir.file(QStringLiteral("bad.fmt"));
  TestFiles::write(bad, "[Formats]\nImageFormat=*.gif;#nonsense\n");
  // The failed load leaves the Image field at registry()'s patterns.
  EXPECT_FALSE(dialog.loadFormatFile(bad));
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("Error encountered loading format entries")));
  EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.jpg;*.png;"));
}

// The program's defaults of the user's mimeapps.list go on a reset, others' stay.
TEST(TdlgFormats, ResettingClearsTheProgramsAssociationsOnOk) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  ASSERT_TRUE(QDir().mkpath(config));
  const QString list = config + QStringLiteral("/mimeapps.list");
  const QByteArray ours = TAssociations::desktopId().toUtf8();
  // gif belongs to another program and jpeg keeps viewer.desktop behind our id, so only those
  // entries should survive the reset.
  TestFiles::write(list, "[Default Applications]\nimage/png=" + ours + ";\nimage/gif=other.desktop;\n"
                         "image/jpeg=" + ours + ";viewer.desktop;\n[Added Associations]\nimage/png=" + ours + ";\n");
  EXPECT_EQ(TAssociations::ownedTypes(), (QStringList{QStringLiteral("image/png"), QStringLiteral("image/jpeg")}));
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  {
    TdlgFormats dialog(formats, prompter, nullptr, kKnown);
    dialog.setToDefault();
    dialog.reject();
  }
  EXPECT_EQ(TAssociations::ownedTypes().size(), 2) << "Cancel clears nothing";
  // The second dialog resets again and accepts, which is when mimeapps.list is rewritten.
  TdlgFormats dialog(formats, prompter, nullptr, kKnown);
  dialog.setToDefault();
  ASSERT_TRUE(dialog.applyAndAccept());
  EXPECT_TRUE(TAssociations::ownedTypes().isEmpty());
  const QByteArray after = TestFiles::read(list);
  EXPECT_TRUE(after.contains("image/gif=other.desktop;"));
  EXPECT_TRUE(after.contains("image/jpeg=viewer.desktop;"));
  EXPECT_TRUE(after.contains("[Added Associations]"));
  EXPECT_FALSE(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions.isEmpty());
}
