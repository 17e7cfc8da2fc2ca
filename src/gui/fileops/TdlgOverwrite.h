#pragma once

#include "fileops/TOverwriteCheck.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPrompter;

// "Overwrite Confirmation": the file that is there and the file that
// arrives, side by side with their sizes, dates and (optionally) previews;
// the arriving file may be given another name instead. Buttons "&Yes",
// "&All", "No to All", "&Cancel" and "&No".
//
// Used as the overwrite dialog of every file operation of the window: each
// ask() shows the dialog once for one clash.
class TdlgOverwrite final : public QDialog, public TOverwriteDialog {
  Q_OBJECT
public:
  TdlgOverwrite(TPrompter& prompter, bool showPreview, QWidget* parent = nullptr);

  TOverwriteAnswer ask(const TOverwriteQuestion& question) override;
  bool showPreview() const;

private:
  void fill(const TOverwriteQuestion& question);
  // Checks the typed name; false keeps the dialog open.
  bool acceptName();
  void finish(TOverwriteAnswer::Kind kind);
  void updatePreviews();

  TPrompter& mPrompter;
  TOverwriteQuestion mQuestion;
  TOverwriteAnswer mAnswer;
  QString mSuggestedBase;
  QLabel* mExisting = nullptr;
  QLabel* mExistingDetails = nullptr;
  QLabel* mExistingPreview = nullptr;
  QLabel* mSource = nullptr;
  QLabel* mSourceDetails = nullptr;
  QLabel* mSourcePreview = nullptr;
  QCheckBox* mPreview = nullptr;
  QCheckBox* mRename = nullptr;
  QLineEdit* mName = nullptr;
  QLineEdit* mExtension = nullptr;
  QPushButton* mAll = nullptr;
};
