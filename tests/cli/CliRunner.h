#pragma once

#include <QString>
#include <QStringList>

// Runs the real tallyframe-cli of this build and collects what it did.
struct CliResult {
  int exitCode = -1;
  QString out;
  QString err;
};

// Standard input is a pipe that ends after input, never a terminal.
// environment: "NAME=VALUE" entries added to the test's own.
CliResult runCli(const QStringList& arguments, const QByteArray& input = {}, const QStringList& environment = {});

// Where the build put tallyframe-cli, its completion script and manual page.
QString cliProgram();
QString cliShareFile(const QString& relative);
