#include "TCliProgress.h"
#include "TCliPrompter.h"

#include <cstdio>

#include <gtest/gtest.h>

TEST(CliTerminal, ProgressLineShowsCountsRateAndTimeLeft) {
  struct Case {
    qint64 position;
    qint64 maximum;
    qint64 elapsedMs;
    const char* expected;
  };
  const Case cases[] = {
      {50, 200, 10000, "Adding: 50/200 (25%), 5 files/s, 0:30 left  a.jpg"},
      {50, 200, 500, "Adding: 50/200 (25%)  a.jpg"},  // too early for a rate
      {1, 7201, 1000, "Adding: 1/7201 (0%), 1 files/s, 2:00:00 left  a.jpg"},
      {0, 0, 5000, "Adding: a.jpg"},  // no count known
  };
  for (const Case& c : cases) {
    TProgress::State state;
    state.title = QStringLiteral("Adding");
    state.message = QStringLiteral("a.jpg");
    state.position = c.position;
    state.maximum = c.maximum;
    EXPECT_EQ(TCliProgress::line(state, c.elapsedMs), QString::fromLatin1(c.expected));
  }
}

TEST(CliTerminal, MessagesLoseTheirWindowWords) {
  const QString unsupported = QStringLiteral(
      "The file, /p/a.xyz, is not a supported type, so will not be inserted.\n\nYou can specify the types of files "
      "that Tallyframe supports and whether they can be inserted into the database under File|Supported Formats."
      "\n\nPress Cancel if you wish to stop processing of all files.");
  TCliPrompter::Terminal t = TCliPrompter::terminalForm(unsupported);
  EXPECT_EQ(t.kind, QStringLiteral("unsupported"));
  EXPECT_EQ(t.item, QStringLiteral("/p/a.xyz"));
  t = TCliPrompter::terminalForm(QStringLiteral(
      "The current database is marked read-only so add cannot be performed!\n\nSee Database|Database Info... for more "
      "information"));
  EXPECT_TRUE(t.kind.isEmpty());
  EXPECT_TRUE(t.text.endsWith(QStringLiteral("See: tallyframe-cli catalog info"))) << t.text.toStdString();
}

// Without a terminal nothing waits, and --yes never answers a deletion.
TEST(CliTerminal, QuestionsWithoutAPerson) {
  struct Case {
    bool assumeYes;
    bool deletion;
    bool answeredYes;
  };
  const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, false}, {true, true, false}};
  for (const bool quiet : {false, true}) {
    for (const Case& c : cases) {
      std::FILE* input = std::tmpfile();
      std::FILE* output = std::tmpfile();
      ASSERT_TRUE(input && output);
      std::fputs("y\n", input);  // typed ahead, but not at a terminal: never read
      std::rewind(input);
      TCliPrompter prompter({c.assumeYes, quiet, false}, input, output);
      const bool yes = c.deletion ? prompter.confirmDeletion(QStringLiteral("Move the file to the trash?"))
                                  : prompter.confirm(QStringLiteral("Go on?")) == TModalResult::Yes;
      EXPECT_EQ(yes, c.answeredYes) << c.assumeYes << c.deletion;
      // --quiet: a question nobody is asked is not printed either.
      EXPECT_EQ(std::ftell(output) == 0, quiet) << c.assumeYes << c.deletion;
      std::fclose(input);
      std::fclose(output);
    }
  }
}

TEST(CliTerminal, RepeatedMessagesAreCountedForTheSummary) {
  std::FILE* output = std::tmpfile();
  ASSERT_TRUE(output);
  TCliPrompter prompter({false, false, false}, stdin, output);
  for (const char* name : {"/p/a.xyz", "/p/b.xyz"})
    (void)prompter.confirm(
        QStringLiteral("The file, %1, is not a supported type, so will not be inserted.").arg(QString::fromLatin1(name)),
        TPrompt::Ok | TPrompt::Cancel);
  EXPECT_EQ(prompter.counted(QStringLiteral("unsupported")), (QStringList{"/p/a.xyz", "/p/b.xyz"}));
  EXPECT_EQ(prompter.summary(),
            QStringList{QStringLiteral("2 file(s) not added: not a supported type (--verbose names them)")});
  EXPECT_EQ(std::ftell(output), 0) << "nothing printed per file";
  std::fclose(output);
}
