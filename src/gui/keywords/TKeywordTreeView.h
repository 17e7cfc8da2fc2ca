#pragma once

#include "app/TKeywordCommands.h"
#include "fileops/TFileDrag.h"

#include <QTreeView>

#include <optional>

class TKeywordTreeModel;

// A keyword tree as the user sees it: no header, several nodes selectable,
// lines and root only with groups. A press makes it the tree the pop-up menu
// acts on; dragging starts 12 pixels away from the press; drops of keywords
// from other keyword trees are accepted as TKeywordCommands::dropAction says
// and handed on through keywordsDropped. Files dragged from the file lists
// (or from other programs) may be dropped on a node of "All Keywords".
class TKeywordTreeView final : public QTreeView {
  Q_OBJECT
public:
  TKeywordTreeView(TKeywordTreeKind kind, QWidget* parent = nullptr);

  TKeywordTreeKind kind() const { return mKind; }
  void setKeywordModel(TKeywordTreeModel* model);
  TKeywordTreeModel* keywordModel() const { return mModel; }
  // The selected nodes, and the node with the focus.
  TKeywordPicks picks() const;
  std::optional<TKeywordTreeModel::TPick> focusedPick() const;
  // Focuses (and, when asked, selects) the node of that name after a rebuild.
  void focusName(const QString& name, bool select);

signals:
  void pressedTree(TKeywordTreeView* tree);
  void keywordsDropped(TKeywordTreeView* from, TKeywordTreeView* to, const TKeywordPicks& picks,
                       const std::optional<TKeywordTreeModel::TPick>& at);
  void filesDroppedOnKeyword(TKeywordTreeView* to, const QList<TDraggedFile>& files, const TKeywordTreeModel::TPick& at);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  bool accepts(const QDropEvent* event) const;
  // The node files dropped there would get, if the drop carries files.
  std::optional<TKeywordTreeModel::TPick> fileDropTarget(const QDropEvent* event) const;
  void treeReplaced();

  TKeywordTreeKind mKind;
  TKeywordTreeModel* mModel = nullptr;
  std::optional<QPoint> mPressPoint;
};
