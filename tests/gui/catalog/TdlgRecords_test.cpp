/*
 * Exercises the two record dialogs on their own. TdlgDuplicateFile is built from a
 * DuplicateQuestion and closed with finish, and TdlgDatabaseRecord is built from a RecordQuestion
 * and closed with accept or reject. Each test then reads the user's choices back through answer().
 */
#include "catalog/TdlgDatabaseRecord.h"
#include "catalog/TdlgDuplicateFile.h"

#include <QCheckBox>

#include <gtest/gtest.h>

TEST(TdlgDuplicateFile, TheDeleteBoxFollowsTheQuestion) {
  TRecordDialogs::DuplicateQuestion question;
  question.first = QStringLiteral("/pics/one/a.jpg");
  question.second = QStringLiteral("/pics/two/a.jpg");
  question.upperLine = QStringLiteral("The following file in your database:");
  question.lowerLine = QStringLiteral("Resembles this file.  Do you want to keep this file in your database?");
  question.deleteChecked = true;
  question.deleteAllowed = true;
  {
    TdlgDuplicateFile dialog(question);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Duplicate File Found!"));
    EXPECT_TRUE(dialog.deleteBox()->isChecked());
    EXPECT_TRUE(dialog.deleteBox()->toolTip().contains(question.first));
    EXPECT_TRUE(dialog.deleteBox()->toolTip().contains(QStringLiteral("compared byte for byte")));
    // finish sets the result and the for-all flag, while deleteFile is read from the box, which
    // deleteChecked ticked.
    dialog.finish(TModalResult::No, true);
    const auto answer = dialog.answer();
    EXPECT_EQ(answer.result, TModalResult::No);
    EXPECT_TRUE(answer.deleteFile);
    EXPECT_TRUE(answer.forAll);
  }
  // Two names of one file: the box is off and stays off.
  question.deleteChecked = false;
  question.deleteAllowed = false;
  TdlgDuplicateFile dialog(question);
  EXPECT_FALSE(dialog.deleteBox()->isChecked());
  EXPECT_FALSE(dialog.deleteBox()->isEnabled());
  // Ticking the disabled box from code still gives no deleteFile, because deleteAllowed is off.
  dialog.deleteBox()->setChecked(true);
  dialog.finish(TModalResult::No, false);
  EXPECT_FALSE(dialog.answer().deleteFile);
}

TEST(TdlgDatabaseRecord, ChoicesMapToActionsWhateverTheirNumbers) {
  // Each of the four actions is preselected in turn and must come back unchanged in the answer.
  for (const TDBRecordAction action :
       {TDBRecordAction::Insert, TDBRecordAction::Move, TDBRecordAction::Keep, TDBRecordAction::Remove}) {
    TRecordDialogs::RecordQuestion question;
    question.text = QStringLiteral("You are saving the file");
    question.preselected = action;
    TdlgDatabaseRecord dialog(question);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database Record"));
    dialog.alwaysBox()->setChecked(true);
    dialog.accept();
    const auto answer = dialog.answer();
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, action);
    EXPECT_TRUE(answer.always);
  }
  // The question is built from its text, a preselected action and false; a rejected dialog answers
  // not accepted.
  TdlgDatabaseRecord cancelled({QStringLiteral("x"), TDBRecordAction::Remove, false});
  cancelled.reject();
  EXPECT_FALSE(cancelled.answer().accepted);
}
