#pragma once

#include "TFolderChooser.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TdmCatalogData;

// "Source Folders": the catalog's source folders with their volume and file
// counts, and what can be done to them as a whole: rename one (on disk and in
// the catalog), relocate one that moved, remove one from the catalog (files
// stored inside the catalog are written back to disk first, files on disk
// stay untouched), and apply or clear the wildcard. Every change asks first.
// The list follows the catalog's folder records while the dialog is open.
// GUI thread only.
class TdlgSourceFolders : public QDialog {
  Q_OBJECT
public:
  // Asks for a new folder name; empty when cancelled.
  using TextPrompt = std::function<QString(const QString& caption, const QString& label, const QString& value)>;

  explicit TdlgSourceFolders(TdmCatalogData& catalog, QWidget* parent = nullptr);
  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }
  void setTextPrompt(TextPrompt prompt) { mAskText = std::move(prompt); }

  QTreeWidget* list() const { return mList; }
  // Selects the row of that folder (with or without a trailing "/").
  bool selectFolder(const QString& folder);

  // The buttons' work on the selected row; false when nothing changed.
  bool renameSelected();
  bool relocateSelected();
  bool removeSelected();
  bool applyWildcard();
  bool clearWildcard();

public slots:
  // Reads the folder records again, keeping the selection.
  void reload();

private:
  qint64 selectedPathID() const;
  QString selectedFolder() const;
  void updateButtons();

  TdmCatalogData& mCatalog;
  TFolderChooser mChooseFolder = chooseFolderWithDialog;
  TextPrompt mAskText;
  QTreeWidget* mList = nullptr;
  QLabel* mTotals = nullptr;
  QLineEdit* mWildcard = nullptr;
  QPushButton* mRename = nullptr;
  QPushButton* mRelocate = nullptr;
  QPushButton* mRemove = nullptr;
};
