#pragma once

#include <QDialog>

// "Save Changes?": the picture of a file has unsaved edits and another file
// is about to be shown (or the window closes). Its answers: save it, save
// it under another name, drop the changes, or stay on the picture. Closing
// the box or Esc is Cancel, the default: nothing is written or dropped.
class TdlgSaveChanges final : public QDialog {
  Q_OBJECT
 public:
  enum class TAnswer { Save, SaveAs, Discard, Cancel };
  TdlgSaveChanges(QWidget* parent, const QString& fileName);
  TAnswer answer() const { return mAnswer; }

 private:
  TAnswer mAnswer = TAnswer::Cancel;
};
