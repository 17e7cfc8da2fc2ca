/*
 * Turns the program's argument list into one TCommandLine: an action, an optional file, catalog
 * and import paths, flags, and error messages. parse() takes arguments one by one, first asking
 * exists() whether the argument is a real path, then trying takeSwitch(), and otherwise treating
 * it as a file name. setAction() lets only the first action stand. withAbsolutePaths() rewrites
 * the same switch forms so a second instance can forward them from another working folder, and
 * startSwitches() rebuilds the few switches the catalog start-up reads.
 */
#include "TCommandLine.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using Action = TCommandLine::Action;

// Matches the whole argument against the word, ignoring case, so "/logfile" does not match "/LOG".
bool is(const QString& argument, const char* word) {
  return argument.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool startsWith(const QString& argument, const char* prefix) {
  return argument.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Only the first action counts; a second one is reported.
bool setAction(TCommandLine& line, Action action, const QString& argument) {
  // The later argument is recorded as an error and ignored; the first action and its mode or file
  // stay as they were.
  if (line.action != Action::None) {
    line.errors << QStringLiteral("%1 conflicts with an earlier argument").arg(argument);
    return false;
  }
  line.action = action;
  return true;
}

// A classic "/WORD" switch or its "--word" form; false when it is neither.
bool takeSwitch(TCommandLine& line, const QString& argument, QStringList& rest) {
  // Takes the value from the rest of the argument, or else from the next argument. For "--db" and
  // "--import" the rest is always empty, so the next argument is always consumed.
  const auto value = [&](qsizetype prefixLength, const char* name) -> QString {
    QString v = argument.mid(prefixLength).trimmed();
    if (v.isEmpty() && !rest.isEmpty()) v = rest.takeFirst().trimmed();
    if (v.isEmpty()) line.errors << QStringLiteral("%1 needs a value").arg(QLatin1String(name));
    return v;
  };
  if (is(argument, "/LOG") || is(argument, "--log")) {
    line.log = true;
  } else if (is(argument, "/debug") || is(argument, "--debug")) {
    line.debug = true;
  } else if (startsWith(argument, "/db:")) {
    // "/db:" is four characters long. The catalog folder can be set again, and the last one given
    // wins.
    line.catalogDir = argument.mid(4).trimmed();
  } else if (is(argument, "--db")) {
    line.catalogDir = value(argument.size(), "--db");
  } else if (startsWith(argument, "--db=")) {
    line.catalogDir = argument.mid(5).trimmed();
  } else if (is(argument, "/UNINSTALL") || is(argument, "--uninstall")) {
    (void)setAction(line, Action::Uninstall, argument);
  } else if (is(argument, "/BACKUP") || is(argument, "--backup")) {
    (void)setAction(line, Action::Backup, argument);
  } else if (is(argument, "/SLIDESHOW") || is(argument, "--slideshow")) {
    (void)setAction(line, Action::Slideshow, argument);
  } else if (is(argument, "/MULTISHOW") || is(argument, "--multishow")) {
    (void)setAction(line, Action::Multishow, argument);
  } else if (is(argument, "/UPDATE") || is(argument, "/UPDATENEW") || is(argument, "--update") ||
             is(argument, "--update=new")) {
    // Modes 1, 2 and 3 are set only when this is the first action, so "/UPDATE /UPDATEALL" keeps
    // mode 1 and reports the second switch.
    if (setAction(line, Action::Update, argument)) line.updateMode = 1;
  } else if (is(argument, "/UPDATEGONE") || is(argument, "--update=gone")) {
    if (setAction(line, Action::Update, argument)) line.updateMode = 2;
  } else if (is(argument, "/UPDATEALL") || is(argument, "--update=all")) {
    if (setAction(line, Action::Update, argument)) line.updateMode = 3;
  } else if (startsWith(argument, "/IMPORT:")) {
    // The file keeps its case: Linux names are case-sensitive.
    if (setAction(line, Action::Import, argument)) line.importFile = argument.mid(8).trimmed();
  } else if (is(argument, "--import")) {
    // The value is taken before setAction() is called, so a conflicting "--import X" still
    // consumes X instead of leaving it to become the file to show.
    const QString file = value(argument.size(), "--import");
    if (setAction(line, Action::Import, argument)) line.importFile = file;
  } else if (startsWith(argument, "--import=")) {
    if (setAction(line, Action::Import, argument)) line.importFile = argument.mid(9).trimmed();
  } else {
    return false;
  }
  return true;
}

}  // namespace

TCommandLine TCommandLine::parse(const QStringList& arguments,
                                 const std::function<bool(const QString&)>& exists) {
  TCommandLine line;
  QStringList rest = arguments;
  while (!rest.isEmpty()) {
    const QString argument = rest.takeFirst();
    // Empty arguments are skipped before exists() is called.
    if (argument.isEmpty()) continue;
    // An existing file or folder is a path, whatever it looks like.
    if (exists(argument)) {
      // Only the first path is kept; later paths are ignored silently.
      if (line.file.isEmpty()) line.file = argument;
      continue;
    }
    if (takeSwitch(line, argument, rest)) continue;
    // An unknown "/word" is not reported here, because on Linux it may be a missing absolute path;
    // it falls through and is taken as the file name.
    if (argument.startsWith(QLatin1String("--"))) {
      line.errors << QStringLiteral("Unknown option %1").arg(argument);
      continue;
    }
    // Anything else is a file name; showing it reports it when it is missing.
    if (line.file.isEmpty()) line.file = argument;
  }
  // A file given together with another action stays in `file`, but the action is not changed to
  // ShowFile.
  if (line.action == Action::None && !line.file.isEmpty()) line.action = Action::ShowFile;
  return line;
}

QStringList TCommandLine::startSwitches() const {
  QStringList switches;
  if (log) switches << QStringLiteral("/LOG");
  // catalogDir is already trimmed, so "/db: pics" comes back as "/db:pics".
  if (!catalogDir.isEmpty()) switches << QStringLiteral("/db:") + catalogDir;
  return switches;
}

TCommandLine TCommandLine::parse(const QStringList& arguments) {
  return parse(arguments, [](const QString& name) { return QFileInfo::exists(name); });
}

QStringList TCommandLine::withAbsolutePaths(const QStringList& arguments, const QString& workingFolder) {
  const QDir base(workingFolder);
  const auto absolute = [&base](const QString& path) {
    // cleanPath() resolves "." and "..": "../a.jpg" against "/home/u" becomes "/home/a.jpg". Empty
    // and absolute paths pass through unchanged.
    return path.isEmpty() || QDir::isAbsolutePath(path) ? path : QDir::cleanPath(base.absoluteFilePath(path));
  };
  static const QStringList prefixes{QStringLiteral("/db:"), QStringLiteral("--db="), QStringLiteral("/import:"),
                                    QStringLiteral("--import=")};
  QStringList result;
  bool valueFollows = false;  // the argument after "--db" or "--import"
  for (const QString& argument : arguments) {
    if (valueFollows) {
      result << absolute(argument);
      valueFollows = false;
      continue;
    }
    // Matched case-insensitively, so "/DB:" and "/Import:" are rewritten too.
    const auto prefix = std::find_if(prefixes.begin(), prefixes.end(), [&argument](const QString& p) {
      return argument.startsWith(p, Qt::CaseInsensitive);
    });
    if (prefix != prefixes.end()) {
      // "/db: rel" keeps its blanks for the start-up's own trimming.
      const QString value = argument.mid(prefix->size());
      const QString trimmed = value.trimmed();
      // A relative value is trimmed and made absolute: with folder "/home/u", "/db: pics" becomes
      // "/db:/home/u/pics". An empty or absolute value leaves the argument exactly as given.
      result << (trimmed.isEmpty() || QDir::isAbsolutePath(trimmed) ? argument
                                                                    : argument.left(prefix->size()) + absolute(trimmed));
    } else if (argument.compare(QLatin1String("--db"), Qt::CaseInsensitive) == 0 ||
               argument.compare(QLatin1String("--import"), Qt::CaseInsensitive) == 0) {
      result << argument;
      // If "--db" or "--import" is the last argument, the flag is set and simply never used.
      valueFollows = true;
    } else if (argument.startsWith(u'-') || argument.startsWith(u'/')) {
      result << argument;
    } else {
      result << absolute(argument);
    }
  }
  return result;
}
