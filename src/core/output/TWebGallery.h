#pragma once

#include "TOutputFiles.h"
#include "common/TModalResult.h"
#include "common/TStatus.h"

#include <QColor>
#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QStringList>

class TProgress;
class TPrompter;

// The web index: the files become static HTML pages of thumbnails (a grid,
// a column with descriptions, or frames: thumbnails on the left, the
// picture on the right), optionally a page per picture and a slideshow page.
// Publishing writes pages, thumbnails and copies into one folder with
// relative links; a local index writes pages and thumbnails and links the
// files where they are (file:/// addresses).
//
// The pages come from our own template: every name, description, title and
// heading is escaped, every address percent-encoded (THtmlText), colours are
// written as #rrggbb, and there is no script at all (the slideshow is CSS).
// Names keep their case. Thumbnail, copy and page names are made unique
// within the run, and a file already in the folder is replaced only when the
// prompter's "OutputOverwrite" question is answered Yes; otherwise the new
// file takes a free name. Nothing is ever written outside the folder.
//
// write() runs on the calling thread (questions, progress) and decodes and
// encodes pictures on a thread per core.
class TWebGallery {
  Q_DECLARE_TR_FUNCTIONS(TWebGallery)
 public:
  enum class Layout { Grid, Column, Frames };
  struct TOptions {
    Layout layout = Layout::Grid;
    int columns = 5;      // 1-20, grid only (the others use 1)
    int rows = 5;         // 1-999
    int thumbSize = 100;  // the box of a thumbnail, 20-900
    int thumbQuality = 70;
    bool showNames = true;
    bool gridLines = false;
    bool shadow = true;
    bool publish = true;  // false: an index of the files where they are
    bool imagePages = false;
    bool slideshow = false;
    int slideSeconds = 5;
    int transitionSeconds = 2;
    int imageSize = 0;  // publishing: pictures larger than this box become JPEG copies of it; 0 keeps them
    int imageQuality = 75;
    bool imagesOnly = true;
    QString heading;  // "Image Index" when empty
    QString mainPage = QStringLiteral("index.html");
    QString slideshowPage = QStringLiteral("slideshow.html");
    QColor text = QColor(0x00, 0x00, 0x00);
    QColor background = QColor(0xFF, 0xFF, 0xFF);
    QColor link = QColor(0xFF, 0x00, 0x00);
    QColor visited = QColor(0x80, 0x00, 0x00);
    QColor shadowColor = Qt::gray;
  };
  struct TResult {
    QString mainPage;      // the page to open
    int files = 0;         // files in the index
    int failed = 0;        // files whose thumbnail or copy could not be made
    QStringList failures;  // "name: reason"
    QStringList written;   // every file written
    QStringList renamed;   // files that took a free name because one of theirs was kept
  };

  TWebGallery(const QList<TOutputItem>& items, const TOptions& options, TPrompter& prompter,
              TProgress* progress = nullptr);

  // The files that go into the index, in list order.
  const QList<TOutputItem>& files() const { return mFiles; }
  // Writes the index into folder (created when missing).
  TStatus write(const QString& folder, TResult& result);

  // The first "HTML_Index", "HTML_Index_2", ... in parent that does not exist.
  static QString newIndexFolder(const QString& parent);
  // A name of 18 characters or more as its first 15 + "...".
  static QString shortName(const QString& name);
  // Whether a browser shows pictures of this file's type as they are.
  static bool webPicture(const QString& name);

 private:
  struct TEntry;
  // A name in the folder for a new file: wanted, unless this run took it
  // or the user keeps a file of that name; then a free one.
  bool claim(const QString& wanted, QString& name, TResult& result);
  bool makePictures(QList<TEntry>& entries, TResult& result);
  TStatus writePage(const QString& name, const QString& html, TResult& result);
  QString header(const QString& title) const;
  QString footer() const;

  QList<TOutputItem> mFiles;
  TOptions mOptions;
  TPrompter& mPrompter;
  TProgress* mProgress;
  QString mFolder;
  QSet<QString> mTaken;
};
