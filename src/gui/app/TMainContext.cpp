/*
 * Tracks the shown page's list view, its selection model and its model, and turns changes in any
 * of them into four signals. follow() asks the page's list callback for the view; when the view,
 * the selection model or the model differs from what is followed, hook() drops the old connections
 * and wires the new ones. Every accessor calls follow() first, so a swapped model is noticed as
 * soon as anything asks. emitCurrentIfChanged() compares the row and the file with the last ones
 * reported, so currentChanged fires only on a real change. Row questions work on merged ranges,
 * not on single indexes.
 */
#include "TMainContext.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

namespace {

// Rows with at least one chosen cell, merged by range rather than expanded,
// so a choice of 100,000 rows costs nothing to count.
std::vector<std::pair<int, int>> rowSpans(const QItemSelection& selection) {
  std::vector<std::pair<int, int>> spans;
  spans.reserve(static_cast<std::size_t>(selection.size()));
  for (const QItemSelectionRange& range : selection) spans.emplace_back(range.top(), range.bottom());
  // Sorting by top lets one pass merge. Example: (5,7),(0,2),(3,3) sort to (0,2),(3,3),(5,7);
  // (3,3) starts at 2+1 and joins to give (0,3); (5,7) starts after 4 and stays apart.
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& [top, bottom] : spans) {
    // Touching ranges merge as well as overlapping ones, and cells of the same row in different
    // columns count once.
    if (!merged.empty() && top <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, bottom);
    else
      merged.emplace_back(top, bottom);
  }
  return merged;
}

}  // namespace

TMainContext::TMainContext(QObject* parent) : QObject(parent) {}

int TMainContext::addPage(TPage page) {
  mPages.push_back(std::move(page));
  // The index is the page's position; pages are never removed, so it stays valid.
  return static_cast<int>(mPages.size()) - 1;
}

void TMainContext::setPage(int page) {
  // The same page still runs follow(), because its list or model may have been swapped.
  if (page == mPage) {
    follow();
    return;
  }
  mPage = page;
  emit pageChanged(page);
  follow();
  // A page has a current file of its own even when its list stayed.
  mLastRow = -2;
  emitCurrentIfChanged();
  emit selectionChanged();
}

QAbstractItemView* TMainContext::list() const {
  follow();
  return mList;
}

QItemSelectionModel* TMainContext::selection() const {
  follow();
  return mSelection;
}

int TMainContext::rowCount() const {
  const QAbstractItemView* view = list();
  // No list or no model gives 0.
  return view && view->model() ? view->model()->rowCount() : 0;
}

bool TMainContext::rowsAreFiles() const {
  if (mPage < 0 || mPage >= static_cast<int>(mPages.size())) return false;
  const TPage& page = mPages[static_cast<std::size_t>(mPage)];
  // A page without the callback counts as files; a page number out of range gives false.
  return !page.rowsAreFiles || page.rowsAreFiles();
}

int TMainContext::currentRow() const {
  const QItemSelectionModel* selection = this->selection();
  return selection && selection->currentIndex().isValid() ? selection->currentIndex().row() : -1;
}

TListedFile TMainContext::fileAt(int row) const {
  const QAbstractItemView* view = list();
  // A negative row, such as -1 for no current row, gives an empty TListedFile.
  if (!view || !view->model() || row < 0) return {};
  return TListedFile::at(view->model()->index(row, 0));
}

TListedFile TMainContext::currentFile() const {
  return fileAt(currentRow());
}

QList<int> TMainContext::selectedRows(bool currentWhenNone) const {
  QList<int> rows;
  const QItemSelectionModel* selection = this->selection();
  if (!selection) return rows;
  // The spans are sorted and disjoint, so the rows come ascending and each row appears once.
  for (const auto& [top, bottom] : rowSpans(selection->selection()))
    for (int row = top; row <= bottom; ++row) rows.append(row);
  if (rows.isEmpty() && currentWhenNone && selection->currentIndex().isValid())
    rows.append(selection->currentIndex().row());
  return rows;
}

QList<TListedFile> TMainContext::selectedFiles(bool currentWhenNone) const {
  QList<TListedFile> files;
  for (const int row : selectedRows(currentWhenNone))
    if (TListedFile file = fileAt(row); file.valid()) files.append(std::move(file));
  return files;
}

int TMainContext::selectedCount() const {
  const QItemSelectionModel* selection = this->selection();
  if (!selection) return 0;
  int count = 0;
  // For spans (0,3),(5,7) this gives 4 + 3 = 7.
  for (const auto& [top, bottom] : rowSpans(selection->selection())) count += bottom - top + 1;
  return count;
}

int TMainContext::firstChosenRow() const {
  const QItemSelectionModel* selection = this->selection();
  if (!selection) return -1;
  const auto spans = rowSpans(selection->selection());
  if (spans.empty()) return -1;
  const int current = currentRow();
  // With spans (0,3),(5,7): a current row of 6 is returned; a current row of 4 falls outside both
  // spans, so 0 is returned.
  for (const auto& [top, bottom] : spans)
    if (current >= top && current <= bottom) return current;
  return spans.front().first;
}

bool TMainContext::setCurrentRow(int row) {
  QAbstractItemView* view = list();
  // Rows outside the model are rejected before the selection is touched.
  if (!view || !view->model() || row < 0 || row >= view->model()->rowCount()) return false;
  const QModelIndex index = view->model()->index(row, 0);
  // Moving the current file chooses it alone (its whole row, which every
  // view of the list shares): a selection never grows by walking.
  view->selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The list scrolls so that the new current row is visible.
  view->scrollTo(index);
  return true;
}

bool TMainContext::step(TStep step, int pageRows) {
  const QAbstractItemView* view = list();
  if (!view || !view->model()) return false;
  // A list read in portions shows its further rows before the last one is sought.
  QAbstractItemModel* model = view->model();
  // With no current row (-1), Next goes to 0 and PreviousPage to max(-11, 0) = 0, so a list
  // without a current file starts at its top.
  const int current = currentRow();
  int target = current;
  switch (step) {
    case TStep::First:
      target = 0;
      break;
    case TStep::Previous:
      target = current - 1;
      break;
    case TStep::Next:
      target = current + 1;
      break;
    case TStep::Last:
      while (model->canFetchMore({})) model->fetchMore({});
      target = model->rowCount() - 1;
      break;
    case TStep::PreviousPage:
      target = std::max(current - pageRows, 0);
      break;
    case TStep::NextPage:
      // With 100 rows, current 95 and pageRows 10: min(105, 99) = 99. An empty model gives -1,
      // which the check below rejects.
      target = std::min(current + pageRows, model->rowCount() - 1);
      break;
  }
  // Next past the loaded rows fetches one more portion; the row count is read again below, so the
  // step lands on the first fetched row.
  if (step == TStep::Next && target >= model->rowCount() && model->canFetchMore({})) model->fetchMore({});
  // A target equal to the current row returns false, e.g. First when row 0 is already current.
  if (target < 0 || target >= model->rowCount() || target == current) return false;
  return setCurrentRow(target);
}

void TMainContext::follow() const {
  QAbstractItemView* view = nullptr;
  // A page without a list callback, or one returning null, leaves every followed pointer null.
  if (mPage >= 0 && mPage < static_cast<int>(mPages.size()) && mPages[static_cast<std::size_t>(mPage)].list)
    view = mPages[static_cast<std::size_t>(mPage)].list();
  QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
  // The model is compared as well, so a view that changed models without changing its selection
  // model is still noticed. A deleted followed object reads as null through QPointer.
  if (view == mList && selection == mSelection && (view ? view->model() : nullptr) == mModel) return;
  hook(view, selection);
  // follow() is const so that the const accessors can call it; emitting needs a non-const object.
  auto* self = const_cast<TMainContext*>(this);
  emit self->listChanged();
  emitCurrentIfChanged();
  emit self->selectionChanged();
}

void TMainContext::hook(QAbstractItemView* view, QItemSelectionModel* selection) const {
  // The old list's connections go first; otherwise its selection would keep firing this context's
  // signals.
  for (const QMetaObject::Connection& connection : std::as_const(mConnections)) disconnect(connection);
  mConnections.clear();
  mList = view;
  mSelection = selection;
  mModel = view ? view->model() : nullptr;
  if (!selection) return;
  auto* self = const_cast<TMainContext*>(this);
  // The signals' arguments are dropped; listeners read the new state from the context.
  mConnections.append(connect(selection, &QItemSelectionModel::selectionChanged, self,
                              [self] { emit self->selectionChanged(); }));
  mConnections.append(connect(selection, &QItemSelectionModel::currentChanged, self,
                              [self] { self->emitCurrentIfChanged(); }));
  if (QAbstractItemModel* model = mModel) {
    // A list read again keeps its model but not its rows.
    const auto reread = [self] {
      emit self->listChanged();
      self->emitCurrentIfChanged();
      emit self->selectionChanged();
    };
    mConnections.append(connect(model, &QAbstractItemModel::modelReset, self, reread));
    mConnections.append(connect(model, &QAbstractItemModel::layoutChanged, self, reread));
    // Appended rows, such as a fetched portion, leave the current row and selection in place, so
    // only listChanged fires; removed rows can shift them, so they get the full reread.
    mConnections.append(
        connect(model, &QAbstractItemModel::rowsInserted, self, [self] { emit self->listChanged(); }));
    mConnections.append(connect(model, &QAbstractItemModel::rowsRemoved, self, reread));
  }
}

void TMainContext::emitCurrentIfChanged() const {
  const int row = mSelection && mSelection->currentIndex().isValid() ? mSelection->currentIndex().row() : -1;
  const TListedFile file =
      row >= 0 && mList && mList->model() ? TListedFile::at(mList->model()->index(row, 0)) : TListedFile{};
  // Both file fields are compared, so the same row showing another file after a reset still emits.
  if (row == mLastRow && file.fullName == mLastCurrent.fullName && file.fileID == mLastCurrent.fileID) return;
  mLastRow = row;
  mLastCurrent = file;
  emit const_cast<TMainContext*>(this)->currentChanged();
}
