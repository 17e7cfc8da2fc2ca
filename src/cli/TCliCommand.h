#pragma once

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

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
  QString overwrite;   // --overwrite=skip|replace|rename, empty when not given
  TCliPrompter& prompter;
  TCliProgress& progress;
  TCliPassword& password;  // --password-file, else the terminal
  QTextStream& out;
  QTextStream& err;

  // Prints a JSON document on stdout.
  void printJson(const QJsonDocument& document) const;
  // Prints "tallyframe-cli: message" on stderr.
  void error(const QString& message) const;
  // Prints the usage when the arguments ask for --help; true when they did.
  bool helpAsked(const QStringList& arguments, const char* usage) const;
};

// One subcommand. A command file defines a static TCliCommand; it registers
// itself. The handler parses its own arguments (argument 0 is the command's
// name) and returns a TCliExit code.
class TCliCommand {
public:
  using Handler = int (*)(TCliContext& context, const QStringList& arguments);

  TCliCommand(const char* name, const char* summary, Handler handler);

  QString name() const { return QString::fromLatin1(mName); }
  QString summary() const { return QString::fromLatin1(mSummary); }
  int run(TCliContext& context, const QStringList& arguments) const { return mHandler(context, arguments); }

  static const QList<const TCliCommand*>& all();
  static const TCliCommand* find(const QString& name);

private:
  const char* mName;
  const char* mSummary;
  Handler mHandler;
};
