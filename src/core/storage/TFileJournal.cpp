#include "TFileJournal.h"

#include "catalog/TdmCatalogData.h"
#include "common/TSqlStatement.h"

#include <QFile>
#include <QJsonDocument>
#include <QSysInfo>

#include <unistd.h>

namespace {

const QString kTable = QStringLiteral("vkl_file_journal");

// A process's start time (clock ticks after boot, /proc/PID/stat field 22):
// with its id, it names one run even when ids are used again. Empty when the
// process does not exist.
QString startTime(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

// Whether the program that recorded a plan may still be at work on it: a
// plan of another machine (a shared catalog) is left to that machine.
bool ownerRuns(const QJsonObject& plan) {
  if (plan.value(QStringLiteral("host")).toString() != QSysInfo::machineHostName()) return true;
  const qint64 pid = plan.value(QStringLiteral("pid")).toInteger(-1);
  if (pid <= 0) return false;
  const QString started = startTime(pid);
  return !started.isEmpty() && started == plan.value(QStringLiteral("started")).toString();
}

}  // namespace

TFileJournal::TFileJournal(TdmCatalogData& data) : mData(data) {}

bool TFileJournal::writable() const {
  return mData.active() && !mData.dbRecord().readOnly && !mData.fileTableReadOnly();
}

TStatus TFileJournal::ensureTable() {
  return mData.db().exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (JournalID INTEGER PRIMARY KEY, Plan TEXT NOT NULL)").arg(kTable));
}

qint64 TFileJournal::begin(const QJsonObject& plan) {
  if (!writable() || mData.db().inTransaction()) return -1;
  if (!ensureTable()) return -1;
  QJsonObject owned = plan;
  owned.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
  owned.insert(QStringLiteral("started"), startTime(::getpid()));
  owned.insert(QStringLiteral("host"), QSysInfo::machineHostName());
  const QString text = QString::fromUtf8(QJsonDocument(owned).toJson(QJsonDocument::Compact));
  if (!mData.db().execute(QStringLiteral("INSERT INTO %1 (Plan) VALUES (?)").arg(kTable), text)) return -1;
  return mData.db().lastInsertRowId();
}

TStatus TFileJournal::finish(qint64 id) {
  if (id < 0) return TStatus::ok();
  return mData.db().execute(QStringLiteral("DELETE FROM %1 WHERE JournalID = ?").arg(kTable), id);
}

QList<TFileJournal::TPlan> TFileJournal::pending() {
  QList<TPlan> plans;
  if (!writable()) return plans;
  if (mData.db().queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                            kTable).toInt() == 0)
    return plans;
  TSqlStatement rows =
      mData.db().prepare(QStringLiteral("SELECT JournalID, Plan FROM %1 ORDER BY JournalID").arg(kTable));
  while (rows.next()) {
    const QJsonObject plan = QJsonDocument::fromJson(rows.text(1).toUtf8()).object();
    if (!ownerRuns(plan)) plans.append({rows.int64(0), plan});
  }
  return plans;
}

bool TFileJournal::recorded(qint64 id) {
  return mData.db().queryValue(QStringLiteral("SELECT count(*) FROM %1 WHERE JournalID = ?").arg(kTable), id).toInt() > 0;
}
