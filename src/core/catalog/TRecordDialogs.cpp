/*
 * Puts the two record questions to a TPrompter. askDuplicate shows a Yes/No/Cancel/All message box
 * and, after No, may ask a separate deletion question. askRecordAction becomes a four-way choice
 * mapped to a TDBRecordAction.
 */
#include "TRecordDialogs.h"

#include "common/TPrompter.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TRecordDialogs", text); }

}  // namespace

TRecordDialogs::DuplicateAnswer TPrompterRecordDialogs::askDuplicate(const DuplicateQuestion& question) {
  DuplicateAnswer answer;
  // second follows its introduction upperLine; after a blank line, lowerLine asks about first.
  QString text = question.upperLine + u'\n' + question.second + QStringLiteral("\n\n") + question.lowerLine +
                 u'\n' + question.first;
  const QString allKey = QStringLiteral("DuplicateFile");
  const bool before = mPrompter.allAnswered(allKey);
  answer.result = mPrompter.confirm(text, TPrompt::Yes | TPrompt::No | TPrompt::Cancel | TPrompt::All, allKey,
                                    tr("Duplicate File Found!"));
  // forAll is true only when this call set the All answer under "DuplicateFile"; an All given
  // earlier leaves it false.
  answer.forAll = !before && mPrompter.allAnswered(allKey);
  // Deletion comes up only after No on two names that reach different files; mDeletion then
  // decides without asking, or asks a person.
  if (answer.result != TModalResult::No || !question.deleteAllowed) return answer;
  switch (mDeletion) {
    case DeleteDuplicates::Always:
      answer.deleteFile = true;
      break;
    case DeleteDuplicates::Never:
      break;
    case DeleteDuplicates::Ask:
      answer.deleteFile = mPrompter.confirmDeletion(
          tr("Move the file, %1, to the trash?  Its bytes are the same as those of %2, which stays.")
              .arg(question.first, question.second),
          tr("Duplicate File Found!"));
      break;
  }
  return answer;
}

TRecordDialogs::RecordAnswer TPrompterRecordDialogs::askRecordAction(const RecordQuestion& question) {
  // Listed in the dialog's order: 1 move, 2 insert, 3 keep, 4 remove.
  const QStringList options = {tr("Move the database record to the new file"),
                               tr("Insert the new file into the database"),
                               tr("Leave the database record with the old file"),
                               tr("Remove the record from the database")};
  RecordAnswer answer;
  // The prompter's rows count from 0 while the dialog results of TDBRecordActions count from 1,
  // hence the -1 here and the +1 below.
  const int index = mPrompter.choose(question.text, options,
                                     TDBRecordActions::toDialogResult(question.preselected) - 1, tr("Database Record"));
  answer.accepted = TDBRecordActions::fromDialogResult(index + 1, answer.action);
  // The prompter has no "always" box, so the question's value passes through unchanged.
  answer.always = question.always;
  return answer;
}
