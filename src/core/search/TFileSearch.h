#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// Finds a byte pattern in a stream of bytes (Boyer-Moore-Horspool). Without
// case sensitivity, ASCII letters compare without regard to case; a pattern
// with other letters (UTF-8) is then found in the text read as UTF-8 with
// Unicode case folding, as names and descriptions are ("CAFÉ" finds "café").
// An ASCII pattern keeps the byte search.
class TBaseSearch {
 public:
  void setSearchText(const QByteArray& text);
  void setCaseSensitive(bool on);
  const QByteArray& searchText() const { return mPattern; }
  bool caseSensitive() const { return mCaseSensitive; }

  // The offset of the first occurrence in data[0, length), or -1. A range as
  // long as the pattern can hold it. With folding, the offset is counted in
  // the text as decoded (a byte that is not UTF-8 counts as three).
  qint64 find(const char* data, qint64 length) const;
  // How many bytes an occurrence may span beyond its first: what a reader of
  // pieces keeps of one piece for the next.
  qint64 overlap() const;

  // Looks through bytes that arrive in pieces: the last bytes of one piece
  // are kept in front of the next, so an occurrence across two pieces is
  // found. Belongs to the search it was made from, which must outlive it.
  class TScanner {
   public:
    explicit TScanner(const TBaseSearch& search) : mSearch(search) {}
    // Adds the next piece; true once the pattern has occurred.
    bool feed(const char* data, qint64 length);
    bool found() const { return mFound; }

   private:
    const TBaseSearch& mSearch;
    QByteArray mBuffer;
    bool mFound = false;
  };

 private:
  void build() const;
  unsigned char map(unsigned char c) const;
  qint64 findFolded(const char* data, qint64 length) const;

  QByteArray mPattern;
  bool mCaseSensitive = false;
  mutable bool mStale = true;
  mutable std::array<qint64, 256> mSkip{};
  mutable bool mFolded = false;  // not ASCII, without case sensitivity
  mutable QString mFoldedPattern;
};

// Searches files on disk: read in chunks, never mapped, so a file that shrinks
// while it is read cannot hurt, and a file of any size is searched to its end.
class TFileSearch : public TBaseSearch {
 public:
  // True when the file holds the pattern; false when it does not, cannot be
  // read, or the search was cancelled.
  bool searchFile(const QString& fileName, const std::function<bool()>& cancelled = {}) const;
};
