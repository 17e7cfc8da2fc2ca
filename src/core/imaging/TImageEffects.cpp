/*
 * Picture operations as free functions that each return a new image and leave their input
 * untouched, mostly in RGB32; a null QImage means bad input or a failed allocation. They rest on a
 * few private helpers: per-channel lookup tables, a 3 x 3 convolution, a per-pixel mapper, a
 * median-cut palette builder and a separable Lanczos-3 resampler whose lines are shared among
 * threads. Colour reduction, resizing, colour correction and the effects pick among these helpers.
 */
#include "TImageEffects.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace TImageEffects {

namespace {

// The common format: every helper below reads and writes pixels as 32-bit QRgb words, so their
// inputs go through here first.
QImage rgb(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

// Each channel of each pixel through the same table.
QImage mapped(const QImage& image, const std::array<std::array<int, 256>, 3>& table) {
  // Table 0 maps red, 1 green and 2 blue, so one call applies a curve to each channel separately.
  QImage result = rgb(image);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      line[x] = qRgb(table[0][qRed(line[x])], table[1][qGreen(line[x])], table[2][qBlue(line[x])]);
  }
  return result;
}

// A 3 x 3 convolution; pixels past the edge repeat the edge.
QImage convolve(const QImage& source, const std::array<int, 9>& kernel, int divisor) {
  // Each channel sum is divided by divisor (integer division, truncating toward zero) and then
  // clamped to 0..255. The blur kernel sums to 16 with a divisor of 16, so a flat area keeps its
  // level: 16 * v / 16 = v. divisor must not be 0.
  const QImage image = rgb(source);
  QImage result(image.size(), QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    const QRgb* rows[3];
    for (int dy = -1; dy <= 1; ++dy)
      rows[dy + 1] = reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(y + dy, 0, h - 1)));
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          const QRgb p = rows[dy][std::clamp(x + dx - 1, 0, w - 1)];
          const int k = kernel[dy * 3 + dx];
          r += k * qRed(p);
          g += k * qGreen(p);
          b += k * qBlue(p);
        }
      out[x] = qRgb(std::clamp(r / divisor, 0, 255), std::clamp(g / divisor, 0, 255),
                    std::clamp(b / divisor, 0, 255));
    }
  }
  return result;
}

// Each pixel through f(QRgb) -> QRgb.
template <typename F>
QImage perPixel(const QImage& image, F f) {
  // f receives and returns opaque RGB32 words; the result is a converted copy, never the input.
  QImage result = rgb(image);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) line[x] = f(line[x]);
  }
  return result;
}

// Rounds to the nearest integer before clamping, so 254.6 gives 255 and -3 gives 0.
int clamp255(double v) {
  return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// A palette of at most count colours for the picture by median cut over
// its colours at five bits a channel, and each colour's nearest entry.
QList<QRgb> medianCut(const QImage& image, int count) {
  // Counts pixels per 15-bit key of the top five bits of each channel: red in bits 10-14, green in
  // 5-9, blue in 0-4. For example, (200, 100, 50) gives levels 25, 12 and 6, and a key of 25600 +
  // 384 + 6 = 25990.
  struct TBin {
    int key;
    qint64 pixels;
  };
  QHash<int, qint64> counts;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      ++counts[(qRed(line[x]) >> 3) << 10 | (qGreen(line[x]) >> 3) << 5 | qBlue(line[x]) >> 3];
  }
  std::vector<TBin> bins;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) bins.push_back({it.key(), it.value()});
  const auto channel = [](int key, int c) { return (key >> (10 - 5 * c)) & 31; };
  // Boxes as ranges of bins; the box with the widest channel is split at its median pixel.
  std::vector<std::pair<size_t, size_t>> boxes{{0, bins.size()}};
  // Splitting ends at count boxes, or earlier when no box with at least two bins has any spread
  // left.
  while (static_cast<int>(boxes.size()) < count) {
    int best = -1, bestChannel = 0, bestSpread = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].second - boxes[i].first < 2) continue;
      for (int c = 0; c < 3; ++c) {
        int low = 31, high = 0;
        for (size_t b = boxes[i].first; b < boxes[i].second; ++b) {
          low = std::min(low, channel(bins[b].key, c));
          high = std::max(high, channel(bins[b].key, c));
        }
        // Only a strictly wider spread replaces the choice, so the first box and channel win ties,
        // and a spread of 0 is never picked.
        if (high - low > bestSpread) best = static_cast<int>(i), bestChannel = c, bestSpread = high - low;
      }
    }
    if (best < 0) break;
    auto [first, last] = boxes[best];
    // The bins of the chosen box are put in order along the chosen channel, so the split divides
    // the box by that channel's levels.
    std::sort(bins.begin() + first, bins.begin() + last, [&](const TBin& a, const TBin& b) {
      return channel(a.key, bestChannel) < channel(b.key, bestChannel);
    });
    qint64 total = 0, running = 0;
    for (size_t b = first; b < last; ++b) total += bins[b].pixels;
    size_t middle = first + 1;
    for (size_t b = first; b + 1 < last && running + bins[b].pixels <= total / 2; ++b, middle = b + 1)
      running += bins[b].pixels;
    boxes[best] = {first, middle};
    boxes.emplace_back(middle, last);
  }
  QList<QRgb> palette;
  for (const auto& [first, last] : boxes) {
    double sums[3] = {0, 0, 0};
    qint64 pixels = 0;
    for (size_t b = first; b < last; ++b) {
      // Each bin stands for the centre of its 5-bit cell (level * 8 + 4; level 25 gives 204),
      // weighted by its pixel count.
      for (int c = 0; c < 3; ++c) sums[c] += (channel(bins[b].key, c) * 8 + 4) * double(bins[b].pixels);
      pixels += bins[b].pixels;
    }
    // A box holding no pixels adds no entry, so the palette may have fewer than count colours.
    if (pixels > 0)
      palette << qRgb(clamp255(sums[0] / pixels), clamp255(sums[1] / pixels), clamp255(sums[2] / pixels));
  }
  return palette;
}

// The picture's colours when it has at most count of them, else empty.
QList<QRgb> fewColours(const QImage& image, int count) {
  // Alpha is forced opaque, so colours that differ only in alpha count once. The linear search
  // makes each pixel cost up to count comparisons, and the scan stops at the first colour beyond
  // count.
  QList<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (!colours.contains(line[x] | 0xff000000)) {
        if (colours.size() == count) return {};
        colours << (line[x] | 0xff000000);
      }
  }
  return colours;
}

// The picture in the palette, each pixel taking its nearest entry.
QImage indexed(const QImage& image, const QList<QRgb>& palette) {
  // An empty palette gives a null image. The nearest entry is found once for each distinct colour
  // and kept in a hash, by squared RGB distance with the lowest index winning ties; the index fits
  // a uchar because palettes hold at most 256 entries.
  QImage result(image.size(), QImage::Format_Indexed8);
  if (result.isNull() || palette.isEmpty()) return {};
  result.setColorTable(palette);
  QHash<QRgb, uchar> nearest;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* out = result.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x] | 0xff000000;
      auto found = nearest.constFind(pixel);
      if (found == nearest.cend()) {
        int best = 0, bestDistance = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
          const int dr = qRed(pixel) - qRed(palette[i]), dg = qGreen(pixel) - qGreen(palette[i]),
                    db = qBlue(pixel) - qBlue(palette[i]);
          if (const int d = dr * dr + dg * dg + db * db; d < bestDistance) best = i, bestDistance = d;
        }
        found = nearest.insert(pixel, static_cast<uchar>(best));
      }
      out[x] = *found;
    }
  }
  return result;
}

// work(first, end) over count lines, the lines shared among the processor's cores.
void inParallel(int count, const std::function<void(int, int)>& work) {
  // Between 1 and 8 parts; hardware_concurrency() returns 0 when unknown, which is clamped to 1.
  // Fewer than 64 lines run entirely on the calling thread.
  const int parts = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  if (parts == 1 || count < 64) return work(0, count);
  std::vector<std::thread> threads;
  for (int part = 1; part < parts; ++part)
    threads.emplace_back(work, count * part / parts, count * (part + 1) / parts);
  work(0, count / parts);
  for (std::thread& thread : threads) thread.join();
}

// The Lanczos window of three lobes.
double lanczos3(double x) {
  // sinc(x) * sinc(x / 3) written out: at x = 0 the formula would divide by zero, so the limit 1
  // is returned there.
  if (x == 0) return 1;
  if (x <= -3 || x >= 3) return 0;
  const double px = M_PI * x;
  return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Where each of count new pixels along a side of from pixels takes its
// value: the first source pixel and the Lanczos-3 weights (the filter widened
// by the reduction, so every source pixel counts).
struct TTaps {
  int first;
  std::vector<float> weights;
};
std::vector<TTaps> lanczosTaps(int from, int count) {
  // Shrinking widens the window by the reduction (stretch = scale), while enlarging keeps the
  // plain three-lobe window. For 10 pixels to 5, scale and stretch are 2, and new pixel 0 centres
  // on 0.5 and takes source pixels 0 to 6.
  const double scale = double(from) / count;
  const double stretch = std::max(1.0, scale);
  std::vector<TTaps> taps(count);
  for (int i = 0; i < count; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int first = std::max(0, static_cast<int>(std::ceil(centre - 3 * stretch)));
    const int last = std::min(from - 1, static_cast<int>(std::floor(centre + 3 * stretch)));
    double total = 0;
    // The weights are divided by their total, so they sum to 1 and a flat colour passes unchanged,
    // including at the edges where taps are cut off. count must be above 0.
    for (int j = first; j <= last; ++j) total += lanczos3((j - centre) / stretch);
    taps[i].first = first;
    for (int j = first; j <= last; ++j)
      taps[i].weights.push_back(static_cast<float>(lanczos3((j - centre) / stretch) / total));
  }
  return taps;
}

// A filtered level as a byte, rounded to the nearest; without a library
// call, as the filters do this for every sample.
int filteredLevel(float v) {
  // The negative lobes can push a sum below 0 or above 255, so both ends are clamped here.
  return v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<int>(v + 0.5f);
}

// Filters each row across to width; rows are independent, so the threads write disjoint lines of
// result. source must be RGB32.
QImage lanczosRows(const QImage& source, int width) {
  QImage result(width, source.height(), QImage::Format_RGB32);
  if (result.isNull()) return {};
  const std::vector<TTaps> taps = lanczosTaps(source.width(), width);
  inParallel(source.height(), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
      for (int i = 0; i < width; ++i) {
        float r = 0, g = 0, b = 0;
        const QRgb* p = in + taps[i].first;
        for (const float w : taps[i].weights) {
          r += w * qRed(*p);
          g += w * qGreen(*p);
          b += w * qBlue(*p);
          ++p;
        }
        out[i] = qRgb(filteredLevel(r), filteredLevel(g), filteredLevel(b));
      }
    }
  });
  return result;
}

// The output rows are shared among the threads. Each output row adds up whole weighted source rows
// into its own per-thread sum buffer (three floats a column), reading each source row from start
// to end.
QImage lanczosColumns(const QImage& source, int height) {
  QImage result(source.width(), height, QImage::Format_RGB32);
  if (result.isNull()) return {};
  const std::vector<TTaps> taps = lanczosTaps(source.height(), height);
  inParallel(height, [&](int first, int end) {
    const int width = source.width();
    std::vector<float> sums(static_cast<size_t>(width) * 3);
    for (int i = first; i < end; ++i) {
      std::fill(sums.begin(), sums.end(), 0.0f);
      int y = taps[i].first;
      for (const float w : taps[i].weights) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y++));
        float* sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 3) {
          sum[0] += w * qRed(in[x]);
          sum[1] += w * qGreen(in[x]);
          sum[2] += w * qBlue(in[x]);
        }
      }
      auto* out = reinterpret_cast<QRgb*>(result.scanLine(i));
      for (int x = 0; x < width; ++x)
        out[x] = qRgb(filteredLevel(sums[x * 3]), filteredLevel(sums[x * 3 + 1]), filteredLevel(sums[x * 3 + 2]));
    }
  });
  return result;
}

// Each block of block x block pixels averaged into one (partial blocks at
// the right and bottom edges average what they hold).
QImage shrinkBlocks(const QImage& source, int block) {
  // Rounded-up division: a 5 x 5 picture in blocks of 2 gives 3 x 3. The last column and row of
  // blocks average fewer pixels, and sum[3] counts how many each block holds.
  const int width = (source.width() + block - 1) / block, height = (source.height() + block - 1) / block;
  QImage result(width, height, QImage::Format_RGB32);
  if (result.isNull()) return {};
  std::vector<quint32> sums(static_cast<size_t>(width) * 4);
  for (int by = 0; by < height; ++by) {
    std::fill(sums.begin(), sums.end(), 0);
    const int rows = std::min(block, source.height() - by * block);
    for (int y = by * block; y < by * block + rows; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      for (int x = 0; x < source.width(); ++x) {
        quint32* sum = &sums[static_cast<size_t>(x / block) * 4];
        sum[0] += qRed(in[x]);
        sum[1] += qGreen(in[x]);
        sum[2] += qBlue(in[x]);
        ++sum[3];
      }
    }
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(by));
    for (int bx = 0; bx < width; ++bx) {
      const quint32* sum = &sums[static_cast<size_t>(bx) * 4];
      // A rounded average: (sum + n / 2) / n, so 2 pixels summing 301 give 151.
      out[bx] = qRgb((sum[0] + sum[3] / 2) / sum[3], (sum[1] + sum[3] / 2) / sum[3],
                     (sum[2] + sum[3] / 2) / sum[3]);
    }
  }
  return result;
}

}  // namespace

QImage greyScale(const QImage& image) {
  // Back to RGB32 after the grey conversion, so the result has the same format as the other
  // operations.
  return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

QImage negative(const QImage& image) {
  QImage result = rgb(image);
  result.invertPixels();
  return result;
}

QImage addBorder(const QImage& image, int width, const QColor& colour) {
  // A negative width or a null picture gives a null image; width 0 gives an RGB32 copy. A 100 x 50
  // picture with width 10 becomes 120 x 70.
  if (width < 0 || image.isNull()) return {};
  QImage result(image.width() + 2 * width, image.height() + 2 * width, QImage::Format_RGB32);
  if (result.isNull()) return {};
  result.fill(colour);
  QPainter painter(&result);
  painter.drawImage(width, width, image);
  return result;
}

QImage addBorder(const QImage& image, int width, const QImage& texture) {
  if (width < 0 || image.isNull() || texture.isNull()) return {};
  QImage result(image.width() + 2 * width, image.height() + 2 * width, QImage::Format_RGB32);
  if (result.isNull()) return {};
  QPainter painter(&result);
  // The brush tiles the texture from the result's top-left corner, under the picture as well as in
  // the frame.
  painter.fillRect(result.rect(), QBrush(texture));
  painter.drawImage(width, width, image);
  return result;
}

QImage crop(const QImage& image, const QRect& rect) {
  // The rectangle is cut to the picture first; one lying wholly outside gives a null image.
  const QRect inside = rect.intersected(image.rect());
  return inside.isEmpty() ? QImage() : rgb(image.copy(inside));
}

QImage cropToMask(const QImage& image, const QImage& mask, const QColor& background) {
  // Any non-zero grey level of the mask counts as kept; a coloured mask is judged by its grey
  // value. The result is the bounding box of the kept pixels, with the unkept pixels inside it set
  // to background. A mask of another size, or one with nothing kept, gives a null image.
  if (mask.size() != image.size()) return {};
  const QImage kept = mask.convertToFormat(QImage::Format_Grayscale8);
  QRect bounds;
  for (int y = 0; y < kept.height(); ++y) {
    const uchar* line = kept.constScanLine(y);
    for (int x = 0; x < kept.width(); ++x)
      if (line[x] != 0) bounds |= QRect(x, y, 1, 1);
  }
  if (bounds.isEmpty()) return {};
  QImage result = rgb(image.copy(bounds));
  if (result.isNull()) return {};
  const QRgb fill = background.rgb();
  for (int y = 0; y < result.height(); ++y) {
    const uchar* line = kept.constScanLine(bounds.y() + y) + bounds.x();
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      if (line[x] == 0) out[x] = fill;
  }
  return result;
}

// 0 outside the shape and 255 inside; no antialiasing hint is set on the painter.
QImage shapeMask(const QSize& size, const QPainterPath& shape) {
  QImage mask(size, QImage::Format_Grayscale8);
  if (mask.isNull()) return {};
  mask.fill(0);
  QPainter painter(&mask);
  painter.fillPath(shape, Qt::white);
  return mask;
}

QImage colourRegion(const QImage& image, const QPoint& seed, int tolerance) {
  // A seed outside the picture gives a null mask.
  if (!image.rect().contains(seed)) return {};
  const QImage picture = rgb(image);
  QImage mask(picture.size(), QImage::Format_Grayscale8);
  if (picture.isNull() || mask.isNull()) return {};
  mask.fill(0);
  const QRgb start = picture.pixel(seed);
  // Each pixel is compared with the seed's colour, not with its neighbour's, so a slow gradient
  // cannot carry the region beyond tolerance on any channel. A tolerance of 0 takes only the exact
  // colour.
  const auto similar = [&](QRgb pixel) {
    return std::abs(qRed(pixel) - qRed(start)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(start)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(start)) <= tolerance;
  };
  // Four-way fill with a list of pixels to visit (no recursion: a picture
  // of one colour would be millions deep).
  std::vector<QPoint> pending{seed};
  mask.scanLine(seed.y())[seed.x()] = 255;
  while (!pending.empty()) {
    const QPoint at = pending.back();
    pending.pop_back();
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
      const QPoint next = at + step;
      if (!picture.rect().contains(next)) continue;
      uchar& marked = mask.scanLine(next.y())[next.x()];
      if (marked != 0 || !similar(picture.pixel(next))) continue;
      // Marking a pixel before pushing it ensures that each pixel enters the list at most once.
      marked = 255;
      pending.push_back(next);
    }
  }
  return mask;
}

// ratio applies along the longer side: a wide rectangle takes ratio as its width over height, and
// a tall one takes its inverse. Worked example: a 400 x 300 picture, rectangle (0, 0, 300, 100),
// ratio 1.5 and no fixed edge. Height becomes 200, the across room is 2 * min(150, 250) = 300 and
// the down room is 2 * min(50, 250) = 100. The scale is min(1, 1, 0.5) = 0.5, which gives 150 x
// 100 at (75, 0).
QRect snapToRatio(const QRect& rect, double ratio, const QSize& picture, Qt::Edges fixed) {
  const QRect inside = rect.intersected(QRect(QPoint(0, 0), picture));
  if (inside.isEmpty() || ratio <= 0) return inside;
  const bool wide = inside.width() >= inside.height();
  const double shape = wide ? ratio : 1 / ratio;  // width over height
  // The longer side stays; the other follows, and both shrink to fit.
  double width = inside.width(), height = inside.height();
  if (wide)
    height = width / shape;
  else
    width = height * shape;
  // Each axis grows from its fixed edge, or both ways from its centre line.
  struct TAxis {
    double anchor;  // the fixed edge or the centre line
    int direction;  // 1 away from a low edge, -1 from a high one, 0 both ways
    double room;    // the longest side that still fits
  };
  const auto axis = [](int low, int high, bool lowFixed, bool highFixed, int limit) {
    // With both edges of an axis fixed, the low edge wins. With only the high edge fixed, the axis
    // grows toward 0 from high + 1, and the room is everything up to there.
    if (lowFixed || !highFixed) {
      if (lowFixed) return TAxis{double(low), 1, double(limit - low)};
      const double centre = (low + high + 1) / 2.0;
      return TAxis{centre, 0, 2 * std::min(centre, limit - centre)};
    }
    return TAxis{double(high + 1), -1, double(high + 1)};
  };
  const TAxis across = axis(inside.left(), inside.right(), fixed.testFlag(Qt::LeftEdge), fixed.testFlag(Qt::RightEdge),
                            picture.width());
  const TAxis down = axis(inside.top(), inside.bottom(), fixed.testFlag(Qt::TopEdge), fixed.testFlag(Qt::BottomEdge),
                          picture.height());
  // One factor for both sides keeps the ratio; a factor capped at 1 means the rectangle never
  // grows past the size worked out above.
  const double room = std::min({1.0, across.room / width, down.room / height});
  const int w = std::max(1, static_cast<int>(width * room));
  const int h = std::max(1, static_cast<int>(height * room));
  const auto start = [](const TAxis& a, int size) {
    return a.direction > 0 ? static_cast<int>(a.anchor)
                           : a.direction < 0 ? static_cast<int>(a.anchor) - size
                                             : static_cast<int>(std::lround(a.anchor - size / 2.0));
  };
  // The final intersection keeps rounding from pushing the rectangle past the picture.
  return QRect(start(across, w), start(down, h), w, h).intersected(QRect(QPoint(0, 0), picture));
}

QImage rotate(const QImage& image, double degrees, const QColor& background) {
  const QTransform turn = QTransform().rotate(degrees);
  // The result is the aligned bounding box of the turned picture; the uncovered corners keep
  // background. The painter translates by the box's top-left before applying the turn, so the
  // turned picture lands inside.
  const QRect bounds = turn.mapRect(QRectF(image.rect())).toAlignedRect();
  QImage result(bounds.size(), QImage::Format_RGB32);
  if (result.isNull()) return {};
  result.fill(background);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(-bounds.topLeft());
  painter.setTransform(turn, true);
  painter.drawImage(0, 0, image);
  return result;
}

QImage resize(const QImage& image, const QSize& size, bool highQuality) {
  // An empty target size or a null picture gives a null image. The low-quality path is the
  // library's nearest-pixel scaling.
  if (size.isEmpty() || image.isNull()) return {};
  if (!highQuality) return rgb(image).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QImage source = rgb(image);
  // A reduction by two or more averages whole blocks first, leaving the
  // filter a reduction of less than two.
  const double scale =
      std::min(double(source.width()) / size.width(), double(source.height()) / size.height());
  // block is floor(scale / 2) + 1, which never exceeds scale: 4000 wide to 1000 gives scale 4 and
  // block 3, so 1334 columns are left for the filter, a reduction of about 1.33. The smaller of
  // the two axes' reductions is used, so neither side is blocked below its target.
  const int block = scale >= 2 ? static_cast<int>(scale / 2) + 1 : 1;
  if (block > 1) source = shrinkBlocks(source, block);
  if (source.isNull()) return {};
  // Down the columns first while the rows are long: fewer rows to filter across.
  const QImage down = lanczosColumns(source, size.height());
  return down.isNull() ? QImage() : lanczosRows(down, size.width());
}

QImage sharpen(const QImage& image) {
  // A light blur first, then a kernel of 5 at the centre minus the four neighbours. Both kernels
  // sum to 1, so flat areas stay as they are.
  return convolve(convolve(image, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16), {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1);
}

QImage enhanceColours(const QImage& image) {
  const QImage source = rgb(image);
  std::array<std::array<qint64, 256>, 3> histogram{};
  for (int y = 0; y < source.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      ++histogram[0][qRed(line[x])];
      ++histogram[1][qGreen(line[x])];
      ++histogram[2][qBlue(line[x])];
    }
  }
  const qint64 total = qint64(source.width()) * source.height();
  // About 0.2% of the pixels are let go at the dark end and 0.4% at the bright end of each channel
  // before stretching.
  const qint64 lowCount = std::llround(total * 0.002), highCount = std::llround(total * 0.004);
  std::array<std::array<int, 256>, 3> table{};
  for (int channel = 0; channel < 3; ++channel) {
    int low = 0;
    for (qint64 running = 0; low < 255; ++low)
      if ((running += histogram[channel][low]) > lowCount) break;
    int high = 255;
    for (qint64 running = 0; high > 0; --high)
      if ((running += histogram[channel][high]) > highCount) break;
    // A channel with no usable range, such as a picture of one colour, makes the whole result a
    // null image.
    if (high <= low) return {};
    for (int v = 0; v < 256; ++v)
      table[channel][v] = std::clamp(static_cast<int>(std::lround((v - low) * 255.0 / (high - low))), 0, 255);
  }
  return mapped(source, table);
}

bool TColourAdjust::isIdentity() const {
  // gamma is compared exactly with 1.
  return brightness == 0 && contrast == 0 && saturation == 0 && gamma == 1 && red == 0 && green == 0 &&
         blue == 0;
}

QImage adjustColours(const QImage& image, const TColourAdjust& adjust) {
  // Contrast -100..100 becomes C in -255..255 and the factor 259(C + 255) / (255(259 - C)): 1 at
  // 0, and 259 * 510 / (255 * 4) = 129.5 at 100.
  const double c = std::clamp(adjust.contrast, -100, 100) * 2.55;
  const double factor = (259 * (c + 255)) / (255 * (259 - c));
  const double gamma = std::clamp(adjust.gamma, 0.1, 5.0);
  std::array<std::array<int, 256>, 3> table{};
  const int shifts[3] = {adjust.red, adjust.green, adjust.blue};
  for (int channel = 0; channel < 3; ++channel)
    for (int v = 0; v < 256; ++v) {
      // Per level, in this order: contrast about 128, brightness in steps of 2.55 levels, a clamp,
      // gamma as the power 1 / gamma, then the channel's own shift and a final clamp. Only the
      // shift differs between the three tables.
      double out = factor * (v - 128) + 128 + std::clamp(adjust.brightness, -100, 100) * 2.55;
      out = 255 * std::pow(std::clamp(out, 0.0, 255.0) / 255, 1 / gamma);
      table[channel][v] = clamp255(out + shifts[channel]);
    }
  const QImage toned = mapped(image, table);
  if (adjust.saturation == 0) return toned;
  // Saturation scales each channel's distance from the pixel's luma: -100 gives a factor of 0
  // (grey), 100 gives a factor of 2.
  const double keep = 1 + std::clamp(adjust.saturation, -100, 100) / 100.0;
  return perPixel(toned, [keep](QRgb p) {
    const double grey = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
    return qRgb(clamp255(grey + (qRed(p) - grey) * keep), clamp255(grey + (qGreen(p) - grey) * keep),
                clamp255(grey + (qBlue(p) - grey) * keep));
  });
}

QImage applyEffect(const QImage& image, TEffect effect, int strength) {
  // Strength outside 1..10 is clamped into it.
  strength = std::clamp(strength, 1, 10);
  switch (effect) {
    case TEffect::Blur: {
      QImage result = rgb(image);
      for (int i = 0; i < strength; ++i) result = convolve(result, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16);
      return result;
    }
    case TEffect::Emboss:
      // The emboss kernel sums to 1, so flat areas keep their colour; the edge kernel sums to 0,
      // so flat areas turn black.
      return convolve(image, {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1);
    case TEffect::Edges:
      return convolve(image, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1);
    case TEffect::Sepia:
      return perPixel(image, [](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        return qRgb(clamp255(0.393 * r + 0.769 * g + 0.189 * b), clamp255(0.349 * r + 0.686 * g + 0.168 * b),
                    clamp255(0.272 * r + 0.534 * g + 0.131 * b));
      });
    case TEffect::Posterize: {
      // Fewer levels for a stronger effect: 11 at 1, 2 at 10.
      const int levels = 12 - strength;
      std::array<std::array<int, 256>, 3> table{};
      for (auto& channel : table)
        for (int v = 0; v < 256; ++v)
          channel[v] = clamp255(std::round(v * (levels - 1) / 255.0) * 255.0 / (levels - 1));
      return mapped(image, table);
    }
    case TEffect::Noise: {
      // The same seed every time: the preview shows what OK gives.
      std::mt19937 random(1);
      std::uniform_int_distribution<int> spread(-strength * 8, strength * 8);
      return perPixel(image, [&](QRgb p) {
        // One offset is added to all three channels of a pixel, so the noise changes brightness
        // without tinting. The pixels take their offsets row by row, so the same picture always
        // gets the same noise.
        const int d = spread(random);
        return qRgb(clamp255(qRed(p) + d), clamp255(qGreen(p) + d), clamp255(qBlue(p) + d));
      });
    }
    case TEffect::Pixelate: {
      // Smooth shrinking by a rounded-up factor, then nearest-pixel enlarging into solid blocks.
      // The copy trims the overhang: 101 wide with blocks of 4 gives 26, then 104, then 101.
      const int block = strength * 2;
      const QImage source = rgb(image);
      const QImage small =
          source.scaled((source.width() + block - 1) / block, (source.height() + block - 1) / block,
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      return small.scaled(small.width() * block, small.height() * block).copy(source.rect());
    }
  }
  return {};
}

QImage merge(const QImage& image, const QImage& other, int percent) {
  if (image.isNull() || other.isNull()) return {};
  QImage result = rgb(image);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // other is stretched over the whole picture at percent opacity: 0 leaves the picture as it was,
  // and 100 lets an opaque other cover it.
  painter.setOpacity(std::clamp(percent, 0, 100) / 100.0);
  painter.drawImage(result.rect(), other);
  return result;
}

QImage pasteInto(const QImage& image, const QImage& clip, const QRect& rect) {
  const QRect inside = rect.intersected(image.rect());
  if (inside.isEmpty() || clip.isNull()) return {};
  QImage result = rgb(image);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(inside);
  // The clip is scaled to the full rect, but only the part of rect inside the picture is painted;
  // a rect wholly outside gives a null image.
  painter.drawImage(rect, clip);
  return result;
}

QImage erase(const QImage& image, const QRect& rect, const QColor& colour) {
  const QRect inside = rect.intersected(image.rect());
  if (inside.isEmpty()) return {};
  QImage result = rgb(image);
  // Only the part of rect inside the picture is filled; a rect wholly outside gives a null image.
  QPainter(&result).fillRect(inside, colour);
  return result;
}

QImage resizeCanvas(const QImage& image, const QSize& size, const QColor& colour) {
  if (size.isEmpty() || image.isNull()) return {};
  QImage result(size, QImage::Format_RGB32);
  if (result.isNull()) return {};
  result.fill(colour);
  // The picture stays at the top-left corner: a smaller size crops its right and bottom, and a
  // larger one leaves colour there.
  QPainter(&result).drawImage(0, 0, image);
  return result;
}

TColourDepth depthOf(const QImage& image) {
  // Any 1-bit image counts as monochrome, and an indexed one by its colour-table size. Every other
  // format, grey included, counts as true colour.
  if (image.depth() == 1) return TColourDepth::Monochrome;
  if (image.format() == QImage::Format_Indexed8)
    return image.colorCount() <= 16 ? TColourDepth::Colours16 : TColourDepth::Colours256;
  return TColourDepth::TrueColour;
}

QImage reduceColours(const QImage& image, TColourDepth depth) {
  if (image.isNull()) return {};
  const QImage source = rgb(image);
  switch (depth) {
    case TColourDepth::Monochrome:
      // A plain threshold: each pixel becomes black or white with no dithering.
      return source.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    case TColourDepth::Colours16:
    case TColourDepth::Colours256: {
      const int count = depth == TColourDepth::Colours16 ? 16 : 256;
      // A picture with few enough colours keeps them exactly; only a picture with more goes
      // through median cut.
      QList<QRgb> palette = fewColours(source, count);
      if (palette.isEmpty()) palette = medianCut(source, count);
      return indexed(source, palette);
    }
    case TColourDepth::TrueColour:
      return source;
  }
  return {};
}

}  // namespace TImageEffects
