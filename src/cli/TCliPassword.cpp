/*
 * Gets catalog passwords from a password file or from the terminal with echo off. current() uses
 * the global file once; asked a second time, it reports that the file's password was wrong.
 * Without a file it prompts only when stdin is a terminal. fresh() reads the given file, or asks
 * twice until both entries match and are not empty. Copies of the password are overwritten once
 * they are no longer needed. All messages go to the err stream given to the constructor.
 */
#include "TCliPassword.h"

#include "catalog/TCatalogCipher.h"

#include <QFile>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <string>

namespace {

// Reads one line from the terminal with echo off; nullopt at end of input.
std::optional<QString> readWithoutEcho() {
  termios saved{};
  // tcgetattr fails when stdin is not a terminal; echo is then left as it is, but the line is
  // still read.
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echoing only the newline moves the cursor down after Enter while the typed characters stay
    // hidden.
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  bool read = false;
  // A bare Enter still sets read and yields an empty string. End of input with nothing read yields
  // nullopt.
  for (int c; (c = std::fgetc(stdin)) != EOF;) {
    read = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // The saved terminal settings are restored before either return, so echo comes back even at end
  // of input.
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (!read) return std::nullopt;
  QString text = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())).trimmed();
  // The std::string copy of the password is zeroed; the trimmed QString that is returned still
  // holds it.
  std::fill(line.begin(), line.end(), '\0');
  return text;
}

}  // namespace

TCliPassword::TCliPassword(QString passwordFile, QTextStream& err) : mFile(std::move(passwordFile)), mErr(err) {}

std::optional<QString> TCliPassword::fromFile(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    mErr << "tallyframe-cli: cannot read the password file " << file << ": " << f.errorString() << '\n';
    return std::nullopt;
  }
  // The first line, without its line end; the rest of the file is ignored.
  QByteArray line = f.readLine(4096);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  QString password = QString::fromUtf8(line);
  TCatalogCipher::wipe(line);
  // An empty first line, including a file with only a line end, counts as an error, not as an
  // empty password.
  if (password.isEmpty()) {
    mErr << "tallyframe-cli: the password file " << file << " is empty\n";
    return std::nullopt;
  }
  return password;
}

std::optional<QString> TCliPassword::typed(const QString& prompt) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  mErr << prompt << ": " << Qt::flush;
  return readWithoutEcho();
}

std::optional<QString> TCliPassword::current(const QString& what) {
  if (!mFile.isEmpty()) {
    // The file gives the same text every time, so a second request means the catalog refused it
    // and there is nothing new to try.
    if (mFileUsed) {
      mErr << "tallyframe-cli: the password in " << mFile << " is not correct\n";
      return std::nullopt;
    }
    mFileUsed = true;
    return fromFile(mFile);
  }
  if (!isatty(STDIN_FILENO)) {
    mErr << "tallyframe-cli: the " << what << " is protected by a password; give it with --password-file FILE "
            "(there is no terminal to ask on)\n";
    return std::nullopt;
  }
  QString prompt = what + QStringLiteral(" password");
  // "catalog" becomes the prompt "Catalog password".
  prompt[0] = prompt[0].toUpper();
  return typed(prompt);
}

std::optional<QString> TCliPassword::fresh(const QString& file) {
  if (!file.isEmpty()) return fromFile(file);
  if (!isatty(STDIN_FILENO)) {
    mErr << "tallyframe-cli: give the new password with --new-password-file FILE (there is no terminal to ask on)\n";
    return std::nullopt;
  }
  for (;;) {
    auto first = typed(QStringLiteral("New password"));
    if (!first) return std::nullopt;
    auto second = typed(QStringLiteral("Repeat the new password"));
    if (!second) return std::nullopt;
    // An empty entry or a mismatch prints a message and asks again. The loop ends only on a match
    // or at end of input.
    if (first->isEmpty() || second->isEmpty()) {
      mErr << "Please enter your password into both input boxes\n";
    } else if (*first != *second) {
      mErr << "Passwords do not match, please re-enter\n";
    } else {
      TCatalogCipher::wipe(*second);
      return first;
    }
    // Both rejected entries are wiped before the next round.
    TCatalogCipher::wipe(*first);
    TCatalogCipher::wipe(*second);
  }
}
