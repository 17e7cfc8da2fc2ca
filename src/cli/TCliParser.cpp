/*
 * Sorts a command line in two passes. First commandWords finds the words that are not options,
 * skipping the values of global options, and picks the command and, for a group, its sub-command;
 * those words are then removed from the list. A new QCommandLineParser that knows the global
 * options plus the command's own then parses what is left, with options allowed after other words.
 * The result is one outcome: Help, Version, Usage, Error with a message, or Run. The parser is
 * kept in the result because TCliArguments reads options from it.
 */
#include "TCliParser.h"

namespace {

// Only global options are looked up, because at this point the command is not yet known.
bool takesValue(const QString& name) {
  for (const TCliOption& option : TCliCommand::globalOptions())
    if (option.names.contains(name)) return !option.valueName.isEmpty();
  return false;
}

void addOptions(QCommandLineParser& parser, const QList<TCliOption>& options) {
  for (const TCliOption& option : options) {
    QCommandLineOption added(option.names, option.help);
    if (!option.valueName.isEmpty()) added.setValueName(option.valueName);
    parser.addOption(added);
  }
}

// The words that may name the command: the arguments that are not options,
// nor values of global options.
QList<qsizetype> commandWords(const QStringList& arguments) {
  QList<qsizetype> words;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // After "--" every remaining word can name the command.
    if (argument == u"--") {
      for (qsizetype j = i + 1; j < arguments.size(); ++j) words << j;
      break;
    }
    if (argument.startsWith(QLatin1String("--"))) {
      // "--catalog DIR" also skips DIR; "--catalog=DIR" carries its value in the same word.
      if (!argument.contains(u'=') && takesValue(argument.mid(2))) ++i;
    } else if (!(argument.startsWith(u'-') && argument.size() > 1)) {
      words << i;
    }
  }
  return words;
}

}  // namespace

TCliParse TCliParse::parse(const QStringList& arguments) {
  TCliParse result;
  QStringList rest = arguments;
  const QList<qsizetype> words = commandWords(arguments);
  if (!words.isEmpty()) {
    const QString first = arguments[words[0]];
    result.command = TCliCommand::find(first);
    if (!result.command) {
      result.outcome = Outcome::Error;
      result.error = QStringLiteral("unknown command %1 (see tallyframe-cli --help)").arg(first);
      return result;
    }
    // The later index is removed first, so the earlier index still points at the right word;
    // words[1] is always after words[0].
    qsizetype removeAt[2] = {words[0], -1};
    // A group named with no further word stays the result's command and ends as Usage below.
    if (result.command->isGroup() && words.size() > 1) {
      const QString sub = arguments[words[1]];
      const TCliCommand* child = TCliCommand::find(first + u' ' + sub);
      if (!child) {
        result.outcome = Outcome::Error;
        result.error = QStringLiteral("%1: unknown command %2 (see tallyframe-cli %1 --help)").arg(first, sub);
        return result;
      }
      result.command = child;
      removeAt[1] = words[1];
    }
    if (removeAt[1] >= 0) rest.removeAt(removeAt[1]);
    rest.removeAt(removeAt[0]);
  }

  result.parser = std::make_unique<QCommandLineParser>();
  QCommandLineParser& parser = *result.parser;
  // ParseAsOptions lets global and command options come after positional words, as in "files x
  // --json".
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  addOptions(parser, TCliCommand::globalOptions());
  if (result.command) addOptions(parser, result.command->definition().options);
  const QString where =
      result.command ? QStringLiteral(" (see tallyframe-cli %1 --help)").arg(result.command->name()) : QString();
  // QCommandLineParser::parse treats the first element as the program name, so one is put in
  // front.
  if (!parser.parse(QStringList{QStringLiteral("tallyframe-cli")} + rest)) {
    result.outcome = Outcome::Error;
    QString text = parser.errorText();
    // The final period of Qt's message is dropped so that the "see ... --help" hint can follow.
    if (text.endsWith(u'.')) text.chop(1);
    result.error = text + where;
    return result;
  }
  // Help and version are checked before the command, so "--help" alone, or with a group, still
  // gives Help.
  if (parser.isSet(QStringLiteral("help"))) {
    result.outcome = Outcome::Help;
    return result;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    result.outcome = Outcome::Version;
    return result;
  }
  if (!result.command || result.command->isGroup()) {
    result.outcome = Outcome::Usage;
    return result;
  }
  result.positional = parser.positionalArguments();
  const TCliCommand::Definition& definition = result.command->definition();
  // A maxArguments of -1 means any number. With a maximum of 1 and the words "a b", the error
  // names "b", the first word too many.
  if (definition.maxArguments >= 0 && result.positional.size() > definition.maxArguments) {
    result.outcome = Outcome::Error;
    result.error = QStringLiteral("%1: unexpected argument %2%3")
                       .arg(definition.name, result.positional.at(definition.maxArguments), where);
    return result;
  }
  if (result.positional.size() < definition.minArguments) {
    result.outcome = Outcome::Error;
    // The error quotes the synopsis as what the command needs, for example "files needs FILE...".
    result.error = QStringLiteral("%1 needs %2%3").arg(definition.name, definition.synopsis, where);
    return result;
  }
  result.outcome = Outcome::Run;
  return result;
}
