#pragma once

#include <QString>

// A small value that says whether an operation worked and, if not, why.
// Core functions return it (or a bool plus an error text) instead of throwing:
// no exception crosses a module's public functions.
class [[nodiscard]] TStatus {
public:
  enum class Code {
    Ok,
    Failed,      // a general failure; message says what
    NotFound,    // the thing asked for does not exist
    Exists,      // a unique name or file already exists
    Invalid,     // the input was refused (bad name, bad format)
    Cancelled,   // the user or a progress window cancelled
    ReadOnly,    // the target may not be changed
    Corrupt,     // stored data is damaged
    IoError,     // the file system failed
    Locked,      // the data needs a password that was not given or not correct
    Busy,        // another program holds the data (a writer, or exclusive work)
  };

  TStatus() = default;
  static TStatus ok() { return {}; }
  static TStatus failed(QString message) { return {Code::Failed, std::move(message)}; }
  static TStatus notFound(QString message) { return {Code::NotFound, std::move(message)}; }
  static TStatus exists(QString message) { return {Code::Exists, std::move(message)}; }
  static TStatus invalid(QString message) { return {Code::Invalid, std::move(message)}; }
  static TStatus cancelled(QString message = {}) { return {Code::Cancelled, std::move(message)}; }
  static TStatus readOnly(QString message) { return {Code::ReadOnly, std::move(message)}; }
  static TStatus corrupt(QString message) { return {Code::Corrupt, std::move(message)}; }
  static TStatus ioError(QString message) { return {Code::IoError, std::move(message)}; }
  static TStatus locked(QString message) { return {Code::Locked, std::move(message)}; }
  static TStatus busy(QString message) { return {Code::Busy, std::move(message)}; }

  bool isOk() const { return mCode == Code::Ok; }
  explicit operator bool() const { return isOk(); }
  Code code() const { return mCode; }
  const QString& message() const { return mMessage; }

  // The same failure with some context put in front ("Opening x: ...").
  TStatus withContext(const QString& context) const {
    if (isOk()) return *this;
    return {mCode, context + QStringLiteral(": ") + mMessage};
  }

private:
  TStatus(Code code, QString message) : mCode(code), mMessage(std::move(message)) {}
  Code mCode = Code::Ok;
  QString mMessage;
};
