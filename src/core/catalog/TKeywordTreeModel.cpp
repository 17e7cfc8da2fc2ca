/*
 * Serves a two-level keyword tree to Qt views. setTree sorts the nodes and installs them inside a
 * model reset. index, parent and rowCount map each index onto mTree by packing the parent's row
 * into the internal id, and node() maps an index back to its TKeywordNode, which data,
 * indexOfName, indexOf and mimeData all build on. Drag data is a count followed by id/isGroup
 * pairs: encodePicks writes it and decodePicks reads it back.
 */
#include "TKeywordTreeModel.h"

#include "common/TUnicodeFold.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace {

// Top-level nodes carry internal id 0; a child carries its parent's row + 1.
constexpr quintptr kTop = 0;

// The sort is stable, so names that TUnicodeFold ranks as equal keep their incoming order; the
// recursion sorts the children of every level.
void sortNodes(QList<TKeywordNode>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [](const TKeywordNode& a, const TKeywordNode& b) {
    return TUnicodeFold::compare(a.name, b.name) < 0;
  });
  for (TKeywordNode& node : nodes) sortNodes(node.children);
}

}  // namespace

// The sort runs on the local copy before beginResetModel, so views keep reading the old tree until
// mTree is swapped inside the reset; treeReplaced follows endResetModel so views re-apply
// expansion to the new rows.
void TKeywordTreeModel::setTree(TKeywordTree tree, bool useGroups) {
  sortNodes(tree);
  beginResetModel();
  mTree = std::move(tree);
  mUseGroups = useGroups;
  endResetModel();
  emit treeReplaced();
}

// A child's internal id is its parent's row + 1: row 2 under top-level row 3 carries id 4 and
// resolves to mTree.at(3).children.at(2). Indexes of another model give nullptr.
const TKeywordNode* TKeywordTreeModel::node(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  if (index.internalId() == kTop) return &mTree.at(index.row());
  return &mTree.at(static_cast<qsizetype>(index.internalId() - 1)).children.at(index.row());
}

// Each top-level node is tested before its own children, so the first match in that order wins; an
// empty name matches nothing.
QModelIndex TKeywordTreeModel::indexOfName(const QString& name) const {
  if (name.isEmpty()) return {};
  for (int row = 0; row < mTree.size(); ++row) {
    if (TUnicodeFold::equal(mTree[row].name, name)) return index(row, 0);
    const auto& children = mTree[row].children;
    for (int child = 0; child < children.size(); ++child)
      if (TUnicodeFold::equal(children[child].name, name)) return index(child, 0, index(row, 0));
  }
  return {};
}

// A group pick matches only a top-level node flagged as a group; a keyword pick matches a
// top-level keyword node or any child with that id.
QModelIndex TKeywordTreeModel::indexOf(const TPick& pick) const {
  for (int row = 0; row < mTree.size(); ++row) {
    if (mTree[row].id == pick.id && mTree[row].isGroup == pick.isGroup) return index(row, 0);
    const auto& children = mTree[row].children;
    for (int child = 0; child < children.size(); ++child)
      if (!pick.isGroup && children[child].id == pick.id) return index(child, 0, index(row, 0));
  }
  return {};
}

QByteArray TKeywordTreeModel::encodePicks(const QList<TPick>& picks) {
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  // A qint32 count, then a qint64 id and a bool for each pick.
  out << qint32(picks.size());
  for (const TPick& pick : picks) out << pick.id << pick.isGroup;
  return data;
}

QList<TKeywordTreeModel::TPick> TKeywordTreeModel::decodePicks(const QByteArray& data) {
  QDataStream in(data);
  qint32 count = 0;
  in >> count;
  QList<TPick> picks;
  // Another program may offer anything under our type: read no further than the data goes.
  for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    TPick pick;
    in >> pick.id >> pick.isGroup;
    if (in.status() == QDataStream::Ok) picks.append(pick);
  }
  return picks;
}

QModelIndex TKeywordTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) return row < mTree.size() ? createIndex(row, 0, kTop) : QModelIndex();
  // A parent that is itself a child gets no rows, which keeps the tree two levels deep.
  if (parent.internalId() != kTop || parent.row() >= mTree.size()) return {};
  if (row >= mTree.at(parent.row()).children.size()) return {};
  return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TKeywordTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kTop) return {};
  // Internal id 4 gives top-level row 3 as the parent.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kTop);
}

int TKeywordTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(mTree.size());
  // Child nodes never report children, matching index().
  if (parent.internalId() != kTop) return 0;
  return static_cast<int>(mTree.at(parent.row()).children.size());
}

int TKeywordTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TKeywordTreeModel::data(const QModelIndex& index, int role) const {
  const TKeywordNode* n = node(index);
  if (!n) return {};
  switch (role) {
    case Qt::DisplayRole:
      return n->name;
    case Qt::FontRole:
      // Only group nodes get a font; keywords use the view's default.
      if (n->isGroup) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case IdRole:
      return n->id;
    case GroupRole:
      return n->isGroup;
    default:
      return {};
  }
}

Qt::ItemFlags TKeywordTreeModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the empty area of the view, which still accepts drops.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TKeywordTreeModel::mimeTypes() const { return {QString::fromLatin1(kMimeType)}; }

QMimeData* TKeywordTreeModel::mimeData(const QModelIndexList& indexes) const {
  QList<TPick> picks;
  // Indexes that node() rejects are skipped, so the picks may be fewer than the indexes.
  for (const QModelIndex& index : indexes)
    if (const TKeywordNode* n = node(index)) picks.append({n->id, n->isGroup});
  // The QMimeData goes to the caller, as Qt's mimeData contract requires.
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kMimeType), encodePicks(picks));
  return mime;
}
