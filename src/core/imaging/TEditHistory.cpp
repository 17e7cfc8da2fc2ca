/*
 * Keeps the pictures that undo and redo bring back, on two stacks of shared steps. push() stores
 * the state before an edit and empties the redo stack; undo() and redo() each store the caller's
 * current state as a new step on the opposite stack, then hand back the top step's state. After
 * every change, keepWithinBudget() writes the raw pixel rows of the steps furthest from the shown
 * picture to temporary files until the in-memory total fits the budget. take() rebuilds such a
 * step from its stored size, format and rows.
 */
#include "TEditHistory.h"

#include "common/TTempFolder.h"

#include <QTemporaryFile>

namespace {

// The bytes of one row's pixels, without the padding at its end.
qint64 lineBytes(const QImage& image) {
  // Bits per row rounded up to whole bytes, so the scanline padding is never written. A
  // 3-pixel-wide 1-bit image gives (3 + 7) / 8 = 1 byte; a 100-pixel-wide 32-bit image gives 400.
  return (qint64(image.width()) * image.depth() + 7) / 8;
}

}  // namespace

// While file is set, state.image is null and size and format describe the image that take() must
// allocate to read the rows back into.
struct TEditHistory::TStep {
  QString caption;
  TState state;
  // A step moved out of memory: its pixels in a file, with what rebuilds them.
  std::unique_ptr<QTemporaryFile> file;
  QSize size;
  QImage::Format format = QImage::Format_Invalid;

  // Pixels count only while they are in memory; the lossless JPEG bytes always count, because they
  // stay in the step even after its pixels move to a file.
  qint64 memory() const { return (file ? 0 : state.image.sizeInBytes()) + state.lossless.size(); }
};

TEditHistory::TEditHistory(qint64 memoryBudget, int limit) : mBudget(memoryBudget), mLimit(limit) {}

TEditHistory::~TEditHistory() = default;

TEditHistory::TStepPtr TEditHistory::makeStep(const QString& caption, const TState& state) {
  auto step = std::make_shared<TStep>();
  step->caption = caption;
  step->state = state;
  return step;
}

// A step in memory is handed back as it is. A step in a file is read back row by row into a new
// image of the stored size and format. A failed allocation, seek or short read gives an empty
// state: null image and no lossless bytes.
TEditHistory::TState TEditHistory::take(TStep& step) {
  if (!step.file) return step.state;
  TState state{QImage(step.size, step.format), step.state.lossless};
  if (state.image.isNull() || !step.file->seek(0)) return {};
  const qint64 row = lineBytes(state.image);
  for (int y = 0; y < state.image.height(); ++y)
    if (step.file->read(reinterpret_cast<char*>(state.image.scanLine(y)), row) != row) return {};
  return state;
}

// The redo steps are dropped before the new step is added, so a redo can never follow a fresh
// edit.
void TEditHistory::push(const QString& caption, const TState& before) {
  mRedo.clear();
  mUndo.append(makeStep(caption, before));
  while (mUndo.size() > mLimit) mUndo.removeFirst();
  keepWithinBudget();
}

QString TEditHistory::undoCaption() const {
  return mUndo.isEmpty() ? QString() : mUndo.last()->caption;
}

QString TEditHistory::redoCaption() const {
  return mRedo.isEmpty() ? QString() : mRedo.last()->caption;
}

TEditHistory::TState TEditHistory::undo(const TState& current) {
  // With nothing to undo, current is returned as it is and nothing is recorded.
  if (mUndo.isEmpty()) return current;
  const TStepPtr step = mUndo.takeLast();
  // The current state becomes a new in-memory step; the budget pass below may move it, or an older
  // one, out to a file.
  mRedo.append(makeStep(step->caption, current));
  // The step has already left the stack, so when step goes out of scope it is freed, and its
  // temporary file with it (removed by QTemporaryFile's default auto-removal).
  const TState state = take(*step);
  keepWithinBudget();
  return state;
}

TEditHistory::TState TEditHistory::redo(const TState& current) {
  if (mRedo.isEmpty()) return current;
  const TStepPtr step = mRedo.takeLast();
  mUndo.append(makeStep(step->caption, current));
  // Mirror of undo(): the shown state becomes the newest undo step.
  const TState state = take(*step);
  keepWithinBudget();
  return state;
}

void TEditHistory::clear() {
  mUndo.clear();
  mRedo.clear();
}

qint64 TEditHistory::memoryInUse() const {
  qint64 total = 0;
  for (const TStepPtr& step : mUndo) total += step->memory();
  for (const TStepPtr& step : mRedo) total += step->memory();
  return total;
}

// Moves out only the pixels; the caption and lossless bytes stay in memory in every case.
void TEditHistory::keepWithinBudget() {
  // The steps furthest from the picture shown leave memory first: the
  // oldest undo steps, then the redo steps furthest away.
  QList<TStepPtr> order = mUndo;
  for (auto it = mRedo.cbegin(); it != mRedo.cend(); ++it) order.append(*it);
  // Without a temporary folder nothing can move out, so memory may then stay above the budget.
  const QString folder = TTempFolder::path();
  for (const TStepPtr& step : order) {
    // The total is recomputed on each pass, so the pass stops as soon as it fits and the newest
    // steps stay in memory.
    if (memoryInUse() <= mBudget || folder.isEmpty()) return;
    // A step already in a file, or with no picture, has nothing to move.
    if (step->file || step->state.image.isNull()) continue;
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("~undo-XXXXXX"));
    const QImage& image = step->state.image;
    bool written = file->open();
    for (int y = 0; written && y < image.height(); ++y)
      written = file->write(reinterpret_cast<const char*>(image.constScanLine(y)), lineBytes(image)) ==
                lineBytes(image);
    // Leaving the loop iteration destroys the unused file, and the step keeps its pixels in
    // memory.
    if (!written || !file->flush()) continue;  // a full disk keeps the step in memory rather than losing it
    step->size = image.size();
    step->format = image.format();
    step->state.image = QImage();
    step->file = std::move(file);
  }
}
