#pragma once

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;
class TCliPassword;
class TCliProgress;
class TCliPrompter;

// Exit codes of every command.
enum TCliExit : int { kExitDone = 0, kExitSomeFailed = 1, kExitFailed = 2 };

// What every command gets: the global options and the ways to talk to the user.
struct TCliContext {
  QString catalogDir;  // --catalog DIR, empty when not given
  bool json = false;   // --json: print one JSON document
  bool assumeYes = false;
  bool quiet = false;    // --quiet: no progress, no summary; errors only
  bool verbose = false;  // --verbose: every item of a repeated message
  TCliPrompter& prompter;
  TCliProgress& progress;
  TCliPassword& password;  // --password-file, else the terminal
  QTextStream& out;
  QTextStream& err;

  // Prints a JSON document on stdout.
  void printJson(const QJsonDocument& document) const;
  // Prints "tallyframe-cli: message" on stderr.
  void error(const QString& message) const;
};

// One option of a command: its names ("y", "yes"), the name of its value
// (empty for a switch) and one line of help.
struct TCliOption {
  QStringList names;
  QString valueName;
  QString help;

  // An option of one name, as the command tables write it.
  static TCliOption named(const char* name, const char* valueName, const char* help) {
    return {{QString::fromLatin1(name)}, QString::fromLatin1(valueName), QString::fromLatin1(help)};
  }
};

// The parsed arguments of one command: its options and the words that are
// not options (in order; after "--" every word is one).
class TCliArguments {
public:
  TCliArguments(const QCommandLineParser& parser, QStringList positional)
      : mParser(parser), mPositional(std::move(positional)) {}
  bool isSet(const QString& name) const;
  QString value(const QString& name) const;
  QStringList values(const QString& name) const;
  const QStringList& positional() const { return mPositional; }
  QString at(qsizetype i) const { return mPositional.value(i); }

private:
  const QCommandLineParser& mParser;
  QStringList mPositional;
};

// One command or sub-command, and the one table of them all. Help, the man
// page and the shell completion are all printed from this table, so they
// never disagree with what the parser accepts.
//
// A command file defines static TCliCommands; each registers itself. A name
// with a space ("catalog create") is a sub-command of the group named by
// its first word; a group is a TCliCommand without a handler.
class TCliCommand {
public:
  using Handler = int (*)(TCliContext& context, const TCliArguments& arguments);

  struct Definition {
    QString name;         // "files", "catalog create"
    QString summary;      // one line for the command list
    QString synopsis;     // the words after the name: "FILE... [--text TEXT]"
    int minArguments = 0;
    int maxArguments = 0;  // -1: any number
    QList<TCliOption> options;
    QString details;      // paragraphs for --help and the man page
    Handler handler = nullptr;
  };

  explicit TCliCommand(Definition definition);
  // A group of sub-commands.
  TCliCommand(const QString& group, const QString& summary);

  const Definition& definition() const { return mDefinition; }
  const QString& name() const { return mDefinition.name; }
  bool isGroup() const { return mDefinition.handler == nullptr; }
  // The sub-commands of a group, sorted by name.
  QList<const TCliCommand*> children() const;
  // "Usage: ..." with the options and details, as --help prints it.
  QString help() const;

  static const QList<const TCliCommand*>& all();
  static const TCliCommand* find(const QString& name);
  // The options that every command takes, before or after its name.
  static const QList<TCliOption>& globalOptions();
  static QString globalHelp();

private:
  Definition mDefinition;
};
