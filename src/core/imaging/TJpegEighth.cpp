#include "TJpegEighth.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace TJpegEighth {

namespace {

// Codes up to this length are found with one table look-up; longer ones
// (rare in real files) are worked out from the code lengths.
constexpr int kLookBits = 12;

struct THuffTable {
  bool defined = false;
  // By the next kLookBits bits: (code length << 8) | symbol; 0 for a longer code.
  std::array<std::uint16_t, 1 << kLookBits> fast{};
  // For an AC table, to skip coefficients: what the codes that start in the
  // next kLookBits bits come to, all of them at once (see skipEntry).
  std::array<std::uint16_t, 1 << kLookBits> skip{};
  std::array<std::int32_t, 17> maxCode{};    // the largest code of each length, -1 for none
  std::array<std::int32_t, 17> valOffset{};  // symbol index = valOffset + code
  std::array<std::uint8_t, 256> symbols{};
  int count = 0;
};

// How far an AC symbol moves the coefficient position: run + 1, 16 for a run
// of sixteen zeros, 64 (past the end) for the end of the block.
int advanceOf(int symbol) {
  if (symbol & 15) return (symbol >> 4) + 1;
  return symbol == 0xF0 ? 16 : 64;
}

// A skip entry: the bits (code and value) of the AC symbols whose codes
// start and end inside the window, in the low 5 bits; 32 when the last of
// them ends the block; the coefficient positions they move over, from bit 6.
// Taking several symbols at one look-up is what makes skipping quick. 0 when
// not even the first code fits.
constexpr int kSkipEnds = 32;
constexpr int kSkipRunShift = 6;

std::uint16_t skipEntry(const THuffTable& table, unsigned window) {
  int used = 0, run = 0;
  bool ends = false;
  while (used < kLookBits && !ends) {
    const std::uint16_t fast = table.fast[(window << used) & ((1u << kLookBits) - 1)];
    const int length = fast >> 8;
    if (!fast || length > kLookBits - used) break;
    const int symbol = fast & 0xFF;
    const int advance = advanceOf(symbol);
    if (advance == 64)
      ends = true;
    else
      run += advance;
    used += length + (symbol & 15);
  }
  if (used == 0) return 0;
  return static_cast<std::uint16_t>((run << kSkipRunShift) | (ends ? kSkipEnds : 0) | used);
}

// Builds a table from the counts of codes of each length (1..16) and the
// symbols. False for a table no decoder would take.
bool buildTable(THuffTable& table, const std::uint8_t* counts, const std::uint8_t* symbols, bool dc) {
  int total = 0;
  for (int length = 1; length <= 16; ++length) total += counts[length - 1];
  if (total > 256) return false;
  std::copy(symbols, symbols + total, table.symbols.begin());
  table.count = total;
  table.fast.fill(0);
  table.skip.fill(0);
  std::int32_t code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length) {
    table.valOffset[length] = index - code;
    const int n = counts[length - 1];
    for (int i = 0; i < n; ++i, ++code, ++index) {
      if (code >= (std::int32_t(1) << length)) return false;  // more codes than the length has room for
      const int symbol = table.symbols[index];
      if (dc && symbol > 15) return false;
      if (length > kLookBits) continue;
      const int shift = kLookBits - length;
      const int first = code << shift;
      const auto fast = static_cast<std::uint16_t>((length << 8) | symbol);
      for (int fill = 0; fill < (1 << shift); ++fill) table.fast[first + fill] = fast;
    }
    table.maxCode[length] = n ? code - 1 : -1;
    // A code of all ones is not allowed, so the codes of a length must leave room.
    if (code >= (std::int32_t(1) << length)) return false;
    code <<= 1;
  }
  if (!dc)
    for (unsigned bits = 0; bits < table.skip.size(); ++bits) table.skip[bits] = skipEntry(table, bits);
  table.defined = true;
  return true;
}

// Reads the entropy-coded bits most significant first, taking out the zero
// byte stuffed after each 0xFF, and stops at the first marker. Past it (or
// past the end of the file) it feeds zero bytes and counts them, so reading
// into them shows the data were cut short.
class TBitReader {
 public:
  TBitReader(const std::uint8_t* pos, const std::uint8_t* end) : mPos(pos), mEnd(end) {}

  void refill() {
    // Four bytes at once while none of them is 0xFF (no stuffing, no marker).
    if (mBits <= 32 && !mAtMarker && mEnd - mPos >= 4) {
      std::uint32_t word;
      std::memcpy(&word, mPos, 4);
      const std::uint32_t inverted = ~word;
      if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
        mBuffer |= std::uint64_t(qFromBigEndian(word)) << (32 - mBits);
        mBits += 32;
        mPos += 4;
      }
    }
    while (mBits <= 56) {
      std::uint8_t byte = 0;
      if (!mAtMarker && mPos < mEnd) {
        byte = *mPos;
        if (byte != 0xFF) {
          ++mPos;
        } else if (mPos + 1 < mEnd && mPos[1] == 0) {
          mPos += 2;
        } else {
          mAtMarker = true;
          byte = 0;
          ++mPadBytes;
        }
      } else {
        mAtMarker = true;
        ++mPadBytes;
      }
      mBuffer |= std::uint64_t(byte) << (56 - mBits);
      mBits += 8;
    }
  }
  // Keeps at least 32 bits at hand: a code and the value after it need at most 31.
  void ensure() {
    if (mBits < 32) refill();
  }
  unsigned peek(int n) const { return unsigned(mBuffer >> (64 - n)); }
  void drop(int n) {
    mBuffer <<= n;
    mBits -= n;
  }
  unsigned take(int n) {
    const unsigned value = peek(n);
    drop(n);
    return value;
  }
  // True once a bit past the data has been used.
  bool overrun() const { return mPadBytes > 0 && mBits < mPadBytes * 8; }

  // At the end of an interval or the scan: the rest of the last byte is
  // dropped, no whole byte may be left over, and a marker must follow. Gives
  // the marker's code (fill bytes skipped), or -1.
  int endOfSegment() {
    if (!mAtMarker) refill();
    const int left = mBits - mPadBytes * 8;
    if (left < 0 || left >= 8 || mPos >= mEnd || *mPos != 0xFF) return -1;
    const std::uint8_t* at = mPos;
    while (at < mEnd && *at == 0xFF) ++at;
    if (at >= mEnd) return -1;
    mPos = at + 1;
    return *at;
  }
  // After a restart marker: a fresh start on the next byte.
  void restart() {
    mBuffer = 0;
    mBits = 0;
    mPadBytes = 0;
    mAtMarker = false;
  }

  // Open to the skipping loop, which keeps them in registers.
  std::uint64_t mBuffer = 0;
  int mBits = 0;

 private:
  const std::uint8_t* mPos;
  const std::uint8_t* mEnd;
  int mPadBytes = 0;
  bool mAtMarker = false;
};

// A code longer than the look-up covers; -1 for a code the table does not have.
int slowSymbol(const THuffTable& table, TBitReader& bits) {
  for (int length = kLookBits + 1; length <= 16; ++length) {
    const auto code = std::int32_t(bits.peek(length));
    if (code <= table.maxCode[length]) {
      const int index = table.valOffset[length] + code;
      if (index < 0 || index >= table.count) return -1;
      bits.drop(length);
      return table.symbols[index];
    }
  }
  return -1;
}

inline int symbol(const THuffTable& table, TBitReader& bits) {
  const std::uint16_t entry = table.fast[bits.peek(kLookBits)];
  if (entry) {
    bits.drop(entry >> 8);
    return entry & 0xFF;
  }
  return slowSymbol(table, bits);
}

// Skips one block's AC coefficients. False for a bad code. The hot loop
// keeps the reader's bits in locals (registers), not in the object.
inline bool skipAc(const THuffTable& table, TBitReader& bits) {
  std::uint64_t buffer = bits.mBuffer;
  int count = bits.mBits;
  for (int k = 1; k < 64;) {
    if (count < 32) {
      bits.mBuffer = buffer;
      bits.mBits = count;
      bits.refill();
      buffer = bits.mBuffer;
      count = bits.mBits;
    }
    const std::uint16_t entry = table.skip[buffer >> (64 - kLookBits)];
    const int run = entry >> kSkipRunShift;
    // Only while the symbols stay inside the block: the last coefficient may
    // end it without an end-of-block code, and the next block's bits follow.
    if (entry && k + run < 64) {
      const int used = entry & 31;
      buffer <<= used;
      count -= used;
      if (entry & kSkipEnds) break;
      k += run;
      continue;
    }
    bits.mBuffer = buffer;
    bits.mBits = count;
    const int s = symbol(table, bits);
    if (s < 0) return false;
    bits.drop(s & 15);
    k += advanceOf(s);
    buffer = bits.mBuffer;
    count = bits.mBits;
  }
  bits.mBuffer = buffer;
  bits.mBits = count;
  return true;
}

struct TComponent {
  int id = 0;
  int h = 1;
  int v = 1;
  int quant = 0;  // table numbers
  int dc = 0;
  int ac = 0;
};

// A transform's output around 0 as a sample, by its low ten bits: up to
// -128 black, from 128 white, and beyond that wrapped round the way the
// general decoder does it (values that far out only come from damaged data
// it still takes), so both paths give the same picture.
struct TSampleLimits {
  std::array<std::uint8_t, 1024> sample{};
  TSampleLimits() {
    for (int i = 0; i < 1024; ++i)
      sample[size_t(i)] = std::uint8_t(i < 128 ? i + 128 : i < 512 ? 255 : i < 896 ? 0 : i - 896);
  }
};

// YCbCr to RGB with the rounding of the JFIF conversion, by table.
struct TColourTables {
  std::array<int, 256> crR{}, cbB{}, crG{}, cbG{};
  TColourTables() {
    const auto fix = [](double x) { return int(x * 65536.0 + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const int x = i - 128;
      crR[i] = (fix(1.40200) * x + 32768) >> 16;
      cbB[i] = (fix(1.77200) * x + 32768) >> 16;
      crG[i] = -fix(0.71414) * x;
      cbG[i] = -fix(0.34414) * x + 32768;
    }
  }
};

inline int clampByte(int value) {
  return std::clamp(value, 0, 255);
}

int be16(const std::uint8_t* at) {
  return (at[0] << 8) | at[1];
}

}  // namespace

QImage decode(const unsigned char* data, size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return {};
  const std::uint8_t* const end = data + size;
  // The eight tables take 140 KB: on the heap, not on a worker thread's stack.
  struct TTables {
    std::array<THuffTable, 4> dc, ac;
  };
  const auto tables = std::make_unique<TTables>();
  std::array<THuffTable, 4>& dcTables = tables->dc;
  std::array<THuffTable, 4>& acTables = tables->ac;
  std::array<int, 4> dcQuant{};
  std::array<bool, 4> quantDefined{};
  std::vector<TComponent> components;
  int width = 0, height = 0, restartInterval = 0;
  const std::uint8_t* at = data + 2;

  // The markers before the scan.
  for (;;) {
    if (at >= end || *at != 0xFF) return {};
    while (at < end && *at == 0xFF) ++at;
    if (at + 3 > end) return {};
    const int marker = *at++;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return {};
    const int length = be16(at);
    if (length < 2 || length > end - at) return {};
    const std::uint8_t* segment = at + 2;
    const int segmentLength = length - 2;
    at += length;
    if (marker == 0xC0 || marker == 0xC1) {
      if (!components.empty() || segmentLength < 6 || segment[0] != 8) return {};
      height = be16(segment + 1);
      width = be16(segment + 3);
      const int count = segment[5];
      if (width == 0 || height == 0 || (count != 1 && count != 3) || segmentLength != 6 + 3 * count)
        return {};
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* c = segment + 6 + 3 * i;
        TComponent component;
        component.id = c[0];
        component.h = c[1] >> 4;
        component.v = c[1] & 15;
        component.quant = c[2];
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4 || component.quant > 3)
          return {};
        components.push_back(component);
      }
    } else if (marker == 0xC4) {
      for (int pos = 0; pos < segmentLength;) {
        if (segmentLength - pos < 17) return {};
        const int kind = segment[pos] >> 4, slot = segment[pos] & 15;
        if (kind > 1 || slot > 3) return {};
        const std::uint8_t* counts = segment + pos + 1;
        int total = 0;
        for (int i = 0; i < 16; ++i) total += counts[i];
        if (total > 256 || segmentLength - pos - 17 < total) return {};
        if (!buildTable(kind == 0 ? dcTables[slot] : acTables[slot], counts, counts + 16, kind == 0))
          return {};
        pos += 17 + total;
      }
    } else if (marker == 0xDB) {
      for (int pos = 0; pos < segmentLength;) {
        const int precision = segment[pos] >> 4, slot = segment[pos] & 15;
        const int bytes = precision == 0 ? 64 : 128;
        if (precision > 1 || slot > 3 || segmentLength - pos - 1 < bytes) return {};
        dcQuant[slot] = precision == 0 ? segment[pos + 1] : be16(segment + pos + 1);
        quantDefined[slot] = true;
        pos += 1 + bytes;
      }
    } else if (marker == 0xDD) {
      if (segmentLength != 2) return {};
      restartInterval = be16(segment);
    } else if (marker == 0xE0) {
      // JFIF: only the revision and thumbnail sizes a decoder takes without a word.
      if (segmentLength >= 5 && std::memcmp(segment, "JFIF", 5) == 0 &&
          (segmentLength < 14 || segment[5] != 1 || segmentLength != 14 + 3 * segment[12] * segment[13]))
        return {};
    } else if (marker == 0xEE) {
      return {};  // Adobe's marker says how the colours are stored: left to the general path
    } else if ((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE) {
      // Other application data and comments.
    } else if (marker == 0xDA) {
      if (components.empty()) return {};
      const int count = segmentLength > 0 ? segment[0] : 0;
      if (count != int(components.size()) || segmentLength != 4 + 2 * count) return {};
      for (int i = 0; i < count; ++i) {
        TComponent& component = components[size_t(i)];
        if (segment[1 + 2 * i] != component.id) return {};
        component.dc = segment[2 + 2 * i] >> 4;
        component.ac = segment[2 + 2 * i] & 15;
        if (component.dc > 3 || component.ac > 3 || !dcTables[size_t(component.dc)].defined ||
            !acTables[size_t(component.ac)].defined || !quantDefined[size_t(component.quant)])
          return {};
      }
      const std::uint8_t* spectral = segment + 1 + 2 * count;
      if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return {};
      break;
    } else {
      return {};  // a coding or marker this path does not take
    }
  }

  // The shape of a minimum coded unit: one block of a grey picture; for
  // colour, the luma's blocks and one block of each chroma.
  const int count = int(components.size());
  int maxH = 1, maxV = 1;
  if (count == 3) {
    maxH = components[0].h;
    maxV = components[0].v;
    if (maxH > 2 || maxV > 2 || components[1].h != 1 || components[1].v != 1 || components[2].h != 1 ||
        components[2].v != 1)
      return {};
    // Stored as RGB, by the components' names.
    if (components[0].id == 'R' && components[1].id == 'G' && components[2].id == 'B') return {};
  } else {
    components[0].h = components[0].v = 1;  // a single component is coded block by block
  }
  const int outWidth = (width + 7) / 8;
  const int outHeight = (height + 7) / 8;
  const int mcusX = (width + 8 * maxH - 1) / (8 * maxH);
  const int mcusY = (height + 8 * maxV - 1) / (8 * maxV);
  const qint64 mcus = qint64(mcusX) * mcusY;
  int blocksPerMcu = 0;
  for (const TComponent& component : components) blocksPerMcu += component.h * component.v;
  // Every block takes at least two bits: a file this short cannot hold them all.
  if (mcus * blocksPerMcu > qint64(end - at) * 4) return {};

  std::array<std::vector<std::uint8_t>, 3> planes;
  std::array<int, 3> strides{};
  for (int c = 0; c < count; ++c) {
    strides[size_t(c)] = mcusX * components[size_t(c)].h;
    planes[size_t(c)].resize(size_t(strides[size_t(c)]) * size_t(mcusY * components[size_t(c)].v));
  }

  static const TSampleLimits limits;
  TBitReader bits(at, end);
  std::array<int, 3> predictions{};
  int restarts = 0;
  for (qint64 mcu = 0; mcu < mcus; ++mcu) {
    const int mx = int(mcu % mcusX), my = int(mcu / mcusX);
    for (int c = 0; c < count; ++c) {
      const TComponent& component = components[size_t(c)];
      const THuffTable& dc = dcTables[size_t(component.dc)];
      const THuffTable& ac = acTables[size_t(component.ac)];
      const int quant = dcQuant[size_t(component.quant)];
      std::uint8_t* plane = planes[size_t(c)].data();
      const int stride = strides[size_t(c)];
      for (int v = 0; v < component.v; ++v) {
        for (int h = 0; h < component.h; ++h) {
          bits.ensure();
          const int s = symbol(dc, bits);
          if (s < 0) return {};
          int difference = 0;
          if (s) {
            const auto raw = int(bits.take(s));
            difference = raw < (1 << (s - 1)) ? raw - (1 << s) + 1 : raw;
          }
          int& prediction = predictions[size_t(c)];
          if (difference > 0 ? prediction > INT_MAX - difference : prediction < INT_MIN - difference)
            return {};
          prediction += difference;
          if (!skipAc(ac, bits)) return {};
          // The block's average: its DC coefficient scaled back, as a 1 x 1 inverse transform gives it.
          const int value = (int(std::int16_t(prediction)) * quant + 4) >> 3;
          plane[size_t(my * component.v + v) * size_t(stride) + size_t(mx * component.h + h)] =
              limits.sample[size_t(value & 1023)];
        }
      }
    }
    if (bits.overrun()) return {};
    if (restartInterval > 0 && mcu + 1 < mcus && (mcu + 1) % restartInterval == 0) {
      if (bits.endOfSegment() != 0xD0 + (restarts & 7)) return {};
      ++restarts;
      bits.restart();
      predictions.fill(0);
    }
  }
  if (bits.overrun() || bits.endOfSegment() != 0xD9) return {};

  QImage image(outWidth, outHeight, QImage::Format_RGB32);
  if (image.isNull()) return {};
  if (count == 1) {
    for (int y = 0; y < outHeight; ++y) {
      const std::uint8_t* grey = planes[0].data() + size_t(y) * size_t(strides[0]);
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < outWidth; ++x) line[x] = qRgb(grey[x], grey[x], grey[x]);
    }
    return image;
  }
  static const TColourTables colour;
  const int shiftX = maxH - 1, shiftY = maxV - 1;
  for (int y = 0; y < outHeight; ++y) {
    const std::uint8_t* luma = planes[0].data() + size_t(y) * size_t(strides[0]);
    const std::uint8_t* cb = planes[1].data() + size_t(y >> shiftY) * size_t(strides[1]);
    const std::uint8_t* cr = planes[2].data() + size_t(y >> shiftY) * size_t(strides[2]);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < outWidth; ++x) {
      const int l = luma[x], b = cb[x >> shiftX], r = cr[x >> shiftX];
      line[x] = qRgb(clampByte(l + colour.crR[size_t(r)]),
                     clampByte(l + ((colour.cbG[size_t(b)] + colour.crG[size_t(r)]) >> 16)),
                     clampByte(l + colour.cbB[size_t(b)]));
    }
  }
  return image;
}

}  // namespace TJpegEighth
