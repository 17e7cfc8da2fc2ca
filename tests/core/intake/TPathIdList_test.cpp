/*
 * Checks that parse turns comma-separated text into a list of positive whole ids, dropping blanks,
 * spaces and repeats, and that it refuses anything else while leaving the list untouched. It also
 * checks the admits and contains rules.
 */
#include "intake/TPathIdList.h"

#include <gtest/gtest.h>

TEST(TPathIdList, ParsesIntegersOnly) {
  struct Case {
    const char* text;
    bool ok;
    const char* normalised;
  };
  const Case cases[] = {
      {"", true, ""},
      {"3", true, "3"},
      {"3,7,12", true, "3,7,12"},
      {"3,7,", true, "3,7"},      // a trailing comma is harmless
      {",3,,7", true, "3,7"},
      {" 3 , 7 ", true, "3,7"},
      {"3,3,7", true, "3,7"},
      {"3) OR (1=1", false, ""},  // never text that reaches SQL
      {"3;7", false, ""},
      {"-1", false, ""},
      {"0", false, ""},
      {"+4", false, ""},
      {"1e3", false, ""},
      {"99999999999999999999", false, ""},
  };
  for (const Case& c : cases) {
    TPathIdList list;
    // The 42 already in the list shows both outcomes: after a successful parse it is gone (for
    // example "3" gives exactly "3"), and after a refusal it is all that remains.
    list.append(42);
    const TStatus status = TPathIdList::parse(QString::fromUtf8(c.text), list);
    EXPECT_EQ(status.isOk(), c.ok) << c.text;
    const QString expected = c.ok ? QString::fromUtf8(c.normalised) : QStringLiteral("42");
    EXPECT_EQ(list.toString(), expected) << c.text << (c.ok ? "" : ": a refused list changes nothing");
  }
}

TEST(TPathIdList, EmptyListAdmitsEveryFolder) {
  TPathIdList list;
  // An empty list admits any id; once it holds ids, only those are admitted.
  EXPECT_TRUE(list.admits(5));
  list.append(7);
  list.append(12);
  EXPECT_FALSE(list.admits(5));
  EXPECT_TRUE(list.admits(12));
  // "1" must not be found inside "12" or "21".
  EXPECT_FALSE(list.contains(1));
  // removeAll of 12 leaves only 7, printed without a separator.
  list.removeAll(12);
  EXPECT_FALSE(list.contains(12));
  EXPECT_EQ(list.toString(), QStringLiteral("7"));
}
