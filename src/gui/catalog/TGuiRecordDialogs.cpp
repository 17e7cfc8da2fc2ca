/*
 * Shows the catalog's duplicate-file and record questions as modal dialogs over the given parent.
 */
#include "TGuiRecordDialogs.h"

#include "TdlgDatabaseRecord.h"
#include "TdlgDuplicateFile.h"

// The answer is read from the dialog after exec() returns, however the dialog was closed.
TRecordDialogs::DuplicateAnswer TGuiRecordDialogs::askDuplicate(const DuplicateQuestion& question) {
  TdlgDuplicateFile dialog(question, mParent);
  dialog.exec();
  return dialog.answer();
}

TRecordDialogs::RecordAnswer TGuiRecordDialogs::askRecordAction(const RecordQuestion& question) {
  TdlgDatabaseRecord dialog(question, mParent);
  dialog.exec();
  return dialog.answer();
}
