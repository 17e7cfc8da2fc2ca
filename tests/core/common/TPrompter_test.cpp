#include "TScriptedPrompter.h"

#include <gtest/gtest.h>

using Reply = TPrompter::Reply;

TEST(TPrompter, AllIsRememberedForOneCommandOnly) {
  TScriptedPrompter prompter;
  prompter.expect("Overwrite a?", Reply::All).expect("Overwrite c?", Reply::No);
  prompter.beginCommand();
  EXPECT_EQ(prompter.confirm("Overwrite a?", TPrompt::Yes | TPrompt::No, "overwrite"), TModalResult::Yes);
  // Asked no more in this command.
  EXPECT_EQ(prompter.confirm("Overwrite b?", TPrompt::Yes | TPrompt::No, "overwrite"), TModalResult::Yes);
  prompter.beginCommand();
  EXPECT_EQ(prompter.confirm("Overwrite c?", TPrompt::Yes | TPrompt::No, "overwrite"), TModalResult::No);
  EXPECT_EQ(prompter.shown(), (QStringList{"Overwrite a?", "Overwrite c?"}));
}

TEST(TPrompter, AllForOneKeyDoesNotAnswerAnother) {
  TScriptedPrompter prompter;
  prompter.expect("Overwrite?", Reply::All).expect("Delete?", Reply::Cancel);
  EXPECT_EQ(prompter.confirm("Overwrite?", TPrompt::Yes | TPrompt::No, "overwrite"), TModalResult::Yes);
  EXPECT_EQ(prompter.confirm("Delete?", TPrompt::Yes | TPrompt::No | TPrompt::Cancel, "delete"),
            TModalResult::Cancel);
}

TEST(TPrompter, ResultsUseMessageBoxNumbers) {
  TScriptedPrompter prompter;
  prompter.expect("q", Reply::Yes).expect("q", Reply::No).expect("q", Reply::Cancel);
  EXPECT_EQ(toInt(prompter.confirm("q")), 6);
  EXPECT_EQ(toInt(prompter.confirm("q")), 7);
  EXPECT_EQ(toInt(prompter.confirm("q")), 2);
}

TEST(TPrompter, MessagesNeedNoScriptAndChoicesOutOfRangeCancel) {
  TScriptedPrompter prompter;
  prompter.information("Done.");
  prompter.warning("Careful.");
  EXPECT_EQ(prompter.messages(), (QStringList{"Done.", "Careful."}));
  prompter.expectChoice("Pick", 5);
  EXPECT_EQ(prompter.choose("Pick one", {"a", "b"}), -1);
}
