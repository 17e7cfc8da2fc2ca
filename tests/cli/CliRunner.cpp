/*
 * Starts the built command line as a child process, feeds it the given input, and gathers its exit
 * code and both output streams as UTF-8 text.
 */
#include "CliRunner.h"

#include <QProcess>

QString cliProgram() { return QStringLiteral(TF_BIN_DIR "/tallyframe-cli"); }

QString cliShareFile(const QString& relative) { return QStringLiteral(TF_BIN_DIR "/../share/") + relative; }

CliResult runCli(const QStringList& arguments, const QByteArray& input, const QStringList& environment) {
  QProcess process;
  if (!environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
      const qsizetype equals = entry.indexOf(u'=');
      // The split is at the first '=', so a value may itself hold '='.
      env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(env);
  }
  process.start(cliProgram(), arguments);
  process.waitForStarted();
  if (!input.isEmpty()) process.write(input);
  // Closing the channel gives the program end of input even when nothing was written.
  process.closeWriteChannel();
  process.waitForFinished(120000);
  CliResult result;
  // A crashed or killed run reports -1 instead of an exit code.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}
