/*
 * Keeps the one table of command-line commands and writes help text from it. Each TCliCommand
 * constructor inserts the command into a list that is kept sorted by name, so find, children, all
 * and the help and docs writers all read one ordered list. A command without a handler is a group:
 * its help lists the sub-commands, whose names are the group name, a space and a word. Any other
 * command's help shows its synopsis, details and options. TCliContext and TCliArguments only
 * forward to the output streams and to the QCommandLineParser they hold.
 */
#include "TCliCommand.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

// The list is a function-local static, so it is already built when static TCliCommands in other
// files register during static initialization, whatever order those files are initialized in.
QList<const TCliCommand*>& registry() {
  static QList<const TCliCommand*> commands;
  return commands;
}

// "-y, --yes" or "--catalog DIR".
QString optionLabel(const TCliOption& option) {
  QStringList names;
  // A one-letter name gets "-" and a longer one gets "--", so {"y", "yes"} becomes "-y, --yes".
  for (const QString& name : option.names) names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
  QString label = names.join(QStringLiteral(", "));
  if (!option.valueName.isEmpty()) label += u' ' + option.valueName;
  return label;
}

// The label starts at column 2 and the help at column 26. "--catalog DIR" (13 characters) gets 11
// spaces of padding, so 2 + 13 + 11 = 26. A label of more than 22 characters would leave fewer
// than two spaces, so its help moves to the next line, indented 26.
void appendOptions(QString& text, const QList<TCliOption>& options) {
  for (const TCliOption& option : options) {
    const QString label = optionLabel(option);
    text += QStringLiteral("  ") + label;
    if (label.size() > 22)
      text += QStringLiteral("\n") + QString(26, u' ');
    else
      text += QString(24 - label.size(), u' ');
    text += option.help + u'\n';
  }
}

}  // namespace

void TCliContext::printJson(const QJsonDocument& document) const {
  out << document.toJson(QJsonDocument::Indented);
  out.flush();
}

void TCliContext::error(const QString& message) const {
  // Qt::endl also flushes the stream, so the error appears at once, even if the program ends right
  // after.
  err << "tallyframe-cli: " << message << Qt::endl;
}

bool TCliArguments::isSet(const QString& name) const { return mParser.isSet(name); }
QString TCliArguments::value(const QString& name) const { return mParser.value(name); }
QStringList TCliArguments::values(const QString& name) const { return mParser.values(name); }

TCliCommand::TCliCommand(Definition definition) : mDefinition(std::move(definition)) {
  auto& commands = registry();
  // lower_bound keeps the list sorted however the registrations are ordered. A group such as
  // "catalog" sorts before "catalog create" because a prefix compares as smaller. A duplicate name
  // is inserted before the existing one, so find returns the one registered last.
  const auto at = std::lower_bound(commands.begin(), commands.end(), this,
                                   [](const TCliCommand* a, const TCliCommand* b) { return a->name() < b->name(); });
  commands.insert(at, this);
}

TCliCommand::TCliCommand(const QString& group, const QString& summary)
    : TCliCommand(Definition{group, summary, {}, 0, 0, {}, {}, nullptr}) {}

const QList<const TCliCommand*>& TCliCommand::all() { return registry(); }

// A linear scan by exact name; an unknown name gives nullptr, which the parser turns into an
// "unknown command" error.
const TCliCommand* TCliCommand::find(const QString& name) {
  for (const TCliCommand* command : registry())
    if (command->name() == name) return command;
  return nullptr;
}

// The trailing space in the prefix keeps "catalog" from matching a command named "catalogs ...";
// because the registry is sorted, the children come out sorted too.
QList<const TCliCommand*> TCliCommand::children() const {
  QList<const TCliCommand*> result;
  const QString prefix = name() + u' ';
  for (const TCliCommand* command : registry())
    if (command->name().startsWith(prefix)) result << command;
  return result;
}

const QList<TCliOption>& TCliCommand::globalOptions() {
  static const QList<TCliOption> options = {
      {{QStringLiteral("catalog")}, QStringLiteral("DIR"),
       QStringLiteral("the catalog folder, or a server's postgresql://HOST/DBNAME (default: the one the program opens)")},
      {{QStringLiteral("json")}, {}, QStringLiteral("print the result as one JSON document")},
      {{QStringLiteral("y"), QStringLiteral("yes")}, {},
       QStringLiteral("answer Yes to every question (never to deleting a file)")},
      {{QStringLiteral("q"), QStringLiteral("quiet")}, {}, QStringLiteral("no progress and no summary: errors only")},
      {{QStringLiteral("v"), QStringLiteral("verbose")}, {},
       QStringLiteral("name every item of a repeated message")},
      {{QStringLiteral("password-file")}, QStringLiteral("FILE"),
       QStringLiteral("the catalog's password, on the first line of FILE")},
      {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("show the help and exit")},
      {{QStringLiteral("V"), QStringLiteral("version")}, {}, QStringLiteral("show the version and exit")},
  };
  return options;
}

QString TCliCommand::help() const {
  QString summary = mDefinition.summary;
  // Table summaries are written in lower case for the command list; here the first letter is
  // raised for a sentence, and an empty summary is left alone.
  if (!summary.isEmpty()) summary[0] = summary[0].toUpper();
  QString text = QStringLiteral("Usage: tallyframe-cli [OPTIONS] ") + name();
  if (isGroup()) {
    text += QStringLiteral(" COMMAND\n\n") + summary + QStringLiteral(".\n\nCommands:\n");
    for (const TCliCommand* child : children()) {
      // mid drops the group name and the space: "catalog create" becomes "create".
      const QString sub = child->name().mid(name().size() + 1);
      QString line = QStringLiteral("  ") + sub;
      if (!child->definition().synopsis.isEmpty()) line += u' ' + child->definition().synopsis;
      text += line + u'\n' + QString(6, u' ') + child->definition().summary + u'\n';
    }
    text += QStringLiteral("\nEach command has --help.\n");
  } else {
    if (!mDefinition.synopsis.isEmpty()) text += u' ' + mDefinition.synopsis;
    text += QStringLiteral("\n\n") + summary + QStringLiteral(".\n");
    if (!mDefinition.details.isEmpty()) text += u'\n' + mDefinition.details;
    if (!mDefinition.options.isEmpty()) {
      text += QStringLiteral("\nOptions:\n");
      appendOptions(text, mDefinition.options);
    }
  }
  // This line is written by hand and is not built from globalOptions(), so a new global option
  // must also be added here.
  text += QStringLiteral("\nGlobal options (before or after the command): --catalog DIR, --json, --yes,\n"
                         "--quiet, --verbose, --password-file FILE; see tallyframe-cli --help.\n");
  return text;
}

QString TCliCommand::globalHelp() {
  QString text = QStringLiteral(
      "Usage: tallyframe-cli [OPTIONS] COMMAND [ARGUMENTS...]\n\n"
      "Catalogues, finds and processes a collection of pictures and other files\n"
      "without a window. Options may come before or after the command; \"--\" ends\n"
      "them. Each command has --help.\n\nOptions:\n");
  appendOptions(text, globalOptions());
  text += QStringLiteral("\nCommands:\n");
  for (const TCliCommand* command : registry()) {
    // Only top-level names are listed here; a sub-command's name has a space and appears under its
    // group's --help.
    if (command->name().contains(u' ')) continue;
    // leftJustified pads to 18 characters but does not cut a longer name, so such a name runs
    // straight into its summary.
    text += QStringLiteral("  ") + command->name().leftJustified(18) + command->definition().summary + u'\n';
  }
  text += QStringLiteral(
      "\nWithout a terminal nothing waits for an answer: questions are answered No,\n"
      "and no file is ever deleted or moved to the trash unless an option of the\n"
      "command asks for exactly that.\n"
      "Exit status: 0 done, 1 some items failed, 2 failed (also for wrong usage).\n");
  return text;
}
