#pragma once

#include <QString>

struct TScanReport;

// The words that close every scan: one line of counts, and the names behind
// them for a "Details" view.
namespace TScanSummary {

// "N added, N updated, N removed, N skipped" (with failures, unavailable
// folders and a cancel when there were any).
QString text(const TScanReport& report);
// One line per skipped or failed file and per folder that was not there,
// sorted; empty when there is nothing to list.
QString details(const TScanReport& report);

}  // namespace TScanSummary
