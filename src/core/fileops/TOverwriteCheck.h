#pragma once

#include <QCoreApplication>
#include <QString>

class TPrompter;

// One name clash: a file is to be written where another exists.
struct TOverwriteQuestion {
  QString source;     // the file that arrives
  QString existing;   // the file that is there
  QString suggested;  // the default new name for the arriving file (full name)
};

// The answer to a clash.
struct TOverwriteAnswer {
  enum class Kind { Overwrite, OverwriteAll, Rename, RenameAll, Skip, SkipAll, Cancel };
  Kind kind = Kind::Cancel;
  QString newName;  // Rename: the full name to use instead
};

// Who answers a clash: the overwrite dialog in the program; a prompter's
// question elsewhere.
class TOverwriteDialog {
public:
  virtual ~TOverwriteDialog() = default;
  virtual TOverwriteAnswer ask(const TOverwriteQuestion& question) = 0;
};

// A clash asked as a plain question (Yes, No, All, Cancel). Replacing a file
// is a question only a person answers: without one the file is skipped.
class TPrompterOverwriteDialog final : public TOverwriteDialog {
  Q_DECLARE_TR_FUNCTIONS(TPrompterOverwriteDialog)
public:
  explicit TPrompterOverwriteDialog(TPrompter& prompter) : mPrompter(prompter) {}
  TOverwriteAnswer ask(const TOverwriteQuestion& question) override;

private:
  TPrompter& mPrompter;
};

// The overwrite check of one batch: decides for each wanted destination
// whether to use it (replacing what is there), another name, or none, and
// remembers an answer "for all" until reset() (every batch starts afresh).
class TOverwriteCheck {
public:
  static inline const QString kDefaultPattern = QStringLiteral("^Copy of ");

  struct TDecision {
    enum class Kind { Proceed, Skip, Cancel };
    Kind kind = Kind::Cancel;
    QString destination;  // Proceed: the full name to write
    bool replace = false; // Proceed: an existing file there is replaced
  };

  // pattern: the rename pattern ("^" + prefix, else a suffix); an empty one
  // (or "^" alone) means the default, so a rename never keeps the name.
  TOverwriteCheck(TOverwriteDialog& dialog, QString pattern = kDefaultPattern);

  void reset() { mAll = All::None; }
  TDecision check(const QString& source, const QString& wanted);

  // The default rename of a full name: "^Copy of " makes "/x/Copy of a.jpg",
  // " (copy)" makes "/x/a (copy).jpg"; folder and extension are kept.
  static QString defaultRename(const QString& fullName, const QString& pattern);

private:
  enum class All { None, Overwrite, Rename, Skip };
  QString freeRename(const QString& wanted) const;

  TOverwriteDialog& mDialog;
  QString mPattern;
  All mAll = All::None;
};
