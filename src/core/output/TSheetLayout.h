#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Where everything sits on a thumbnail sheet of a given page size: the
// heading band, the content area, the cells and, inside each cell, the
// picture box and the caption band. Integer arithmetic throughout, so a
// page of any size (a 600-dot page as well as a printer's 5,000) lays out
// the same way.
//
// A value type; any thread.
class TSheetLayout {
 public:
  enum class Caption { Top, Bottom, None };
  struct TOptions {
    int columns = 6;           // 1-20
    int rows = 4;              // 1-20
    int horizontalMargin = 3;  // per cent of the page width, each side
    int verticalMargin = 3;    // per cent of the page height, top and bottom
    Caption caption = Caption::Top;
  };

  TSheetLayout(const QSize& page, const TOptions& options);

  const QSize& page() const { return mPage; }
  // The area the cells share: below the heading band, inside the margins.
  const QRect& content() const { return mContent; }
  // The band of the heading, directly above the content area.
  const QRect& heading() const { return mHeading; }
  QSize cellSize() const { return mCell; }
  int cellsPerPage() const { return mOptions.columns * mOptions.rows; }
  // How many pages the files take (0 for none).
  int pages(int files) const { return files <= 0 ? 0 : (files + cellsPerPage() - 1) / cellsPerPage(); }
  // Cell i of a page (0-based, row by row), on the page.
  QRect cell(int i) const;
  // Inside cell i: the box a picture is fitted into, and the caption band
  // (empty with Caption::None).
  QRect pictureBox(int i) const;
  QRect captionBand(int i) const;

  // The file of page n (1-based) of a sheet saved under stem: page 1 is the
  // stem, page n its folder and base name + "_" + n + its extension.
  static QString pageFileName(const QString& stem, int page);

 private:
  QSize mPage;
  TOptions mOptions;
  QRect mContent;
  QRect mHeading;
  QSize mCell;
};
