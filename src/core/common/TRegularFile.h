#pragma once

#include <QString>

// A catalogued file opened for reading only when it is a regular file. The
// open itself never waits: a FIFO, a device or a socket found where a picture
// was is refused before a byte is read (opened without blocking, then checked
// with fstat), so no command hangs on a name in the catalog.
//
// Any thread; one object per reader.
class TRegularFile {
public:
  explicit TRegularFile(const QString& fileName);
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  // True when the name led to a regular file that is now open.
  bool ok() const { return mFd >= 0; }
  int fd() const { return mFd; }
  long long size() const { return mSize; }
  // A name for the open file, for readers that take only names: it reaches
  // the file that was checked even if the name is changed meanwhile.
  QString descriptorPath() const;

private:
  int mFd = -1;
  long long mSize = 0;
};
