#pragma once

#include "media/TMediaRules.h"
#include "formats/TEditableText.h"
#include "viewer/TDisplayDispatch.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QMovie;
class QPdfDocument;
class QScrollArea;
class QStackedWidget;
class QTextBrowser;
class QTextEdit;
class QToolButton;
class TMediaPane;
class QUrl;
class TWebPane;

// The viewer area of the main window: the file-name label on top, one page
// per kind of content below (the picture page is the window's own picture
// widget), and the bar below: the pages of TIFF pictures and PDF documents,
// or the stop button of an animation.
//
// Non-picture content is shown here; the picture page only changes place.
// Whatever a page holds (an animation's open reader, a registered font, an
// open document) is let go when another file is shown. GUI thread only.
class TViewerPanes : public QWidget {
  Q_OBJECT
 public:
  // picture becomes the first page.
  TViewerPanes(QWidget* picture, QWidget* parent);
  ~TViewerPanes() override;

  // Empties every page but the picture's and hides the page bar.
  void clear();
  void showPicturePage();

  // The file-name label and its hint.
  void setLabel(const QString& text, const QString& hint);

  // A text file, at most kMaxText bytes of it, to edit: plain text shown as
  // it is (never read as markup), its encoding and line ends kept in
  // plainForm(); rich text (an RTF) with its formatting. What cannot be
  // edited safely (a binary document, a file too large to read whole) is
  // shown read-only; textReadOnlyReason() says why. The counts are those the
  // label reports.
  using TTextFacts = TDisplayDispatch::TTextCounts;
  static constexpr qint64 kMaxText = 16 * 1024 * 1024;
  bool showText(const QString& path, TTextFacts& facts, QString& error);
  // An empty plain text to write (a new document), with the caret in it.
  void showNewText();
  // The text pane (editable while textKind() is not ReadOnly).
  QTextEdit* textEdit() const;
  bool textShown() const;
  TEditableText::TKind textKind() const { return mTextKind; }
  // Switches an editable text between plain and rich (saving under another name).
  void setTextKind(TEditableText::TKind kind);
  const QString& textReadOnlyReason() const { return mReadOnlyReason; }
  TEditableText::TPlainForm& plainForm() { return mPlainForm; }
  // "Wrap Text": the text pane wraps its lines at its width (off at start).
  void setTextWrap(bool on);
  bool textWraps() const;
  // A web document kept on disk, in the web pane (its scripts do not run,
  // it reaches nothing outside itself), or an address of the web tool bar.
  void showWebDocument(const QString& path);
  void showWebAddress(const QUrl& address);
  // The web pane, made the first time a web document is shown (null till then).
  TWebPane* webPane() const { return mWeb; }
  bool webShown() const;
  // A GIF animation, frame by frame from one open reader. False (nothing
  // shown) when the file has a single frame: it is then a still picture.
  bool showAnimation(const QString& path, QSize& size, QString& error);
  bool animating() const;
  // A PDF document from its first page; the page bar pages through it.
  bool showPdf(const QString& path, QString& error);
  // A type sample of a font file; the font stays registered while shown.
  bool showFontSample(const QString& path, QString& family, QString& error);
  // The zoom of an animation or a PDF page: percent > 0 is a fixed zoom of
  // its own size (a page's own size is its printed size on this screen);
  // else it follows the window's fit: small ones stretched, large ones
  // shrunk to the pane (a page by its width), neither: its own size.
  void setDocumentZoom(int percent, bool stretch, bool shrink);
  // Whether an animation or a PDF page is shown, and its zoom in percent of
  // its own size.
  bool documentShown() const;
  int documentZoom() const { return mShownZoom; }
  // A film or a sound in the media page, started as start says.
  void showMedia(const QString& path, const QString& shownName, TMediaRules::TStart start);
  // The media page, made on first use.
  TMediaPane* media();
  // The media page when it has a file open, else null.
  TMediaPane* openMedia() const;
  // Shows the page bar for a picture with pages; pageWanted asks for another.
  void showPageBar(int page, int count);

  QString currentPage() const;
  // The page on show (the picture widget for a picture).
  QWidget* shownPage() const;

 signals:
  // A page of a paged picture was asked for (0-based).
  void pageWanted(int page);
  // The media page was made (on the first film or sound).
  void mediaMade(TMediaPane* media);
  // The user changed the editable text (not the program filling the pane).
  void textEdited();
  // Another page is shown, or the text pane's kind changed.
  void shownChanged();

 private:
  void renderPdfPage();
  void step(int delta);
  void fitAnimation();
  // The size shown of content of that own size in a pane of that room, as
  // the document zoom says.
  QSize zoomed(const QSize& own, const QSize& room) const;
  bool readBytes(const QString& path, QByteArray& bytes, TTextFacts& facts, QString& error);
  bool readText(const QString& path, QString& text, TTextFacts& facts, QString& error);
  // The pane shows text the user cannot change (a web document, a font sample).
  void setTextReadOnly(const QString& reason);
  void releaseFont();
  TWebPane* web();

  QLabel* mName = nullptr;
  QStackedWidget* mStack = nullptr;
  QWidget* mPicturePage = nullptr;
  QTextBrowser* mText = nullptr;
  TEditableText::TKind mTextKind = TEditableText::TKind::ReadOnly;
  TEditableText::TPlainForm mPlainForm;
  QString mReadOnlyReason;
  bool mFillingText = false;  // the program, not the user, changes the text
  TWebPane* mWeb = nullptr;
  QLabel* mAnimation = nullptr;
  QScrollArea* mAnimationScroll = nullptr;
  QSize mAnimationSize;  // the animation's own frame size
  QLabel* mPdfPage = nullptr;
  QWidget* mPdfScroll = nullptr;
  QWidget* mPageBar = nullptr;
  QLabel* mPageText = nullptr;
  QToolButton* mPrevious = nullptr;
  QToolButton* mNext = nullptr;
  QToolButton* mStop = nullptr;  // holds an animation on its frame
  QMovie* mMovie = nullptr;
  TMediaPane* mMedia = nullptr;
  QPdfDocument* mPdf = nullptr;
  int mPage = 0;
  int mPageCount = 0;
  bool mPdfPaging = false;  // the page bar pages the PDF, else a picture
  int mFontId = -1;
  int mZoom = 0;  // the document zoom (0: the fit)
  bool mStretch = false;
  bool mShrink = false;
  int mShownZoom = 100;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
