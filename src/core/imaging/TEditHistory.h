#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class QTemporaryFile;

// The undo and redo steps of the picture being edited, bounded by memory as
// well as by count: ten steps of a 40-megapixel picture would be 1.6 GB.
// Steps past the memory budget go to files in the private temporary folder
// (the oldest first) and come back when they are undone; the newest steps
// stay in memory. At most limit undo steps are kept; the oldest goes first.
//
// GUI thread (the editor's); no signals.
class TEditHistory {
 public:
  // What a step restores: the picture and, after a lossless turn, the JPEG
  // file it came from (empty when the picture has been changed since).
  struct TState {
    QImage image;
    QByteArray lossless;
  };

  explicit TEditHistory(qint64 memoryBudget = qint64(512) << 20, int limit = 10);
  ~TEditHistory();
  TEditHistory(const TEditHistory&) = delete;
  TEditHistory& operator=(const TEditHistory&) = delete;

  // Records the state before an edit; the redo steps go.
  void push(const QString& caption, const TState& before);
  bool canUndo() const { return !mUndo.isEmpty(); }
  bool canRedo() const { return !mRedo.isEmpty(); }
  QString undoCaption() const;
  QString redoCaption() const;
  // The state before the last edit; current becomes the redo step. A step
  // whose file cannot be read back gives a null image (and is gone).
  TState undo(const TState& current);
  TState redo(const TState& current);
  void clear();

  int undoCount() const { return static_cast<int>(mUndo.size()); }
  // Bytes of the steps held in memory.
  qint64 memoryInUse() const;
  qint64 memoryBudget() const { return mBudget; }

 private:
  struct TStep;
  using TStepPtr = std::shared_ptr<TStep>;
  static TStepPtr makeStep(const QString& caption, const TState& state);
  static TState take(TStep& step);
  void keepWithinBudget();

  qint64 mBudget;
  int mLimit;
  QList<TStepPtr> mUndo;  // oldest first
  QList<TStepPtr> mRedo;  // the next redo last
};
