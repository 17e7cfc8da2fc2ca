#pragma once

#include "TCliCommand.h"

#include <QCommandLineParser>

#include <memory>

// Sorts a command line into a command of the table, its options and its
// other words. Global options are taken before or after the command; "--"
// ends the options; a missing value, an unknown option and a word too many
// are errors that name the word.
struct TCliParse {
  enum class Outcome { Run, Help, Version, Usage, Error };
  Outcome outcome = Outcome::Usage;
  const TCliCommand* command = nullptr;  // the command (or group) named; null: none
  QString error;                         // for Error: what was wrong
  std::unique_ptr<QCommandLineParser> parser;
  QStringList positional;

  // arguments: without the program's name.
  static TCliParse parse(const QStringList& arguments);
};
