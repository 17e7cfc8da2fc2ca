#include "output/TSheetLayout.h"

#include <gtest/gtest.h>

namespace {

// The page's parts for a table of pages, margins and grids, down to a 600-dot page.
TEST(TSheetLayout, LaysOutPagesOfEverySize) {
  struct Case {
    QSize page;
    int marginX, marginY, columns, rows;
    QRect content;  // left, top, width, height
    QRect heading;
    QSize cell;
  } const cases[] = {
      // 1024 x 768: margins 30 and 23, band 54.
      {{1024, 768}, 3, 3, 6, 4, {30, 77, 964, 668}, {30, 23, 964, 54}, {160, 167}},
      // A 600-dot page: nothing rounds to zero.
      {{600, 600}, 3, 3, 5, 5, {18, 60, 564, 522}, {18, 18, 564, 42}, {112, 104}},
      // A printer's A4 page at 600 dpi, no margins.
      {{4960, 7016}, 0, 0, 1, 1, {0, 501, 4960, 6515}, {0, 0, 4960, 501}, {4960, 6515}},
      // Wide margins and the largest grid.
      {{2000, 1000}, 20, 20, 20, 20, {400, 271, 1200, 529}, {400, 200, 1200, 71}, {60, 26}},
  };
  for (const Case& c : cases) {
    TSheetLayout::TOptions options;
    options.horizontalMargin = c.marginX;
    options.verticalMargin = c.marginY;
    options.columns = c.columns;
    options.rows = c.rows;
    const TSheetLayout layout(c.page, options);
    SCOPED_TRACE(c.page.width());
    EXPECT_EQ(layout.content(), c.content);
    EXPECT_EQ(layout.heading(), c.heading);
    EXPECT_EQ(layout.cellSize(), c.cell);
    // The last cell ends inside the content area.
    EXPECT_TRUE(layout.content().contains(layout.cell(layout.cellsPerPage() - 1)));
  }
}

TEST(TSheetLayout, CellsRunRowByRowAndPagesFollow) {
  const TSheetLayout layout({1024, 768}, {});
  EXPECT_EQ(layout.pages(0), 0);
  EXPECT_EQ(layout.pages(24), 1);
  EXPECT_EQ(layout.pages(25), 2);
  // File 25 is the first cell of the second page: top left.
  EXPECT_EQ(layout.cell(24), layout.cell(0));
  EXPECT_EQ(layout.cell(7).topLeft(), QPoint(30 + 160, 77 + 167));
}

TEST(TSheetLayout, CaptionBandTakesItsPlaceFromTheBox) {
  const QSize page(1024, 768);
  TSheetLayout::TOptions options;
  // Cell 160 x 167: insets 10 and 10, band 32.
  options.caption = TSheetLayout::Caption::Top;
  TSheetLayout top(page, options);
  EXPECT_EQ(top.pictureBox(0), QRect(40, 87 + 32, 140, 147 - 32));
  EXPECT_EQ(top.captionBand(0), QRect(40, 87, 140, 32));
  options.caption = TSheetLayout::Caption::Bottom;
  TSheetLayout bottom(page, options);
  EXPECT_EQ(bottom.pictureBox(0), QRect(40, 87, 140, 147 - 32));
  EXPECT_EQ(bottom.captionBand(0), QRect(40, 87 + 147 - 32, 140, 32));
  options.caption = TSheetLayout::Caption::None;
  TSheetLayout none(page, options);
  EXPECT_EQ(none.pictureBox(0), QRect(40, 87, 140, 147));
  EXPECT_TRUE(none.captionBand(0).isNull());
}

TEST(TSheetLayout, PageFilesAreNumberedAfterTheStem) {
  EXPECT_EQ(TSheetLayout::pageFileName(QStringLiteral("/p/Thumbs.jpg"), 1), QStringLiteral("/p/Thumbs.jpg"));
  EXPECT_EQ(TSheetLayout::pageFileName(QStringLiteral("/p/Thumbs.jpg"), 2),
            QStringLiteral("/p/Thumbs_2.jpg"));
  EXPECT_EQ(TSheetLayout::pageFileName(QStringLiteral("/p/My Sheets.v1.jpg"), 3),
            QStringLiteral("/p/My Sheets.v1_3.jpg"));
  EXPECT_EQ(TSheetLayout::pageFileName(QStringLiteral("/p/sheet"), 2), QStringLiteral("/p/sheet_2"));
}

}  // namespace
