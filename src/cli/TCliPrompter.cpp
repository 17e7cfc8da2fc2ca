#include "TCliPrompter.h"

#include <unistd.h>

TCliPrompter::TCliPrompter(bool assumeYes, std::FILE* input, std::FILE* output)
    : mAssumeYes(assumeYes), mInteractive(isatty(fileno(input)) != 0), mInput(input), mOutput(output) {}

QString TCliPrompter::readAnswer() {
  char line[256];
  if (!std::fgets(line, sizeof line, mInput)) return {};
  return QString::fromLocal8Bit(line).trimmed().toLower();
}

TPrompter::Reply TCliPrompter::show(const TPrompt& prompt) {
  std::fprintf(mOutput, "%s\n", qPrintable(prompt.text));
  if (prompt.kind != TPrompt::Kind::Confirmation) return Reply::Ok;
  if (mAssumeYes) {
    std::fprintf(mOutput, "  -> yes (--yes)\n");
    return Reply::Yes;
  }
  if (!mInteractive) {
    std::fprintf(mOutput, "  -> no (not a terminal; pass --yes to agree)\n");
    return Reply::No;
  }
  QString choices = QStringLiteral("[y]es/[n]o");
  if (prompt.buttons & TPrompt::All) choices += QStringLiteral("/[a]ll");
  if (prompt.buttons & TPrompt::Cancel) choices += QStringLiteral("/[c]ancel");
  for (;;) {
    std::fprintf(mOutput, "  %s? ", qPrintable(choices));
    std::fflush(mOutput);
    const QString answer = readAnswer();
    if (answer == u"y" || answer == u"yes") return Reply::Yes;
    if (answer == u"n" || answer == u"no") return Reply::No;
    if ((prompt.buttons & TPrompt::All) && (answer == u"a" || answer == u"all")) return Reply::All;
    if (answer.isNull() || answer == u"c" || answer == u"cancel")
      return (prompt.buttons & TPrompt::Cancel) ? Reply::Cancel : Reply::No;
  }
}

int TCliPrompter::showChoice(const QString&, const QString& text, const QStringList& options,
                             int defaultIndex) {
  std::fprintf(mOutput, "%s\n", qPrintable(text));
  for (int i = 0; i < options.size(); ++i)
    std::fprintf(mOutput, "  %d) %s%s\n", i + 1, qPrintable(options.at(i)), i == defaultIndex ? " *" : "");
  if (mAssumeYes) return defaultIndex;
  if (!mInteractive) {
    std::fprintf(mOutput, "  -> cancelled (not a terminal; pass --yes for the default)\n");
    return -1;
  }
  std::fprintf(mOutput, "  choice [%d]: ", defaultIndex + 1);
  std::fflush(mOutput);
  const QString answer = readAnswer();
  if (answer.isEmpty()) return answer.isNull() ? -1 : defaultIndex;
  bool ok = false;
  const int chosen = answer.toInt(&ok) - 1;
  return ok && chosen >= 0 && chosen < options.size() ? chosen : -1;
}
