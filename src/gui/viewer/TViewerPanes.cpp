/*
 * Builds the viewer area: a name label above a stack of panes, with a page bar below. The stack
 * holds the picture widget handed in, a text browser, a scrolling label for animations and one for
 * PDF pages; the media and web panes join it on first use. Each show call fills one pane and
 * brings it to the front, and clear() lets go of the movie, PDF document, media, web page and font
 * before the next file. The zoom from setDocumentZoom is applied to animations and PDF pages
 * through zoomed(), and again on every resize. The page bar pages a PDF here or asks for another
 * file's page through pageWanted.
 */
#include "TViewerPanes.h"

#include "TMediaPane.h"
#include "formats/TRtf.h"
#include "viewer/TWebPane.h"

#include <algorithm>
#include <memory>

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text pane's document loads nothing a document names: no pictures,
// style sheets or frames from disk or network. There is no script engine.
class TSealedDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  // An empty variant for every resource leaves each image, style sheet or frame a document names
  // unloaded, whatever its address.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The stack's indices, in the order the constructor adds its widgets; the media and web panes come
// later and are reached through their widgets.
enum Page { kPicture = 0, kText = 1, kAnimation = 2, kPdf = 3 };

}  // namespace

// The picture widget becomes the stack's page 0.
TViewerPanes::TViewerPanes(QWidget* picture, QWidget* parent) : QWidget(parent), mPicturePage(picture) {
  setObjectName(QStringLiteral("pnlViewerArea"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  mName = new QLabel(this);
  mName->setObjectName(QStringLiteral("lblFileName"));
  // Names are shown as they are, never read as markup.
  mName->setTextFormat(Qt::PlainText);
  // Lets the layout narrow the label below its text's width, so a long name does not widen the
  // viewer area.
  mName->setMinimumWidth(1);
  layout->addWidget(mName);

  mStack = new QStackedWidget(this);
  mStack->setObjectName(QStringLiteral("stkViewer"));
  mStack->addWidget(picture);

  mText = new QTextBrowser(mStack);
  // The sealed document is parented to the browser and goes with it.
  mText->setDocument(new TSealedDocument(mText));
  mText->setObjectName(QStringLiteral("txtViewer"));
  mText->setReadOnly(true);
  mText->setOpenLinks(false);
  mText->setOpenExternalLinks(false);
  mText->setUndoRedoEnabled(false);
  mText->setLineWrapMode(QTextEdit::NoWrap);
  mText->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // textChanged also fires while code fills or clears the text; mFillingText and the read-only
  // kind keep textEdited to the user's own changes of an editable text.
  connect(mText, &QTextEdit::textChanged, this, [this] {
    if (!mFillingText && mTextKind != TEditableText::TKind::ReadOnly) emit textEdited();
  });
  mStack->addWidget(mText);

  // An animation zoomed past the pane scrolls.
  mAnimationScroll = new QScrollArea(mStack);
  mAnimationScroll->setObjectName(QStringLiteral("scrAnimation"));
  mAnimationScroll->setAlignment(Qt::AlignCenter);
  mAnimation = new QLabel(mAnimationScroll);
  mAnimation->setObjectName(QStringLiteral("lblAnimation"));
  mAnimation->setAlignment(Qt::AlignCenter);
  mAnimationScroll->setWidget(mAnimation);
  // Not resizable: the label keeps the size fitAnimation gives it, and a larger one scrolls.
  mAnimationScroll->setWidgetResizable(false);
  mStack->addWidget(mAnimationScroll);

  auto* scroll = new QScrollArea(mStack);
  scroll->setObjectName(QStringLiteral("scrPdf"));
  scroll->setAlignment(Qt::AlignCenter);
  mPdfPage = new QLabel(scroll);
  mPdfPage->setObjectName(QStringLiteral("lblPdfPage"));
  scroll->setWidget(mPdfPage);
  scroll->setWidgetResizable(false);
  mPdfScroll = scroll;
  mStack->addWidget(scroll);
  layout->addWidget(mStack, 1);
  // shownChanged fires whenever another pane comes to the front.
  connect(mStack, &QStackedWidget::currentChanged, this, &TViewerPanes::shownChanged);

  mPageBar = new QWidget(this);
  mPageBar->setObjectName(QStringLiteral("pnlPages"));
  auto* bar = new QHBoxLayout(mPageBar);
  bar->setContentsMargins(0, 0, 0, 0);
  mPrevious = new QToolButton(mPageBar);
  mPrevious->setObjectName(QStringLiteral("btnPagePrev"));
  mPrevious->setArrowType(Qt::LeftArrow);
  mPrevious->setToolTip(tr("Previous Page"));
  mNext = new QToolButton(mPageBar);
  mNext->setObjectName(QStringLiteral("btnPageNext"));
  mNext->setArrowType(Qt::RightArrow);
  mNext->setToolTip(tr("Next Page"));
  mPageText = new QLabel(mPageBar);
  mPageText->setObjectName(QStringLiteral("lblPage"));
  mStop = new QToolButton(mPageBar);
  mStop->setObjectName(QStringLiteral("btnStopAnimation"));
  mStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  mStop->setToolTip(tr("Stop Animation"));
  // Pausing keeps the frame on screen; the button comes back only with the next animation.
  connect(mStop, &QToolButton::clicked, this, [this] {
    if (mMovie) mMovie->setPaused(true);
    mStop->hide();
  });
  bar->addStretch();
  bar->addWidget(mStop);
  bar->addWidget(mPrevious);
  bar->addWidget(mPageText);
  bar->addWidget(mNext);
  bar->addStretch();
  connect(mPrevious, &QToolButton::clicked, this, [this] { step(-1); });
  connect(mNext, &QToolButton::clicked, this, [this] { step(1); });
  // Hidden until an animation, or a document of more than one page, shows it.
  mPageBar->hide();
  layout->addWidget(mPageBar);
}

// releaseFont clears the sample text before the font leaves the application's font database.
TViewerPanes::~TViewerPanes() {
  releaseFont();
}

// Lets go of what the previous file held; the picture widget is left as it is.
void TViewerPanes::clear() {
  if (mMedia) mMedia->release();
  if (mMovie) {
    mMovie->stop();
    // The label lets go of the movie before the movie is deleted.
    mAnimation->setMovie(nullptr);
    delete mMovie;
    mMovie = nullptr;
  }
  if (mPdf) {
    mPdf->close();
    delete mPdf;
    mPdf = nullptr;
  }
  mPdfPage->clear();
  // The text goes read-only, with no reason, before it is cleared, so clearing raises no
  // textEdited.
  setTextReadOnly({});
  mText->clear();
  // A page shown before is let go (its engine stops working on it).
  if (mWeb && mWeb->url() != QUrl(QStringLiteral("about:blank"))) mWeb->blank();
  releaseFont();
  mPageBar->hide();
  mPageCount = 0;
  mPage = 0;
  mPdfPaging = false;
  mAnimationSize = {};
}

// Made on first use; mediaMade is emitted once, when the pane is made.
TMediaPane* TViewerPanes::media() {
  if (!mMedia) {
    mMedia = new TMediaPane(mStack);
    mStack->addWidget(mMedia);
    emit mediaMade(mMedia);
  }
  return mMedia;
}

// Null when no media pane exists or it has no file open.
TMediaPane* TViewerPanes::openMedia() const {
  return mMedia && !mMedia->file().isEmpty() ? mMedia : nullptr;
}

void TViewerPanes::showMedia(const QString& path, const QString& shownName, TMediaRules::TStart start) {
  media()->open(path, shownName, start);
  mStack->setCurrentWidget(mMedia);
}

void TViewerPanes::showPicturePage() {
  mStack->setCurrentIndex(kPicture);
}

void TViewerPanes::setLabel(const QString& text, const QString& hint) {
  mName->setText(text);
  mName->setToolTip(hint);
}

// Reads at most kMaxText bytes; facts.cut is true when the file goes on past them. An empty file
// succeeds with no bytes, while an empty read with a file error fails with the error's text.
bool TViewerPanes::readBytes(const QString& path, QByteArray& bytes, TTextFacts& facts, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = file.errorString();
    return false;
  }
  bytes = file.read(kMaxText);
  if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
    error = file.errorString();
    return false;
  }
  facts.cut = !file.atEnd();
  return true;
}

bool TViewerPanes::readText(const QString& path, QString& text, TTextFacts& facts, QString& error) {
  QByteArray bytes;
  if (!readBytes(path, bytes, facts, error)) return false;
  QStringDecoder utf8(QStringDecoder::Utf8);
  text = utf8.decode(bytes);
  // Older texts are often in a single-byte encoding.
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  facts.chars = text.size();
  // "a\nb" and "a\nb\n" both count 2 lines, and an empty text 0: a last line without a newline
  // still counts.
  facts.lines = text.count(u'\n') + (text.isEmpty() || text.endsWith(u'\n') ? 0 : 1);
  return true;
}

bool TViewerPanes::showText(const QString& path, TTextFacts& facts, QString& error) {
  QByteArray bytes;
  if (!readBytes(path, bytes, facts, error)) return false;
  using TEditableText::TKind;
  // kindOf chooses plain, rich or read-only from the path, the bytes and whether they were cut;
  // its reason stays in mReadOnlyReason only for the read-only kind, since setTextKind clears it
  // otherwise.
  const TKind kind = TEditableText::kindOf(path, bytes, facts.cut, &mReadOnlyReason);
  mFillingText = true;
  // decodePlain records the plain text's form here; a rich text leaves it empty.
  mPlainForm = {};
  if (kind == TKind::Rich) {
    (void)TRtf::read(bytes, *mText->document());
  } else {
    mText->setPlainText(TEditableText::decodePlain(bytes, mPlainForm));
  }
  // The counts come from the text as shown after decoding, not from the bytes read.
  const QString text = mText->toPlainText();
  facts.chars = text.size();
  facts.lines = text.count(u'\n') + (text.isEmpty() || text.endsWith(u'\n') ? 0 : 1);
  // Resets the undo history and the modified flag, so the text as loaded counts as unchanged.
  setTextKind(kind);
  mFillingText = false;
  mStack->setCurrentIndex(kText);
  return true;
}

// An empty, editable plain text with the cursor at its start and the keyboard focus in it.
void TViewerPanes::showNewText() {
  mFillingText = true;
  mText->clear();
  mPlainForm = {};
  setTextKind(TEditableText::TKind::Plain);
  mFillingText = false;
  mStack->setCurrentIndex(kText);
  mText->moveCursor(QTextCursor::Start);
  mText->setFocus();
}

QTextEdit* TViewerPanes::textEdit() const {
  return mText;
}

bool TViewerPanes::textShown() const {
  return mStack->currentIndex() == kText;
}

void TViewerPanes::setTextKind(TEditableText::TKind kind) {
  mTextKind = kind;
  const bool editable = kind != TEditableText::TKind::ReadOnly;
  if (editable) mReadOnlyReason.clear();
  mText->setReadOnly(!editable);
  mText->setAcceptRichText(kind == TEditableText::TKind::Rich);
  mText->setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::TextBrowserInteraction);
  // A new text starts with no undo history.
  mText->setUndoRedoEnabled(false);
  mText->setUndoRedoEnabled(editable);
  // The document counts as unmodified right after a kind is set.
  mText->document()->setModified(false);
  emit shownChanged();
}

// An empty reason, as clear() passes, leaves the text read-only with no reason given.
void TViewerPanes::setTextReadOnly(const QString& reason) {
  setTextKind(TEditableText::TKind::ReadOnly);
  mReadOnlyReason = reason;
}

TWebPane* TViewerPanes::web() {
  // The web engine starts with the first web document, not with the window.
  if (!mWeb) {
    mWeb = new TWebPane(mStack);
    mStack->addWidget(mWeb);
  }
  return mWeb;
}

void TViewerPanes::showWebDocument(const QString& path) {
  web()->showFile(path);
  mStack->setCurrentWidget(mWeb);
}

void TViewerPanes::showWebAddress(const QUrl& address) {
  web()->showAddress(address);
  mStack->setCurrentWidget(mWeb);
}

bool TViewerPanes::webShown() const {
  return mWeb && mStack->currentWidget() == mWeb;
}

// False with no error text for a file of one frame or none, so the caller can show it another way;
// error is set only when the movie cannot be read. The unique_ptr deletes the movie on either
// early return.
bool TViewerPanes::showAnimation(const QString& path, QSize& size, QString& error) {
  auto movie = std::make_unique<QMovie>(path, QByteArray(), this);
  if (!movie->isValid()) {
    error = movie->lastErrorString();
    return false;
  }
  if (movie->frameCount() <= 1) return false;
  movie->jumpToFrame(0);
  // The first frame's size is the animation's own size, which every later zoom starts from.
  size = movie->currentImage().size();
  mAnimationSize = size;
  mMovie = movie.release();
  // A damaged later frame ends the animation; the frames so far stay shown.
  connect(mMovie, &QMovie::error, mMovie, &QMovie::stop);
  mAnimation->setMovie(mMovie);
  fitAnimation();
  mStack->setCurrentIndex(kAnimation);
  mMovie->start();
  // For an animation the bar holds only the stop button.
  for (QWidget* paging :
       {static_cast<QWidget*>(mPrevious), static_cast<QWidget*>(mNext), static_cast<QWidget*>(mPageText)})
    paging->hide();
  mStop->show();
  mPageBar->show();
  return true;
}

bool TViewerPanes::animating() const {
  return mMovie && mMovie->state() == QMovie::Running;
}

void TViewerPanes::setDocumentZoom(int percent, bool stretch, bool shrink) {
  // A negative percent counts as 0, which fits by the stretch and shrink rules instead of a fixed
  // zoom.
  mZoom = std::max(percent, 0);
  mStretch = stretch;
  mShrink = shrink;
  fitAnimation();
  if (mPdf) renderPdfPage();
}

bool TViewerPanes::documentShown() const {
  return (mMovie && mStack->currentIndex() == kAnimation) || (mPdf && mStack->currentIndex() == kPdf);
}

// At 50 percent, 640x480 gives 320x240; 1 percent of 40x40 is held at 1x1. At 0 with shrink on,
// 800x600 in a 400x400 room gives 400x300; with stretch off, 200x100 there stays 200x100.
QSize TViewerPanes::zoomed(const QSize& own, const QSize& room) const {
  if (own.isEmpty()) return own;
  if (mZoom > 0) return (QSizeF(own) * (mZoom / 100.0)).toSize().expandedTo(QSize(1, 1));
  // A pane not laid out yet (the window still opening) fits nothing: the
  // content keeps its own size until the pane has one.
  if (room.width() < 1 || room.height() < 1) return own;
  const bool large = own.width() > room.width() || own.height() > room.height();
  if ((large && mShrink) || (!large && mStretch)) return own.scaled(room, Qt::KeepAspectRatio);
  return own;
}

void TViewerPanes::fitAnimation() {
  if (!mMovie || mAnimationSize.isEmpty()) return;
  // Always from the animation's own size: the reader's frames come scaled.
  const QSize size = zoomed(mAnimationSize, mAnimationScroll->maximumViewportSize());
  mMovie->setScaledSize(size);
  mAnimation->resize(size);
  // The percent actually shown: 800 pixels wide fitted into 400 gives 50.
  mShownZoom = qRound(100.0 * size.width() / mAnimationSize.width());
}

void TViewerPanes::setTextWrap(bool on) {
  mText->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

bool TViewerPanes::textWraps() const {
  return mText->lineWrapMode() != QTextEdit::NoWrap;
}

bool TViewerPanes::showPdf(const QString& path, QString& error) {
  mPdf = new QPdfDocument(this);
  const QPdfDocument::Error result = mPdf->load(path);
  if (result != QPdfDocument::Error::None || mPdf->pageCount() < 1) {
    error = result == QPdfDocument::Error::IncorrectPassword ? tr("the document is protected by a password")
            : result == QPdfDocument::Error::None            ? tr("the document has no pages")
                                                  : tr("the document is damaged or not a PDF file");
    delete mPdf;
    mPdf = nullptr;
    return false;
  }
  mStack->setCurrentIndex(kPdf);
  mPdfPaging = true;
  showPageBar(0, mPdf->pageCount());
  renderPdfPage();
  return true;
}

void TViewerPanes::renderPdfPage() {
  if (!mPdf) return;
  // The page's own size is its printed size on this screen; a fitted page
  // fills the pane's width and scrolls down.
  const QSize own = (mPdf->pagePointSize(mPage) * (logicalDpiX() / 72.0)).toSize();
  if (own.isEmpty()) return;
  // The room's height is unbounded, so only the width limits a fitted page: in a 600-pixel-wide
  // scroll area the 793x1123 page shrinks to 576 wide, about 816 high. With no width yet the page
  // keeps its own size.
  const int width = mPdfScroll->width() - 24;
  const QSize pixels = zoomed(own, width > 0 ? QSize(width, QWIDGETSIZE_MAX) : QSize());
  mShownZoom = qRound(100.0 * pixels.width() / own.width());
  const qreal ratio = devicePixelRatioF();
  // The renderer leaves the paper transparent: the page is laid on white,
  // as it is printed.
  const QImage drawn = mPdf->render(mPage, pixels * ratio);
  QImage image(drawn.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.drawImage(0, 0, drawn);
  }
  image.setDevicePixelRatio(ratio);
  mPdfPage->setPixmap(QPixmap::fromImage(image));
  mPdfPage->resize(pixels);
}

bool TViewerPanes::showFontSample(const QString& path, QString& family, QString& error) {
  // addApplicationFont gives -1 on failure; the id is kept so releaseFont can remove the font when
  // the sample goes.
  mFontId = QFontDatabase::addApplicationFont(path);
  const QStringList families = mFontId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(mFontId);
  if (families.isEmpty() || families.first().isEmpty()) {
    releaseFont();
    error = tr("the font cannot be read");
    return false;
  }
  family = families.first();
  // The sample is written into a read-only text, so filling it raises no textEdited.
  setTextReadOnly(tr("it is a font sample"));
  mText->clear();
  QTextCursor cursor(mText->document());
  // Each line is a block of its own, in the font's family at the given point size.
  const auto line = [&](const QString& text, int points) {
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    cursor.insertText(text, format);
    cursor.insertBlock();
  };
  line(family, 18);
  line(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 12);
  line(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 12);
  line(QStringLiteral("1234567890 !@#$%^&*()-+="), 12);
  line(QString(), 12);
  for (int points : {12, 18, 24, 36, 48, 60, 72})
    line(QStringLiteral("%1 The quick brown fox jumps over the lazy dog. 1234567890").arg(points), points);
  mText->moveCursor(QTextCursor::Start);
  mStack->setCurrentIndex(kText);
  return true;
}

void TViewerPanes::releaseFont() {
  if (mFontId < 0) return;
  // The sample uses the font: it goes first.
  mText->clear();
  QFontDatabase::removeApplicationFont(mFontId);
  mFontId = -1;
}

// With page 0 of 3, Previous is off, Next is on and the label reads "Page 1 of 3"; a single page
// hides the bar.
void TViewerPanes::showPageBar(int page, int count) {
  mPage = page;
  mPageCount = count;
  mPrevious->setEnabled(page > 0);
  mNext->setEnabled(page < count - 1);
  mPageText->setText(tr("Page %1 of %2").arg(page + 1).arg(count));
  for (QWidget* paging :
       {static_cast<QWidget*>(mPrevious), static_cast<QWidget*>(mNext), static_cast<QWidget*>(mPageText)})
    paging->show();
  mStop->hide();
  mPageBar->setVisible(count > 1);
}

QWidget* TViewerPanes::shownPage() const {
  return mStack->currentWidget();
}

QString TViewerPanes::currentPage() const {
  // The page label's text while the bar is shown, else empty.
  return mPageBar->isVisible() ? mPageText->text() : QString();
}

void TViewerPanes::step(int delta) {
  // Clamped to the pages there are: step(-1) on page 0 changes nothing, and with no pages the
  // range is just 0.
  const int page = std::clamp(mPage + delta, 0, std::max(mPageCount - 1, 0));
  if (page == mPage) return;
  showPageBar(page, mPageCount);
  // A PDF page is rendered here; the owner is asked, through pageWanted, for a page of any other
  // file.
  if (mPdfPaging)
    renderPdfPage();
  else
    emit pageWanted(page);
}

// A fitted animation or PDF page depends on the room, so both are sized again after each resize.
void TViewerPanes::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitAnimation();
  if (mPdf) renderPdfPage();
}
