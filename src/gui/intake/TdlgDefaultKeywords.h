#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TdmCatalogData;

// "Default Keywords": the keywords every file added from some source folders
// gets. Shows those of the focused folder; Add gives a keyword (made when it
// is new) to every chosen folder, Remove takes the selected ones from all of
// them. Changes are made at once. GUI thread only.
class TdlgDefaultKeywords : public QDialog {
  Q_OBJECT
public:
  TdlgDefaultKeywords(TdmCatalogData& catalog, const QList<qint64>& pathIDs, qint64 focused, QWidget* parent = nullptr);

  QListWidget* list() const { return mList; }
  QLineEdit* keywordEdit() const { return mKeyword; }

  // The buttons' work; false when nothing changed.
  bool addKeyword();
  bool removeSelected();

private:
  void reload();

  TdmCatalogData& mCatalog;
  QList<qint64> mPathIDs;
  qint64 mFocused;
  QListWidget* mList = nullptr;
  QLineEdit* mKeyword = nullptr;
  QComboBox* mGroup = nullptr;
};
