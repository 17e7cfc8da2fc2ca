#pragma once

#include <QList>
#include <QString>

// The keyword tree that the keyword panels show, as plain data: with groups,
// top-level group nodes (in the order of their first keyword) holding keyword
// nodes; without, keyword nodes only. Nodes are keyed by their integer IDs.
// Keywords without a group (group ID 0, -1 or one that names no group) all
// sit under one "Other" node whose ID is kOtherGroupID.
struct TKeywordNode {
  static constexpr qint64 kOtherGroupID = -1;

  QString name;
  qint64 id = -1;        // KeywordID, or GroupID for a group node
  bool isGroup = false;
  QList<TKeywordNode> children;
};

using TKeywordTree = QList<TKeywordNode>;
