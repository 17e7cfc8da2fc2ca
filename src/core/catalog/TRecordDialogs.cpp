#include "TRecordDialogs.h"

#include "common/TPrompter.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TRecordDialogs", text); }

}  // namespace

TRecordDialogs::DuplicateAnswer TPrompterRecordDialogs::askDuplicate(const DuplicateQuestion& question) {
  DuplicateAnswer answer;
  QString text = question.upperLine + u'\n' + question.second + QStringLiteral("\n\n") + question.lowerLine +
                 u'\n' + question.first;

  const QString allKey = QStringLiteral("DuplicateFile");
  const bool before = mPrompter.allAnswered(allKey);
  answer.result = mPrompter.confirm(text, TPrompt::Yes | TPrompt::No | TPrompt::Cancel | TPrompt::All, allKey,
                                    tr("Duplicate File Found!"));
  answer.forAll = !before && mPrompter.allAnswered(allKey);
  // A plain question has no box to tick, so its answer never deletes a
  // file: a deletion needs a question (or a flag) of its own.
  answer.deleteFile = false;
  return answer;
}

TRecordDialogs::RecordAnswer TPrompterRecordDialogs::askRecordAction(const RecordQuestion& question) {
  // Listed in the dialog's order: 1 move, 2 insert, 3 keep, 4 remove.
  const QStringList options = {tr("Move the database record to the new file"),
                               tr("Insert the new file into the database"),
                               tr("Leave the database record with the old file"),
                               tr("Remove the record from the database")};
  RecordAnswer answer;
  const int index = mPrompter.choose(question.text, options,
                                     TDBRecordActions::toDialogResult(question.preselected) - 1, tr("Database Record"));
  answer.accepted = TDBRecordActions::fromDialogResult(index + 1, answer.action);
  answer.always = question.always;
  return answer;
}
