/*
 * Tests TdlgDefaultKeywords, which adds and removes default keywords on every folder ID it is
 * given at once, checking the result through TCatalogKeywords.
 */
#include "IntakeFixture.h"

#include "catalog/TCatalogKeywords.h"
#include "intake/TdlgDefaultKeywords.h"

#include <QLineEdit>
#include <QListWidget>

TEST_F(IntakeFixture, DefaultKeywordsAreGivenToEveryChosenFolderAndTakenAway) {
  const qint64 one = data().insertpath(tree + QStringLiteral("/one/"));
  const qint64 two = data().insertpath(tree + QStringLiteral("/two/"));
  ASSERT_TRUE(one >= 0 && two >= 0);
  // Both folder IDs are passed, so each keyword added below lands on both folders.
  TdlgDefaultKeywords dialog(data(), {one, two}, two);
  for (const char* keyword : {"Sea", "Beach"}) {
    dialog.keywordEdit()->setText(QString::fromLatin1(keyword));
    EXPECT_TRUE(dialog.addKeyword());
  }
  EXPECT_EQ(dialog.list()->count(), 2);
  // Beach was added second yet is listed first, so the list is sorted by name.
  EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("Beach")) << "listed in order";
  TCatalogKeywords keywords(data());
  EXPECT_EQ(keywords.defaultKeywords(one).size(), 2) << "every chosen folder gets them";

  dialog.list()->item(0)->setSelected(true);
  EXPECT_TRUE(dialog.removeSelected());
  for (const qint64 pathID : {one, two}) {
    const QList<TCatalogKeywords::TKeywordRow> left = keywords.defaultKeywords(pathID);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().KeywordName, QStringLiteral("Sea"));
  }
  // After the removal nothing is left selected, so a second removal fails with a message.
  EXPECT_FALSE(dialog.removeSelected()) << "nothing selected";
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("Please select the keywords to remove."));
}
