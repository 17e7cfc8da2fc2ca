#include "CliRunner.h"

#include <QProcess>

CliResult runCli(const QStringList& arguments, const QByteArray& input) {
  QProcess process;
  process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"), arguments);
  process.waitForStarted();
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(120000);
  CliResult result;
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}
