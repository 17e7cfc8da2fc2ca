/*
 * Checks the format editor dialog against the TFormatRegistry it edits. A loaded format file or a
 * reset shows only in the dialog's fields. It reaches the registry, or the user's mimeapps.list,
 * only when applyAndAccept runs, and reject leaves both as they were. Each test builds its
 * registry with registry() and passes a TScriptedPrompter, whose expected question must be queued
 * before the call that asks it. The foreign file names an editor the registry does not hold, so
 * loading it asks a question, and the answer decides whether that editor is taken.
 */
#include "formats/TdlgFormatEditor.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include "formats/TFormatFile.h"
#include "formats/TFormatRegistry.h"
#include "platform/TAssociations.h"

#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A registry with pictures and texts on, and an editor for pictures.
TFormatRegistry registry() {
  // Only Image and Text are set here; every other category keeps what a fresh TFormatRegistry
  // holds.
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
  // The file names only ImageFormat, so the Text record can be checked as untouched after loading.
  // Its editor path differs from registry()'s, which is what makes the dialog ask about it.
  TestFiles::write(path, "[Formats]\nImageFormat=*.gif;*.tif;#3#4#0#/tmp/unknown-tool\n");
  return path;
}

}  // namespace

TEST(TdlgFormatEditor, LoadingChangesNothingUntilOkAndCancelUndoesIt) {
  TTestDir dir;
  TFormatRegistry formats = registry();
  const TFormatRecord before = formats.GetFormatRecordbyVKLType(VKLType::Image);
  TScriptedPrompter prompter;
  {
    TdlgFormatEditor dialog(formats, prompter);
    // Queued before loadFormatFile, because loading is the call that asks about the unknown
    // editor.
    prompter.expect(QStringLiteral("/tmp/unknown-tool"), TPrompter::Reply::Yes);
    ASSERT_TRUE(dialog.loadFormatFile(foreignFile(dir)));
    EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.gif;*.tif;"));
    EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image), before) << "nothing applied before OK";
    dialog.reject();
  }
  // The dialog was destroyed at the closing brace, so this shows that neither reject nor
  // destruction wrote the loaded values back.
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image), before);

  TdlgFormatEditor dialog(formats, prompter);
  prompter.expect(QStringLiteral("/tmp/unknown-tool"), TPrompter::Reply::Yes);
  ASSERT_TRUE(dialog.loadFormatFile(foreignFile(dir)));
  ASSERT_TRUE(dialog.applyAndAccept());
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, QStringLiteral("*.gif;*.tif;"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).editor, QStringLiteral("/tmp/unknown-tool"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Text).extensions, QStringLiteral("*.txt;"))
      << "a category the file does not name stays";
}

TEST(TdlgFormatEditor, AForeignEditorIsTakenOnlyWhenTheUserAgrees) {
  TTestDir dir;
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  TdlgFormatEditor dialog(formats, prompter);
  // With No, the file's extensions are still taken but the editor keeps registry()'s path.
  prompter.expect(QStringLiteral("/tmp/unknown-tool"), TPrompter::Reply::No);
  ASSERT_TRUE(dialog.loadFormatFile(foreignFile(dir)));
  ASSERT_TRUE(dialog.applyAndAccept());
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions, QStringLiteral("*.gif;*.tif;"));
  EXPECT_EQ(formats.GetFormatRecordbyVKLType(VKLType::Image).editor, QStringLiteral("/usr/bin/my-editor"));
}

TEST(TdlgFormatEditor, SavedFormatFileHoldsWhatTheDialogShowsAndBadFilesAreRefused) {
  TTestDir dir;
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  TdlgFormatEditor dialog(formats, prompter);
  dialog.editorEdit(VKLType::Text)->setText(QStringLiteral("/usr/bin/kate"));
  const QString path = dir.file(QStringLiteral("mine.fmt"));
  // Saving writes what the fields show, including the Text editor typed above, not what the
  // registry holds.
  ASSERT_TRUE(dialog.saveFormatFile(path));
  TFormatFile::TFoundRecords found;
  // found is indexed by the category's enum value; a slot that tests false holds no record.
  ASSERT_TRUE(TFormatFile::load(path, found).isOk());
  ASSERT_TRUE(found[static_cast<size_t>(VKLType::Text)]);
  EXPECT_EQ(found[static_cast<size_t>(VKLType::Text)]->editor, QStringLiteral("/usr/bin/kate"));
  EXPECT_EQ(found[static_cast<size_t>(VKLType::Image)]->extensions, QStringLiteral("*.jpg;*.png;"));

  const QString bad = dir.file(QStringLiteral("bad.fmt"));
  TestFiles::write(bad, "[Formats]\nImageFormat=*.gif;#nonsense\n");
  // A malformed entry makes loading fail and report through the prompter, and the fields keep
  // their earlier text.
  EXPECT_FALSE(dialog.loadFormatFile(bad));
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("Error encountered loading format entries")));
  EXPECT_EQ(dialog.extensionsEdit(VKLType::Image)->text(), QStringLiteral("*.jpg;*.png;"));
}

// The program's defaults of the user's mimeapps.list go on a reset, others' stay.
TEST(TdlgFormatEditor, ResettingClearsTheProgramsAssociationsOnOk) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  ASSERT_TRUE(QDir().mkpath(config));
  const QString list = config + QStringLiteral("/mimeapps.list");
  const QByteArray ours = TAssociations::desktopId().toUtf8();
  // Our desktop id is the default for png alone and sits ahead of viewer.desktop for jpeg, while
  // gif belongs to another program, so ownedTypes is exactly png and jpeg.
  TestFiles::write(list, "[Default Applications]\nimage/png=" + ours + ";\nimage/gif=other.desktop;\n"
                         "image/jpeg=" + ours + ";viewer.desktop;\n[Added Associations]\nimage/png=" + ours + ";\n");
  EXPECT_EQ(TAssociations::ownedTypes(), (QStringList{QStringLiteral("image/png"), QStringLiteral("image/jpeg")}));
  TFormatRegistry formats = registry();
  TScriptedPrompter prompter;
  {
    TdlgFormatEditor dialog(formats, prompter, nullptr, QStringLiteral(TF_DATA_DIR "/formats.sdl"));
    dialog.setToDefault();
    dialog.reject();
  }
  EXPECT_EQ(TAssociations::ownedTypes().size(), 2) << "Cancel clears nothing";
  // A second dialog on the same registry: this time the reset reaches the file on OK. Only our id
  // is removed, so jpeg falls back to viewer.desktop and the other section stays.
  TdlgFormatEditor dialog(formats, prompter, nullptr, QStringLiteral(TF_DATA_DIR "/formats.sdl"));
  dialog.setToDefault();
  ASSERT_TRUE(dialog.applyAndAccept());
  EXPECT_TRUE(TAssociations::ownedTypes().isEmpty());
  const QByteArray after = TestFiles::read(list);
  EXPECT_TRUE(after.contains("image/gif=other.desktop;"));
  EXPECT_TRUE(after.contains("image/jpeg=viewer.desktop;"));
  EXPECT_TRUE(after.contains("[Added Associations]"));
  // After the reset and OK, the picture record still lists extensions.
  EXPECT_FALSE(formats.GetFormatRecordbyVKLType(VKLType::Image).extensions.isEmpty());
}
