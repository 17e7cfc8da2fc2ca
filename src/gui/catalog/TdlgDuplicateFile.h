#pragma once

#include "catalog/TRecordDialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;

// "Duplicate File Found!": two names, the question about the first, and the
// box that also deletes the first file. Yes keeps (or inserts), No removes
// (or does not insert); the "to All" buttons answer the rest of the command.
//
// GUI thread. The dialog only answers; the catalog does the removing and
// checks the bytes before any file is deleted.
class TdlgDuplicateFile : public QDialog {
  Q_OBJECT
public:
  explicit TdlgDuplicateFile(const TRecordDialogs::DuplicateQuestion& question, QWidget* parent = nullptr);

  TRecordDialogs::DuplicateAnswer answer() const;
  QCheckBox* deleteBox() const { return mDelete; }

  // Ends the dialog as the buttons do (also for tests).
  void finish(TModalResult result, bool forAll);

private:
  QCheckBox* mDelete = nullptr;
  TModalResult mResult = TModalResult::Cancel;
  bool mForAll = false;
};
