/*
 * Draws one frame of a slideshow transition from an old and a new picture at a time t in [0, 1].
 * render first brings both pictures to Format_RGB32 at one size, then draw picks the effect's
 * routine by number, and each routine writes the output frame row by row through Frame. The pixel
 * helpers work on packed 32-bit pixels, two 8-bit channels per multiply. The random effects derive
 * each pixel's or box's switching moment from a hash of its index, so a given pixel or box
 * switches once and stays switched as t grows.
 */
#include "slideshow/TTransitions.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace TTransitions {

namespace {

// Indexed by effect - 1, so its order must match the Effect enum and the positions of a selection
// string.
constexpr std::array<const char*, kCount> kNames{
    "Blend",
    "Fade Out",
    "Fade In",
    "Fade Out/In",
    "Wipe Left to Right",
    "Wipe Left to Right 2",
    "Wipe Right to Left",
    "Wipe Right to Left 2",
    "Wipe Top to Bottom",
    "Wipe Top to Bottom 2",
    "Wipe Bottom to Top",
    "Wipe Bottom to Top 2",
    "Wipe from Top Left",
    "Wipe from Top Right",
    "Wipe from Bottom Left",
    "Wipe from Bottom Right",
    "Scroll Left to Right",
    "Scroll Out Left to Right",
    "Scroll Right to Left",
    "Scroll Out Right to Left",
    "Scroll Top to Bottom",
    "Scroll Out Top to Bottom",
    "Scroll Bottom to Top",
    "Scroll Out Bottom to Top",
    "Random Points",
    "Random Boxes",
    "Center Out",
    "Center In",
    "Zoom out from Center",
    "Zoom in to Center",
};

// Numbered from 1: effect n is kNames[n - 1], and 0 falls to draw's default case, a plain cut.
enum Effect {
  kBlend = 1,
  kFadeOut,
  kFadeIn,
  kFadeOutIn,
  kWipeLeftRight,
  kWipeLeftRightSoft,
  kWipeRightLeft,
  kWipeRightLeftSoft,
  kWipeTopBottom,
  kWipeTopBottomSoft,
  kWipeBottomTop,
  kWipeBottomTopSoft,
  kWipeTopLeft,
  kWipeTopRight,
  kWipeBottomLeft,
  kWipeBottomRight,
  kScrollLeftRight,
  kScrollOutLeftRight,
  kScrollRightLeft,
  kScrollOutRightLeft,
  kScrollTopBottom,
  kScrollOutTopBottom,
  kScrollBottomTop,
  kScrollOutBottomTop,
  kRandomPoints,
  kRandomBoxes,
  kCenterOut,
  kCenterIn,
  kZoomOutFromCenter,
  kZoomInToCenter,
};

// A weight in 0..256 of the new picture.
int weight(double t) {
  // t = 0.5 gives 128 and t = 1 gives 256; values outside [0, 1] are clamped first.
  return static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * 256.0));
}

// a at k = 0, b at k = 256, two channels at a time.
inline quint32 mix(quint32 a, quint32 b, quint32 k) {
  // Red and blue sit 16 bits apart, so one multiply handles both: each lane's sum is at most 255 *
  // 256, which stays inside its 16 bits. Green and alpha are shifted down into the same lanes, and
  // masking with 0xFF00FF00 keeps the high bytes, which already hold the result divided by 256.
  // Alpha is then forced opaque. Black mixed with white at k = 128 gives 0x7F in every channel.
  const quint32 ik = 256 - k;
  const quint32 rb = (((a & 0xFF00FFu) * ik + (b & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
  const quint32 g = ((((a >> 8) & 0xFF00FFu) * ik + ((b >> 8) & 0xFF00FFu) * k)) & 0xFF00FF00u;
  return rb | g | 0xFF000000u;
}

// a darkened by k in 0..256 (256 leaves it as it is).
inline quint32 dim(quint32 a, quint32 k) {
  // Same two-lane method as mix with a single term; k = 256 returns each channel unchanged,
  // because x * 256 >> 8 is x.
  const quint32 rb = (((a & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
  const quint32 g = (((a >> 8) & 0xFF00FFu) * k) & 0xFF00FF00u;
  return rb | g | 0xFF000000u;
}

// Frames are written row by row through these.
struct Frame {
  // References only: the three images must outlive the Frame. All three are taken to be
  // Format_RGB32 and at least w by h, which render ensures.
  const QImage& from;
  const QImage& to;
  QImage& out;
  int w;
  int h;

  // One quint32 per pixel, which holds because every image is Format_RGB32.
  const quint32* a(int y) const { return reinterpret_cast<const quint32*>(from.constScanLine(y)); }
  const quint32* b(int y) const { return reinterpret_cast<const quint32*>(to.constScanLine(y)); }
  quint32* o(int y) const { return reinterpret_cast<quint32*>(out.scanLine(y)); }

  void copyAll(const QImage& source) const {
    // Overwrites every pixel of the frame, so effects call it first and then paint only the part
    // that differs.
    for (int y = 0; y < h; ++y) std::memcpy(o(y), source.constScanLine(y), sizeof(quint32) * static_cast<size_t>(w));
  }
  // source's pixels moved by (dx, dy), clipped to the frame.
  void copyShifted(const QImage& source, int dx, int dy) const {
    // With w = 100 and dx = 30, output columns 30..99 take source columns 0..69; with dx = -30,
    // output columns 0..69 take source columns 30..99. Rows are handled the same way through y -
    // dy. Pixels outside the shifted range are left as they were.
    const int x0 = std::max(0, dx);
    const int x1 = std::min(w, w + dx);
    // A shift of the full width or more leaves nothing to copy.
    if (x1 <= x0) return;
    for (int y = std::max(0, dy); y < std::min(h, h + dy); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(source.constScanLine(y - dy));
      std::memcpy(o(y) + x0, row + (x0 - dx), sizeof(quint32) * static_cast<size_t>(x1 - x0));
    }
  }
  // source's pixels inside rect, in place.
  void copyRect(const QImage& source, const QRect& rect) const {
    // Source and output use the same coordinates, so this reveals part of source in place rather
    // than moving it.
    const QRect r = rect.intersected(QRect(0, 0, w, h));
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(source.constScanLine(y));
      std::memcpy(o(y) + r.left(), row + r.left(), sizeof(quint32) * static_cast<size_t>(r.width()));
    }
  }
  // source scaled into rect over what the frame holds.
  void drawScaled(const QImage& source, const QRect& rect) const {
    // A full-frame rectangle uses the plain copy; any other rectangle is scaled by QPainter and
    // drawn over the pixels already in out.
    if (rect.isEmpty()) return;
    if (rect == QRect(0, 0, w, h)) return copyAll(source);
    QPainter painter(&out);
    painter.drawImage(rect, source);
  }
};

// t = 0.25 over a length of 800 gives 200.
int scaled(double t, int length) {
  return static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * length));
}

void blend(const Frame& f, int k) {
  for (int y = 0; y < f.h; ++y) {
    const quint32* a = f.a(y);
    const quint32* b = f.b(y);
    quint32* o = f.o(y);
    for (int x = 0; x < f.w; ++x) o[x] = mix(a[x], b[x], static_cast<quint32>(k));
  }
}

// Darkens toward black; k = 0 gives a black frame.
void dimmed(const Frame& f, const QImage& source, int k) {
  for (int y = 0; y < f.h; ++y) {
    const auto* s = reinterpret_cast<const quint32*>(source.constScanLine(y));
    quint32* o = f.o(y);
    for (int x = 0; x < f.w; ++x) o[x] = dim(s[x], static_cast<quint32>(k));
  }
}

// A wipe with a soft edge a band wide: weight per position along the wipe.
std::vector<quint32> softEdge(double t, int length) {
  // The front travels from 0 to length + band, so at t = 0 every weight is 0 and at t = 1 every
  // weight is 256. With length 800, band is 100; at t = 0.5 the front is at 450, position 400 gets
  // 128, position 350 or lower gets 256, and position 450 or higher gets 0.
  const int band = std::max(1, length / 8);
  const double front = t * (length + band);
  std::vector<quint32> k(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i)
    k[static_cast<size_t>(i)] = static_cast<quint32>(std::clamp((front - i) * 256.0 / band, 0.0, 256.0));
  return k;
}

// Columns of one kind along a row: all old (k 0), all new (k 256) or mixed.
struct Run {
  // Half-open range of columns [begin, end).
  int begin;
  int end;
  quint32 k;  // 0 or 256 for a solid run; anything else: mixed per column
};

// reverse reads the edge mirrored, so the new picture enters from the right or the bottom. A
// vertical wipe needs only one weight per row.
void softWipe(const Frame& f, double t, bool horizontal, bool reverse) {
  const int length = horizontal ? f.w : f.h;
  const std::vector<quint32> edge = softEdge(t, length);
  const auto at = [&](int i) { return edge[static_cast<size_t>(reverse ? length - 1 - i : i)]; };
  const size_t rowBytes = sizeof(quint32) * static_cast<size_t>(f.w);
  if (!horizontal) {
    for (int y = 0; y < f.h; ++y) {
      const quint32 k = at(y);
      const quint32* a = f.a(y);
      const quint32* b = f.b(y);
      quint32* o = f.o(y);
      if (k == 0)
        std::memcpy(o, a, rowBytes);
      else if (k == 256)
        std::memcpy(o, b, rowBytes);
      else
        for (int x = 0; x < f.w; ++x) o[x] = mix(a[x], b[x], k);
    }
    return;
  }
  // The edge is the same on every row: only its band is mixed, the rest copied.
  std::vector<Run> runs;
  for (int x = 0; x < f.w; ++x) {
    const quint32 k = at(x);
    // Every weight strictly between 0 and 256 is marked 1, so adjacent mixed columns merge into
    // one run; the real weight of each column is read again from at(x).
    const quint32 kind = k == 0 || k == 256 ? k : 1;
    if (runs.empty() || runs.back().k != kind) runs.push_back({x, x + 1, kind});
    else runs.back().end = x + 1;
  }
  for (int y = 0; y < f.h; ++y) {
    const quint32* a = f.a(y);
    const quint32* b = f.b(y);
    quint32* o = f.o(y);
    for (const Run& run : runs) {
      const size_t bytes = sizeof(quint32) * static_cast<size_t>(run.end - run.begin);
      if (run.k == 0)
        std::memcpy(o + run.begin, a + run.begin, bytes);
      else if (run.k == 256)
        std::memcpy(o + run.begin, b + run.begin, bytes);
      else
        for (int x = run.begin; x < run.end; ++x) o[x] = mix(a[x], b[x], at(x));
    }
  }
}

// Integer bit mixer: it spreads each input bit over the output, giving a fixed pseudo-random value
// per index.
inline quint32 hash(quint32 v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// The moment each pixel of a frame of that size switches (0..65535), the
// same for every frame of the change; kept for the last size asked.
const std::vector<quint16>& pointThresholds(int w, int h) {
  // One cache per thread, rebuilt only when the size changes. A default QSize is invalid, so the
  // first call always builds the table. The returned reference stays valid until the same thread
  // asks for another size.
  thread_local std::vector<quint16> table;
  thread_local QSize size;
  if (size != QSize(w, h)) {
    size = QSize(w, h);
    table.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < table.size(); ++i)
      table[i] = static_cast<quint16>(hash(static_cast<quint32>(i) * 0x9E3779B1u) & 0xFFFFu);
  }
  return table;
}

// Each pixel switches at its own moment: it shows the new picture once t
// passes its threshold.
void randomPoints(const Frame& f, double t) {
  // k runs from 0 to 65536 while thresholds stop at 65535, so at t = 0 no pixel has switched and
  // at t = 1 every pixel has.
  const quint32 k = static_cast<quint32>(std::lround(std::clamp(t, 0.0, 1.0) * 65536.0));
  const std::vector<quint16>& thresholds = pointThresholds(f.w, f.h);
  for (int y = 0; y < f.h; ++y) {
    const quint32* a = f.a(y);
    const quint32* b = f.b(y);
    quint32* o = f.o(y);
    const quint16* th = thresholds.data() + static_cast<size_t>(y) * static_cast<size_t>(f.w);
    // Without a branch: the choice is random, so a branch would mostly be mispredicted.
    for (int x = 0; x < f.w; ++x) {
      // m is all ones when the pixel has switched and zero otherwise, so the next line selects b
      // or a.
      const quint32 m = 0u - static_cast<quint32>(th[x] < k);
      o[x] = (b[x] & m) | (a[x] & ~m);
    }
  }
}

void randomBoxes(const Frame& f, double t) {
  const quint32 k = static_cast<quint32>(std::lround(std::clamp(t, 0.0, 1.0) * 65536.0));
  // For 1920 by 1080, side is 80, across is 24 and there are 14 rows of boxes; boxes on the right
  // and bottom edges are clipped by copyRect.
  const int side = std::max(4, std::max(f.w, f.h) / 24);
  const int across = (f.w + side - 1) / side;
  f.copyAll(f.from);
  for (int by = 0; by * side < f.h; ++by)
    for (int bx = 0; bx < across; ++bx)
      if ((hash(static_cast<quint32>(by * across + bx) * 0x9E3779B1u) & 0xFFFFu) < k)
        f.copyRect(f.to, QRect(bx * side, by * side, side, side));
}

// share 0.5 of a width of 1000 gives a 500-wide rectangle starting at x = 250.
QRect centred(double share, int w, int h) {
  const int cw = scaled(share, w);
  const int ch = scaled(share, h);
  return {(w - cw) / 2, (h - ch) / 2, cw, ch};
}

// The new picture grows from the chosen corner, reaching the whole frame at t = 1.
void corner(const Frame& f, double t, bool right, bool bottom) {
  const int cw = scaled(t, f.w);
  const int ch = scaled(t, f.h);
  f.copyAll(f.from);
  f.copyRect(f.to, QRect(right ? f.w - cw : 0, bottom ? f.h - ch : 0, cw, ch));
}

// The new picture pushes the old one out, both moving along (dx, dy) signs.
void push(const Frame& f, double t, int sx, int sy) {
  // sx and sy are -1, 0 or 1. With w = 1000, t = 0.3 and sx = 1, dx is 300: the old picture covers
  // columns 300..999 and the new one, shifted by -700, covers 0..299, so together they fill the
  // frame.
  const int dx = sx * scaled(t, f.w);
  const int dy = sy * scaled(t, f.h);
  f.copyShifted(f.from, dx, dy);
  f.copyShifted(f.to, dx - sx * f.w, dy - sy * f.h);
}

// The old picture slides away, uncovering the new one under it.
void slideOut(const Frame& f, double t, int sx, int sy) {
  // The new picture stays still underneath while the old one moves off by the same amount as in
  // push.
  f.copyAll(f.to);
  f.copyShifted(f.from, sx * scaled(t, f.w), sy * scaled(t, f.h));
}

void draw(int effect, const Frame& f, double t) {
  // render has already clamped t. Fade Out darkens the old picture and only shows the new one at t
  // = 1; Fade In shows the old picture only at t = 0. Fade Out/In spends each half of t on one
  // picture: at t = 0.25 the old picture is dimmed to 128.
  const int k = weight(t);
  switch (effect) {
    case kBlend:
      return blend(f, k);
    case kFadeOut:
      return t >= 1.0 ? f.copyAll(f.to) : dimmed(f, f.from, 256 - k);
    case kFadeIn:
      return t <= 0.0 ? f.copyAll(f.from) : dimmed(f, f.to, k);
    case kFadeOutIn:
      return t < 0.5 ? dimmed(f, f.from, 256 - weight(2 * t)) : dimmed(f, f.to, weight(2 * t - 1));
    case kWipeLeftRight:
      f.copyAll(f.from);
      return f.copyRect(f.to, QRect(0, 0, scaled(t, f.w), f.h));
    case kWipeRightLeft:
      f.copyAll(f.from);
      return f.copyRect(f.to, QRect(f.w - scaled(t, f.w), 0, scaled(t, f.w), f.h));
    case kWipeTopBottom:
      f.copyAll(f.from);
      return f.copyRect(f.to, QRect(0, 0, f.w, scaled(t, f.h)));
    case kWipeBottomTop:
      f.copyAll(f.from);
      return f.copyRect(f.to, QRect(0, f.h - scaled(t, f.h), f.w, scaled(t, f.h)));
    case kWipeLeftRightSoft:
      return softWipe(f, t, true, false);
    case kWipeRightLeftSoft:
      return softWipe(f, t, true, true);
    case kWipeTopBottomSoft:
      return softWipe(f, t, false, false);
    case kWipeBottomTopSoft:
      return softWipe(f, t, false, true);
    case kWipeTopLeft:
      return corner(f, t, false, false);
    case kWipeTopRight:
      return corner(f, t, true, false);
    case kWipeBottomLeft:
      return corner(f, t, false, true);
    case kWipeBottomRight:
      return corner(f, t, true, true);
    case kScrollLeftRight:
      return push(f, t, 1, 0);
    case kScrollOutLeftRight:
      return slideOut(f, t, 1, 0);
    case kScrollRightLeft:
      return push(f, t, -1, 0);
    case kScrollOutRightLeft:
      return slideOut(f, t, -1, 0);
    case kScrollTopBottom:
      return push(f, t, 0, 1);
    case kScrollOutTopBottom:
      return slideOut(f, t, 0, 1);
    case kScrollBottomTop:
      return push(f, t, 0, -1);
    case kScrollOutBottomTop:
      return slideOut(f, t, 0, -1);
    case kRandomPoints:
      return randomPoints(f, t);
    case kRandomBoxes:
      return randomBoxes(f, t);
    case kCenterOut:
      f.copyAll(f.from);
      return f.copyRect(f.to, centred(t, f.w, f.h));
    case kCenterIn:
      f.copyAll(f.to);
      return f.copyRect(f.from, centred(1.0 - t, f.w, f.h));
    case kZoomOutFromCenter:
      f.copyAll(f.from);
      return f.drawScaled(f.to, centred(t, f.w, f.h));
    case kZoomInToCenter:
      f.copyAll(f.to);
      return f.drawScaled(f.from, centred(1.0 - t, f.w, f.h));
    default:
      // Any unknown number, 0 included, cuts straight to the new picture at t = 1.
      return f.copyAll(t >= 1.0 ? f.to : f.from);
  }
}

// A picture of another size is drawn at the top left of a black frame: a smaller one leaves black
// at the right and bottom, and a larger one is cropped.
QImage asFrame(const QImage& image, const QSize& size) {
  QImage result = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (result.size() != size) {
    QImage placed(size, QImage::Format_RGB32);
    placed.fill(Qt::black);
    QPainter painter(&placed);
    painter.drawImage(0, 0, result);
    painter.end();
    result = placed;
  }
  return result;
}

}  // namespace

QString name(int effect) {
  // Numbers are 1-based; anything outside 1..kCount gives an empty string.
  if (effect < 1 || effect > kCount) return {};
  return QString::fromLatin1(kNames[static_cast<size_t>(effect - 1)]);
}

void render(int effect, const QImage& from, const QImage& to, double t, QImage& frame) {
  // The new picture sets the size unless it is null. A null picture is replaced by the other one,
  // so a missing side shows the same picture at both ends.
  const QSize size = to.isNull() ? from.size() : to.size();
  // frame is reallocated only when its size or format differs, so a caller that passes the same
  // frame on every call avoids an allocation per frame.
  if (frame.size() != size || frame.format() != QImage::Format_RGB32) frame = QImage(size, QImage::Format_RGB32);
  // An empty size leaves frame empty and draws nothing.
  if (size.isEmpty()) return;
  const QImage a = asFrame(from.isNull() ? to : from, size);
  const QImage b = asFrame(to.isNull() ? from : to, size);
  draw(effect, Frame{a, b, frame, size.width(), size.height()}, std::clamp(t, 0.0, 1.0));
}

QImage frame(int effect, const QImage& from, const QImage& to, double t) {
  QImage result;
  render(effect, from, to, t, result);
  return result;
}

// A string of any length other than kCount selects every effect. Otherwise position effect - 1
// must hold '1'; any other character leaves that effect out.
QList<int> selected(const QString& selection) {
  QList<int> effects;
  for (int effect = 1; effect <= kCount; ++effect)
    if (selection.size() != kCount || selection.at(effect - 1) == u'1') effects.append(effect);
  return effects;
}

int choose(const QString& selection, QRandomGenerator& random) {
  const QList<int> effects = selected(selection);
  if (effects.isEmpty()) return 0;
  // bounded(n) returns 0..n-1 evenly, so each selected effect is equally likely.
  return effects[random.bounded(static_cast<int>(effects.size()))];
}

int durationMs(int setting) {
  constexpr int kDefaultMs = 1500;
  // Zero or a negative setting falls back to the default.
  return setting > 0 ? setting : kDefaultMs;
}

}  // namespace TTransitions
