#include "AttachedWindow.h"

#include "TGuiPrompter.h"

#include "catalog/TCatalogFile.h"
#include "formats/TFormatRegistry.h"
#include "formats/TFormatSupport.h"
#include "formats/TKnownFormatList.h"
#include "platform/TAppFolders.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The catalog's entries of that name, read from its file (the program has
// closed it).
qint64 entries(const QString& catalogDir, const char* name) {
  TSqlDatabase db;
  EXPECT_TRUE(TCatalogFile::open(db, catalogDir, {}));
  return db
      .queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE Filename = ?"),
                  QString::fromLatin1(name))
      .toLongLong();
}

}  // namespace

// The start switches run the update of their mode by themselves, then the
// program ends: new files added only for /UPDATE, /UPDATENEW and /UPDATEALL,
// vanished ones removed only for /UPDATEGONE and /UPDATEALL. Nothing is
// asked, and the pictures on disk stay as they were.
TEST(AutomaticUpdate, EachStartSwitchRunsItsModeAndEnds) {
  const struct {
    const char* argument;
    bool addsNew;
    bool removesVanished;
  } cases[] = {{"/UPDATE", true, false},
               {"/updatenew", true, false},
               {"/UPDATEGONE", false, true},
               {"/UPDATEALL", true, true},
               {"--update=gone", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    QStringList onDisk;
    // The catalog's entries are made with the default formats before the
    // window starts (and reads its own).
    TFormatRegistry formats;
    AttachedWindow w({QString::fromLatin1(c.argument)}, [&w, &onDisk, &formats](TdmCatalogData& catalog) {
      TKnownFormatList known;
      ASSERT_TRUE(known.read(TAppFolders::programData() + QStringLiteral("formats.sdl"), w.prompter,
                             TFormatSupport::multimediaExtensions()));
      formats.GetDefaultSettings(known);
      catalog.setFormatRegistry(&formats);
      const QString kept = w.picture(QStringLiteral("kept.png"));
      const QString gone = w.picture(QStringLiteral("gone.png"));
      ASSERT_GE(catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
      ASSERT_TRUE(catalog.insertFileIntoDB(kept));
      ASSERT_TRUE(catalog.insertFileIntoDB(gone));
      ASSERT_TRUE(QFile::remove(gone));
      onDisk = {kept, w.picture(QStringLiteral("new.png"))};
    });
    EXPECT_FALSE(w.window.isVisible()) << "the program ends after the update";
    EXPECT_EQ(w.window.exitStatus(), 0);
    EXPECT_EQ(entries(w.dir.file(QStringLiteral("catalog/")), "kept.png"), 1);
    EXPECT_EQ(entries(w.dir.file(QStringLiteral("catalog/")), "new.png"), c.addsNew ? 1 : 0);
    EXPECT_EQ(entries(w.dir.file(QStringLiteral("catalog/")), "gone.png"), c.removesVanished ? 0 : 1);
    for (const QString& file : onDisk) EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
  }
}

// Unattended, the window's questions get the safe answer without a box:
// No, or Cancel where there is no No; a deletion is never agreed to.
TEST(AutomaticUpdate, UnattendedQuestionsGetTheSafeAnswer) {
  TGuiPrompter prompter;
  prompter.setUnattended(true);
  EXPECT_FALSE(prompter.confirmDeletion(QStringLiteral("Delete a.jpg?")));
  EXPECT_EQ(prompter.confirm(QStringLiteral("Overwrite a.jpg?")), TModalResult::No);
  EXPECT_EQ(prompter.confirm(QStringLiteral("Go on?"), TPrompt::Ok | TPrompt::Cancel), TModalResult::Cancel);
  EXPECT_EQ(
      prompter.confirm(QStringLiteral("Replace all?"), TPrompt::Yes | TPrompt::No, QStringLiteral("key")),
      TModalResult::No);
  EXPECT_FALSE(prompter.allAnswered(QStringLiteral("key")));
  EXPECT_EQ(prompter.choose(QStringLiteral("Which?"), {QStringLiteral("a"), QStringLiteral("b")}), -1);
  prompter.warning(QStringLiteral("shown on standard error, not in a box"));
}
