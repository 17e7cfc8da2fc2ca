#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPrompter;

// "Import Database Entries": complete entries from a file (skipping files
// and folders that cannot be found when chkfileexists is ticked, appending
// descriptions with chkAppendDescription), or a keyword list whose lines may
// carry a group after the delimiter (chkKeywordImpGroups).
//
// OK asks mayImport (the catalog's editing check) and confirms the
// delimiter, then closes; the caller runs the import. GUI thread only.
class TDlgImport : public QDialog {
  Q_OBJECT
 public:
  struct THooks {
    // "Browse...": the chosen file, empty when cancelled.
    std::function<QString()> chooseFile;
    // The catalog may be changed ("importing").
    std::function<bool()> mayImport;
  };
  TDlgImport(const QString& delimiter, TPrompter& prompter, THooks hooks, QWidget* parent = nullptr);

  bool keywordList() const;
  QString fileName() const;
  // The delimiter box's text ("T" for a tab).
  QString delimiter() const;

  QRadioButton* rdbImport;
  QLineEdit* edtImport;
  QPushButton* btnImpBrowse;
  QCheckBox* chkfileexists;
  QCheckBox* chkAppendDescription;
  QRadioButton* rdbKeywordImp;
  QLineEdit* edtKeywordImp;
  QPushButton* btnKeywordImp;
  QCheckBox* chkKeywordImpGroups;
  QLabel* lblKeywordImpGroups;
  QLabel* lblDelimiter;
  QComboBox* chardelim;

 private:
  void chooseOption();
  void accept() override;

  TPrompter& mPrompter;
  THooks mHooks;
};
