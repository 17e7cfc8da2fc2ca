/*
 * Checks how the command-line program and the desktop program behave before any real work starts:
 * help, version, usage errors, option parsing and the shipped shell completion and manual page.
 * Most tests launch the CLI through runCli and compare its exit code and stdout/stderr against
 * table-driven cases. Exit status 0 means help or version was printed and 2 means a usage error.
 * The completion script and manual page are checked by running bash and man on the installed share
 * files. The last test starts the desktop binary in an environment with no display.
 */
#include "CliRunner.h"

#include "TestFiles.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Splits a space-separated literal into words and drops empty pieces, so "" gives an empty list
// and "a b" gives {"a", "b"}; a table entry can then hold a whole command line as one string.
QStringList words(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

}  // namespace

TEST(Cli, GlobalHelpVersionAndErrors) {
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* inOut;  // expected on stdout
    const char* inErr;  // expected on stderr
  };
  // Each text is checked with contains, not equality. An empty expectation therefore matches any
  // output, so "" only means that stream is not checked.
  const QList<Case> cases = {
      {{"--help"}, 0, "Usage: tallyframe-cli", ""},
      {{"-h"}, 0, "folder", ""},
      {{"--version"}, 0, "tallyframe-cli " TF_VERSION, ""},
      {{"-V"}, 0, "tallyframe-cli " TF_VERSION, ""},
      {{}, 2, "", "Usage: tallyframe-cli"},
      {{"no-such-command"}, 2, "", "unknown command no-such-command"},
      {{"--bogus"}, 2, "", "Unknown option 'bogus'"},
      {{"--catalog"}, 2, "", "Missing value after '--catalog'"},
      {{"--quiet", "--verbose", "files"}, 2, "", "--quiet and --verbose exclude each other"},
      {{"catalog", "bogus"}, 2, "", "catalog: unknown command bogus"},
  };
  // The cases run in order, one process each, and share no catalog or state.
  for (const Case& c : cases) {
    const CliResult r = runCli(c.arguments);
    // The joined argument list labels every failure; the empty case prints an empty label.
    const std::string label = c.arguments.join(' ').toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << label;
    // The actual stream is printed after the label, so a failed substring match shows what came
    // out instead.
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.inOut))) << label << ": " << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << label << ": " << r.err.toStdString();
  }
}

// Every command and sub-command: help in both spellings and in either place,
// and each kind of usage error named, with exit status 2 and nothing done.
TEST(Cli, EveryCommandHasHelpAndRefusesWrongUsage) {
  struct Case {
    const char* command;
    const char* arguments;  // enough words to run
    const char* valueOption;  // an option that takes a value
    const char* stray;        // one word too many; nullptr when any number is taken
  };
  // Each row gives a command with just enough words to be valid, so appending the value option,
  // --bogus or the stray word is the only thing wrong on that line; "catalog copy" with "a b" and
  // stray "c" exercises a third positional word.
  const Case cases[] = {
      {"add", "x", "--types", nullptr},
      {"catalog check", "", "--catalog", "x"},
      {"catalog copy", "a b", "--catalog", "c"},
      {"catalog create", "d", "--name", "e"},
      {"catalog info", "", "--catalog", "x"},
      {"catalog optimise", "", "--catalog", "x"},
      {"catalog password", "set", "--new-password-file", "x"},
      {"catalog repair", "", "--password-file", "x"},
      {"checksums create", "", "--catalog", "x"},
      {"checksums rebuild", "", "--catalog", "x"},
      {"date", "f", "--date", "g"},
      {"default-keywords", "d", "--add", "e"},
      {"describe", "f", "--text", "g"},
      {"duplicates", "", "--catalog", "x"},
      {"fields", "f", "--set", "g"},
      {"files", "", "--catalog", "x"},
      {"folder list", "", "--catalog", "x"},
      {"folder relocate", "a b", "--catalog", "c"},
      {"folder remove", "a", "--catalog", "b"},
      {"folder rename", "a b", "--catalog", "c"},
      {"folder wildcard", "on a", "--catalog", "b"},
      {"group add", "g", "--catalog", "h"},
      {"group delete", "g", "--catalog", "h"},
      {"group list", "", "--catalog", "h"},
      {"group rename", "g h", "--catalog", "i"},
      {"keyword add", "k", "--group", "l"},
      {"keyword delete", "k", "--catalog", "l"},
      {"keyword list", "", "--catalog", "l"},
      {"keyword rename", "k l", "--catalog", "m"},
      {"remove", "f", "--catalog", nullptr},
      {"tag", "f", "--keyword", nullptr},
      {"untag", "f", "--keyword", nullptr},
      {"update", "", "--folder", "x"},
  };
  // Every row gets five or six runs: -h after the command, --help after the arguments, --help
  // before the command, a trailing value option with no value, an unknown option, and an extra
  // word when the row has one.
  for (const Case& c : cases) {
    const QStringList command = words(c.command);
    const QStringList arguments = words(c.arguments);
    // Help for the command must name its full path, e.g. "Usage: tallyframe-cli [OPTIONS] folder
    // relocate".
    const QString usage = QStringLiteral("Usage: tallyframe-cli [OPTIONS] ") + QString::fromLatin1(c.command);
    // On success stderr must be empty, and on failure stdout must be empty. This keeps a usage
    // error from also printing partial output.
    const auto check = [&](const QStringList& line, int exitCode, const QString& inOut, const QString& inErr) {
      const CliResult r = runCli(line);
      const std::string label = line.join(' ').toStdString();
      EXPECT_EQ(r.exitCode, exitCode) << label << ": " << r.err.toStdString();
      EXPECT_TRUE(r.out.contains(inOut)) << label << ": " << r.out.toStdString();
      if (inErr.isEmpty()) {
        EXPECT_TRUE(r.err.isEmpty()) << label << ": " << r.err.toStdString();
      } else {
        EXPECT_TRUE(r.err.contains(inErr)) << label << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << label;
      }
    };
    check(command + QStringList{"-h"}, 0, usage, {});
    check(command + arguments + QStringList{"--help"}, 0, usage, {});
    // --help placed before the command shows the same command-specific help, not the global usage.
    check(QStringList{"--help"} + command, 0, usage, {});
    const QString option = QString::fromLatin1(c.valueOption);
    // The option is the last word, so the parser reaches the end looking for its value; for "add x
    // --types" the message is "Missing value after '--types'".
    check(command + arguments + QStringList{option}, 2, {}, QStringLiteral("Missing value after '%1'").arg(option));
    check(command + arguments + QStringList{"--bogus"}, 2, {}, QStringLiteral("Unknown option 'bogus'"));
    // Rows with nullptr take any number of words (add, remove, tag, untag), so there is no extra
    // word to refuse.
    if (c.stray)
      check(command + arguments + QStringList{QString::fromLatin1(c.stray)}, 2, {},
            QStringLiteral("unexpected argument %1").arg(QString::fromLatin1(c.stray)));
  }
  // A group names its commands; without one it is a usage error.
  for (const char* group : {"catalog", "checksums", "folder", "group", "keyword"}) {
    // A group's own help lists its sub-commands under "Commands:".
    const CliResult help = runCli({group, "--help"});
    EXPECT_EQ(help.exitCode, 0) << group;
    EXPECT_TRUE(help.out.contains(QStringLiteral("Commands:"))) << group;
    // A group given without a sub-command fails with status 2 and shows that group's usage on
    // stderr.
    const CliResult bare = runCli({group});
    EXPECT_EQ(bare.exitCode, 2) << group;
    EXPECT_TRUE(bare.err.contains(QStringLiteral("Usage: tallyframe-cli [OPTIONS] ") + QString::fromLatin1(group)))
        << group;
  }
}

TEST(Cli, DoubleDashEndsTheOptions) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat"));
  // A fresh catalog inside the test directory gives the keyword commands something to work on.
  ASSERT_EQ(runCli({"catalog", "create", catalog, "--name", "Dash"}).exitCode, 0);
  // After "--" a word that looks like an option is a name; options before it still count.
  CliResult r = runCli({"keyword", "add", "--catalog", catalog, "--", "--summer"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = runCli({"keyword", "list", "--catalog", catalog});
  // Exact equality: the list holds one keyword, stored as the literal "--summer" followed by a
  // tab.
  EXPECT_EQ(r.out, QStringLiteral("--summer\t\n"));
}

// The completion script and the manual page are written from the command
// table at build time; bash loads one and man shows the other.
TEST(Cli, CompletionAndManualPage) {
  // Both files are located through cliShareFile under the installed share layout.
  const QString completion = cliShareFile(QStringLiteral("bash-completion/completions/tallyframe-cli"));
  // Runs the completion function the way bash would for a typed line and returns the candidates as
  // one space-separated string.
  const auto complete = [&](const QString& line) {
    QProcess bash;
    // $1 is the script and $2 the typed line ("bash" fills $0). The unquoted $2 is split into
    // COMP_WORDS, and COMP_CWORD points at the last word. A line ending in a space gets an empty
    // word added, so completion is asked for a new word, not for the last one.
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"),
                QStringLiteral("source \"$1\"; COMP_WORDS=($2); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); "
                               "[[ $2 == *' ' ]] && { COMP_WORDS+=(''); COMP_CWORD=${#COMP_WORDS[@]}-1; }; "
                               "_tallyframe_cli; echo \"${COMPREPLY[*]}\""),
                QStringLiteral("bash"), completion, line});
    bash.waitForFinished();
    return QString::fromUtf8(bash.readAllStandardOutput()).trimmed();
  };
  // First checks that sourcing the script registers _tallyframe_cli as the completion function for
  // tallyframe-cli; complete -p prints that registration.
  QProcess bash;
  bash.start(QStringLiteral("bash"),
             {QStringLiteral("-c"), QStringLiteral("source \"$1\" && complete -p tallyframe-cli"), QStringLiteral("bash"),
              completion});
  bash.waitForFinished();
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
  EXPECT_TRUE(bash.readAllStandardOutput().contains("_tallyframe_cli tallyframe-cli"));

  // "fol" matches only the folder group.
  EXPECT_EQ(complete(QStringLiteral("tallyframe-cli fol")), QStringLiteral("folder"));
  // A global option before the group is skipped, and the three "re" sub-commands of folder come
  // back in the order shown.
  EXPECT_EQ(complete(QStringLiteral("tallyframe-cli --json folder re")), QStringLiteral("relocate remove rename"));
  // Option completion is checked with contains, because a prefix such as "--n" may match more than
  // one option.
  EXPECT_TRUE(complete(QStringLiteral("tallyframe-cli catalog create --n")).contains(QStringLiteral("--name")));
  EXPECT_TRUE(complete(QStringLiteral("tallyframe-cli duplicates --de")).contains(QStringLiteral("--delete-identical")));

  QProcess man;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A cat pager and a fixed width make man print the page straight to stdout with stable line
  // breaks, so the contains checks do not depend on the terminal.
  env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
  env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
  man.setProcessEnvironment(env);
  // -l makes man read the given file directly, not look the page up in its search path.
  man.start(QStringLiteral("man"), {QStringLiteral("-l"), cliShareFile(QStringLiteral("man/man1/tallyframe-cli.1"))});
  man.waitForFinished();
  const QString page = QString::fromUtf8(man.readAllStandardOutput());
  EXPECT_EQ(man.exitCode(), 0) << man.readAllStandardError().toStdString();
  // Each string must appear somewhere in the rendered page: the title, two standard sections, a
  // sub-command synopsis and two options.
  for (const char* part : {"TALLYFRAME-CLI(1)", "SYNOPSIS", "folder relocate OLD NEW", "--delete-identical",
                           "--password-file", "EXIT STATUS"})
    EXPECT_TRUE(page.contains(QString::fromLatin1(part))) << part;
}

// The desktop program answers --help and --version without a window system:
// with no display and the X11 platform forced, touching one would abort.
TEST(Cli, DesktopProgramHelpAndVersionNeedNoWindow) {
  // With both display variables removed and xcb forced, any attempt to open a window connection
  // has no display to reach and fails.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  const struct {
    const char* argument;
    const char* inOut;
  } cases[] = {{"--help", "Usage: tallyframe [OPTIONS] [FILE]"},
               {"-h", "--db DIR"},
               {"--version", "tallyframe " TF_VERSION},
               {"-V", "tallyframe " TF_VERSION}};
  for (const auto& c : cases) {
    QProcess program;
    program.setProcessEnvironment(env);
    // The binary path comes from the TF_BIN_DIR build macro.
    program.start(QStringLiteral(TF_BIN_DIR "/tallyframe"), {QString::fromLatin1(c.argument)});
    // Allows up to 60000 ms; a hang fails the test here, and the remaining arguments are not
    // tried.
    ASSERT_TRUE(program.waitForFinished(60000)) << c.argument;
    // NormalExit rules out a crash or abort, which an exit code of 0 alone would not show.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.argument;
    EXPECT_EQ(program.exitCode(), 0) << c.argument;
    EXPECT_TRUE(program.readAllStandardOutput().contains(c.inOut)) << c.argument;
  }
}
