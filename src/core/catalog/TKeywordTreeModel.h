#pragma once

#include "TKeywordTree.h"

#include <QAbstractItemModel>

// A keyword tree (TKeywordTree) for tree views: names sorted ascending
// without regard to case, group nodes in bold, shown as plain text. The
// keyword and group IDs travel in the private MIME type kMimeType, so views
// can drag them to each other and onto file lists. One model serves every
// view that shows the same tree; the owner replaces the tree when the
// catalog's keywords or groups changed, never on its own.
//
// GUI thread.
class TKeywordTreeModel final : public QAbstractItemModel {
  Q_OBJECT
public:
  static constexpr const char* kMimeType = "application/x-tallyframe-keywords";
  enum Role { IdRole = Qt::UserRole, GroupRole };

  // A node as the drag data and the commands name it.
  struct TPick {
    qint64 id = -1;
    bool isGroup = false;
    friend bool operator==(const TPick&, const TPick&) = default;
  };

  using QAbstractItemModel::QAbstractItemModel;

  // Replaces the whole tree; useGroups tells the views to show lines and root.
  void setTree(TKeywordTree tree, bool useGroups);
  const TKeywordTree& tree() const { return mTree; }
  bool useGroups() const { return mUseGroups; }
  const TKeywordNode* node(const QModelIndex& index) const;
  // The first node of that name (case-insensitive), for the focus after a rebuild.
  QModelIndex indexOfName(const QString& name) const;
  QModelIndex indexOf(const TPick& pick) const;

  static QByteArray encodePicks(const QList<TPick>& picks);
  static QList<TPick> decodePicks(const QByteArray& data);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

signals:
  // The tree was replaced: views re-apply lines, root and expansion.
  void treeReplaced();

private:
  TKeywordTree mTree;
  bool mUseGroups = false;
};
