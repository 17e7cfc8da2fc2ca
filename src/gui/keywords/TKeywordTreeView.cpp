/*
 * Shows a TKeywordTreeModel and starts and takes keyword drags. A press emits pressedTree and
 * records its point; once the left button moves more than kDragDistance from it, the view drags
 * the selection's mime data itself. Drops of keyword data from a keyword tree view are taken when
 * TKeywordCommands::dropAction does not refuse them, and come out of keywordsDropped with the
 * decoded picks and the node under the cursor. Dragged files dropped on a node of an All Keywords
 * tree come out of filesDroppedOnKeyword.
 */
#include "TKeywordTreeView.h"

#include "catalog/TKeywordTreeModel.h"
#include "fileops/TFileDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Checked per axis: a move of (5, 13) starts a drag, one of (12, 12) does not.
constexpr int kDragDistance = 12;

}  // namespace

TKeywordTreeView::TKeywordTreeView(TKeywordTreeKind kind, QWidget* parent) : QTreeView(parent), mKind(kind) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformRowHeights(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Dragging is started here, at our distance, not by the view.
  setDragEnabled(false);
  // A double click stays free for the window's add and remove handlers.
  setExpandsOnDoubleClick(false);
}

void TKeywordTreeView::setKeywordModel(TKeywordTreeModel* model) {
  // Only the old model's connections to this view are cut, so the old model's treeReplaced no
  // longer reaches it.
  if (mModel) disconnect(mModel, nullptr, this, nullptr);
  mModel = model;
  setModel(model);
  connect(model, &TKeywordTreeModel::treeReplaced, this, &TKeywordTreeView::treeReplaced);
  // Run once now, so the decoration matches the tree already in the model.
  treeReplaced();
}

void TKeywordTreeView::treeReplaced() {
  // Without groups the tree is flat, with no branch lines and nothing to expand; expandAll keeps
  // every group open after each rebuild.
  const bool groups = mModel && mModel->useGroups();
  setRootIsDecorated(groups);
  setItemsExpandable(groups);
  expandAll();
}

TKeywordPicks TKeywordTreeView::picks() const {
  TKeywordPicks picks;
  if (!mModel || !selectionModel()) return picks;
  // Indexes with no node behind them are skipped.
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    if (const TKeywordNode* node = mModel->node(index)) picks.append({node->id, node->isGroup});
  return picks;
}

std::optional<TKeywordTreeModel::TPick> TKeywordTreeView::focusedPick() const {
  // Uses the current index, which can differ from the selection; with no node there the result is
  // nullopt.
  const TKeywordNode* node = mModel ? mModel->node(currentIndex()) : nullptr;
  if (!node) return std::nullopt;
  return TKeywordTreeModel::TPick{node->id, node->isGroup};
}

void TKeywordTreeView::focusName(const QString& name, bool select) {
  if (!mModel) return;
  const QModelIndex index = mModel->indexOfName(name);
  if (!index.isValid()) return;
  // select replaces the selection with that node; otherwise only the focus moves. An unknown name
  // changes nothing.
  selectionModel()->setCurrentIndex(index, select ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
  scrollTo(index);
}

void TKeywordTreeView::mousePressEvent(QMouseEvent* event) {
  // Emitted before the base class handles the press, so listeners know the tree before its
  // selection changes.
  emit pressedTree(this);
  mPressPoint = event->position().toPoint();
  QTreeView::mousePressEvent(event);
}

void TKeywordTreeView::mouseMoveEvent(QMouseEvent* event) {
  // Search trees drag only while groups are in use; any drag also needs a recorded press, the left
  // button, a model and a selection.
  const bool searchTree = mKind == TKeywordTreeKind::Search || mKind == TKeywordTreeKind::NotSearch;
  const bool mayDrag = mPressPoint && (event->buttons() & Qt::LeftButton) && mModel &&
                       (!searchTree || mModel->useGroups()) && !selectionModel()->selectedIndexes().isEmpty();
  if (!mayDrag) {
    QTreeView::mouseMoveEvent(event);
    return;
  }
  const QPoint moved = event->position().toPoint() - *mPressPoint;
  // Inside the distance the move is swallowed: the base view gets no move event, so there is no
  // drag-selecting.
  if (std::abs(moved.x()) <= kDragDistance && std::abs(moved.y()) <= kDragDistance) return;
  // Cleared first, so one press starts at most one drag.
  mPressPoint.reset();
  auto* drag = new QDrag(this);
  drag->setMimeData(mModel->mimeData(selectionModel()->selectedIndexes()));
  // Copy is the default action; exec runs until the drop ends.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TKeywordTreeView::mouseReleaseEvent(QMouseEvent* event) {
  mPressPoint.reset();
  QTreeView::mouseReleaseEvent(event);
}

bool TKeywordTreeView::accepts(const QDropEvent* event) const {
  const auto* from = qobject_cast<const TKeywordTreeView*>(event->source());
  // Only keyword-format data from a keyword tree view, this one included, can qualify.
  if (!from || !mModel || !event->mimeData()->hasFormat(QString::fromLatin1(TKeywordTreeModel::kMimeType))) return false;
  return TKeywordCommands::dropAction(from->kind(), mKind, mModel->useGroups()) != TKeywordDrop::Refused;
}

std::optional<TKeywordTreeModel::TPick> TKeywordTreeView::fileDropTarget(const QDropEvent* event) const {
  // Only an All Keywords tree takes files, and only from a source that is not a keyword tree.
  if (mKind != TKeywordTreeKind::AllKeywords || !mModel || qobject_cast<const TKeywordTreeView*>(event->source()) ||
      !TFileDrag::hasFiles(event->mimeData()))
    return std::nullopt;
  const TKeywordNode* node = mModel->node(indexAt(event->position().toPoint()));
  if (!node) return std::nullopt;
  return TKeywordTreeModel::TPick{node->id, node->isGroup};
}

void TKeywordTreeView::dragEnterEvent(QDragEnterEvent* event) {
  // Files may enter anywhere but a search tree's own drag; dragMoveEvent decides per node.
  if (mKind == TKeywordTreeKind::AllKeywords && !qobject_cast<const TKeywordTreeView*>(event->source()) &&
      TFileDrag::hasFiles(event->mimeData())) {
    // Files are taken on entry anywhere; dragMoveEvent then refuses wherever no node is under the
    // cursor.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else if (accepts(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TKeywordTreeView::dragMoveEvent(QDragMoveEvent* event) {
  if (fileDropTarget(event)) {
    // The files get a keyword; they stay where they are.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else if (accepts(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TKeywordTreeView::dropEvent(QDropEvent* event) {
  if (const auto target = fileDropTarget(event)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDroppedOnKeyword(this, TFileDrag::files(event->mimeData()), *target);
    return;
  }
  if (!accepts(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // accepts passed, so the source is a keyword tree view.
  auto* from = qobject_cast<TKeywordTreeView*>(event->source());
  const TKeywordPicks picks =
      TKeywordTreeModel::decodePicks(event->mimeData()->data(QString::fromLatin1(TKeywordTreeModel::kMimeType)));
  std::optional<TKeywordTreeModel::TPick> at;
  // A drop on blank space leaves at empty.
  if (const TKeywordNode* node = mModel->node(indexAt(event->position().toPoint()))) at = {node->id, node->isGroup};
  // The source's press point is cleared, so a later move without a new press cannot start another
  // drag.
  from->mPressPoint.reset();
  emit keywordsDropped(from, this, picks, at);
}
