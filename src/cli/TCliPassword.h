#pragma once

#include <QString>

#include <optional>

class QTextStream;

// Catalog passwords on the command line: from a file named by an option, or
// typed at the terminal without echo; never from the command line itself,
// where other users could read it in the process list. Without a file and
// without a terminal, nothing waits: the caller is told how to give one.
//
// Main thread.
class TCliPassword {
public:
  // passwordFile: the global --password-file, empty when not given.
  TCliPassword(QString passwordFile, QTextStream& err);

  // The password of a catalog (or of what names, such as "archive") being
  // opened: the file's the first time (asked again, the file's was wrong:
  // nullopt), else typed at the terminal.
  std::optional<QString> current(const QString& what = QStringLiteral("catalog"));
  // A new password: the first line of file, or typed twice at the terminal.
  std::optional<QString> fresh(const QString& file);

  const QString& passwordFile() const { return mFile; }

private:
  std::optional<QString> fromFile(const QString& file);
  std::optional<QString> typed(const QString& prompt);

  QString mFile;
  QTextStream& mErr;
  bool mFileUsed = false;
};
