#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// "File Deletion List": the entries a catalog update is about to remove,
// sorted, under the question how many to remove. OK removes them, anything
// else keeps them. GUI thread only.
class TdlgDeletion : public QDialog {
  Q_OBJECT
public:
  explicit TdlgDeletion(const QStringList& sortedNames, QWidget* parent = nullptr);

  QListWidget* list() const { return mList; }

  // Shows the dialog for the list; true when the user pressed OK.
  static bool confirm(const QStringList& sortedNames, QWidget* parent);

private:
  QListWidget* mList;
};
