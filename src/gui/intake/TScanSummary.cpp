/*
 * Builds the text shown after a scan from a TScanReport. text gives one line of counts and appends
 * the failed, unavailable and cancelled parts only when there is something to report. details
 * gives one line per skipped item, failed item and unavailable folder. Both use a local tr that
 * translates in the "TScanSummary" context.
 */
#include "TScanSummary.h"

#include "common/TNaturalOrder.h"
#include "intake/TScanReport.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// Free functions have no QObject::tr, so this supplies the translation context the strings are
// looked up in.
QString tr(const char* text) { return QCoreApplication::translate("TScanSummary", text); }

void sortNaturally(QStringList& lines) { std::sort(lines.begin(), lines.end(), naturalLess); }

}  // namespace

namespace TScanSummary {

// For example, 3 added, 0 updated, 1 removed, 2 skipped and one failure gives "3 added, 0 updated,
// 1 removed, 2 skipped, 1 failed".
QString text(const TScanReport& report) {
  QString line = tr("%1 added, %2 updated, %3 removed, %4 skipped")
                     .arg(report.added)
                     .arg(report.updated)
                     .arg(report.removed)
                     .arg(report.skipped.size());
  if (!report.failed.isEmpty()) line += tr(", %1 failed").arg(report.failed.size());
  if (!report.unavailable.isEmpty()) line += tr(", %1 folders not available").arg(report.unavailable.size());
  if (report.cancelled) line += tr(" (cancelled)");
  return line;
}

QString details(const TScanReport& report) {
  QStringList skipped;
  for (const TScanReport::Item& item : report.skipped) skipped << tr("skipped: %1 (%2)").arg(item.name, item.reason);
  QStringList failed;
  for (const TScanReport::Item& item : report.failed) failed << tr("failed: %1 (%2)").arg(item.name, item.reason);
  QStringList unavailable;
  for (const QString& folder : report.unavailable) unavailable << tr("not available: %1").arg(folder);
  // Each group is sorted on its own with naturalLess, then joined as failed, unavailable, skipped;
  // a report with nothing to list joins to an empty string.
  for (QStringList* group : {&failed, &unavailable, &skipped}) sortNaturally(*group);
  return (failed + unavailable + skipped).join(u'\n');
}

}  // namespace TScanSummary
