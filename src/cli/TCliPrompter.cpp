/*
 * Turns the core's prompts into terminal text and answers them from options, a terminal or nothing
 * at all. Every message first goes through terminalForm(), which either recognises a counted kind
 * from kinds() or rewrites window phrases and attaches the meanings of the answers. show() appends
 * counted messages to mCounted and returns Ok without asking; it prints other messages unless
 * --quiet hides them, and answers confirmations from --yes, from the terminal's input, or with No
 * when no terminal is attached. summary() and counted() read mCounted after the work, and
 * showOffer() keeps mBriefsSaid so each brief is noted once.
 */
#include "TCliPrompter.h"

#include <QRegularExpression>

#include <unistd.h>

namespace {

// Window words in the core's messages and what a terminal says instead.
const QList<QPair<QString, QString>>& replacements() {
  // Each pair is applied with QString::replace, so every occurrence is rewritten, in list order;
  // an empty replacement deletes the phrase outright.
  static const QList<QPair<QString, QString>> list = {
      {QStringLiteral("See Database|Database Info... for more information"),
       QStringLiteral("See: tallyframe-cli catalog info")},
      {QStringLiteral("\n\nPress Cancel if you wish to stop processing of all files."), QString()},
      {QStringLiteral("under File|Supported Formats"), QStringLiteral("in the desktop program's supported formats")},
      {QStringLiteral("please select a new name."), QStringLiteral("please give another --name.")},
      {QStringLiteral("Please specify a new folder or search for different file types."),
       QStringLiteral("Name another folder, or choose other types with --types.")},
  };
  return list;
}

// Questions whose answers do more than "yes" and "no" say.
const QList<QPair<QString, QString>>& answerMeanings() {
  // Matched by substring on the untouched text; if several questions occur in one message, the
  // last match in this list wins because each match overwrites the answers.
  static const QList<QPair<QString, QString>> list = {
      {QStringLiteral("Are you sure you want to insert it?"),
       QStringLiteral("y: add it as well, n: do not add it, a: add every such file, c: stop")},
      {QStringLiteral("Do you want to keep this file in your database?"),
       QStringLiteral("y: keep both entries, n: remove this entry, a: keep all, c: stop")},
      {QStringLiteral("to the trash?"), QStringLiteral("y: move the file to the trash, n: keep the file")},
  };
  return list;
}

// name keys mCounted and counted(); summary receives the count through QString::arg.
struct Kind {
  const char* name;
  QRegularExpression pattern;  // the first capture is the item
  const char* summary;         // %n: the count
};

const QList<Kind>& kinds() {
  // The pattern is anchored at the start only and lets "." span newlines, so text after the
  // sentence does not stop a match. For "The file, /a/b.xyz, is not a supported type, so will not
  // be inserted." the item is "/a/b.xyz".
  static const QList<Kind> list = {
      {"unsupported",
       QRegularExpression(QStringLiteral("^The file, (.*), is not a supported type, so will not be inserted\\."),
                          QRegularExpression::DotMatchesEverythingOption),
       "%1 file(s) not added: not a supported type"},
  };
  return list;
}

}  // namespace

// Both terminal checks are made once here, so later redirection of either stream is not noticed.
TCliPrompter::TCliPrompter(Options options, std::FILE* input, std::FILE* output)
    : mOptions(options),
      mInteractive(isatty(fileno(input)) != 0),
      mOutputIsTerminal(isatty(fileno(output)) != 0),
      mInput(input),
      mOutput(output) {}

TCliPrompter::Terminal TCliPrompter::terminalForm(const QString& text) {
  Terminal terminal;
  // A counted message comes once per file, thousands of times in a run: it
  // is recognised before any other work on its text.
  for (const Kind& kind : kinds()) {
    const QRegularExpressionMatch match = kind.pattern.match(text);
    if (!match.hasMatch()) continue;
    // A counted message returns at once: no replacements and no answer meanings are applied to it.
    terminal.kind = QString::fromLatin1(kind.name);
    terminal.item = match.captured(1);
    terminal.text = QStringLiteral("not a supported type: %1").arg(terminal.item);
    return terminal;
  }
  terminal.text = text;
  // Replacements change terminal.text, but the answer meanings below are looked up in the original
  // text, so a question whose words were rewritten is still recognised.
  for (const auto& [window, words] : replacements()) terminal.text.replace(window, words);
  for (const auto& [question, meanings] : answerMeanings())
    if (text.contains(question)) terminal.answers = meanings;
  return terminal;
}

// A linear scan over every counted pair; items keep the order in which show() appended them.
QStringList TCliPrompter::counted(const QString& kind) const {
  QStringList items;
  for (const auto& [k, item] : mCounted)
    if (k == kind) items << item;
  return items;
}

// One line per kind in kinds() order, skipping kinds with no items. Three unsupported files give
// "3 file(s) not added: not a supported type (--verbose names them)".
QStringList TCliPrompter::summary() const {
  QStringList lines;
  for (const Kind& kind : kinds()) {
    const qsizetype n = counted(QString::fromLatin1(kind.name)).size();
    if (n == 0) continue;
    QString line = QString::fromLatin1(kind.summary).arg(n);
    if (!mOptions.verbose) line += QStringLiteral(" (--verbose names them)");
    lines << line;
  }
  return lines;
}

QString TCliPrompter::readAnswer() {
  char line[256];
  // fgets reads at most 255 characters; a longer line leaves its rest for the next read. A failed
  // read returns a null string, which show() and showChoice() treat as end of input.
  if (!std::fgets(line, sizeof line, mInput)) return {};
  return QString::fromLocal8Bit(line).trimmed().toLower();
}

TPrompter::Reply TCliPrompter::show(const TPrompt& prompt) {
  const Terminal terminal = terminalForm(prompt.text);
  if (!terminal.kind.isEmpty()) {
    // Counted, never asked: one question per file would stop a large run.
    mCounted.append({terminal.kind, terminal.item});
    if (mOptions.verbose) std::fprintf(mOutput, "%s\n", qPrintable(terminal.text));
    return Reply::Ok;
  }
  const bool question = prompt.kind == TPrompt::Kind::Confirmation;
  // A person is asked only about a confirmation, with a terminal on input and no --yes.
  const bool asked = question && mInteractive && !mOptions.assumeYes;
  // --quiet: only errors, and the questions a person is asked.
  const bool shown = !mOptions.quiet || asked || prompt.kind == TPrompt::Kind::Warning ||
                     prompt.kind == TPrompt::Kind::Error;
  if (shown) {
    // A progress line may stand on the terminal: the message starts on a clean line.
    if (mOutputIsTerminal) std::fputs("\r\033[K", mOutput);
    std::fprintf(mOutput, "%s\n", qPrintable(terminal.text));
  }
  if (!question) return Reply::Ok;
  // Prints the automatic answer only when the message itself was shown; any reply other than Yes
  // prints "no".
  const auto answered = [&](Reply reply, const char* why) {
    if (shown) std::fprintf(mOutput, "  -> %s (%s)\n", reply == Reply::Yes ? "yes" : "no", why);
    return reply;
  };
  // Checked before the plain --yes case, so a person-only question is never agreed to by --yes.
  if (prompt.personOnly && mOptions.assumeYes) return answered(Reply::No, "--yes does not answer this question");
  if (mOptions.assumeYes) return answered(Reply::Yes, "--yes");
  if (!mInteractive)
    return answered(Reply::No, prompt.personOnly ? "not a terminal" : "not a terminal; pass --yes to agree");
  // With neither Yes nor No among the buttons, the only accepted answer is a bare Enter.
  const bool onlyOk = !(prompt.buttons & (TPrompt::Yes | TPrompt::No));
  QString choices = onlyOk ? QStringLiteral("[Enter] go on") : QStringLiteral("[y]es/[n]o");
  if (prompt.buttons & TPrompt::All) choices += QStringLiteral("/[a]ll");
  if (prompt.buttons & TPrompt::Cancel) choices += QStringLiteral("/[c]ancel");
  if (!terminal.answers.isEmpty()) std::fprintf(mOutput, "  (%s)\n", qPrintable(terminal.answers));
  else if (prompt.buttons & (TPrompt::All | TPrompt::Cancel))
    std::fprintf(mOutput, "  (%s%s)\n", prompt.buttons & TPrompt::All ? "a: yes to every such question; " : "",
                 prompt.buttons & TPrompt::Cancel ? "c: stop the command" : "");
  // Unrecognised input asks again; end of input always leaves the loop through the cancel branch,
  // so a closed stdin cannot spin here.
  for (;;) {
    std::fprintf(mOutput, "  %s? ", qPrintable(choices));
    std::fflush(mOutput);
    const QString answer = readAnswer();
    if (onlyOk && answer.isEmpty() && !answer.isNull()) return Reply::Ok;
    if (!onlyOk && (answer == u"y" || answer == u"yes")) return Reply::Yes;
    if (!onlyOk && (answer == u"n" || answer == u"no")) return Reply::No;
    if ((prompt.buttons & TPrompt::All) && (answer == u"a" || answer == u"all")) return Reply::All;
    // Without a Cancel button, "c" or end of input becomes No.
    if (answer.isNull() || answer == u"c" || answer == u"cancel")
      return (prompt.buttons & TPrompt::Cancel) ? Reply::Cancel : Reply::No;
  }
}

TPrompter::Reply TCliPrompter::showOffer(const TPrompt& prompt, const QString& brief) {
  // Without a terminal or --yes the offer is not asked: a note is printed once per distinct brief
  // and Cancel is returned every time.
  if (mInteractive || mOptions.assumeYes) return show(prompt);
  // Nobody can answer here: one line, once a run; the offer stays due.
  if (!mBriefsSaid.contains(brief)) {
    mBriefsSaid.append(brief);
    if (mOutputIsTerminal && !mOptions.quiet) std::fputs("\r\033[K", mOutput);
    if (!mOptions.quiet)
      std::fprintf(mOutput, "note: %s Asked at a terminal; --yes turns it on.\n", qPrintable(brief));
  }
  return Reply::Cancel;
}

int TCliPrompter::showChoice(const QString&, const QString& text, const QStringList& options,
                             int defaultIndex) {
  // The title is not used; the text goes through terminalForm() and the options are numbered from
  // 1, the default marked with "*".
  if (mOutputIsTerminal) std::fputs("\r\033[K", mOutput);
  std::fprintf(mOutput, "%s\n", qPrintable(terminalForm(text).text));
  for (int i = 0; i < options.size(); ++i)
    std::fprintf(mOutput, "  %d) %s%s\n", i + 1, qPrintable(options.at(i)), i == defaultIndex ? " *" : "");
  // The list is still printed with --yes; the default is then returned without reading input.
  if (mOptions.assumeYes) return defaultIndex;
  if (!mInteractive) {
    std::fprintf(mOutput, "  -> cancelled (not a terminal; pass --yes for the default)\n");
    return -1;
  }
  std::fprintf(mOutput, "  choice [%d]: ", defaultIndex + 1);
  std::fflush(mOutput);
  const QString answer = readAnswer();
  // A bare Enter takes the default; end of input cancels with -1.
  if (answer.isEmpty()) return answer.isNull() ? -1 : defaultIndex;
  bool ok = false;
  // Converts the 1-based answer: "2" gives 1; "0", a number past the list or a non-number gives
  // -1.
  const int chosen = answer.toInt(&ok) - 1;
  return ok && chosen >= 0 && chosen < options.size() ? chosen : -1;
}
