#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The program's command line, sorted into switches and a file to show.
//
// The classic switches stay ("/db:DIR", "/LOG", "/SLIDESHOW", "/MULTISHOW",
// "/UPDATE", "/UPDATENEW", "/UPDATEGONE", "/UPDATEALL", "/BACKUP",
// "/IMPORT:FILE", "/UNINSTALL", "/debug"; compared without regard to case),
// and each has a "--" form ("--db DIR" or "--db=DIR", "--log", "--slideshow",
// "--multishow", "--update[=new|gone|all]", "--backup", "--import FILE",
// "--uninstall", "--debug").
//
// On Linux every absolute path starts with "/", so a switch is recognised
// only as a whole known word (or the "/db:" and "/import:" prefixes), and an
// argument that names an existing file or folder is always a path:
// "/Images/a.jpg" is a file, not the import switch.
struct TCommandLine {
  enum class Action {
    None,       // just start
    ShowFile,   // show `file`
    Uninstall,
    Backup,
    Slideshow,
    Multishow,
    Update,     // unattended update with `updateMode`
    Import,     // automatic import of `importFile`
  };

  Action action = Action::None;
  int updateMode = 0;  // 1 new files, 2 vanished files, 3 both
  QString catalogDir;  // from "/db:" or "--db", trimmed; empty when not given
  QString importFile;
  QString file;
  bool log = false;
  bool debug = false;
  QStringList errors;  // arguments that could not be understood

  // The switches that the catalog's start-up reads ("/LOG", "/db:DIR"),
  // rebuilt from what was understood, so no file path is taken for one.
  QStringList startSwitches() const;

  // Unattended runs show no dialog and end with a status.
  bool unattended() const { return action == Action::Update || action == Action::Backup; }

  // Sorts the arguments (without the program name). exists() tells whether a
  // name is an existing file or folder; tests pass their own.
  static TCommandLine parse(const QStringList& arguments,
                            const std::function<bool(const QString&)>& exists);
  static TCommandLine parse(const QStringList& arguments);

  // The arguments with every relative path made absolute against the given
  // folder: plain names and the folders of "/db:", "--db", "--db=", "/import:",
  // "--import" and "--import=". A second start sends them so, because the
  // running program has a working folder of its own.
  static QStringList withAbsolutePaths(const QStringList& arguments, const QString& workingFolder);
};
