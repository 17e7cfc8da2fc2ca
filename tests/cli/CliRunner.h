#pragma once

#include <QString>
#include <QStringList>

// Runs the real tallyframe-cli of this build and collects what it did.
struct CliResult {
  int exitCode = -1;
  QString out;
  QString err;
};

CliResult runCli(const QStringList& arguments, const QByteArray& input = {});
