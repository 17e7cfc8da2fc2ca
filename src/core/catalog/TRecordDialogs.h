#pragma once

#include "TDBRecordAction.h"
#include "common/TModalResult.h"

#include <QString>

class TPrompter;

// The two questions of the catalog records that need more than a message box:
// the duplicate-file question (with its "delete the file" box) and the
// "Database Record" question (with its "always" box). The desktop program
// shows its dialogs; everything else answers through a TPrompter.
//
// Called on the thread that runs the command.
class TRecordDialogs {
public:
  struct DuplicateQuestion {
    QString first;         // the entry the question is about (kept or removed)
    QString second;        // the entry it resembles
    QString upperLine;     // introduces second
    QString lowerLine;     // the question about first
    bool deleteChecked = false;  // initial state of "Delete the file, %s"
    bool deleteAllowed = false;  // false when both names reach one file
  };
  struct DuplicateAnswer {
    TModalResult result = TModalResult::Cancel;  // Yes keep/insert, No remove/do not insert
    bool deleteFile = false;                     // the box's state
    bool forAll = false;                         // the answer holds for the rest of the command
  };
  struct RecordQuestion {
    QString text;
    TDBRecordAction preselected = TDBRecordAction::Insert;
    bool always = false;
  };
  struct RecordAnswer {
    bool accepted = false;
    TDBRecordAction action = TDBRecordAction::Insert;
    bool always = false;
  };

  virtual ~TRecordDialogs() = default;
  virtual DuplicateAnswer askDuplicate(const DuplicateQuestion& question) = 0;
  virtual RecordAnswer askRecordAction(const RecordQuestion& question) = 0;
};

// The questions as message boxes and choices of a TPrompter. A message box
// has no "delete" box: after "No" on two different files, whether the first
// one goes to the trash is a question of its own (TPrompter::confirmDeletion,
// which only a person answers), unless the caller decided it beforehand with
// an explicit switch.
class TPrompterRecordDialogs final : public TRecordDialogs {
public:
  enum class DeleteDuplicates { Ask, Always, Never };

  explicit TPrompterRecordDialogs(TPrompter& prompter, DeleteDuplicates deletion = DeleteDuplicates::Ask)
      : mPrompter(prompter), mDeletion(deletion) {}
  DuplicateAnswer askDuplicate(const DuplicateQuestion& question) override;
  RecordAnswer askRecordAction(const RecordQuestion& question) override;

private:
  TPrompter& mPrompter;
  DeleteDuplicates mDeletion;
};
