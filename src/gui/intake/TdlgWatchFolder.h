#pragma once

#include "catalog/TFolderChooser.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TPrompter;

// "Watch Folder": whether new files of a folder are shown as they arrive,
// and which folder. OK checks a watched folder exists; the caller starts or
// stops the watch with what was accepted.
// GUI thread only.
class TdlgWatchFolder final : public QDialog {
  Q_OBJECT
 public:
  TdlgWatchFolder(TPrompter& prompter, const QString& folder, bool active, QWidget* parent = nullptr);
  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }

  QString folder() const;
  bool active() const;

  void accept() override;

 private:
  void browse();
  void updateControls();

  TPrompter& mPrompter;
  TFolderChooser mChooseFolder;
  QCheckBox* mActive = nullptr;
  QLineEdit* mFolder = nullptr;
  QPushButton* mBrowse = nullptr;
};
