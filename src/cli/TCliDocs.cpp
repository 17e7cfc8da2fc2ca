/*
 * Writes the bash completion script and the roff manual page from the command table. Both walk
 * TCliCommand::all() in name order. The completion builds bash case branches for options that take
 * values, for each command's options and for each group's sub-commands, then fills them into a
 * fixed script template. The man page passes every text from the table through roff() before
 * adding it, and lists each command that has a handler together with its options.
 */
#include "TCliDocs.h"

#include "TCliCommand.h"

#include <QStringList>

namespace {

// Option names are written as typed: one letter gets "-" and longer names get "--".
QStringList optionWords(const QList<TCliOption>& options) {
  QStringList words;
  for (const TCliOption& option : options)
    for (const QString& name : option.names) words << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
  return words;
}

// How bash completes an option's value: folders, files, or nothing at all.
QString valueCompletion(const QString& valueName) {
  // The folder check comes first, so a value name that contains both "DIR" and "FILE" completes
  // folders.
  if (valueName.contains(QLatin1String("DIR")) || valueName.contains(QLatin1String("FOLDER")))
    return QStringLiteral("COMPREPLY=($(compgen -d -- \"$cur\")); return;;");
  if (valueName.contains(QLatin1String("FILE"))) return QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\")); return;;");
  return QStringLiteral("COMPREPLY=(); return;;");
}

// Text for roff: a leading dot or quote would be a request, "\" an escape.
QString roff(QString text) {
  // Backslashes are replaced first. Done after the dashes, they would double the backslashes that
  // "\-" adds. Every "-" becomes "\-" so option names print with a real minus sign.
  text.replace(u'\\', QStringLiteral("\\e"));
  text.replace(u'-', QStringLiteral("\\-"));
  QStringList lines = text.split(u'\n');
  for (QString& line : lines)
    if (line.startsWith(u'.') || line.startsWith(u'\'')) line.prepend(QStringLiteral("\\&"));
  return lines.join(u'\n');
}

// Each option becomes a .TP tagged paragraph: the names in bold, the value name in italics, and
// the help on the next line.
QString roffOptions(const QList<TCliOption>& options) {
  QString text;
  for (const TCliOption& option : options) {
    QStringList names;
    for (const QString& name : option.names)
      names << QStringLiteral("\\fB") + roff((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name) +
                   QStringLiteral("\\fR");
    text += QStringLiteral(".TP\n") + names.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty()) text += QStringLiteral(" \\fI") + roff(option.valueName) + QStringLiteral("\\fR");
    text += u'\n' + roff(option.help) + u'\n';
  }
  return text;
}

}  // namespace

namespace TCliDocs {

QString bashCompletion() {
  QStringList topLevel;
  QString valueCases;
  QStringList valueOptions;
  QString optionCases;
  QString subCases;
  // Each option word gets one value case across the global options and all commands. The first
  // valueName seen wins, with global options first, so a word shared by two commands completes as
  // it does for the earlier one.
  const auto addValues = [&](const QList<TCliOption>& options) {
    for (const TCliOption& option : options) {
      if (option.valueName.isEmpty()) continue;
      for (const QString& word : optionWords({option})) {
        if (valueOptions.contains(word)) continue;
        valueOptions << word;
        // For example "    --catalog) COMPREPLY=($(compgen -d -- "$cur")); return;;", which
        // completes folders right after --catalog.
        valueCases += QStringLiteral("    %1) %2\n").arg(word, valueCompletion(option.valueName));
      }
    }
  };
  addValues(TCliCommand::globalOptions());
  for (const TCliCommand* command : TCliCommand::all()) {
    const QString& name = command->name();
    if (!name.contains(u' ')) topLevel << name;
    // A group gets only a sub-command list for _tallyframe_cli_subs; it has no options case of its
    // own.
    if (command->isGroup()) {
      QStringList subs;
      for (const TCliCommand* child : command->children()) subs << child->name().mid(name.size() + 1);
      subCases += QStringLiteral("    %1) subs=\"%2\";;\n").arg(name, subs.join(u' '));
      continue;
    }
    addValues(command->definition().options);
    // The key "catalog/create" matches the script's ${command}${sub:+/$sub}.
    const QString key = QString(name).replace(u' ', u'/');
    optionCases += QStringLiteral("    %1) opts=\"%2\";;\n").arg(key, optionWords(command->definition().options).join(u' '));
  }
  // Joined with "|", these words form the pattern that makes the script's word loop skip an
  // option's value, so "--catalog DIR" is not taken as the command.
  QStringList valueAlternatives = valueOptions;
  // The template's %1 to %6 are filled by the single arg call below, in that order.
  QString text = QStringLiteral(
      "# bash completion for tallyframe-cli, written from its command table\n"
      "_tallyframe_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local global=\"%1\"\n"
      "  case $prev in\n%2  esac\n"
      "  local i word command='' sub='' subs='' opts='' words=0\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    word=${COMP_WORDS[i]}\n"
      "    case $word in\n"
      "      %3) ((i++)); continue;;\n"
      "      -*) continue;;\n"
      "    esac\n"
      "    if [[ -z $command ]]; then command=$word\n"
      "    elif [[ -z $sub && -n $(_tallyframe_cli_subs \"$command\") ]]; then sub=$word\n"
      "    else ((words++)); fi\n"
      "  done\n"
      "  subs=$(_tallyframe_cli_subs \"$command\")\n"
      "  case ${command}${sub:+/$sub} in\n%4  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$global $opts\" -- \"$cur\"))\n"
      "  elif [[ -z $command ]]; then\n"
      "    COMPREPLY=($(compgen -W \"%5\" -- \"$cur\"))\n"
      "  elif [[ -n $subs && -z $sub ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$subs\" -- \"$cur\"))\n"
      "  else\n"
      "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "_tallyframe_cli_subs() {\n"
      "  local subs=''\n"
      "  case $1 in\n%6  esac\n"
      "  echo \"$subs\"\n"
      "}\n"
      "complete -o filenames -F _tallyframe_cli tallyframe-cli\n");
  // The multi-argument arg replaces all placeholders in one pass, so a "%" inside option text is
  // not taken for a placeholder.
  return text.arg(optionWords(TCliCommand::globalOptions()).join(u' '), valueCases,
                  valueAlternatives.join(u'|'), optionCases, topLevel.join(u' '), subCases);
}

// The TF_VERSION macro is pasted into the .TH header as a string literal.
QString manPage() {
  QString text = QStringLiteral(
      ".TH TALLYFRAME\\-CLI 1 \"\" \"tallyframe-cli " TF_VERSION "\" \"User Commands\"\n"
      ".SH NAME\n"
      "tallyframe\\-cli \\- catalogue, find and process a collection of pictures from the command line\n"
      ".SH SYNOPSIS\n"
      ".B tallyframe\\-cli\n"
      "[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR...]\n"
      ".SH DESCRIPTION\n"
      "Works on the catalog of the desktop program without a window. Options may\n"
      "come before or after the command; \\fB\\-\\-\\fR ends them. Without a terminal nothing\n"
      "waits for an answer: questions are answered No, and no file is deleted or\n"
      "moved to the trash unless an option of the command asks for exactly that.\n"
      ".SH OPTIONS\n");
  text += roffOptions(TCliCommand::globalOptions());
  text += QStringLiteral(".SH COMMANDS\n");
  // Groups are skipped; each sub-command gets its own .SS heading under its full name, for example
  // "catalog create".
  for (const TCliCommand* command : TCliCommand::all()) {
    if (command->isGroup()) continue;
    const TCliCommand::Definition& definition = command->definition();
    text += QStringLiteral(".SS \"") + roff(definition.name) + u' ' + roff(definition.synopsis) + QStringLiteral("\"\n") +
            roff(definition.summary) + QStringLiteral(".\n");
    // The details are trimmed, and each blank line becomes a .PP paragraph break after escaping.
    if (!definition.details.isEmpty()) text += QStringLiteral(".PP\n") +
              roff(definition.details.trimmed()).replace(QStringLiteral("\n\n"), QStringLiteral("\n.PP\n")) + u'\n';
    // .RS and .RE indent the command's options under its heading.
    if (!definition.options.isEmpty()) text += QStringLiteral(".RS\n") + roffOptions(definition.options) + QStringLiteral(".RE\n");
  }
  text += QStringLiteral(
      ".SH EXIT STATUS\n"
      "0 done, 1 some items failed (or were not removed), 2 failed, also for wrong usage.\n"
      ".SH FILES\n"
      "The catalog folder holds vkl_file.dat, an SQLite database, and vkl_cust.txt.\n"
      ".SH SEE ALSO\n"
      ".BR tallyframe (1)\n");
  return text;
}

}  // namespace TCliDocs
