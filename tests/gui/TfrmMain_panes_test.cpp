/*
 * Drives the real main window through its viewer panes: plain text, web documents, animated and
 * still GIFs, paged TIFF and PDF, font samples, documents handed to an outside program, zoom and
 * fit, and full-screen display. The ViewerPanesTest fixture sizes the window, looks up the
 * viewer's page stack and the file-name label once, and offers helpers to show a file and wait for
 * its picture loader, to list a folder of written files, and to make multi-frame pictures with
 * ImageMagick. Each test shows a file, then checks which stacked page is current by object name,
 * what the label says and which actions are visible, enabled or checked. Questions and messages go
 * to w.prompter: tests read its messages, and can queue the reply to an expected question. The
 * tests need the convert, python3 and ffmpeg-free tools they call plus a DejaVu font on the
 * machine.
 */
#include "AdvisoryNotes.h"
#include "AttachedWindow.h"

#include "search/TFolderListModel.h"
#include "viewer/TPictureView.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMovie>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>
#include <vector>

namespace {

// The real window with the shipped formats; usage tips are closed as they come up.
class ViewerPanesTest : public ::testing::Test {
 protected:
  // Supplies the window, the scratch folder w.dir, the prompter whose messages the tests read, and
  // the settings store.
  AttachedWindow w;
  TAdvisoryNoteCloser closer;
  // Both stay null until SetUp finds them; SetUp's ASSERT ends the test before any helper could
  // use a null one.
  QStackedWidget* stack = nullptr;
  QLabel* name = nullptr;

  void SetUp() override {
    // A fixed 900x600 window gives the panes a known area, so wrapping, fitting and zoom do not
    // depend on a default size.
    w.window.resize(900, 600);
    stack = w.window.findChild<QStackedWidget*>(QStringLiteral("stkViewer"));
    name = w.window.findChild<QLabel*>(QStringLiteral("lblFileName"));
    ASSERT_TRUE(stack && name);
  }
  void show(const QString& path) {
    // Both flags false; the loop below is what makes the call finish, because a picture is decoded
    // on the loader's worker and checks of shownPicture right after directShow would still see the
    // previous file.
    w.window.directShow(path, false, false);
    while (w.window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Runs the queued UI updates (label, actions, page switch) that follow the finished load.
    settle();
  }
  // A folder of the given files (name, content), listed in the window.
  QString listFolder(const QString& folderName,
                     const std::vector<std::pair<const char*, const char*>>& files) {
    // Files are written inside this path and then the folder is selected in the tree, so the
    // folder page lists them; the returned path is used to build file paths for showListedFile and
    // removals.
    const QString folder = w.dir.file(folderName);
    for (const auto& [file, content] : files)
      TestFiles::write(folder + QLatin1Char('/') + QLatin1String(file), content);
    w.window.foldersPage().selectFolderInTree(folder);
    settle();
    return folder;
  }
  // The object name of the stacked page on show, such as "txtViewer", "pnlViewer", "scrAnimation",
  // "scrPdf" or "webViewer".
  QString current() const { return stack->currentWidget()->objectName(); }
  template <typename T>
  T* child(const char* objectName) {
    // Null when no child has that name; most callers assert on it before use.
    return w.window.findChild<T*>(QLatin1String(objectName));
  }
  // Pictures with several frames, made by ImageMagick.
  QString magick(const QString& fileName, const QStringList& arguments) {
    const QString path = w.dir.file(fileName);
    QProcess convert;
    // The output path goes last, after the drawing arguments, as convert expects.
    convert.start(QStringLiteral("convert"), arguments + QStringList{path});
    // EXPECT rather than ASSERT: a failed conversion is reported with its error text, and the test
    // goes on to fail on the missing file.
    EXPECT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0)
        << convert.readAllStandardError().toStdString();
    return path;
  }
};

TEST_F(ViewerPanesTest, TextIsShownAsItIsWithItsCountsInTheLabel) {
  // A name with markup checks that the label does not render it, hence the PlainText format
  // expected below.
  const QString path = w.dir.file(QStringLiteral("<b>notes</b>.txt"));
  TestFiles::write(path, "<i>hello</i>\nsecond line\n");
  show(path);
  EXPECT_EQ(current(), QStringLiteral("txtViewer"));
  auto* text = child<QTextBrowser>("txtViewer");
  EXPECT_EQ(text->toPlainText(), QStringLiteral("<i>hello</i>\nsecond line\n"));
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  // The counts follow the content: "<i>hello</i>" is 12 characters, the newline makes 13, "second
  // line" 24 and the final newline 25; all ASCII, so 25 bytes too.
  EXPECT_EQ(name->text(), QStringLiteral("  ") + path + QStringLiteral("  (25 Chars, 25 bytes)"));
  EXPECT_TRUE(child<QAction>("actAddToDB")->isVisible());
}

// "Wrap Text" stands in for the fit commands while text is shown and
// wraps the text pane; the zoom label says which.
TEST_F(ViewerPanesTest, WrapTextIsOfferedForTextOnly) {
  const QString path = w.dir.file(QStringLiteral("long.txt"));
  // One 400-character line, wider than the 900-pixel window, so the wrap setting makes a visible
  // difference.
  TestFiles::write(path, QByteArray(400, 'w') + "\n");
  show(path);
  auto* wrap = child<QAction>("actWordWrap");
  auto* zoom = child<QLabel>("lblZoom");
  auto* text = child<QTextBrowser>("txtViewer");
  ASSERT_TRUE(wrap && zoom && text);
  EXPECT_TRUE(wrap->isVisible());
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_FALSE(child<QAction>("actStretchToFit")->isVisible());
  EXPECT_EQ(zoom->text(), QStringLiteral("Wrap: Off"));
  // Trigger flips the unchecked action on, which switches the text pane to widget-width wrapping
  // and the zoom label to "On".
  wrap->trigger();
  EXPECT_EQ(text->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(zoom->text(), QStringLiteral("Wrap: On"));

  // A picture takes back the place of "Wrap Text": it hides and the fit commands return.
  show(solidPicture(w.dir, QStringLiteral("p.png"), QSize(20, 20), "PNG"));
  EXPECT_FALSE(wrap->isVisible());
  EXPECT_TRUE(child<QAction>("actStretchToFit")->isVisible());
}

// A listed file removed behind the program's back.
TEST_F(ViewerPanesTest, AMissingFileIsNamedAndNothingIsShown) {
  const QString folder =
      listFolder(QStringLiteral("notes"), {{"a.txt", "words\n"}, {"gone.txt", "more words\n"}});
  show(folder + QStringLiteral("/a.txt"));
  ASSERT_EQ(current(), QStringLiteral("txtViewer"));
  // The row is read while gone.txt still exists and is listed; the file is removed only
  // afterwards, so the list still offers a file that is no longer on disk.
  const int row = w.window.foldersPage().folderFiles()->rowOfName(QStringLiteral("gone.txt"));
  ASSERT_GE(row, 0);
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/gone.txt")));
  w.window.foldersPage().showListedFile(row);
  EXPECT_EQ(current(), QStringLiteral("pnlViewer"));
  // The text pane is cleared, so the earlier a.txt does not stay on show under the missing file's
  // name.
  EXPECT_TRUE(child<QTextBrowser>("txtViewer")->toPlainText().isEmpty());
  EXPECT_EQ(name->text(),
            QStringLiteral("  Unable to locate the file, ") + folder + QStringLiteral("/gone.txt"));
}

// A web document on disk in the web pane: its script does not run (it
// would change the title and the page), and it reaches neither the network
// (a server of the test's own listens for the picture it names) nor
// another file.
TEST_F(ViewerPanesTest, WebDocumentIsShownWithoutItsScriptOrOutsideLoads) {
  // The engine's sandbox cannot start as root; tests run it without.
  const TScopedEnvironment sandbox("QTWEBENGINE_DISABLE_SANDBOX", QStringLiteral("1"));
  QTcpServer server;
  // Listens on a free loopback port; the page's first img points there, so any fetch by the engine
  // would leave a connection waiting.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const QString secret = w.picture(QStringLiteral("secret.png"));
  const QString path = w.dir.file(QStringLiteral("page.html"));
  TestFiles::write(path, "<html><head><title>Quiet page</title></head><body><p id=\"p\">Hello <b>there</b></p>"
                         "<script>document.title = 'script ran'; document.getElementById('p').textContent = "
                         "'changed';</script><img src=\"http://127.0.0.1:" +
                             QByteArray::number(server.serverPort()) + "/x.png\"><img src=\"file://" +
                             secret.toUtf8() + "\"></body></html>");
  // Called directly instead of show(): the web pane exists only once the first web document is
  // given, and its load is awaited through loadFinished, not the picture loader.
  w.window.directShow(path, false, false);
  auto* web = w.window.findChild<QWebEngineView*>(QStringLiteral("webViewer"));
  ASSERT_NE(web, nullptr) << "the web pane is made with the first web document";
  QSignalSpy loaded(web, &QWebEngineView::loadFinished);
  // A long wait, as the engine's first start is slow; the signal's argument tells whether the load
  // succeeded.
  ASSERT_TRUE(loaded.wait(120000));
  EXPECT_TRUE(loaded.last().at(0).toBool());
  EXPECT_EQ(current(), QStringLiteral("webViewer"));
  EXPECT_EQ(web->url(), QUrl::fromLocalFile(path));
  EXPECT_EQ(web->title(), QStringLiteral("Quiet page"));
  QString html;
  // toHtml answers through the callback later, so the next line polls until html is filled.
  web->page()->toHtml([&html](const QString& text) { html = text; });
  QTRY_VERIFY_WITH_TIMEOUT(!html.isEmpty(), 30000);
  EXPECT_TRUE(html.contains(QLatin1String("Hello <b>there</b>"))) << qPrintable(html);
  // ">changed<" could appear only if the script had replaced the paragraph's text.
  EXPECT_FALSE(html.contains(QLatin1String(">changed<")));
  // waitForNewConnection(0) checks for a connection without blocking.
  EXPECT_FALSE(server.hasPendingConnections() || server.waitForNewConnection(0)) << "nothing from outside";
  const QWebEngineSettings* settings = web->page()->settings();
  EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
  EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
  EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
  EXPECT_TRUE(name->text().contains(QLatin1String("page.html")));

  // Another file lets go of the page.
  show(solidPicture(w.dir, QStringLiteral("p.png"), QSize(20, 20), "PNG"));
  EXPECT_EQ(current(), QStringLiteral("pnlViewer"));
  // Polled, since the pane's move to about:blank happens after the picture is already on show.
  QTRY_COMPARE_WITH_TIMEOUT(web->url(), QUrl(QStringLiteral("about:blank")), 30000);
}

TEST_F(ViewerPanesTest, GifAnimatesFromOneReaderAndAStillGifIsAPicture) {
  // Three 32x24 frames, red, lime and blue, 10 hundredths of a second apart, looping without end.
  const QString animated = magick(QStringLiteral("anim.gif"), {"-delay", "10", "-size", "32x24", "xc:red",
                                                               "xc:lime", "xc:blue", "-loop", "0"});
  show(animated);
  EXPECT_EQ(current(), QStringLiteral("scrAnimation"));
  QMovie* movie = child<QLabel>("lblAnimation")->movie();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->frameCount(), 3);
  EXPECT_EQ(movie->state(), QMovie::Running);
  EXPECT_TRUE(name->text().contains(QStringLiteral("(32x24x")));
  QSet<QRgb> colours;
  // Other work (a web page's engine) may wake the loop between frames: the
  // frames are waited for by time, not by turns of the loop.
  for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && colours.size() < 3;) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // Pixel (5,5) is sampled about every 100 ms for up to 20 s; three different colours prove all
    // three frames were drawn.
    colours.insert(movie->currentImage().pixel(5, 5));
  }
  EXPECT_EQ(colours.size(), 3) << "every frame is shown in turn";
  auto* stop = child<QToolButton>("btnStopAnimation");
  ASSERT_TRUE(stop->isVisible());
  stop->click();
  EXPECT_NE(movie->state(), QMovie::Running);

  // A GIF with one frame goes to the picture pane, not the animation pane.
  const QString still = magick(QStringLiteral("still.gif"), {"-size", "16x16", "xc:red"});
  show(still);
  EXPECT_EQ(current(), QStringLiteral("pnlViewer"));
  EXPECT_EQ(child<QLabel>("lblAnimation")->movie(), nullptr) << "the reader is let go";
  EXPECT_TRUE(w.window.shownPicture().ok());
}

TEST_F(ViewerPanesTest, TiffAndPdfPageThrough) {
  // A two-page TIFF: a red page followed by a blue one.
  const QString tiff = magick(QStringLiteral("pages.tif"), {"-size", "40x30", "xc:red", "xc:blue"});
  show(tiff);
  EXPECT_EQ(current(), QStringLiteral("pnlViewer"));
  auto* page = child<QLabel>("lblPage");
  auto* next = child<QToolButton>("btnPageNext");
  auto* previous = child<QToolButton>("btnPagePrev");
  ASSERT_TRUE(next->isVisible());
  EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 2"));
  // On the first page there is nowhere to go back to.
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_EQ(QColor(w.window.shownPicture().image.pixel(1, 1)), QColor(Qt::red));
  next->click();
  // Checked at once after the click: the next page is not ready yet, proving it is decoded off the
  // UI thread; the loop below then waits for it.
  EXPECT_TRUE(w.window.pictureLoading()) << "the page is decoded on the loader's worker";
  while (w.window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(page->text(), QStringLiteral("Page 2 of 2"));
  EXPECT_FALSE(next->isEnabled());
  EXPECT_EQ(QColor(w.window.shownPicture().image.pixel(1, 1)), QColor(Qt::blue));

  const QString pdf = w.dir.file(QStringLiteral("two.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("one"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("two"));
  }
  show(pdf);
  EXPECT_EQ(current(), QStringLiteral("scrPdf"));
  EXPECT_FALSE(child<QLabel>("lblPdfPage")->pixmap().isNull());
  EXPECT_EQ(QColor(child<QLabel>("lblPdfPage")->pixmap().toImage().pixel(2, 2)), QColor(Qt::white))
      << "the page is on white";
  EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 2"));
  // No waiting here: a PDF page turn is expected to update the label at once.
  next->click();
  EXPECT_EQ(page->text(), QStringLiteral("Page 2 of 2"));
  EXPECT_TRUE(name->text().contains(QStringLiteral("(PDF File, ")));

  // A damaged document gets the placeholder with the reason.
  const QString broken = w.dir.file(QStringLiteral("broken.pdf"));
  // Starts like a PDF but has no valid body, so the pane fails to read it.
  TestFiles::write(broken, "%PDF-1.4\nnot really\n");
  show(broken);
  EXPECT_EQ(current(), QStringLiteral("pnlViewer"));
  EXPECT_FALSE(next->isVisible());
  EXPECT_TRUE(w.window.pictureView()->message().startsWith(QStringLiteral("Load Error!")));
  // Only the file name, not the full path, unlike the missing-file message above.
  EXPECT_EQ(name->text(), QStringLiteral("  Error encountered loading the file, broken.pdf"));
}

}  // namespace

// An animation shown first at start plays at its own size once the window
// is laid out; animations and PDF pages zoom and fit as pictures do.
TEST(TfrmMainViewerZoom, AnimationsAndPdfPagesZoomAndFit) {
  // Its own folder, because the picture must exist before the window is made and shows it at
  // start.
  TTestDir files;
  const QString gif = files.file(QStringLiteral("start.gif"));
  {
    QProcess convert;
    convert.start(QStringLiteral("convert"), {"-delay", "10", "-size", "120x90", "xc:red", "xc:blue", "-loop",
                                              "0", gif});
    // ASSERT, as no window exists yet to report anything about.
    ASSERT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0);
  }
  TAdvisoryNoteCloser closer;
  // The GIF is passed among the start-up arguments, so the window shows it while it is still being
  // laid out.
  AttachedWindow w(QStringList{gif}, {});
  w.window.resize(900, 600);
  auto* animation = w.window.findChild<QLabel*>(QStringLiteral("lblAnimation"));
  ASSERT_NE(animation, nullptr);
  // Up to 200 rounds of settle, until the animation pane has its movie.
  for (int i = 0; i < 200 && !animation->movie(); ++i) settle();
  QMovie* movie = animation->movie();
  ASSERT_NE(movie, nullptr);
  settle();
  // At 100% the movie keeps its 120x90 size.
  EXPECT_EQ(movie->scaledSize(), QSize(120, 90)) << "its own size, not that of a pane still being laid out";
  const auto trigger = [&w](const char* name) {
    auto* action = w.window.findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
    settle();
  };
  auto* zoom = w.window.findChild<QLabel*>(QStringLiteral("lblZoom"));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->text(), QStringLiteral("Zoom: 100%"));
  trigger("actZoom200");
  // 200% doubles each side: 120x90 becomes 240x180.
  EXPECT_EQ(movie->scaledSize(), QSize(240, 180));
  EXPECT_EQ(zoom->text(), QStringLiteral("Zoom: 200%"));
  trigger("actZoomOut");
  EXPECT_LT(movie->scaledSize().width(), 240);
  // Triggered only when unchecked, because triggering a checked action would switch stretching
  // off.
  if (!w.window.findChild<QAction*>(QStringLiteral("actStretchToFit"))->isChecked()) trigger("actStretchToFit");
  const QSize room = w.window.findChild<QWidget*>(QStringLiteral("scrAnimation"))->size();
  EXPECT_GT(movie->scaledSize().width(), 120) << "stretched to the pane";
  // Stretched beyond its own 120 pixels but kept within the pane's width.
  EXPECT_LE(movie->scaledSize().width(), room.width());

  const QString pdf = files.file(QStringLiteral("page.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("one"));
  }
  // The same guard as for stretching: shrink-to-fit is switched on only if it is off.
  if (!w.window.findChild<QAction*>(QStringLiteral("actShrinkToFit"))->isChecked()) trigger("actShrinkToFit");
  w.window.directShow(pdf, false, false);
  settle();
  auto* page = w.window.findChild<QLabel*>(QStringLiteral("lblPdfPage"));
  auto* scroll = w.window.findChild<QWidget*>(QStringLiteral("scrPdf"));
  ASSERT_TRUE(page && scroll);
  // Shrink-to-fit makes the page width follow the scroll area's width.
  EXPECT_EQ(page->width(), scroll->width() - 24) << "a fitted page fills the pane's width";
  trigger("actZoom100");
  // The A6 width in points turned into pixels: 297.6 points at 96 dpi is 297.6 × 96 / 72, about
  // 397 pixels.
  const double own = QPageSize(QPageSize::A6).size(QPageSize::Point).width() * page->logicalDpiX() / 72.0;
  EXPECT_NEAR(page->width(), own, 2.0) << "its printed size";
  EXPECT_EQ(zoom->text(), QStringLiteral("Zoom: 100%"));
  trigger("actZoomIn");
  // More than the 2-pixel tolerance above, so a zoom step is seen.
  EXPECT_GT(page->width(), own + 2);
}

namespace {

TEST_F(ViewerPanesTest, FontSampleNamesTheFace) {
  const QString font = w.dir.file(QStringLiteral("sample.ttf"));
  // The font comes from the system's DejaVu package; the test stops if it is not installed.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), font));
  show(font);
  EXPECT_EQ(current(), QStringLiteral("txtViewer"));
  const QString sample = child<QTextBrowser>("txtViewer")->toPlainText();
  EXPECT_TRUE(sample.startsWith(QStringLiteral("DejaVu Sans\nabcdefghijklmnopqrstuvwxyz")));
  EXPECT_TRUE(sample.contains(QStringLiteral("72 The quick brown fox jumps over the lazy dog. 1234567890")));
  EXPECT_TRUE(name->text().contains(QStringLiteral("(TrueType Font: DejaVu Sans, ")));

  TestFiles::write(w.dir.file(QStringLiteral("bad.ttf")), "not a font");
  show(w.dir.file(QStringLiteral("bad.ttf")));
  // A file with a font's name but no font in it gets the placeholder with this reason.
  EXPECT_TRUE(w.window.pictureView()->message().contains(QStringLiteral("the font cannot be read")));
}

// A document no pane draws goes to the desktop's program for it; a script
// dressed as one, taken from an archive with its execute bits, is refused and
// its copy is not executable.
TEST_F(ViewerPanesTest, ADocumentFromAnArchiveNeverRunsAsAProgram) {
  const QString zip = w.dir.file(QStringLiteral("mail.zip"));
  QProcess python;
  // The zip's member invoice.mht gets Unix mode 0100755 (a regular file with execute bits) in the
  // upper 16 bits of its external attributes, and its content is a shell script that would create
  // "ran".
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                           QStringLiteral("import zipfile,sys\n"
                                                          "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                                          "i=zipfile.ZipInfo('invoice.mht')\n"
                                                          "i.external_attr=(0o100755)<<16\n"
                                                          "z.writestr(i,'#!/bin/sh\\ntouch ran\\n')\n"
                                                          "z.close()\n"),
                                           zip});
  ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0)
      << python.readAllStandardError().toStdString();
  // Selecting the archive in the tree lists its members like a folder's files.
  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  ASSERT_EQ(w.window.foldersPage().folderFiles()->rowCount(), 1);
  // Request 2 opens the file, unlike the 0 and 1 the next test uses to only name one; opening
  // extracts the member to a copy first.
  w.window.foldersPage().showListedFile(0, 2);
  const QString copy = w.window.currentFile();
  ASSERT_TRUE(copy.endsWith(QStringLiteral("/archive/invoice.mht"))) << qPrintable(copy);
  // The extracted copy carries no execute bit for owner, group or others, whatever the archive
  // said.
  EXPECT_FALSE(QFileInfo(copy).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
  ASSERT_FALSE(w.prompter.messages().isEmpty());
  EXPECT_EQ(w.prompter.messages().last(), QStringLiteral("invoice.mht is not opened: it is a script"));
  // An archive's member cannot be added to the catalog.
  EXPECT_FALSE(child<QAction>("actAddToDB")->isVisible());
}

// Selecting a document no pane draws, or moving past it in the list, only
// names it; its program is started when the user opens it (double click or
// Enter). The offscreen test platform has no program for it, so an attempt
// shows up as the "No program could open" message.
TEST_F(ViewerPanesTest, ADocumentGoesToItsProgramOnlyWhenOpened) {
  listFolder(QStringLiteral("letters"),
             {{"letter.odt", "PK not really an office file"}, {"about.txt", "words\n"}});
  const int row = w.window.foldersPage().folderFiles()->rowOfName(QStringLiteral("letter.odt"));
  ASSERT_GE(row, 0);
  // Both quiet requests must only change the label, never start a program and so never produce a
  // message.
  for (const int how : {0, 1}) {
    w.window.foldersPage().showListedFile(row, how);
    settle();
    EXPECT_TRUE(name->text().contains(QStringLiteral("letter.odt"))) << how;
    EXPECT_TRUE(w.prompter.messages().isEmpty()) << "request " << how << " started a program";
  }
  // Enter on the list is the user's way to open it.
  auto* grid = child<QAbstractItemView>("lvFolderThumbs");
  ASSERT_TRUE(grid);
  w.window.foldersPage().setFileDisplayMode(1);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  settle();
  // Each Down moves the selection one row from row 0, with a settle after it, so every row passed
  // is a selection change that must not open a file.
  for (int i = 0; i < row; ++i) {
    QTest::keyClick(grid, Qt::Key_Down);
    settle();
  }
  ASSERT_EQ(grid->currentIndex().row(), row);
  ASSERT_TRUE(w.prompter.messages().isEmpty());
  QTest::keyClick(grid, Qt::Key_Return);
  settle();
  // Exactly one message: the single Return made the only attempt to open.
  ASSERT_EQ(w.prompter.messages().size(), 1);
  EXPECT_TRUE(w.prompter.messages().last().startsWith(QStringLiteral("No program could open")))
      << qPrintable(w.prompter.messages().last());
}

}  // namespace

// Reset Settings (Shift+Esc) first leaves full-screen display without a
// question; only the next use asks to reset the view.
TEST(TfrmMainFullScreen, ResetSettingsLeavesFullScreenFirst) {
  // The full-screen tip was seen before.
  AttachedWindow w([&w](TdmCatalogData&) {
    w.store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_18_Visible"),
                        QStringLiteral("False"));
  });
  w.picture(QStringLiteral("a.png"));
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  auto* reset = w.window.findChild<QAction*>(QStringLiteral("actResetSettings"));
  ASSERT_NE(reset, nullptr);
  // Full screen succeeds here only because a picture is listed; the next test shows it refused for
  // an empty folder.
  ASSERT_TRUE(w.window.setFullScreenMode(true));
  reset->trigger();
  settle();
  EXPECT_FALSE(w.window.fullScreenMode());
  // No question was queued or asked on the first use.
  EXPECT_EQ(w.prompter.pending(), 0);
  // The second use asks; the reply No leaves the view settings as they were.
  w.prompter.expect(QStringLiteral("Are you sure you want to reset all your view settings?"),
                    TPrompter::Reply::No);
  reset->trigger();
  settle();
}

// Full screen with nothing listed is refused with a word and leaves the
// command unchecked; in hide-all the top band brings back the tool bars
// alone, not the menu bar or the keyword window.
TEST(TfrmMainFullScreen, FullScreenRefusedAndHideAllTopBand) {
  AttachedWindow w([&w](TdmCatalogData&) {
    // Both tips are marked seen, so no advisory note comes between the steps.
    for (const char* note : {"Warning_18_Visible", "Warning_19_Visible"})
      w.store.writeString(QStringLiteral("Warning"), QString::fromLatin1(note), QStringLiteral("False"));
  });
  auto* fullScreen = w.window.findChild<QAction*>(QStringLiteral("actFullScreen"));
  ASSERT_NE(fullScreen, nullptr);
  const QString empty = w.dir.file(QStringLiteral("empty"));
  QDir().mkpath(empty);
  w.window.foldersPage().selectFolderInTree(empty);
  settle();
  // The Folders tab is made current so full screen is judged against the empty folder's list.
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
  settle();
  fullScreen->trigger();
  settle();
  EXPECT_FALSE(w.window.fullScreenMode());
  EXPECT_FALSE(fullScreen->isChecked());
  // The refusal is a message only; fullScreenMode and the action's check stay off.
  EXPECT_TRUE(w.prompter.messages().contains(QStringLiteral("There are no files to display.")));

  w.picture(QStringLiteral("a.png"));
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  QDockWidget* keywords = w.window.keywordDock();
  ASSERT_NE(keywords, nullptr);
  keywords->show();
  auto* hideAll = w.window.findChild<QAction*>(QStringLiteral("actHideAll"));
  ASSERT_NE(hideAll, nullptr);
  hideAll->trigger();
  settle();
  ASSERT_TRUE(w.window.fullScreenMode());
  auto* view = w.window.findChild<TPictureView*>(QStringLiteral("pnlViewer"));
  ASSERT_NE(view, nullptr);
  // Emitting the signal by hand stands for the pointer reaching the band; the first argument true
  // is the top band case the test is named for.
  emit view->pointerBandsChanged(true, false);
  EXPECT_TRUE(w.window.findChildren<QToolBar*>().first()->isVisible());
  EXPECT_FALSE(w.window.menuBar()->isVisible());
  // Shown before hide-all, it must not come back with the tool bars.
  EXPECT_FALSE(keywords->isVisible()) << "the keyword window stays away";
  // With the pointer out of the band, the tool bars hide again.
  emit view->pointerBandsChanged(false, false);
  EXPECT_FALSE(w.window.findChildren<QToolBar*>().first()->isVisible());
}
