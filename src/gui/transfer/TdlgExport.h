#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPrompter;

// "Export Database Entries": every entry of the catalog to a file (with the
// keyword groups' ".kgr" file when chkGroupFile is ticked), or the keyword
// list; and the field delimiter shared with the import.
//
// OK checks the name through the save-name check (saveName; empty: stay in
// the dialog) and closes with the name the export is to write. GUI thread only.
class TdlgExport : public QDialog {
  Q_OBJECT
 public:
  struct THooks {
    // "Save as...": the chosen name, empty when cancelled.
    std::function<QString(const QString& current)> chooseFile;
    // The save-name check: the name to write, empty when the user said no.
    std::function<QString(const QString& name, const QString& extension)> saveName;
  };
  TdlgExport(const QString& delimiter, TPrompter& prompter, THooks hooks, QWidget* parent = nullptr);

  bool keywordList() const;
  bool groupFile() const;
  // After OK: the checked name to write, and the delimiter box's text ("T" for a tab).
  const QString& fileName() const { return mFileName; }
  QString delimiter() const;

  QRadioButton* rdbExportDB;
  QLineEdit* edtDBFilename;
  QPushButton* btnDBFilename;
  QCheckBox* chkGroupFile;
  QRadioButton* rdbExpKeywords;
  QLineEdit* edtKwdFileName;
  QPushButton* btnKwdFileName;
  QComboBox* edtDelimit;

 private:
  void chooseOption();
  void accept() override;

  TPrompter& mPrompter;
  THooks mHooks;
  QString mFileName;
};
