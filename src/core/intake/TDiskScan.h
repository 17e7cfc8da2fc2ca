#pragma once

#include "TFileMask.h"
#include "TFolderListing.h"

#include "common/TStatus.h"

#include <QString>

#include <atomic>
#include <functional>

// Walks a folder tree and reports its folders and the files that match a mask.
//
// Each folder is read once (TFolderListing): the start folder is reported
// first, then each folder before its contents. Sub-folders whose name begins
// with "." (".thumbnails", ".git") are not walked, links to folders are never
// followed, and a folder that cannot be read is reported through
// onDirUnavailable, never as an empty folder.
//
// The walker refuses an empty start folder and the root "/": a scan never
// wanders into /proc, /sys and /dev. Neither "every drive" nor the whole file
// system is a sensible thing to catalogue.
//
// Runs on the caller's thread; the callbacks run inside execute() on that
// thread and may call stop(). stop() may also be called from any other
// thread. A front end keeps its window responsive from onDirFound (the
// progress update it makes there lets pending input through).
class TDiskScan {
public:
  // A trailing "/" is removed (the root stays "/").
  void setStartDirectory(const QString& folder);
  const QString& startDirectory() const { return mStart; }
  void setFileMask(const QString& mask) { mMask = TFileMask(mask); }
  const TFileMask& fileMask() const { return mMask; }
  void setRecurseDirectories(bool recurse) { mRecurse = recurse; }
  bool recurseDirectories() const { return mRecurse; }
  // With it, files are reported with their size and date (one statx each).
  void setStatFiles(bool stat) { mStatFiles = stat; }

  // A folder, before its files and sub-folders (only while recursing).
  std::function<void(const QString& folder)> onDirFound;
  // A matching file: its full name and its directory entry.
  std::function<void(const QString& fullName, const TDirEntry& entry)> onFileFound;
  // A folder's listing, as read, before its files are reported.
  std::function<void(const QString& folder, const TFolderListing::Result& listing)> onListing;
  // A folder whose listing failed; its contents are unknown.
  std::function<void(const QString& folder, const TStatus& why)> onDirUnavailable;
  // Always called at the end of execute(), also after stop().
  std::function<void()> onScanFinish;

  // Walks the tree. Invalid for an empty start or "/", NotFound or IoError
  // when the start folder itself cannot be read, Cancelled after stop();
  // unreadable sub-folders do not fail the walk (see onDirUnavailable).
  TStatus execute();
  void stop() { mStop.store(true); }
  bool isScanning() const { return mScanning.load(); }

  // Checks a start folder: Invalid (with the message to show) for an empty
  // folder or the root.
  static TStatus checkStartDirectory(const QString& folder);

private:
  TStatus walk(const QString& folder, bool isStart);

  QString mStart;
  TFileMask mMask;
  bool mRecurse = true;
  bool mStatFiles = false;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mScanning{false};
};
