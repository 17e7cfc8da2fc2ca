#include "TCliCommand.h"

#include <algorithm>

namespace {

QList<const TCliCommand*>& registry() {
  static QList<const TCliCommand*> commands;
  return commands;
}

}  // namespace

void TCliContext::printJson(const QJsonDocument& document) const {
  out << document.toJson(QJsonDocument::Indented);
  out.flush();
}

void TCliContext::error(const QString& message) const {
  err << "tallyframe-cli: " << message << Qt::endl;
}

bool TCliContext::helpAsked(const QStringList& arguments, const char* usage) const {
  if (!arguments.contains(QStringLiteral("--help"))) return false;
  out << usage;
  out.flush();
  return true;
}

TCliCommand::TCliCommand(const char* name, const char* summary, Handler handler)
    : mName(name), mSummary(summary), mHandler(handler) {
  auto& commands = registry();
  const auto at = std::lower_bound(commands.begin(), commands.end(), this,
                                   [](const TCliCommand* a, const TCliCommand* b) {
                                     return qstrcmp(a->mName, b->mName) < 0;
                                   });
  commands.insert(at, this);
}

const QList<const TCliCommand*>& TCliCommand::all() { return registry(); }

const TCliCommand* TCliCommand::find(const QString& name) {
  for (const TCliCommand* command : registry())
    if (command->name() == name) return command;
  return nullptr;
}
