/*
 * Turns selections in the keyword trees into menu states, drop decisions and catalog edits. A
 * selection is a list of picks, each an id and a group flag, and findNode maps a pick back to its
 * node in the tree the caller passes. The static helpers only read that tree. Each editing method
 * first runs the catalog's dbEditingCheck and stops on refusal, then gathers keyword IDs through
 * keywordIDs and hands them to TCatalogKeywords. The two methods that change file assignments then
 * call TMetadataExchange::writeAfterKeywordChange on the same file IDs.
 */
#include "TKeywordCommands.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "search/TCatalogSearch.h"
#include "transfer/TMetadataExchange.h"

#include <QSet>

namespace {

using TPick = TKeywordTreeModel::TPick;

bool picked(const TKeywordPicks& picks, const TKeywordNode& node) {
  return picks.contains(TPick{node.id, node.isGroup});
}

// Searches only two levels: top-level nodes, matched by id and group flag, then their children,
// matched by id alone and only for keyword picks. The first match wins, so a keyword id found at
// top level is returned before any child with that id. When a parent out-pointer is given, it is
// set to null for a top-level hit and to the holding group for a child hit.
const TKeywordNode* findNode(const TKeywordTree& tree, const TPick& pick, const TKeywordNode** parent = nullptr) {
  for (const TKeywordNode& top : tree) {
    if (top.id == pick.id && top.isGroup == pick.isGroup) {
      if (parent) *parent = nullptr;
      return &top;
    }
    for (const TKeywordNode& child : top.children)
      if (!pick.isGroup && child.id == pick.id) {
        if (parent) *parent = &top;
        return &child;
      }
  }
  return nullptr;
}

// Records with a negative FileID are left out. For example, IDs 5, -1 and 9 give [5, 9], and an
// empty list or all-negative IDs give an empty list.
QList<qint64> fileIDsOf(const QList<TFileRecord>& files) {
  QList<qint64> ids;
  ids.reserve(files.size());
  for (const TFileRecord& file : files)
    if (file.FileID >= 0) ids.append(file.FileID);
  return ids;
}

}  // namespace

TKeywordCommands::TKeywordCommands(TdmCatalogData& catalog) : mCatalog(catalog) {}

TKeywordMenuState TKeywordCommands::menuState(TKeywordTreeKind kind, const TKeywordTree& tree,
                                              const TKeywordPicks& picks, bool useGroups) {
  TKeywordMenuState state;
  state.addMenuVisible = kind == TKeywordTreeKind::FileKeywords;
  state.removeVisible = kind == TKeywordTreeKind::FileKeywords;
  state.addSelectedVisible = kind == TKeywordTreeKind::AllKeywords;
  state.editVisible = kind != TKeywordTreeKind::Editor;
  // A pick of a node that is no longer in the tree selects nothing.
  bool any = false;
  // The || short-circuits, so findNode is no longer called once one pick has been found.
  for (const TPick& pick : picks) any = any || findNode(tree, pick);
  state.selectionEnabled = any;
  state.newGroupEnabled = useGroups;
  // The group captions need exactly one pick, which must be a group present in the tree, with
  // groups in use. Two picks, or one group pick whose node is gone, fall back to the keyword
  // captions.
  const bool oneGroup = picks.size() == 1 && picks.first().isGroup && useGroups && findNode(tree, picks.first());
  state.renameCaption = oneGroup ? tr("Rename Group") : tr("Rename Keyword");
  state.deleteCaption = oneGroup ? tr("Delete Group") : tr("Delete Keyword");
  return state;
}

// Each node is reported as selected when its id and group flag are among the picks;
// generateKeywordList gathers the IDs and applies groupTakesAll.
QList<qint64> TKeywordCommands::keywordIDs(const TKeywordTree& tree, const TKeywordPicks& picks, bool groupTakesAll) {
  return TCatalogSearch::generateKeywordList(tree, [&](const TKeywordNode& node) { return picked(picks, node); },
                                             groupTakesAll);
}

// Worked cases: Search onto Search with groups gives Regroup, and Search onto AllKeywords is
// Refused. AllKeywords onto FileKeywords gives AddToFiles, FileKeywords onto AllKeywords gives
// RemoveFromFiles, and Editor onto Picker is Refused.
TKeywordDrop TKeywordCommands::dropAction(TKeywordTreeKind from, TKeywordTreeKind to, bool useGroups) {
  using K = TKeywordTreeKind;
  // The search trees keep their keywords to themselves.
  if (from == K::Search || from == K::NotSearch || to == K::Search || to == K::NotSearch)
    return from == to && useGroups ? TKeywordDrop::Regroup : TKeywordDrop::Refused;
  if (from == to) return useGroups ? TKeywordDrop::Regroup : TKeywordDrop::Refused;
  if (to == K::FileKeywords) return TKeywordDrop::AddToFiles;
  if (from == K::FileKeywords) return TKeywordDrop::RemoveFromFiles;
  return TKeywordDrop::Refused;
}

// A null target, or a pick that is not in the tree, gives nullopt.
std::optional<qint64> TKeywordCommands::dropGroup(const TKeywordTree& tree, const TPick* at) {
  if (!at) return std::nullopt;
  const TKeywordNode* parent = nullptr;
  const TKeywordNode* node = findNode(tree, *at, &parent);
  if (!node) return std::nullopt;
  if (node->isGroup) return node->id;
  if (parent) return parent->id;
  return std::nullopt;  // a keyword without groups shown
}

// Returns an empty string when there is no focus, when the node is not found, for a top-level
// keyword, and for the Other group. In every other case it returns the group's display name, not
// its id.
QString TKeywordCommands::groupOfFocus(const TKeywordTree& tree, const TPick* focused) {
  if (!focused) return {};
  const TKeywordNode* parent = nullptr;
  const TKeywordNode* node = findNode(tree, *focused, &parent);
  const TKeywordNode* group = node && node->isGroup ? node : parent;
  if (!group || group->id == TKeywordNode::kOtherGroupID) return {};
  return group->name;
}

// For example, one ungrouped keyword "Cat" and a group "Animals" holding "Dog" give "Keywords", an
// empty line, "Cat", "+--Animals" and "        +--Dog". Every line ends with a newline, including
// the last.
QString TKeywordCommands::keywordListText(const TKeywordTree& tree) {
  QStringList lines{QStringLiteral("Keywords"), QString()};
  for (const TKeywordNode& top : tree) {
    if (!top.isGroup) {
      lines << top.name;
      continue;
    }
    lines << QStringLiteral("+--") + top.name;
    for (const TKeywordNode& child : top.children) lines << QStringLiteral("        +--") + child.name;
  }
  return lines.join(u'\n') + u'\n';
}

bool TKeywordCommands::addKeywords(const TKeywordTree& tree, const TKeywordPicks& picks, QList<TFileRecord>& files) {
  if (!mCatalog.dbEditingCheck(tr("Keyword Group editing"))) return false;
  // The true argument makes a selected group add every keyword it holds.
  const QList<qint64> keywords = keywordIDs(tree, picks, true);
  if (keywords.isEmpty()) {
    mCatalog.prompter().information(tr("You have not selected any keywords to add!"));
    return false;
  }
  // With no files, the command returns false without any message.
  if (files.isEmpty()) return false;
  mCatalog.prompter().beginCommand();
  // A file the user would not have catalogued stops the command before anything is assigned.
  for (TFileRecord& file : files)
    if (file.FileID < 0 && !mCatalog.confirminsertfile(file, true)) return false;
  // The IDs are read only after the insertion loop, and records that still have a negative FileID
  // are skipped.
  const QList<qint64> fileIDs = fileIDsOf(files);
  // Metadata is written only when the assignment succeeds.
  if (!TCatalogKeywords(mCatalog).assignKeywordsToFiles(fileIDs, keywords)) return false;
  TMetadataExchange::writeAfterKeywordChange(mCatalog, fileIDs);
  return true;
}

bool TKeywordCommands::removeKeywords(const TKeywordTree& tree, const TKeywordPicks& picks,
                                      const QList<TFileRecord>& files) {
  if (!mCatalog.dbEditingCheck(tr("Keyword removal"))) return false;
  // The true argument makes a selected group remove every keyword it holds.
  const QList<qint64> keywords = keywordIDs(tree, picks, true);
  if (keywords.isEmpty()) {
    mCatalog.prompter().information(tr("You have not selected any keywords to remove!"));
    return false;
  }
  const QList<qint64> fileIDs = fileIDsOf(files);
  // Files that are not in the catalog are ignored. If none of the files is in the catalog, nothing
  // happens and no message is shown.
  if (fileIDs.isEmpty()) return false;
  if (!TCatalogKeywords(mCatalog).removeMultipleKeywords(keywords, fileIDs)) return false;
  TMetadataExchange::writeAfterKeywordChange(mCatalog, fileIDs);
  return true;
}

bool TKeywordCommands::regroup(const TKeywordTree& tree, const TKeywordPicks& picks, qint64 groupID) {
  if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return false;
  // The false argument means a selected group contributes only its own selected keywords, so
  // picking a group alone moves nothing unless some of its keywords are picked too.
  const QList<qint64> keywords = keywordIDs(tree, picks, false);
  if (keywords.isEmpty()) {
    mCatalog.prompter().information(tr("You have not selected any keywords to regroup!"));
    return false;
  }
  return TCatalogKeywords(mCatalog).regroupKeywords(keywords, groupID);
}

bool TKeywordCommands::deleteSelection(const TKeywordTree& tree, const TKeywordPicks& picks) {
  if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return false;
  TPrompter& prompter = mCatalog.prompter();
  TCatalogKeywords keywords(mCatalog);
  // A group is deleted only when it is the only pick. With several picks, group picks are dropped
  // below and only the keywords are deleted.
  if (picks.size() == 1 && picks.first().isGroup) {
    if (picks.first().id == TKeywordNode::kOtherGroupID) {
      prompter.information(
          tr("The keyword group you have selected to delete is a default group for keywords that have not been "
             "assigned to any group.  It cannot be deleted, but it will be automatically hidden if you remove all "
             "the keywords that it contains."));
      return false;
    }
    const TKeywordNode* group = findNode(tree, picks.first());
    // A group pick whose node is no longer in the tree is refused without any message.
    if (!group) return false;
    if (prompter.confirm(tr("Are you sure you want to delete the keyword group, %1?").arg(group->name)) !=
        TModalResult::Yes)
      return false;
    return keywords.deleteKeywordGroup(group->id);
  }
  QList<const TKeywordNode*> chosen;
  for (const TPick& pick : picks)
    if (const TKeywordNode* node = findNode(tree, pick); node && !node->isGroup) chosen.append(node);
  if (chosen.isEmpty()) {
    prompter.information(tr("You have not selected any keywords to delete!"));
    return false;
  }
  prompter.beginCommand();
  bool deleted = false;
  for (const TKeywordNode* node : chosen) {
    const TModalResult answer =
        prompter.confirm(tr("Are you sure you want to delete the keyword, %1?").arg(node->name),
                         TPrompt::Yes | TPrompt::No | TPrompt::Cancel | TPrompt::All, QStringLiteral("DeleteKeyword"));
    // Cancel ends the loop, so the keywords after it are not asked about. Any answer other than
    // Yes or Cancel skips only the current keyword.
    if (answer == TModalResult::Cancel) break;
    if (answer != TModalResult::Yes) continue;
    // The call comes before || so that each confirmed keyword is deleted even after an earlier one
    // has succeeded.
    deleted = keywords.deleteKeywordID(node->id) || deleted;
  }
  return deleted;
}

bool TKeywordCommands::createKeyword(const QString& name, const QString& group) {
  if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return false;
  if (name.trimmed().isEmpty()) {
    mCatalog.prompter().information(tr("Please enter a new keyword into the Keyword box first"));
    return false;
  }
  // The name is trimmed before insertion, and a returned id greater than zero counts as success.
  return TCatalogKeywords(mCatalog).insertnewKeyword_ID(name.trimmed(), group, true) > 0;
}

bool TKeywordCommands::createGroup(const QString& name) {
  if (!mCatalog.dbEditingCheck(tr("Keyword Group editing"))) return false;
  // A blank group name fails silently, while a blank keyword name above shows a message.
  if (name.trimmed().isEmpty()) return false;
  return TCatalogKeywords(mCatalog).insertGroup(name.trimmed(), true) > 0;
}

bool TKeywordCommands::rename(const TPick& focused, const QString& newName) {
  if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return false;
  TCatalogKeywords keywords(mCatalog);
  if (focused.isGroup) {
    if (focused.id == TKeywordNode::kOtherGroupID) {
      mCatalog.prompter().information(tr("The keyword group Other holds the keywords without a group; it cannot be renamed."));
      return false;
    }
    return keywords.renameKeywordGroup(focused.id, newName.trimmed());
  }
  // A keyword that the catalog no longer names is reported as an error and is not renamed.
  if (keywords.keywordName(focused.id).isEmpty()) {
    mCatalog.prompter().warning(tr("Error detecting selected keyword"));
    return false;
  }
  return keywords.renameKeyword(focused.id, newName.trimmed(), true);
}

bool TKeywordCommands::merge(const TPick& source, const TPick& target) {
  if (!mCatalog.dbEditingCheck(tr("Keyword editing"))) return false;
  if (source.isGroup || target.isGroup) {
    mCatalog.prompter().information(tr("You have selected a Keyword Group.  Keyword Groups cannot be merged!"));
    return false;
  }
  TCatalogKeywords keywords(mCatalog);
  const QString targetName = keywords.keywordName(target.id);
  // Both keywords must still exist in the catalog, and merging a keyword into itself is refused.
  if (keywords.keywordName(source.id).isEmpty() || targetName.isEmpty() || source.id == target.id) {
    mCatalog.prompter().warning(tr("Error detecting selected keyword"));
    return false;
  }
  // The merge is a rename of the source to the target's name, passing false where rename passes
  // true.
  return keywords.renameKeyword(source.id, targetName, false);
}
