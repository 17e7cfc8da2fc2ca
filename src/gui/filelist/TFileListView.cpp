/*
 * Shows one item model two ways in a stacked widget: a table grid for full details, and a list
 * view for thumbnails, small thumbs or file names. The list view uses the grid's selection model,
 * so the selection and the current row stay the same when the presentation changes. A column is
 * hidden when its index is withheld or its header title is in the user-hidden set. applyColumns
 * merges the two whenever the model, the withheld list or a saved layout changes. answerThumbnail
 * serves a picture from the catalog, otherwise forwards the request, otherwise answers with an
 * empty image.
 */
#include "TFileListView.h"

#include "catalog/TdmCatalogData.h"
#include "preload/TThumbnailLoader.h"
#include "thumbs/TCatalogThumbs.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Thumbnail edge per presentation: full details, thumbnails, small thumbs, file names.
constexpr int kThumbEdge[] = {0, 160, 64, 0};
// The icon of a name in the file-name list.
constexpr int kNameIcon = 16;

// The thumbnail grid's cells: each is the grid size, whatever its picture,
// and the picture sits in a box of the icon size at its top, names under
// it, so cells line up in rows and are chosen wherever they are clicked.
class TCellDelegate final : public QStyledItemDelegate {
 public:
  // The delegate is parented to the view, so it is deleted with it.
  explicit TCellDelegate(QListView* view) : QStyledItemDelegate(view), mView(view) {}

  // Cells report the view's grid size, which layoutThumbs sets. The base hint is used only when no
  // valid grid size is set.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize grid = mView->gridSize();
    return grid.isValid() ? grid : QStyledItemDelegate::sizeHint(option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // A cell whose picture has not come yet keeps the picture's room.
    option->features |= QStyleOptionViewItem::HasDecoration;
    // The decoration box is always the view's icon size, even for an empty picture, so captions do
    // not shift up before a thumbnail arrives.
    option->decorationSize = mView->iconSize();
    option->decorationAlignment = Qt::AlignCenter;
    // Only icon mode centres the caption under the picture and elides it in the middle; the
    // file-name list keeps the default alignment.
    if (mView->viewMode() == QListView::IconMode) {
      option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
      option->textElideMode = Qt::ElideMiddle;
    }
  }

 private:
  QListView* mView;
};

}  // namespace

// Out-of-range values give 0, as do full details and file names from the table. Example: 1 gives
// 160, 2 gives 64, 7 gives 0.
int TFileListView::thumbnailEdge(int presentation) {
  return presentation >= 0 && presentation <= Filenames ? kThumbEdge[presentation] : 0;
}

void TFileListView::answerThumbnail(
    TdmCatalogData* catalog, const TThumbSubject& subject, int presentation,
    const TListThumbnails::TRequester& requester,
    const std::function<void(const QString& key, const QImage& image)>& answer) {
  // A stored thumbnail is used only with a catalog that is active and a non-negative file ID.
  if (catalog && subject.fileID >= 0 && catalog->active()) {
    QImage stored;
    // Empty or undecodable bytes fall through to the requester instead of answering.
    if (const QByteArray bytes = TCatalogThumbs::storedThumb(*catalog, subject.fileID);
        !bytes.isEmpty() && stored.loadFromData(bytes)) {
      answer(subject.key, TThumbnailLoader::fitted(stored, thumbnailEdge(presentation), true));
      return;
    }
  }
  // Subjects whose storageMethod is 1, or any subject with no requester set, get an empty image at
  // once, so the caller is not left waiting.
  if (requester && subject.storageMethod != 1)
    requester(subject);
  else
    answer(subject.key, {});
}

TFileListView::TFileListView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mStack = new QStackedWidget(this);
  layout->addWidget(mStack);

  mGrid = new QTableView(mStack);
  mGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  mGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mGrid->setWordWrap(false);
  mGrid->verticalHeader()->hide();
  // Rows are the font height plus 6 pixels.
  mGrid->verticalHeader()->setDefaultSectionSize(mGrid->fontMetrics().height() + 6);
  QHeaderView* header = mGrid->horizontalHeader();
  header->setStretchLastSection(true);
  header->setSectionsClickable(true);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The header's menu deletes itself when closed, so each right-click builds a fresh one
  // reflecting the current hidden columns.
  connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint& at) {
    QMenu* menu = makeColumnMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header->viewport()->mapToGlobal(at));
  });

  mThumbs = new QListView(mStack);
  mThumbs->setItemDelegate(new TCellDelegate(mThumbs));
  mThumbs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A click chooses the file: its whole row, as in the grid.
  mThumbs->setSelectionBehavior(QAbstractItemView::SelectRows);
  mThumbs->setSelectionRectVisible(true);
  mThumbs->setUniformItemSizes(true);
  mThumbs->setSpacing(0);
  // Viewport resizes change how many cells fit; the filter reports them through
  // visibleCellsChanged.
  mThumbs->viewport()->installEventFilter(this);

  mStack->addWidget(mGrid);
  mStack->addWidget(mThumbs);
  mStack->setCurrentWidget(mGrid);
  // Sizes the list view up front, so it is ready before the first switch away from the grid.
  layoutThumbs();
}

void TFileListView::setViewNames(const QString& grid, const QString& thumbs) {
  mGrid->setObjectName(grid);
  mThumbs->setObjectName(thumbs);
}

void TFileListView::setModel(QAbstractItemModel* model) {
  QAbstractItemModel* old = mGrid->model();
  if (old == model) return;
  // Only the old model's connections to this widget are dropped.
  if (old) disconnect(old, nullptr, this, nullptr);
  mGrid->setModel(model);
  mThumbs->setModel(model);
  // The thumbnail grid takes the grid's selection: one selection for the list.
  QItemSelectionModel* own = mThumbs->selectionModel();
  // Giving the list view a model made it a selection model of its own. It is replaced by the
  // grid's and deleted, unless it is the grid's already.
  mThumbs->setSelectionModel(mGrid->selectionModel());
  if (own != mGrid->selectionModel()) delete own;
  // Withheld entries are column indexes of the previous model, so they no longer apply.
  mWithheld.clear();
  if (model) {
    // A reset or inserted columns come back shown, so hiding is applied again.
    connect(model, &QAbstractItemModel::modelReset, this, &TFileListView::applyColumns);
    connect(model, &QAbstractItemModel::columnsInserted, this, &TFileListView::applyColumns);
  }
  applyColumns();
}

QAbstractItemModel* TFileListView::model() const {
  return mGrid->model();
}

QItemSelectionModel* TFileListView::selectionModel() const {
  return mGrid->selectionModel();
}

QAbstractItemView* TFileListView::currentView() const {
  return mPresentation == FullDetails ? static_cast<QAbstractItemView*>(mGrid) : mThumbs;
}

// Ranges can cover the same row more than once, one per column block. Example: rows 2–3 and 3–5
// give 2,3,3,4,5, which sorting and unique reduce to 2,3,4,5.
QList<int> TFileListView::selectedRows() const {
  QList<int> rows;
  if (const QItemSelectionModel* selection = mGrid->selectionModel())
    for (const QItemSelectionRange& range : selection->selection())
      for (int row = range.top(); row <= range.bottom(); ++row) rows << row;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void TFileListView::setPresentation(int presentation) {
  // Values outside the enum are ignored.
  if (presentation < FullDetails || presentation > Filenames) return;
  const bool changed = presentation != mPresentation;
  // Focus is read from the view about to be hidden, so it can be handed to the one shown.
  const bool focused = currentView()->hasFocus();
  mPresentation = presentation;
  layoutThumbs();
  QAbstractItemView* view = currentView();
  mStack->setCurrentWidget(view);
  const QModelIndex current = mGrid->currentIndex();
  if (current.isValid()) {
    // The thumbnails show the first column: the current cell is there.
    if (view == mThumbs && current.column() != 0)
      mGrid->selectionModel()->setCurrentIndex(current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
    view->scrollTo(view == mThumbs ? current.siblingAtColumn(0) : current);
  }
  if (focused) view->setFocus();
  // presentationChanged fires only on a real change; the visible-cell count is always sent, since
  // the same presentation may have been laid out anew.
  if (changed) emit presentationChanged(presentation);
  emit visibleCellsChanged(visibleCells());
}

void TFileListView::setPicturesOnly(bool on) {
  if (on == mPicturesOnly) return;
  mPicturesOnly = on;
  layoutThumbs();
  emit visibleCellsChanged(visibleCells());
}

void TFileListView::layoutThumbs() {
  // Full details lays the list out as thumbnails, since its own edge of 0 would give zero-sized
  // icons.
  const int presentation = mPresentation == FullDetails ? Thumbnails : mPresentation;
  const bool names = presentation == Filenames;
  const int edge = names ? kNameIcon : kThumbEdge[presentation];
  const int line = mThumbs->fontMetrics().height();
  // Captions are dropped only for small thumbs with pictures only.
  const bool captions = !(presentation == SmallThumbs && mPicturesOnly);
  mThumbs->setViewMode(names ? QListView::ListMode : QListView::IconMode);
  mThumbs->setFlow(names ? QListView::TopToBottom : QListView::LeftToRight);
  mThumbs->setWrapping(true);
  mThumbs->setResizeMode(QListView::Adjust);
  mThumbs->setMovement(QListView::Static);
  mThumbs->setWordWrap(captions && !names);
  mThumbs->setIconSize(QSize(edge, edge));
  // Two lines of name under each picture.
  mThumbs->setGridSize(names      ? QSize(180, std::max(edge, line) + 8)
                       : captions ? QSize(edge + 24, edge + 2 * line + 12)
                                  : QSize(edge + 8, edge + 8));
}

// Cells per line times the number of lines, plus one partly shown line. Example: a 400×300
// viewport with 184×204 cells gives max(1,2)×(1+1)=4. In the file-name flow with 180×24 cells it
// gives 12×(2+1)=36.
int TFileListView::visibleCells() const {
  const QSize grid = mThumbs->gridSize();
  // With no usable grid size, the count is 0 rather than a division by zero.
  if (!grid.isValid() || grid.isEmpty()) return 0;
  const QSize room = mThumbs->viewport()->size();
  if (mThumbs->flow() == QListView::TopToBottom)
    return std::max(1, room.height() / grid.height()) * (room.width() / grid.width() + 1);
  return std::max(1, room.width() / grid.width()) * (room.height() / grid.height() + 1);
}

bool TFileListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mThumbs->viewport() && event->type() == QEvent::Resize)
    emit visibleCellsChanged(visibleCells());
  return QWidget::eventFilter(watched, event);
}

void TFileListView::setWithheldColumns(const QList<int>& columns) {
  mWithheld = columns;
  applyColumns();
}

void TFileListView::applyColumns() {
  const QAbstractItemModel* model = mGrid->model();
  if (!model) return;
  for (int column = 0; column < model->columnCount(); ++column) {
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    // User choices are kept by header title, withheld columns by index; every other column is
    // shown.
    mGrid->setColumnHidden(column, mWithheld.contains(column) || mUserHidden.contains(title));
  }
}

// names[i] is the settings key of model column i. Columns beyond either count are skipped.
QList<TGridLayout::Column> TFileListView::columnLayout(const QStringList& names,
                                                       const QList<TGridLayout::Column>& before) const {
  QList<TGridLayout::Column> layout;
  const QAbstractItemModel* model = mGrid->model();
  if (!model) return layout;
  const QHeaderView* header = mGrid->horizontalHeader();
  for (int column = 0; column < model->columnCount() && column < names.size(); ++column) {
    TGridLayout::Column made;
    made.name = names[column];
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    // Visibility records only the user's choice, so a withheld column still saves as visible.
    made.visible = !mUserHidden.contains(title);
    made.index = header->visualIndex(column);
    made.width = header->sectionSize(column);
    // Hidden sections report no width. The width saved before, or else the default, keeps a hidden
    // column's size for when it is shown again.
    if (header->isSectionHidden(column) || made.width <= 0) {
      const auto earlier = std::find_if(before.begin(), before.end(),
                                        [&](const TGridLayout::Column& c) { return c.name == made.name; });
      made.width = earlier != before.end() ? earlier->width : header->defaultSectionSize();
    }
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
      made.sorted = header->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
    layout.append(made);
  }
  return layout;
}

void TFileListView::applyColumnLayout(const QStringList& names, const QList<TGridLayout::Column>& layout) {
  const QAbstractItemModel* model = mGrid->model();
  if (!model) return;
  QHeaderView* header = mGrid->horizontalHeader();
  QList<std::pair<int, int>> order;  // (position wanted, column)
  for (int column = 0; column < model->columnCount() && column < names.size(); ++column) {
    const auto found = std::find_if(layout.begin(), layout.end(),
                                    [&](const TGridLayout::Column& c) { return c.name == names[column]; });
    // Columns missing from the layout keep their current visibility, width and place.
    if (found == layout.end()) continue;
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    if (found->visible)
      mUserHidden.remove(title);
    else
      mUserHidden.insert(title);
    // A width out of all reason (a damaged file) is left alone.
    if (found->width > 0 && found->width <= 4000) header->resizeSection(column, found->width);
    if (found->index >= 0) order.append({found->index, column});
  }
  applyColumns();
  // Sections are moved in order of wanted position into consecutive places. Example: A wants 2 and
  // B wants 0; B goes to 0, then A to 1.
  std::sort(order.begin(), order.end());
  for (qsizetype place = 0; place < order.size(); ++place)
    header->moveSection(header->visualIndex(order[place].second), static_cast<int>(place));
}

QMenu* TFileListView::makeColumnMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("mnuListColumns"));
  const QAbstractItemModel* model = mGrid->model();
  if (!model) return menu;
  int shown = 0;
  // Counts shown columns so the menu can keep at least one.
  for (int column = 0; column < model->columnCount(); ++column)
    if (!mGrid->isColumnHidden(column)) ++shown;
  for (int column = 0; column < model->columnCount(); ++column) {
    // Withheld columns are not offered to the user.
    if (mWithheld.contains(column)) continue;
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(!mGrid->isColumnHidden(column));
    // The last column shown stays.
    action->setEnabled(!action->isChecked() || shown > 1);
    // A toggle updates both the user-hidden set and the column itself, so the choice survives the
    // next applyColumns.
    connect(action, &QAction::toggled, this, [this, column, title](bool on) {
      if (on)
        mUserHidden.remove(title);
      else
        mUserHidden.insert(title);
      mGrid->setColumnHidden(column, !on);
    });
  }
  return menu;
}
