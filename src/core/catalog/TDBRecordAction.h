#pragma once

// What happens to the catalog entry of a file that is saved under a new name.
//
// Two numberings meet here and must never be mixed up: the stored setting
// "DefaultDBRecordAction" (0 insert, 1 move, 2 keep, 3 remove) and the result
// of the "Database Record" dialog (1 move, 2 insert, 3 keep, 4 remove). Every
// conversion goes through the functions below.
enum class TDBRecordAction { Insert, Move, Keep, Remove };

namespace TDBRecordActions {

// The setting's value; anything unknown gives Insert (the setting's default).
constexpr TDBRecordAction fromSetting(int value) {
  switch (value) {
    case 1: return TDBRecordAction::Move;
    case 2: return TDBRecordAction::Keep;
    case 3: return TDBRecordAction::Remove;
    default: return TDBRecordAction::Insert;
  }
}

constexpr int toSetting(TDBRecordAction action) {
  switch (action) {
    case TDBRecordAction::Move: return 1;
    case TDBRecordAction::Keep: return 2;
    case TDBRecordAction::Remove: return 3;
    case TDBRecordAction::Insert: break;
  }
  return 0;
}

// The dialog's result; false for anything else (a cancelled dialog gives -1).
constexpr bool fromDialogResult(int result, TDBRecordAction& action) {
  switch (result) {
    case 1: action = TDBRecordAction::Move; return true;
    case 2: action = TDBRecordAction::Insert; return true;
    case 3: action = TDBRecordAction::Keep; return true;
    case 4: action = TDBRecordAction::Remove; return true;
    default: return false;
  }
}

constexpr int toDialogResult(TDBRecordAction action) {
  switch (action) {
    case TDBRecordAction::Move: return 1;
    case TDBRecordAction::Insert: return 2;
    case TDBRecordAction::Keep: return 3;
    case TDBRecordAction::Remove: return 4;
  }
  return 2;
}

}  // namespace TDBRecordActions
