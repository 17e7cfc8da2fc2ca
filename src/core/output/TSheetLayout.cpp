/*
 * Computes the sheet geometry once in the constructor (clamped options, content area, heading
 * band, cell size); each cell's rectangles are then derived from it on demand. pageFileName()
 * names the files of a multi-page sheet.
 */
#include "TSheetLayout.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Example: a 1400x1000 page with 3% margins gives marginX 42, marginY 30 and a band of 71, so the
// content runs from (42,101) to (1357,969); a 6x4 grid then has 219x217 cells, and division
// leftovers stay unused at right and bottom.
TSheetLayout::TSheetLayout(const QSize& page, const TOptions& options) : mPage(page), mOptions(options) {
  mOptions.columns = std::clamp(mOptions.columns, 1, 20);
  mOptions.rows = std::clamp(mOptions.rows, 1, 20);
  const int w = page.width();
  const int h = page.height();
  const int marginX = w * std::clamp(mOptions.horizontalMargin, 0, 20) / 100;
  const int marginY = h * std::clamp(mOptions.verticalMargin, 0, 20) / 100;
  const int band = h / 14;
  mContent = QRect(QPoint(marginX, band + marginY), QPoint(w - marginX - 1, h - marginY - 1));
  mHeading = QRect(mContent.left(), mContent.top() - band, mContent.width(), band);
  mCell = QSize(mContent.width() / mOptions.columns, mContent.height() / mOptions.rows);
}

QRect TSheetLayout::cell(int i) const {
  const int column = i % mOptions.columns;
  // Indices wrap per page: on a 6x4 grid, i = 25 gives column 1 and row 25/6 % 4 = 0.
  const int row = i / mOptions.columns % mOptions.rows;
  return QRect(mContent.left() + column * mCell.width(), mContent.top() + row * mCell.height(), mCell.width(),
               mCell.height());
}

QRect TSheetLayout::pictureBox(int i) const {
  const QRect c = cell(i);
  const int insetX = static_cast<int>(std::lround(0.06 * c.width()));
  const int insetY = static_cast<int>(std::lround(0.06 * c.height()));
  QRect box = c.adjusted(insetX, insetY, -insetX, -insetY);
  // The box is inset by 6% of the cell on each side, and a caption takes 19% of the cell height
  // off its top or bottom.
  const int band = mOptions.caption == Caption::None ? 0 : static_cast<int>(std::lround(0.19 * c.height()));
  if (mOptions.caption == Caption::Top) box.setTop(box.top() + band);
  if (mOptions.caption == Caption::Bottom) box.setBottom(box.bottom() - band);
  return box;
}

QRect TSheetLayout::captionBand(int i) const {
  if (mOptions.caption == Caption::None) return {};
  const QRect c = cell(i);
  const QRect box = pictureBox(i);
  const int band = static_cast<int>(std::lround(0.19 * c.height()));
  return mOptions.caption == Caption::Top ? QRect(box.left(), box.top() - band, box.width(), band)
                                          : QRect(box.left(), box.bottom() + 1, box.width(), band);
}

QString TSheetLayout::pageFileName(const QString& stem, int page) {
  // "/out/sheet.jpg" as page 3 gives "/out/sheet_3.jpg", and "a.b.jpg" keeps "a.b" as its base; a
  // bare relative name gains a "./" folder.
  if (page <= 1) return stem;
  const QFileInfo info(stem);
  const QString suffix = info.suffix();
  const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
  return info.path() + u'/' + base + u'_' + QString::number(page) +
         (suffix.isEmpty() ? QString() : u'.' + suffix);
}
