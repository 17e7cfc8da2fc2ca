#pragma once

#include "common/TStatus.h"
#include "imaging/TImageEffects.h"
#include "imaging/TImageOverlay.h"
#include "imaging/TImageTransform.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TdmCatalogData;
class TProgress;

// One recipe applied to many pictures: a turn or flip, a resize, the
// automatic colour enhancement, a colour depth, a border and a text or
// picture overlay, then saved in a chosen format, folder and naming scheme.
// Each picture is done on a worker (one per core); a JPEG that only turns
// keeps its coded blocks. An animated GIF, and a file that is no picture,
// is skipped and counted.
//
// Nothing of the user's is lost on the way:
//  - every output is written beside its final name, synced, read back and
//    renamed into place, so a cancel or a kill leaves no half-written file;
//  - a taken name is never replaced unless overwrite is set, and an output
//    that is its own source (same device and inode, whatever the spelling) is
//    refused unless it is the replace mode (overwrite, output onto source);
//  - a source is removed (to the Trash) only after its output is in place;
//  - a format the run cannot write is refused before any file is opened, so
//    no picture ever lands under another format's extension.
//
// run() is called on the thread that owns the catalog; it waits for the
// workers and does the catalog work and the deletions itself.
class TBatchConvert {
 public:
  enum class Entries { Leave, Follow, Copy };

  struct TRecipe {
    QByteArray format;  // lower-case extension of the output: jpg, jpeg, png, tif, tiff, webp, bmp
    TImageTransform::TTransform transform;
    // A further turn clockwise by degrees that are no quarter turn (after
    // transform); the uncovered corners take angleBackground.
    double angle = 0;
    QColor angleBackground = Qt::black;
    // Width and/or height (0 or less: follows the other); neither: no resize.
    QSize resize{0, 0};
    // With both sides given: the largest size of the picture's shape inside
    // them, or (keepAspect off) exactly that size.
    bool keepAspect = true;
    // The resize is left out for a picture smaller than resize on each side given.
    bool noStretch = false;
    // Width and height in percent (1..10000) of the picture's; when given,
    // instead of resize.
    QSize percent{0, 0};
    bool enhance = false;  // the automatic colour enhancement
    std::optional<TImageEffects::TColourDepth> depth;
    int borderWidth = 0;  // a frame in borderColour, or tiled with borderTexture when it has one
    QColor borderColour = Qt::black;
    QImage borderTexture;
    std::optional<TImageOverlay::TOverlay> overlay;
    bool highQuality = true;  // smooth resampling and turns; else the nearest pixels
    int quality = 85;  // 1..100, for JPEG and WebP
    bool lossless = true;  // a JPEG that only turns keeps its coded blocks when its size allows it

    // Nothing but a turn or flip by quarter turns (the lossless candidates).
    bool onlyTurns() const;
  };

  // A picture to convert: the file read, and (for a private copy of a file
  // kept inside the catalog or of an archive member) the name it is known
  // by, which names the output, the overlay's file and the entry. A private
  // copy is never deleted. An entry follows or is copied as for any file; a
  // stored entry that follows first has its bytes written back to its
  // folder, where that file then counts as the original.
  struct TSource {
    QString file;
    QString name;  // empty: file
    bool privateCopy = false;
    const QString& known() const { return name.isEmpty() ? file : name; }
  };

  struct TOptions {
    TRecipe recipe;
    QString folder;   // the output folder; empty: beside each source
    QString pattern;  // {name}, {n}; empty is "{name}"; text without either is numbered
    Entries entries = Entries::Leave;
    bool deleteOriginals = false;
    bool overwrite = false;
  };

  struct TFileResult {
    QString source;
    QString output;   // empty when none was written
    QSize size;       // of the written picture
    bool lossless = false;
    bool done = false;
    // Why not, or what went wrong after the output was placed. A taken name
    // ends "exists", an output onto its source "is the picture itself".
    QString message;
    bool cancelled = false;  // not written because the run was cancelled
    enum class Skip { None, NonImage, AnimatedGif };
    Skip skipped = Skip::None;  // left out on purpose (not a failure)
  };

  struct TReport {
    QList<TFileResult> files;  // in the order given
    bool cancelled = false;
    // Neither done nor skipped.
    int failed() const;
    int skipped(TFileResult::Skip why) const;
  };

  // A test's way to make a step fail for one output.
  enum class Step { Written };
  using FaultHook = std::function<TStatus(Step, const QString& output)>;

  // data may be null: no entry then follows or is copied.
  TBatchConvert(TdmCatalogData* data, TProgress& progress) : mData(data), mProgress(progress) {}
  void setFaultHook(FaultHook hook) { mFault = std::move(hook); }
  // Asked on the calling thread when a picture fails (not when skipped or
  // cancelled): true goes on with the next, false cancels the run. The
  // workers wait while it is asked. Without one the run goes on.
  using FailureQuestion = std::function<bool(const TFileResult& failed)>;
  void setFailureQuestion(FailureQuestion question) { mFailureQuestion = std::move(question); }

  // Checks the options as a whole (format, pattern, folder); nothing is
  // touched when this fails.
  static TStatus check(const TOptions& options);
  // The formats run() writes.
  static QStringList formats();

  TReport run(const QStringList& sources, const TOptions& options);
  TReport run(const QList<TSource>& sources, const TOptions& options);

  // The output names of the sources, one per source (empty with a reason in
  // problems when none can be given), free of each other and, unless
  // overwrite, of existing files.
  static QStringList plan(const QList<TSource>& sources, const TOptions& options, QStringList& problems);

 private:
  TFileResult convertOne(const TSource& source, const QString& output, const TOptions& options,
                         const TImageOverlay::TFacts& facts, const std::atomic<bool>& cancel) const;
  QString finish(TFileResult& result, const TSource& source, const TOptions& options);

  TdmCatalogData* mData;
  TProgress& mProgress;
  FaultHook mFault;
  FailureQuestion mFailureQuestion;
};
