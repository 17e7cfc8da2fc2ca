/*
 * Entry point of the command-line tool. It sets up a Qt application, refuses arguments that are
 * not UTF-8 and serves the two document-writing switches, then lets the parser pick a command. The
 * global switches (--yes, --quiet, --verbose, --json, --catalog, --password-file) become the
 * prompter, progress, password and context objects handed to that command's handler. After the
 * handler, output is flushed, the prompter's summary goes to stderr unless quiet, and temporary
 * files are cleaned up; the handler's value is the exit code.
 */
#include "TCliCommand.h"
#include "TCliDocs.h"
#include "TCliParser.h"
#include "TCliPassword.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "common/TSafeFile.h"
#include "common/TSqlDatabase.h"
#include "common/TTempFolder.h"
#include "formats/TFormatSupport.h"
#include "intake/TFolderListing.h"
#include "imaging/TPictureDecoder.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// The build writes the completion script and the manual page with the
// program itself: --write-completion FILE, --write-man-page FILE.
int writeDocument(const QStringList& arguments, QTextStream& err) {
  // Only reached with one of the two switches as the first argument; anything other than
  // --write-completion writes the manual page.
  const QString text = arguments[0] == u"--write-completion" ? TCliDocs::bashCompletion() : TCliDocs::manPage();
  if (const TStatus status = TSafeFile::write(arguments[1], text.toUtf8()); !status) {
    err << "tallyframe-cli: " << status.message() << '\n';
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Exports draw text on sheets, which needs a GUI application's fonts; the
  // offscreen platform gives them without a display.
  const bool paints =
      std::any_of(argv + 1, argv + argc, [](const char* word) { return std::string_view(word) == "export"; });
  // The variable must be set before the application object is built, because the Qt platform
  // plugin is chosen during QGuiApplication construction.
  if (paints) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Every argument is checked, so "thumbs export" also takes the GUI application path.
  const std::unique_ptr<QCoreApplication> app =
      paints ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Vexlor"));
  QCoreApplication::setApplicationName(QStringLiteral("tallyframe"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TF_VERSION));
  TFormatSupport::allowLargePictures();
  TPictureDecoder::serveThumbnails();

  QTextStream out(stdout);
  QTextStream err(stderr);

  // Names pass through as UTF-8: an argument that is not valid UTF-8 would
  // reach a file as other bytes (U+FFFD), so it is refused.
  for (int i = 1; i < argc; ++i) {
    const QByteArray bytes(argv[i]);
    // A round trip exposes bad bytes. For example, the byte 0xFF decodes to U+FFFD, which encodes
    // back as three other bytes, so the comparison fails.
    if (QString::fromUtf8(bytes).toUtf8() != bytes) {
      err << "tallyframe-cli: the argument \"" << TFolderListing::escapedName(bytes)
          << "\" is not valid UTF-8; names are read and written as UTF-8, so it was refused\n";
      return kExitFailed;
    }
  }
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  // Checked before the parser, and only with exactly two arguments, so these switches never reach
  // command parsing.
  if (arguments.size() == 2 && (arguments[0] == u"--write-completion" || arguments[0] == u"--write-man-page"))
    return writeDocument(arguments, err);

  // Help and Version print to stdout and succeed; Usage prints the same help to stderr and fails;
  // Error prints the parser's message.
  TCliParse parsed = TCliParse::parse(arguments);
  switch (parsed.outcome) {
    case TCliParse::Outcome::Error:
      err << "tallyframe-cli: " << parsed.error << '\n';
      return kExitFailed;
    case TCliParse::Outcome::Help:
      out << (parsed.command ? parsed.command->help() : TCliCommand::globalHelp());
      return kExitDone;
    case TCliParse::Outcome::Version:
      out << "tallyframe-cli " << TF_VERSION << '\n';
      return kExitDone;
    case TCliParse::Outcome::Usage:
      err << (parsed.command ? parsed.command->help() : TCliCommand::globalHelp());
      return kExitFailed;
    case TCliParse::Outcome::Run:
      break;
  }

  // The parser, and the command below, are only used once the outcome is Run.
  const QCommandLineParser& parser = *parsed.parser;
  TCliPrompter::Options options;
  options.assumeYes = parser.isSet(QStringLiteral("yes"));
  options.quiet = parser.isSet(QStringLiteral("quiet"));
  options.verbose = parser.isSet(QStringLiteral("verbose"));
  // Refused before the prompter and progress are built from these options.
  if (options.quiet && options.verbose) {
    err << "tallyframe-cli: --quiet and --verbose exclude each other\n";
    return kExitFailed;
  }
  // An address that holds a password is refused before anything repeats it.
  if (const QString catalog = parser.value(QStringLiteral("catalog")); TSqlDatabase::isServerAddress(catalog.trimmed()))
    if (const TStatus address = TSqlDatabase::checkServerAddress(catalog.trimmed()); !address) {
      err << "tallyframe-cli: " << address.message() << '\n';
      return kExitFailed;
    }
  TCliPrompter prompter(options);
  TCliProgress progress(options.quiet);
  TCliPassword password(parser.value(QStringLiteral("password-file")), err);
  TCliContext context{parser.value(QStringLiteral("catalog")),
                      parser.isSet(QStringLiteral("json")),
                      options.assumeYes,
                      options.quiet,
                      options.verbose,
                      prompter,
                      progress,
                      password,
                      out,
                      err};
  prompter.beginCommand();
  // The handler's value becomes the exit code, but only after the cleanup below runs.
  const int rc = parsed.command->definition().handler(context, TCliArguments(parser, parsed.positional));
  // hide() is called again after the handler, in case a handler returned with progress still
  // shown.
  progress.hide();
  out.flush();
  if (!options.quiet)
    for (const QString& line : prompter.summary()) err << line << '\n';
  err.flush();
  // Cleanup runs only on this path; the early returns above all happen before any command runs.
  TTempFolder::cleanup();
  return rc;
}
