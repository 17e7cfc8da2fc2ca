#pragma once

#include <QDialog>

class QLabel;
class TdmCatalogData;

// "Current Database Information": the open catalog's folder, name, counts,
// protection, description, owner and dates, filled when shown. Its Change
// button asks for the settings page through changeRequested() and refreshes.
// GUI thread only.
class TdlgDatabaseInfo : public QDialog {
  Q_OBJECT
public:
  explicit TdlgDatabaseInfo(TdmCatalogData& data, QWidget* parent = nullptr);
  // Reads the catalog again; on any error shows "Database unavailable!".
  void refresh();
  // Every line shown, in order (for tests and copy to clipboard).
  QStringList lines() const;

signals:
  void changeRequested();

private:
  TdmCatalogData& mData;
  QLabel* mText = nullptr;
};
