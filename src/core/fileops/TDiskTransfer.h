#pragma once

#include "common/TStatus.h"

#include <QString>

#include <functional>

// Moving, copying and renaming files and folders on disk so that no step can
// lose a user's file:
//  - a move on one file system is a rename; across file systems (EXDEV) the
//    source is first checked to be removable, copied (with its times and
//    permissions) to a temporary name beside the destination, synced, renamed
//    into place, and only then removed;
//  - a copy is written under a temporary name and renamed into place, so an
//    old destination stays whole until the new one is complete;
//  - an existing destination that is to be replaced is first renamed aside
//    and only released (deleted) by the caller once everything else has
//    succeeded; on failure it is put back (restore()).
// Names are never replaced by accident: placing uses renames that refuse an
// existing target. "Same file" is decided by device and inode.
//
// Functions of one object; main thread (or any one thread).
class TDiskTransfer {
public:
  // Points where a test can make the next step fail.
  enum class Step {
    Rename,       // the plain rename (a failure here is taken as EXDEV)
    CopyWritten,  // the temporary copy is complete, not yet in place
    Placed,       // the copy is in place, the source not yet removed
  };
  using FaultHook = std::function<TStatus(Step)>;

  // What a successful move or copy left behind for the caller to finish.
  struct TDone {
    QString aside;  // the replaced destination, renamed aside; empty when none
  };

  void setFaultHook(FaultHook hook) { mFault = std::move(hook); }

  // Moves a file or folder to the full name `to`. With replace, an existing
  // file `to` is renamed aside first (returned in done.aside); without it an
  // existing `to` fails with Exists. A folder is never replaced.
  TStatus move(const QString& from, const QString& to, bool replace, TDone& done);
  // Copies a file or folder (folders with everything below; symbolic links
  // stay links) to `to`, with the same rules.
  TStatus copy(const QString& from, const QString& to, bool replace, TDone& done);

  // Removes a file, a link or a folder with everything below it, without
  // following links; permanently.
  static TStatus remove(const QString& path);
  // Deletes what was renamed aside, once the operation is final.
  static TStatus release(const TDone& done);
  // Puts what was renamed aside back in its place (after the new file was
  // taken away again).
  static TStatus restore(const TDone& done, const QString& to);

  // A plain rename that refuses an existing target (a name that differs only
  // in letter case on a file system that ignores case is the same file and
  // is renamed).
  static TStatus renameNoReplace(const QString& from, const QString& to);
  // A free hidden name in the folder of `near`, for a temporary copy.
  static QString temporaryName(const QString& near, const QString& tag);

  // True when `inner` is `outer` or lies below it, after links are resolved
  // (a folder may not be moved or copied into itself).
  static bool isInside(const QString& inner, const QString& outer);
  // True for "/" and for any folder that is a mount point.
  static bool isMountPoint(const QString& folder);

private:
  TStatus fault(Step step) const { return mFault ? mFault(step) : TStatus::ok(); }
  TStatus transfer(const QString& from, const QString& to, bool replace, bool move, TDone& done);
  TStatus copyAndPlace(const QString& from, const QString& to, bool move);

  FaultHook mFault;
};
