#pragma once

#include "common/TStatus.h"
#include "imaging/TImageTransform.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class TdmCatalogData;
class TProgress;

// One recipe applied to many pictures: a quarter turn or flip, a resize, then
// saved in a chosen format, folder and naming scheme. Each picture is done on
// a worker (one per core); a JPEG that only turns keeps its coded blocks.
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
    QSize resize{0, 0};  // width and/or height (0 or less: follows the other); neither: no resize
    TImageTransform::TTransform transform;
    int quality = 85;  // 1..100, for JPEG and WebP
    bool lossless = true;  // a JPEG that only turns keeps its coded blocks when its size allows it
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
    QString message;  // why not, or what went wrong after the output was placed
    bool cancelled = false;  // not written because the run was cancelled
  };

  struct TReport {
    QList<TFileResult> files;  // in the order given
    bool cancelled = false;
    int failed() const;
  };

  // A test's way to make a step fail for one output.
  enum class Step { Written };
  using FaultHook = std::function<TStatus(Step, const QString& output)>;

  // data may be null: no entry then follows or is copied.
  TBatchConvert(TdmCatalogData* data, TProgress& progress) : mData(data), mProgress(progress) {}
  void setFaultHook(FaultHook hook) { mFault = std::move(hook); }

  // Checks the options as a whole (format, pattern, folder); nothing is
  // touched when this fails.
  static TStatus check(const TOptions& options);
  // The formats run() writes.
  static QStringList formats();

  TReport run(const QStringList& sources, const TOptions& options);

  // The output names of the sources, one per source (empty with a reason in
  // problems when none can be given), free of each other and, unless
  // overwrite, of existing files.
  static QStringList plan(const QStringList& sources, const TOptions& options, QStringList& problems);

 private:
  TFileResult convertOne(const QString& source, const QString& output, const TOptions& options,
                         const std::atomic<bool>& cancel) const;
  QString finish(TFileResult& result, const TOptions& options);

  TdmCatalogData* mData;
  TProgress& mProgress;
  FaultHook mFault;
};
