#pragma once

#include "app/TKeywordCommands.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class TKeywordTreeModel;
class TKeywordTreeView;

// "Create New Keyword": a name and the group to put it in. create is asked
// to make the keyword and closes the dialog when it did.
class TdlgNewKeyword final : public QDialog {
  Q_OBJECT
public:
  TdlgNewKeyword(const QStringList& groups, const QString& group, bool useGroups,
                 std::function<bool(const QString& name, const QString& group)> create, QWidget* parent = nullptr);
  QLineEdit* keywordField() const { return mKeyword; }
  QComboBox* groupField() const { return mGroup; }
  QPushButton* createButton() const { return mCreate; }

private:
  QLineEdit* mKeyword;
  QComboBox* mGroup;
  QPushButton* mCreate;
};

// "Add Keywords": the keywords to add (or, for a merge, the one to merge
// with) chosen from a copy of "All Keywords". A double click on a keyword is OK.
class TdlgAddKeywords final : public QDialog {
  Q_OBJECT
public:
  TdlgAddKeywords(TKeywordTreeModel& model, const QString& prompt, bool single, QWidget* parent = nullptr);
  TKeywordTreeView* tree() const { return mTree; }
  TKeywordPicks picks() const;

private:
  TKeywordTreeView* mTree;
};

// "Edit Keywords": every keyword and group (empty groups too), the commands
// that change them, and the keyword list to copy or print.
class TdlgEditKeywords final : public QDialog {
  Q_OBJECT
public:
  struct TCommands {
    QAction* deleteKeyword;
    QAction* renameKeyword;
    QAction* newGroup;
    QAction* newKeyword;
    QAction* mergeKeyword;
    QAction* groupKeywords;
  };
  TdlgEditKeywords(TKeywordTreeModel& model, const TCommands& commands, QWidget* parent = nullptr);
  TKeywordTreeView* tree() const { return mTree; }
  // The keyword list as a text document on the printer (or a PDF file).
  static void printKeywordList(const QString& text, QPrinter& printer);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updateButtons();
  void copyList();
  void printList();

  TKeywordTreeModel& mModel;
  TCommands mCommands;
  TKeywordTreeView* mTree;
  QCheckBox* mUseGroups;
  QPushButton* mDelete;
  QPushButton* mRename;
  QPushButton* mMerge;
};
