#pragma once

#include "TFileRecord.h"
#include "TKeywordTree.h"
#include "common/TStatus.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TPrompter;
class TSettingsStore;
class TSqlDatabase;
class TdmCatalogData;

// The catalog's keywords and keyword groups: creation, lookup, assignment to
// files, renaming with merging, deletion, the default keywords of folders,
// and the keyword tree data. Works on the open catalog of the data module it
// is given; changes mark the catalog changed and raise the module's
// keywordListsStale, groupCacheStale and linkViewsStale. Every change
// commits when it is made, several rows in one transaction. Messages are the
// program's fixed texts, shown through the module's prompter.
//
// Main thread, like the catalog. Holds no state of its own: make one where
// it is needed.
class TCatalogKeywords {
  Q_DECLARE_TR_FUNCTIONS(TCatalogKeywords)
public:
  explicit TCatalogKeywords(TdmCatalogData& catalog);

  struct TKeywordRow {
    qint64 KeywordID = -1;
    QString KeywordName;
    qint64 KeywordGroupID = 0;
    QString KeywordGroup;  // empty without a group
  };
  QList<TKeywordRow> keywords();
  QList<TKeywordRow> fileKeywords(qint64 fileID);
  QList<TKeywordRow> defaultKeywords(qint64 pathID);
  QStringList groupNames();
  QString keywordName(qint64 keywordID);
  QString groupName(qint64 groupID);
  qint64 keywordToKeywordID(const QString& name);
  qint64 keywordToKeywordID_CanCreate(const QString& name, const QString& group);
  bool insertnewKeyword(const QString& name, const QString& group, bool ask);
  qint64 insertnewKeyword_ID(const QString& name, const QString& group, bool ask);
  qint64 groupToGroupID(const QString& name);
  // The new GroupID, or -1 (a duplicate is reported when asked).
  qint64 insertGroup(const QString& name, bool reportDuplicate);
  bool assignKeywordIDToFileID(qint64 fileID, qint64 keywordID);
  // Several keywords to one file, a few rows to a statement (an import
  // writes each entry's keywords at once). Pairs already there stay.
  bool assignKeywordIDsToFileID(qint64 fileID, const QList<qint64>& keywordIDs);
  bool addKeywordIDToFile(TFileRecord& record, qint64 keywordID);
  bool addKeywordToFile(TFileRecord& record, const QString& name, const QString& group);
  // One keyword to many files, in one transaction.
  bool assignKeywordToFiles(const QList<qint64>& fileIDs, qint64 keywordID);
  // Several keywords to many files, all in one transaction: every pair or none.
  bool assignKeywordsToFiles(const QList<qint64>& fileIDs, const QList<qint64>& keywordIDs);
  // Moves keywords into a group (kOtherGroupID or 0: no group).
  bool regroupKeywords(const QList<qint64>& keywordIDs, qint64 groupID);
  // A typed name as it is compared and stored: Unicode NFC, so a name typed
  // decomposed and precomposed is one name.
  static QString normalName(const QString& name);
  bool fileIDHasKeyword(qint64 fileID);
  bool setKeywordsAssignedTag(qint64 fileID, bool recompute);
  bool removeMultipleKeywords(const QList<qint64>& keywordIDs, const QList<qint64>& fileIDs);
  bool deleteFileIDFromLinks(qint64 fileID);
  bool deleteKeywordID(qint64 keywordID);
  bool replaceKeywordID(qint64 oldKeywordID, qint64 newKeywordID);
  bool renameKeyword(qint64 keywordID, const QString& newName, bool askBeforeMerge);
  bool deleteKeywordGroup(qint64 groupID);
  bool renameKeywordGroup(qint64 groupID, const QString& newName);
  bool addDefaultKeywordsToPathID(qint64 pathID, qint64 keywordID);
  bool removeDefaultsKeywordsFromPathID(const QList<qint64>& pathIDs, const QList<qint64>& keywordIDs);
  void addDefaultKeywordsToFile(qint64 fileID, qint64 pathID);
  bool copyKeywords(qint64 fromFileID, qint64 toFileID);
  TKeywordTree keywordTree(const QList<TKeywordRow>& rows, bool useGroups);

private:
  void keywordsChanged();
  void linksChanged();
  // Ends a removal of links or default keywords: marks the views, reports a failure.
  bool keywordsRemoved(const TStatus& status);
  TStatus writeKeywordAssigned(qint64 fileID, bool value);
  // Whether KeywordAssigned is mirrored into the unassigned view's column.
  bool mirrorsAssigned();

  TdmCatalogData& mCatalog;
  TSqlDatabase& mDb;
  TPrompter& mPrompter;
  TSettingsStore& mSettings;
};
