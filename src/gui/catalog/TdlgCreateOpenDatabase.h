#pragma once

#include "TFolderChooser.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TdmCatalogData;

// "Create/Open Database": create a new catalog (name, folder, example
// entries) or browse for one to open. OK closes the dialog only when a
// catalog was created or a folder was chosen; directory() and name() then
// tell which. GUI thread only.
class TdlgCreateOpenDatabase : public QDialog {
  Q_OBJECT
public:
  TdlgCreateOpenDatabase(TdmCatalogData& data, bool showOpenOption, QWidget* parent = nullptr);

  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }
  QString directory() const { return mDirectory; }
  QString name() const { return mCreatedName; }

  QRadioButton* createButton() const { return mCreate; }
  QRadioButton* browseButton() const { return mBrowse; }
  QLineEdit* nameEdit() const { return mName; }
  QLineEdit* locationEdit() const { return mLocation; }
  QCheckBox* examplesBox() const { return mExamples; }

  // The module's path prompt, showing this dialog.
  static bool prompt(TdmCatalogData& data, QString& name, bool showOpenOption, QString& directory, QWidget* parent);

public slots:
  void accept() override;

private:
  void browseLocation();

  TdmCatalogData& mData;
  TFolderChooser mChooseFolder = chooseFolderWithDialog;
  QRadioButton* mCreate = nullptr;
  QRadioButton* mBrowse = nullptr;
  QLineEdit* mName = nullptr;
  QLineEdit* mLocation = nullptr;
  QCheckBox* mExamples = nullptr;
  QString mDirectory;
  QString mCreatedName;
};
