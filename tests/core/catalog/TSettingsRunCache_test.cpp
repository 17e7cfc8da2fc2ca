/*
 * Tests the settings run cache over a memory store. Without a Hold, every read goes to the store.
 * While any Hold is alive, values read through the view are kept, and a write or remove through
 * the view drops what was kept. Holds nest, so kept values last until the outermost one ends.
 */
#include "catalog/TSettingsRunCache.h"

#include <gtest/gtest.h>

#include <memory>

// Outside a run every read is the store's; inside one a value read stays as
// it was read, except what is written through the view itself.
TEST(SettingsRunCache, KeepsValuesOnlyWhileHeldAndSeesItsOwnWrites) {
  TMemorySettingsStore store;
  TSettingsRunCache view(store);
  store.writeString({}, QStringLiteral("A"), QStringLiteral("1"));

  store.writeString({}, QStringLiteral("A"), QStringLiteral("2"));
  EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"2") << "no hold: straight to the store";
  {
    // The outer hold is on the heap so reset() can end it before its scope does, after the inner
    // hold is already gone.
    auto hold = std::make_unique<TSettingsRunCache::Hold>(view);
    EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"2");
    EXPECT_FALSE(view.contains({}, QStringLiteral("B")));
    EXPECT_EQ(view.readString({}, QStringLiteral("B"), QStringLiteral("default")), u"default");

    store.writeString({}, QStringLiteral("A"), QStringLiteral("3"));  // past the view
    // The store now holds 3, but the view returns the 2 it read first under this hold.
    EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"2") << "kept for the run";

    view.writeBool(QStringLiteral("Warning"), QStringLiteral("B"), true);  // through the view
    EXPECT_TRUE(view.readBool(QStringLiteral("Warning"), QStringLiteral("B"), false));
    // The write through the view cleared the kept values, so A is read again and gives 3.
    EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"3") << "a write forgets what was kept";

    {
      const TSettingsRunCache::Hold inner(view);
      view.remove(QStringLiteral("Warning"), QStringLiteral("B"));
      EXPECT_FALSE(view.contains(QStringLiteral("Warning"), QStringLiteral("B")));
      EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"3");
    }
    // The inner hold ending did not clear the cache: 4 is written past the view, and 3 is still
    // returned.
    store.writeString({}, QStringLiteral("A"), QStringLiteral("4"));
    EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"3") << "the outer hold still keeps values";
    hold.reset();
  }
  EXPECT_EQ(view.readString({}, QStringLiteral("A")), u"4") << "after the run the store is read again";
}
