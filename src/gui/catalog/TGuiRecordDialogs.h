#pragma once

#include "catalog/TRecordDialogs.h"

class QWidget;

// The catalog's duplicate and "Database Record" questions as the program's
// dialogs, shown modal over the given window.
//
// GUI thread.
class TGuiRecordDialogs final : public TRecordDialogs {
public:
  explicit TGuiRecordDialogs(QWidget* parent) : mParent(parent) {}
  DuplicateAnswer askDuplicate(const DuplicateQuestion& question) override;
  RecordAnswer askRecordAction(const RecordQuestion& question) override;

private:
  QWidget* mParent;
};
