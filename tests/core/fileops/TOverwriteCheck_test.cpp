/*
 * Tests TOverwriteCheck, which decides for each destination whether a copy goes ahead (replacing
 * the file or under a new name), is skipped, or cancels the batch. It asks a TOverwriteDialog only
 * when the destination already exists. A scripted dialog replays fixed answers and records every
 * question, so each case can count how often the check asked. Answers such as OverwriteAll,
 * SkipAll and RenameAll hold for the rest of a batch until reset() is called. The static
 * defaultRename turns a path and a rename pattern into a suggested name.
 */
#include "fileops/TOverwriteCheck.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using Answer = TOverwriteAnswer::Kind;
using Decision = TOverwriteCheck::TDecision::Kind;

// Builds an answer for the script; the name is only filled in for Rename.
TOverwriteAnswer a(Answer kind, const QString& name = {}) { return {kind, name}; }

// Answers clashes from a list and counts the questions.
class ScriptedDialog final : public TOverwriteDialog {
public:
  // Consumed front to back; once it runs out, ask returns a default-constructed answer.
  QList<TOverwriteAnswer> answers;
  // Every question the check put, so its size is the number of times the dialog was asked.
  QList<TOverwriteQuestion> asked;
  TOverwriteAnswer ask(const TOverwriteQuestion& question) override {
    asked.append(question);
    return answers.isEmpty() ? TOverwriteAnswer{} : answers.takeFirst();
  }
};

TEST(OverwriteCheck, AnswersAndAllAnswersOverABatch) {
  struct Expected {
    Decision kind;
    QString name;  // the destination's file name for Proceed
    bool replace;
  };
  struct Case {
    const char* what;
    QList<TOverwriteAnswer> answers;
    // One entry per clash in the loop below, so three entries give three checks.
    QList<Expected> expected;  // for clashes with a.jpg, b.jpg, c.jpg in turn
    int questions;
  };
  const QList<Case> cases{
      {"yes, no, cancel", {a(Answer::Overwrite), a(Answer::Skip), a(Answer::Cancel)},
       {{Decision::Proceed, "a.jpg", true}, {Decision::Skip, {}, false}, {Decision::Cancel, {}, false}}, 3},
      {"All overwrites the rest", {a(Answer::OverwriteAll)},
       {{Decision::Proceed, "a.jpg", true}, {Decision::Proceed, "b.jpg", true}, {Decision::Proceed, "c.jpg", true}}, 1},
      {"No to All skips the rest", {a(Answer::Overwrite), a(Answer::SkipAll)},
       {{Decision::Proceed, "a.jpg", true}, {Decision::Skip, {}, false}, {Decision::Skip, {}, false}}, 2},
      {"rename all takes free default names", {a(Answer::RenameAll)},
       {{Decision::Proceed, "Copy of a.jpg", false}, {Decision::Proceed, "Copy of b 2.jpg", false},
        {Decision::Proceed, "Copy of c.jpg", false}}, 1},
      {"a typed name", {a(Answer::Rename, QStringLiteral("typed.jpg")), a(Answer::Skip), a(Answer::Skip)},
       {{Decision::Proceed, "typed.jpg", false}, {Decision::Skip, {}, false}, {Decision::Skip, {}, false}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh directory, so a destination chosen by one case cannot clash in the
    // next.
    TTestDir home;
    // "Copy of b.jpg" already exists, so RenameAll must move on to "Copy of b 2.jpg" for the
    // second clash, while a and c get the plain "Copy of" name.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "Copy of b.jpg", "new.jpg"})
      TestFiles::write(home.file(QString::fromLatin1(name)), name);
    ScriptedDialog dialog;
    dialog.answers = c.answers;
    // Typed names in the table are bare file names; they are made absolute here because the
    // decision's destination is compared against home.file(name).
    for (TOverwriteAnswer& answer : dialog.answers)
      if (!answer.newName.isEmpty()) answer.newName = home.file(answer.newName);
    TOverwriteCheck check(dialog);
    for (qsizetype i = 0; i < c.expected.size(); ++i) {
      // For i = 0, 1, 2 this picks "a.jpg", "b.jpg", "c.jpg"; each already exists, so every check
      // is a clash with new.jpg as the source.
      const QString wanted = home.file(QStringLiteral("abc").mid(i, 1) + QStringLiteral(".jpg"));
      const TOverwriteCheck::TDecision decision = check.check(home.file(QStringLiteral("new.jpg")), wanted);
      EXPECT_EQ(decision.kind, c.expected[i].kind) << i;
      // Destination and replace are only meaningful when the copy goes ahead.
      if (decision.kind == Decision::Proceed) {
        EXPECT_EQ(decision.destination, home.file(c.expected[i].name)) << i;
        EXPECT_EQ(decision.replace, c.expected[i].replace) << i;
      }
    }
    EXPECT_EQ(dialog.asked.size(), c.questions);
    // The next batch asks again.
    check.reset();
    // After reset an earlier "all" answer no longer applies, so exactly one more question is asked
    // and its Skip is used.
    dialog.answers = {a(Answer::Skip)};
    EXPECT_EQ(check.check(home.file(QStringLiteral("new.jpg")), home.file(QStringLiteral("a.jpg"))).kind, Decision::Skip);
    EXPECT_EQ(dialog.asked.size(), c.questions + 1);
  }
}

// Destination y.jpg does not exist, so the check proceeds without replacing and the dialog is
// never consulted.
TEST(OverwriteCheck, NoClashAsksNothingAndTheRenamePatternNeverKeepsTheName) {
  TTestDir home;
  ScriptedDialog dialog;
  TOverwriteCheck check(dialog);
  const TOverwriteCheck::TDecision free = check.check(home.file(QStringLiteral("x.jpg")), home.file(QStringLiteral("y.jpg")));
  EXPECT_EQ(free.kind, Decision::Proceed);
  EXPECT_FALSE(free.replace);
  EXPECT_TRUE(dialog.asked.isEmpty());

  // A leading "^" puts the rest of the pattern before the whole base name, so "a.b" stays intact.
  EXPECT_EQ(TOverwriteCheck::defaultRename(QStringLiteral("/p/a.b.jpg"), QStringLiteral("^Copy of ")),
            QStringLiteral("/p/Copy of a.b.jpg"));
  // Without "^" the pattern goes between the name and its extension.
  EXPECT_EQ(TOverwriteCheck::defaultRename(QStringLiteral("/p/a.jpg"), QStringLiteral(" (copy)")),
            QStringLiteral("/p/a (copy).jpg"));
  // A name with no extension still takes the prefix form.
  EXPECT_EQ(TOverwriteCheck::defaultRename(QStringLiteral("/p/README"), QStringLiteral("^Copy of ")),
            QStringLiteral("/p/Copy of README"));
  // An empty pattern would suggest the name itself: the default is used.
  TestFiles::write(home.file(QStringLiteral("a.jpg")), "a");
  TOverwriteCheck empty(dialog, QString());
  dialog.answers = {a(Answer::RenameAll)};
  // With the empty pattern the suggestion matches the "^Copy of " form, and the renamed copy never
  // replaces anything.
  const TOverwriteCheck::TDecision renamed = empty.check(home.file(QStringLiteral("n.jpg")), home.file(QStringLiteral("a.jpg")));
  EXPECT_EQ(renamed.destination, home.file(QStringLiteral("Copy of a.jpg")));
  EXPECT_FALSE(renamed.replace);
}

}  // namespace
