#pragma once

#include "catalog/TFileRecord.h"
#include "catalog/TKeywordTreeModel.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class TdmCatalogData;

// The keyword trees of the program, by what they show.
enum class TKeywordTreeKind {
  AllKeywords,   // every keyword, in the Keywords tool window
  FileKeywords,  // the keywords of the selected files
  Search,        // the Database tab's search tree
  NotSearch,     // its exclusion tree
  Editor,        // the "Edit Keywords" dialog
  Picker,        // the "Add Keywords" picker
};

using TKeywordPicks = QList<TKeywordTreeModel::TPick>;

// What the keyword pop-up menu shows for a tree and its selection.
struct TKeywordMenuState {
  bool addMenuVisible = false;      // "Add Keyword" submenu or picker
  bool addSelectedVisible = false;  // "Add Keyword": the tree's selected keywords
  bool removeVisible = false;
  bool editVisible = true;          // "Edit Keywords..."
  bool selectionEnabled = false;    // remove, delete, rename and "add selected"
  bool newGroupEnabled = false;
  QString renameCaption;
  QString deleteCaption;
};

// What a drop of keywords onto a keyword tree does.
enum class TKeywordDrop { Refused, Regroup, AddToFiles, RemoveFromFiles };

// The keyword commands as plain functions of the tree, its selection and the
// node under the pointer, turned into catalog operations. The windows only
// forward to them, so they are tested without a window.
class TKeywordCommands {
  Q_DECLARE_TR_FUNCTIONS(TKeywordCommands)
public:
  explicit TKeywordCommands(TdmCatalogData& catalog);

  static TKeywordMenuState menuState(TKeywordTreeKind kind, const TKeywordTree& tree, const TKeywordPicks& picks,
                                     bool useGroups);
  // The keyword IDs of a selection, each once: a selected group gives all
  // its keywords, or with groupTakesAll off only its selected ones.
  static QList<qint64> keywordIDs(const TKeywordTree& tree, const TKeywordPicks& picks, bool groupTakesAll);
  // A drop from one tree onto another (or the same) tree.
  static TKeywordDrop dropAction(TKeywordTreeKind from, TKeywordTreeKind to, bool useGroups);
  // The group a drop onto the same tree regroups into: the node under the
  // pointer or the group of the keyword there; nullopt without a target.
  static std::optional<qint64> dropGroup(const TKeywordTree& tree, const TKeywordTreeModel::TPick* at);
  // The group a new keyword starts in: the focused group, or the group of the focused keyword.
  static QString groupOfFocus(const TKeywordTree& tree, const TKeywordTreeModel::TPick* focused);
  // The keyword list that "Edit Keywords" copies and prints.
  static QString keywordListText(const TKeywordTree& tree);

  // The selected keywords to every file, in one transaction; files not yet
  // in the catalog are offered for insertion first.
  bool addKeywords(const TKeywordTree& tree, const TKeywordPicks& picks, QList<TFileRecord>& files);
  // The selected keywords (a group: all of it) away from the files.
  bool removeKeywords(const TKeywordTree& tree, const TKeywordPicks& picks, const QList<TFileRecord>& files);
  // The selected keywords (of a group only the selected ones) into a group.
  bool regroup(const TKeywordTree& tree, const TKeywordPicks& picks, qint64 groupID);
  // Deletes the selected keywords, or a single selected group, asking first.
  bool deleteSelection(const TKeywordTree& tree, const TKeywordPicks& picks);
  bool createKeyword(const QString& name, const QString& group);
  bool createGroup(const QString& name);
  // Renames the focused node; the group "Other" keeps its name.
  bool rename(const TKeywordTreeModel::TPick& focused, const QString& newName);
  // Merges one keyword into another (the source takes the target's name).
  bool merge(const TKeywordTreeModel::TPick& source, const TKeywordTreeModel::TPick& target);

private:
  TdmCatalogData& mCatalog;
};
