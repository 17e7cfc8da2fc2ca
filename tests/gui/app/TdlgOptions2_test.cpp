/*
 * Drives the Advanced Options dialog against a TSettings that it writes back into: how the
 * record-cache limit is shown and applied, and that values are copied only through applyAndAccept
 * and never on reject.
 */
#include "app/TdlgOptions2.h"
#include "app/TSettingsTable.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// 999999 is shown as "no limit" (box unticked), while 5000 is shown as limited. Ticking the box
// and typing "2500" stores 2500. Unreadable text such as "lots" stores 1000. Unticking stores
// 999999 whatever the combo shows.
TEST(TdlgOptions2, RecordLimitIsShownAndApplied) {
  const struct {
    int stored;
    bool shownLimited;
    bool limit;
    const char* typed;  // null: leave the text as shown
    int expected;
  } cases[] = {
      {999999, false, false, nullptr, 999999}, {999999, false, true, "2500", 2500},
      {5000, true, true, nullptr, 5000},       {5000, true, true, "lots", 1000},
      {5000, true, false, nullptr, 999999},
  };
  for (const auto& c : cases) {
    TSettings settings = TSettingsTable::defaults();
    settings.dbRecordCache = c.stored;
    // The dialog gets the caller's settings and writes into them, which is why the same object is
    // checked after applyAndAccept.
    TdlgOptions2 dialog(settings);
    EXPECT_EQ(dialog.windowTitle(), "Advanced Options");
    auto* limit = dialog.findChild<QCheckBox*>(QStringLiteral("LimitRecords"));
    auto* records = dialog.findChild<QComboBox*>(QStringLiteral("DBRecordCache"));
    ASSERT_NE(limit, nullptr);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(limit->isChecked(), c.shownLimited) << c.stored;
    limit->setChecked(c.limit);
    if (c.typed != nullptr) records->setCurrentText(QLatin1String(c.typed));
    dialog.applyAndAccept();
    EXPECT_EQ(settings.dbRecordCache, c.expected) << c.stored << " " << (c.typed ? c.typed : "");
  }
}

// The first dialog lives only in the inner block and is rejected, so its ticked box must leave
// confirmClosure unchanged. A second dialog that is accepted does change it.
TEST(TdlgOptions2, AppliesItsValuesOnlyOnOk) {
  TSettings settings = TSettingsTable::defaults();
  {
    TdlgOptions2 dialog(settings);
    dialog.findChild<QCheckBox*>(QStringLiteral("ConfirmClosure"))->setChecked(true);
    dialog.reject();
  }
  EXPECT_FALSE(settings.confirmClosure);
  TdlgOptions2 dialog(settings);
  dialog.findChild<QCheckBox*>(QStringLiteral("ConfirmClosure"))->setChecked(true);
  dialog.applyAndAccept();
  EXPECT_TRUE(settings.confirmClosure);
}

}  // namespace
