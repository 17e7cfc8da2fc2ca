/*
 * Checks both renderings TScanSummary makes of a TScanReport, the one-line tally and the
 * line-per-item details, for an empty report and a fully filled one.
 */
#include "intake/TScanReport.h"
#include "intake/TScanSummary.h"

#include <gtest/gtest.h>

TEST(TScanSummary, CountsEveryOutcomeAndListsTheDetailsSorted) {
  TScanReport report;
  EXPECT_EQ(TScanSummary::text(report), QStringLiteral("0 added, 0 updated, 0 removed, 0 skipped"));
  EXPECT_TRUE(TScanSummary::details(report).isEmpty());

  report.added = 12;
  report.updated = 3;
  report.removed = 1;
  report.skipped = {{"/p/img10.jpg", "already in the catalog"}, {"/p/img9.jpg", "already in the catalog"}};
  report.failed = {{"/p/bad.jpg", "unreadable"}};
  report.unavailable = {"/media/stick"};
  report.cancelled = true;
  // The empty report shows only the four counts, so the failed and unavailable counts and the
  // "(cancelled)" suffix appear here because those fields are set.
  EXPECT_EQ(TScanSummary::text(report),
            QStringLiteral("12 added, 3 updated, 1 removed, 2 skipped, 1 failed, 1 folders not available (cancelled)"));
  // Details come grouped as failed, then not available, then skipped, and img9 sorts before img10,
  // so names compare by number rather than character by character.
  EXPECT_EQ(TScanSummary::details(report), QStringLiteral("failed: /p/bad.jpg (unreadable)\n"
                                                          "not available: /media/stick\n"
                                                          "skipped: /p/img9.jpg (already in the catalog)\n"
                                                          "skipped: /p/img10.jpg (already in the catalog)"));
}
