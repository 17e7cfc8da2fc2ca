/*
 * Holds a pattern and lookup data built lazily by build whenever find or overlap sees the stale
 * flag the setters raise. find runs a Horspool byte scan, or hands a non-ASCII pattern without
 * case sensitivity to a Unicode fold search. TScanner carries the last overlap bytes of each piece
 * into the next, and searchFile feeds it 1 MiB reads until a match, the end, a read error or
 * cancellation.
 */
#include "TFileSearch.h"

#include "common/TUnicodeFold.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kChunk = 1 << 20;

}  // namespace

void TBaseSearch::setSearchText(const QByteArray& text) {
  // Setting the same text again leaves the built tables in place.
  if (text != mPattern) mStale = true;
  mPattern = text;
}

void TBaseSearch::setCaseSensitive(bool on) {
  if (on != mCaseSensitive) mStale = true;
  mCaseSensitive = on;
}

unsigned char TBaseSearch::map(unsigned char c) const {
  return !mCaseSensitive && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// For "abc", skip['a'] is 2, skip['b'] is 1, and 'c' and every other byte skip 3. Bytes go through
// map, so without case sensitivity 'A' and 'a' share one entry.
void TBaseSearch::build() const {
  const qint64 length = mPattern.size();
  mSkip.fill(length);
  for (qint64 j = 0; j + 1 < length; ++j)
    mSkip[map(static_cast<unsigned char>(mPattern[j]))] = length - 1 - j;
  mFolded = !mCaseSensitive && std::any_of(mPattern.cbegin(), mPattern.cend(),
                                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  mFoldedPattern = mFolded ? TUnicodeFold::fold(QString::fromUtf8(mPattern)) : QString();
  mStale = false;
}

qint64 TBaseSearch::overlap() const {
  if (mStale) build();
  // A folded letter may take up to three bytes more than its pattern form
  // (the Kelvin sign for "k").
  return mFolded ? 4 * mFoldedPattern.size() : std::max<qint64>(0, mPattern.size() - 1);
}

qint64 TBaseSearch::findFolded(const char* data, qint64 length) const {
  // Folding keeps ASCII within ASCII: bytes that are all ASCII cannot hold a
  // pattern whose folded form has a letter beyond it (the usual file).
  const bool beyondAscii = std::any_of(mFoldedPattern.cbegin(), mFoldedPattern.cend(),
                                       [](QChar c) { return c.unicode() >= 0x80; });
  if (beyondAscii &&
      std::all_of(data, data + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return -1;
  const QString text = QString::fromUtf8(data, length);
  const qsizetype at = TUnicodeFold::fold(text).indexOf(mFoldedPattern);
  return at < 0 ? -1 : QStringView(text).left(at).toUtf8().size();
}

qint64 TBaseSearch::find(const char* data, qint64 length) const {
  const qint64 patternLength = mPattern.size();
  if (patternLength == 0) return -1;
  if (mStale) build();
  if (mFolded) return findFolded(data, length);
  if (length < patternLength) return -1;
  const auto* text = reinterpret_cast<const unsigned char*>(data);
  const auto* pattern = reinterpret_cast<const unsigned char*>(mPattern.constData());
  // end is the text index under the pattern's last byte; the skip is taken from that text byte, so
  // a byte absent from the pattern moves the window by the whole pattern length.
  for (qint64 end = patternLength - 1; end < length;) {
    const unsigned char last = map(text[end]);
    if (last == map(pattern[patternLength - 1])) {
      const qint64 start = end - patternLength + 1;
      qint64 i = 0;
      while (i < patternLength - 1 && map(text[start + i]) == map(pattern[i])) ++i;
      if (i == patternLength - 1) return start;
    }
    end += mSkip[last];
  }
  return -1;
}

bool TBaseSearch::TScanner::feed(const char* data, qint64 length) {
  if (mFound || length <= 0) return mFound;
  if (mSearch.searchText().isEmpty()) return false;
  const qint64 keep = mSearch.overlap();
  mBuffer.append(data, length);
  if (mSearch.find(mBuffer.constData(), mBuffer.size()) >= 0) {
    mFound = true;
    return true;
  }
  // Only the last overlap bytes stay: with pattern "abc" the two bytes "ab" at one piece's end
  // meet "c" at the next piece's start.
  mBuffer.remove(0, std::max<qint64>(0, mBuffer.size() - keep));
  return false;
}

bool TFileSearch::searchFile(const QString& fileName, const std::function<bool()>& cancelled) const {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  TScanner scanner(*this);
  std::vector<char> buffer(static_cast<size_t>(kChunk));
  for (;;) {
    if (cancelled && cancelled()) return false;
    const qint64 got = file.read(buffer.data(), kChunk);
    // The end of the file and a read error both end the search with no match.
    if (got <= 0) return false;
    if (scanner.feed(buffer.data(), got)) return true;
  }
}
