#pragma once

#include "TOutputFiles.h"
#include "TSheetLayout.h"
#include "common/TModalResult.h"
#include "common/TStatus.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class TProgress;
class TPrompter;

// Thumbnail sheets: the files laid out as pages of thumbnails in a grid with
// a heading and captions (TSheetLayout), painted with QPainter onto a
// picture per page (numbered JPEG files), a PDF file or a printer.
//
// The shadow is drawn inside the picture box, never over the cell's edge.
// Nothing is overwritten unless the prompter's "OutputOverwrite" question
// was answered Yes (by a person, or by answerAll for an explicit flag).
//
// Main thread (it asks questions and reports progress).
class TThumbSheets {
  Q_DECLARE_TR_FUNCTIONS(TThumbSheets)
 public:
  struct TOptions {
    TSheetLayout::TOptions layout;
    QString heading;          // the custom heading or the list's description
    bool pageNumbers = true;  // "%s, Page %d"
    bool imagesOnly = true;   // "Exclude non-image files"
    QColor text = Qt::black;
    QColor background = Qt::white;
    bool border = false;
    QColor borderColor = Qt::black;
    bool shadow = true;
    QColor shadowColor = Qt::gray;
    int captionPointSize = 0;  // 0: found automatically ("Medium")
    int headingPointSize = 0;  // 0: found automatically
  };
  // What a run did: pages written (or printed), files drawn, files that
  // could not be drawn, pages kept because their file existed.
  struct TResult {
    int pages = 0;
    int cells = 0;
    int failed = 0;
    QStringList written;
    QStringList kept;
  };

  TThumbSheets(const QList<TOutputItem>& items, const TOptions& options, TPrompter& prompter,
               TProgress* progress = nullptr);

  // The files that go on the sheets, in list order (non-images dropped when
  // asked, and thumbnail files named "*_THB.*").
  const QList<TOutputItem>& files() const { return mFiles; }
  int pageCount(const QSize& page) const { return TSheetLayout(page, mOptions.layout).pages(mFiles.size()); }

  // Page n (0-based) as a picture of the given size; null when the user
  // stopped at a failing file.
  QImage pageImage(int page, const QSize& size, TResult* result = nullptr);
  // Every page as a JPEG file: page 1 under stem, then stem_2, ... .
  TStatus saveJpegs(const QString& stem, const QSize& size, int quality, TResult& result);
  // Every page into one PDF file (A4 portrait, 300 dpi).
  TStatus savePdf(const QString& fileName, TResult& result);
  // Every page onto a paged device (a printer, a PDF writer).
  TStatus paint(QPagedPaintDevice& device, TResult& result);

  // The text of the "no files" message.
  static QString noFilesMessage();

 private:
  // Paints one page; false when the user chose to stop.
  bool paintPage(QPainter& painter, const QSize& size, int page, int fontScale, int shadow, TResult& result);
  // Whether target may be written: true when free or the user agreed to replace it.
  TModalResult mayWrite(const QString& target);
  QImage picture(const TOutputItem& item, const QSize& box, QString& error) const;

  QList<TOutputItem> mFiles;
  TOptions mOptions;
  TPrompter& mPrompter;
  TProgress* mProgress;
  int mCaptionSize = 0;  // found once per run
};
