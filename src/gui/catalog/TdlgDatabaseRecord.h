#pragma once

#include "catalog/TRecordDialogs.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

// "Database Record": what becomes of a catalogued file's entry when the file
// is saved under a new name. The choices stand in the order move, insert,
// keep, remove; "Always default to this option" stops the question.
//
// GUI thread.
class TdlgDatabaseRecord : public QDialog {
  Q_OBJECT
public:
  explicit TdlgDatabaseRecord(const TRecordDialogs::RecordQuestion& question, QWidget* parent = nullptr);

  TRecordDialogs::RecordAnswer answer() const;
  void choose(TDBRecordAction action);
  QCheckBox* alwaysBox() const { return mAlways; }

private:
  QButtonGroup* mChoices = nullptr;
  QCheckBox* mAlways = nullptr;
};
