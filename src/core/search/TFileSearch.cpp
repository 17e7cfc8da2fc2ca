#include "TFileSearch.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kChunk = 1 << 20;

}  // namespace

void TBaseSearch::setSearchText(const QByteArray& text) {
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

void TBaseSearch::build() const {
  const qint64 length = mPattern.size();
  mSkip.fill(length);
  for (qint64 j = 0; j + 1 < length; ++j)
    mSkip[map(static_cast<unsigned char>(mPattern[j]))] = length - 1 - j;
  mStale = false;
}

qint64 TBaseSearch::find(const char* data, qint64 length) const {
  const qint64 patternLength = mPattern.size();
  if (patternLength == 0 || length < patternLength) return -1;
  if (mStale) build();
  const auto* text = reinterpret_cast<const unsigned char*>(data);
  const auto* pattern = reinterpret_cast<const unsigned char*>(mPattern.constData());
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

bool TBaseSearch::searchStream(const Reader& read, const std::function<bool()>& cancelled) const {
  const qint64 patternLength = mPattern.size();
  if (patternLength == 0) return false;
  const qint64 keep = patternLength - 1;
  std::vector<char> buffer(static_cast<size_t>(kChunk + keep));
  qint64 filled = 0;  // bytes kept from the chunk before
  for (;;) {
    if (cancelled && cancelled()) return false;
    const qint64 got = read(buffer.data() + filled, kChunk);
    if (got <= 0) return false;
    const qint64 total = filled + got;
    if (find(buffer.data(), total) >= 0) return true;
    filled = std::min(keep, total);
    std::copy(buffer.data() + total - filled, buffer.data() + total, buffer.data());
  }
}

bool TFileSearch::searchFile(const QString& fileName, const std::function<bool()>& cancelled) const {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return searchStream([&file](char* buffer, qint64 max) { return file.read(buffer, max); }, cancelled);
}
