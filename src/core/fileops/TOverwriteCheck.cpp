/*
 * Decides, for each destination of a batch, whether a file is written there, under a free renamed
 * name, or not at all, and asks the dialog only when the name is taken and no answer "for all" is
 * remembered. check() tests the name with lstat, applies the remembered answer, then loops on the
 * dialog until an answer gives a usable result. freeRename builds the suggestion from
 * defaultRename and TFreeFileName. The prompter-backed dialog maps Yes, No and Cancel onto the
 * answer kinds.
 */
#include "TOverwriteCheck.h"

#include "common/TFreeFileName.h"
#include "common/TPrompter.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// lstat does not follow links, so a symbolic link at the name counts as taken even when it points
// nowhere.
bool taken(const QString& fullName) {
  struct stat info {};
  return ::lstat(QFile::encodeName(fullName).constData(), &info) == 0;
}

}  // namespace

TOverwriteAnswer TPrompterOverwriteDialog::ask(const TOverwriteQuestion& question) {
  const QString text = tr("Are you sure you want to replace the file:") + u'\n' + question.existing + QStringLiteral("\n\n") +
                       tr("With the file:") + u'\n' + question.source;
  // Not remembered by the prompter: the check keeps "All" for its batch.
  const QString key = QStringLiteral("OverwriteFile");
  // Whether All was already ticked before this question; only a tick made during it turns Yes into
  // OverwriteAll, so an All left over in the prompter gives a single Overwrite.
  const bool before = mPrompter.allAnswered(key);
  const TModalResult answer =
      mPrompter.confirm(text, TPrompt::Yes | TPrompt::No | TPrompt::Cancel, key, tr("Overwrite Confirmation"),
                        TModalResult::No, true);
  // kind starts as Cancel, so Cancel and any other modal result cancel the batch.
  TOverwriteAnswer result;
  if (answer == TModalResult::Yes)
    result.kind = !before && mPrompter.allAnswered(key) ? TOverwriteAnswer::Kind::OverwriteAll
                                                        : TOverwriteAnswer::Kind::Overwrite;
  else if (answer == TModalResult::No)
    result.kind = TOverwriteAnswer::Kind::Skip;
  return result;
}

TOverwriteCheck::TOverwriteCheck(TOverwriteDialog& dialog, QString pattern) : mDialog(dialog) {
  // An empty pattern or a bare "^" would rename a file to its own name, so both fall back to the
  // default prefix.
  mPattern = pattern.isEmpty() || pattern == u"^" ? kDefaultPattern : std::move(pattern);
}

QString TOverwriteCheck::defaultRename(const QString& fullName, const QString& pattern) {
  const qsizetype slash = fullName.lastIndexOf(u'/');
  const QString folder = fullName.left(slash + 1);
  const QString name = fullName.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  // dot > 0 keeps a name that starts with its only dot whole as its base: ".profile" with "
  // (copy)" becomes ".profile (copy)". Without a slash, slash is -1, so folder is empty and name
  // is all of fullName.
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  if (pattern.startsWith(u'^')) return folder + pattern.mid(1) + base + extension;
  return folder + base + pattern + extension;
}

QString TOverwriteCheck::freeRename(const QString& wanted) const {
  // check() treats an empty result as no free name found.
  return TFreeFileName::freeName(defaultRename(wanted, mPattern), QStringLiteral(" "));
}

TOverwriteCheck::TDecision TOverwriteCheck::check(const QString& source, const QString& wanted) {
  using Kind = TDecision::Kind;
  // A name not in use is taken as it is, without asking and without looking at the remembered
  // answer.
  if (!taken(wanted)) return {Kind::Proceed, wanted, false};
  switch (mAll) {
    case All::Overwrite:
      return {Kind::Proceed, wanted, true};
    case All::Rename: {
      const QString name = freeRename(wanted);
      // With no free name found, the remembered Rename cannot apply, so the user is asked below.
      if (!name.isEmpty()) return {Kind::Proceed, name, false};
      break;
    }
    case All::Skip:
      return {Kind::Skip, {}, false};
    case All::None:
      break;
  }
  // Computed once for this clash and shown in every repeated question.
  const QString suggested = freeRename(wanted);
  // Only a Rename whose name is empty, the wanted one, or taken comes back round to ask again.
  for (;;) {
    const TOverwriteAnswer answer = mDialog.ask({source, wanted, suggested});
    switch (answer.kind) {
      case TOverwriteAnswer::Kind::OverwriteAll:
        mAll = All::Overwrite;
        [[fallthrough]];
      case TOverwriteAnswer::Kind::Overwrite:
        return {Kind::Proceed, wanted, true};
      case TOverwriteAnswer::Kind::RenameAll:
        mAll = All::Rename;
        [[fallthrough]];
      case TOverwriteAnswer::Kind::Rename: {
        const QString name = answer.newName.isEmpty() ? suggested : answer.newName;
        // A rename never replaces: a name taken meanwhile is asked again.
        if (name.isEmpty() || name == wanted || taken(name)) continue;
        return {Kind::Proceed, name, false};
      }
      case TOverwriteAnswer::Kind::SkipAll:
        mAll = All::Skip;
        [[fallthrough]];
      case TOverwriteAnswer::Kind::Skip:
        return {Kind::Skip, {}, false};
      case TOverwriteAnswer::Kind::Cancel:
        return {Kind::Cancel, {}, false};
    }
  }
}
