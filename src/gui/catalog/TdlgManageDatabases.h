#pragma once

#include "TFolderChooser.h"

#include <QDialog>

class QLabel;
class TdmCatalogData;

// "Manage Databases": move, copy or delete a catalog other than the open one.
// Each action asks first and touches only the catalog's own files.
// GUI thread only.
class TdlgManageDatabases : public QDialog {
  Q_OBJECT
public:
  explicit TdlgManageDatabases(TdmCatalogData& data, QWidget* parent = nullptr);
  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }

  // Asks for the catalog to manage; false when none was accepted.
  bool chooseCatalog();
  QString catalog() const { return mCatalog; }
  bool moveTo();
  bool copyTo();
  bool deleteCatalog();

private:
  QString chooseDestination();
  bool transfer(bool move);

  TdmCatalogData& mData;
  TFolderChooser mChooseFolder = chooseFolderWithDialog;
  QString mCatalog;
  QLabel* mChosen = nullptr;
};
