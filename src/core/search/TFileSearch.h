#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// Finds a byte pattern in a stream of bytes (Boyer-Moore-Horspool). Without
// case sensitivity, ASCII letters compare without regard to case; other bytes
// (parts of UTF-8 characters) compare exactly.
class TBaseSearch {
 public:
  void setSearchText(const QByteArray& text);
  void setCaseSensitive(bool on);
  const QByteArray& searchText() const { return mPattern; }
  bool caseSensitive() const { return mCaseSensitive; }

  // The offset of the first occurrence in data[0, length), or -1. A range as
  // long as the pattern can hold it.
  qint64 find(const char* data, qint64 length) const;

  // Reads a stream in chunks, keeping the last bytes of one chunk in front of
  // the next so that an occurrence across two chunks is found. The reader fills
  // up to max bytes and returns how many (0 at the end, -1 on an error).
  // True when the pattern occurs; false at the end, on an error or when
  // cancelled() says so.
  using Reader = std::function<qint64(char* buffer, qint64 max)>;
  bool searchStream(const Reader& read, const std::function<bool()>& cancelled = {}) const;

 private:
  void build() const;
  unsigned char map(unsigned char c) const;

  QByteArray mPattern;
  bool mCaseSensitive = false;
  mutable bool mStale = true;
  mutable std::array<qint64, 256> mSkip{};
};

// Searches files on disk: read in chunks, never mapped, so a file that shrinks
// while it is read cannot hurt, and a file of any size is searched to its end.
class TFileSearch : public TBaseSearch {
 public:
  // True when the file holds the pattern; false when it does not, cannot be
  // read, or the search was cancelled.
  bool searchFile(const QString& fileName, const std::function<bool()>& cancelled = {}) const;
};
