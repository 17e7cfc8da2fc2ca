/*
 * Tests the display rules as plain functions: how a size is worded at each detail level and which
 * action a click, double click or reload picks. They also cover which pane a type and extension
 * get, how a label and its hint read, and which commands are shown or enabled. The last test
 * covers how TLoadState turns repeated load requests into start, wait, cancel or nothing. No test
 * opens a file or a window; each case is facts in and values out.
 */
#include "viewer/TDisplayDispatch.h"

#include <gtest/gtest.h>

using namespace TDisplayDispatch;

// Levels 0 and 1 move from KB to MB at 1,048,576, where 1,048,575 still reads 1,024 KB. MB has two
// decimals below 10,485,248 and is whole from there, yet 2,147,483,136 goes back to 2048.00 MB.
// Level 3 is exact bytes up to 999,999,999 but KB at 2,147,483,136. Small sizes at level 1 round,
// so 1536 is 2 KB, and a negative size reads 0 bytes.
TEST(DisplayDispatchTest, SizeTextsAtEachDetailLevel) {
  const struct {
    qint64 size;
    int level;
    const char* text;
  } cases[] = {
      {1048575, 0, "1,024 KB"},        {1048575, 1, "1,024 KB"},       {1048575, 2, "1,024 KB"},
      {1048575, 3, "1,048,575 bytes"}, {1048576, 0, "1.00 MB"},        {1048576, 1, "1.00 MB"},
      {1048576, 2, "1,024 KB"}, {1048576, 3, "1,048,576 bytes"}, {10485248, 0, "10 MB"},
      {10485248, 1, "10 MB"},          {10485248, 2, "10,240 KB"},     {10485248, 3, "10,485,248 bytes"},
      {10485247, 1, "10.00 MB"},       {2147483135, 1, "2,047 MB"},    {2147483136, 0, "2048.00 MB"},
      {2147483136, 1, "2048.00 MB"},   {2147483136, 2, "2,097,152 KB"}, {2147483136, 3, "2,097,152 KB"}, {999999999, 3, "999,999,999 bytes"},
      {0, 0, "0 KB"},                  {999, 1, "999 bytes"},          {1000, 1, "1 KB"},
      {1536, 1, "2 KB"},               {-5, 1, "0 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(sizeText(c.size, c.level), QLatin1String(c.text)) << c.size << " @" << c.level;
}

// Quiet display never opens a program or plays media, even with the double click set to the
// default program. For each type and each single-click code up to kActionFullScreen, the result is
// view only when the single click is view and the type is not Sound, Video or Common; otherwise it
// is ignore.
TEST(DisplayDispatchTest, QuietSelectionNeverLaunchesOrPlays) {
  for (const VKLType type : {VKLType::Image, VKLType::Text, VKLType::Sound, VKLType::Video, VKLType::Common,
                             VKLType::Custom, VKLType::Other, VKLType::Unsupported}) {
    for (std::uint8_t single = 0; single <= TFormatRecord::kActionFullScreen; ++single) {
      TFormatRecord record;
      record.singleClickAction = single;
      record.doubleClickAction = TFormatRecord::kActionDefaultProgram;
      const std::uint8_t method = displayMethod(record, type, THow::Quiet);
      const bool mediaOrDocument = type == VKLType::Sound || type == VKLType::Video || type == VKLType::Common;
      const std::uint8_t expected =
          single == TFormatRecord::kActionView && !mediaOrDocument ? TFormatRecord::kActionView : TFormatRecord::kActionIgnore;
      EXPECT_EQ(method, expected) << int(type) << " single " << int(single);
    }
  }
}

// Select takes the single-click action and Double the double-click action, while Reload views. An
// Unsupported type gives the default program on Double even though the record names the editor.
TEST(DisplayDispatchTest, MethodByRequest) {
  TFormatRecord record;
  record.singleClickAction = TFormatRecord::kActionDefaultProgram;
  record.doubleClickAction = TFormatRecord::kActionEditor;
  EXPECT_EQ(displayMethod(record, VKLType::Video, THow::Select), TFormatRecord::kActionDefaultProgram);
  EXPECT_EQ(displayMethod(record, VKLType::Video, THow::Double), TFormatRecord::kActionEditor);
  EXPECT_EQ(displayMethod(record, VKLType::Video, THow::Reload), TFormatRecord::kActionView);
  EXPECT_EQ(displayMethod(record, VKLType::Unsupported, THow::Double), TFormatRecord::kActionDefaultProgram);
}

// Only the name after the last slash counts, case-insensitively, so gif.d/x is still a Picture.
// gif animates, tif and tiff go to Pages, and an unknown Common extension such as docx has no
// pane.
TEST(DisplayDispatchTest, PanesByTypeAndExtension) {
  const struct {
    VKLType type;
    const char* name;
    TPane pane;
  } cases[] = {
      {VKLType::Image, "/a/b.JPG", TPane::Picture},   {VKLType::Image, "x.gif", TPane::Animation},
      {VKLType::Image, "x.GIF", TPane::Animation},    {VKLType::Image, "x.Tiff", TPane::Pages},
      {VKLType::Image, "x.tif", TPane::Pages},        {VKLType::Image, "gif.d/x", TPane::Picture},
      {VKLType::Text, "notes.txt", TPane::Text},      {VKLType::Sound, "a.mp3", TPane::Media},
      {VKLType::Common, "a.TTF", TPane::FontSample},  {VKLType::Common, "a.pdf", TPane::Pdf},
      {VKLType::Common, "a.html", TPane::Web},        {VKLType::Common, "a.docx", TPane::None},
      {VKLType::Unsupported, "a.exe", TPane::None},
  };
  for (const auto& c : cases) EXPECT_EQ(paneFor(c.type, QString::fromLatin1(c.name)), c.pane) << c.name;
}

// The label is two spaces, the name, two spaces and bracketed facts. The hint puts the name, the
// same facts and the description on separate lines, keeping the description's markup as given.
TEST(DisplayDispatchTest, LabelsAndHints) {
  TLabelFacts picture;
  picture.name = QStringLiteral("/p/a.jpg");
  picture.type = VKLType::Image;
  picture.pictureSize = QSize(4000, 3000);
  picture.bitsPerPixel = 24;
  picture.scale = 4;
  picture.size = 1048575;
  picture.inCatalog = true;
  picture.description = QStringLiteral("<b>beach</b>");
  TLabel shown = label(picture, 1);
  EXPECT_EQ(shown.text, QStringLiteral("  /p/a.jpg  (4000x3000x24xbit*, 1,024 KB, DB)"));
  EXPECT_EQ(shown.hint, QStringLiteral("/p/a.jpg\n4000x3000x24xbit*\n1,024 KB\n<b>beach</b>"));

  TLabelFacts text;
  text.name = QStringLiteral("t.txt");
  text.type = VKLType::Text;
  text.chars = 1000;
  text.lines = 7;
  // Up to 1000 characters the label counts Chars; at 1001 it counts lines instead.
  EXPECT_EQ(label(text, 1).text, QStringLiteral("  t.txt  (1000 Chars)"));
  text.chars = 1001;
  EXPECT_EQ(label(text, 1).text, QStringLiteral("  t.txt  (7 Lines)"));

  TLabelFacts font;
  font.name = QStringLiteral("f.ttf");
  font.type = VKLType::Common;
  font.fontFamily = QStringLiteral("DejaVu Sans");
  font.size = 500;
  // With a family the font label names it, and 500 bytes at level 0 reads 0 KB.
  EXPECT_EQ(label(font, 0).text, QStringLiteral("  f.ttf  (TrueType Font: DejaVu Sans, 0 KB)"));
  font.fontFamily.clear();
  font.name = QStringLiteral("r.pdf");
  // Without a family a .pdf name gives PDF File, and level 2 shows the 500 as bytes.
  EXPECT_EQ(label(font, 2).text, QStringLiteral("  r.pdf  (PDF File, 500 bytes)"));

  TLabelFacts failed = picture;
  failed.failed = true;
  failed.message = QStringLiteral("Error encountered loading the file, a.jpg");
  // A failed load shows only its message, and the hint is left empty.
  shown = label(failed, 1);
  EXPECT_EQ(shown.text, QStringLiteral("  Error encountered loading the file, a.jpg"));
  EXPECT_TRUE(shown.hint.isEmpty());
}

TEST(DisplayDispatchTest, CommandStatesFollowTheShownKind) {
  TCommandFacts facts;
  facts.type = VKLType::Image;
  facts.current = true;
  facts.listed = true;
  facts.changed = true;
  TCommandStates states = commandStates(facts);
  EXPECT_TRUE(states.imageCommandsVisible && states.imageCommandsEnabled && states.zoomVisible && states.save);
  EXPECT_FALSE(states.textCommandsVisible || states.multimediaVisible || states.pageButtons);

  // Loading alone only disables the image commands; a failure also removes zoom, save and file
  // information but keeps the commands visible.
  facts.loading = true;
  EXPECT_FALSE(commandStates(facts).imageCommandsEnabled);
  facts.loading = false;
  facts.failed = true;
  states = commandStates(facts);
  EXPECT_FALSE(states.zoomVisible || states.save || states.fileInformation || states.imageCommandsEnabled);
  EXPECT_TRUE(states.imageCommandsVisible);

  // A two-page TIFF inside an archive gets page buttons and delete. Save, rename or move, add to
  // catalog and file information are all off.
  facts = {};
  facts.type = VKLType::Image;
  facts.current = true;
  facts.tiff = true;
  facts.pages = 2;
  facts.inArchive = true;
  facts.changed = true;
  facts.listed = true;
  states = commandStates(facts);
  EXPECT_TRUE(states.pageButtons && states.deleteOpen);
  EXPECT_FALSE(states.save || states.renameMove || states.addToDbVisible || states.fileInformation);

  facts = {};
  facts.type = VKLType::Video;
  facts.current = true;
  states = commandStates(facts);
  EXPECT_TRUE(states.multimediaVisible && states.multimediaEnabled);
  EXPECT_FALSE(states.zoomVisible || states.print);
  // For video, zoom and print appear only once there is a picture to show.
  facts.videoPicture = true;
  EXPECT_TRUE(commandStates(facts).zoomVisible && commandStates(facts).print);

  facts = {};
  facts.type = VKLType::Text;
  facts.current = true;
  states = commandStates(facts);
  EXPECT_TRUE(states.textCommandsVisible && states.print);
  EXPECT_FALSE(states.imageCommandsVisible || states.zoomVisible);
}

TEST(DisplayDispatchTest, ASecondRequestDuringALoadBecomesACancel) {
  TLoadState state;
  const QString a = QStringLiteral("/a.jpg");
  const QString b = QStringLiteral("/b.jpg");
  const QString c = QStringLiteral("/c.jpg");
  // A request for the file already loading does nothing. Another file, with the third argument
  // true, asks to cancel, and later requests just replace the pending one. finished(false, true)
  // then returns c, the latest, to be loaded next.
  ASSERT_EQ(state.request(a, THow::Select, true, false), TLoadState::TAction::Start);
  state.started(a);
  EXPECT_EQ(state.request(a, THow::Select, true, false), TLoadState::TAction::Nothing);
  EXPECT_EQ(state.request(b, THow::Select, true, false), TLoadState::TAction::Cancel);
  EXPECT_TRUE(state.cancelRequested());
  EXPECT_EQ(state.request(c, THow::Select, true, false), TLoadState::TAction::Cancel);
  // Only the latest request is shown once the cancelled load has ended.
  EXPECT_EQ(state.finished(false, true), c);
  // The cancelled load shows nothing, and the cancel request is cleared with it.
  EXPECT_TRUE(state.cancelled());
  EXPECT_TRUE(state.displayed().isEmpty());
  EXPECT_FALSE(state.cancelRequested());

  state.started(c);
  // A good finish with nothing pending returns an empty name and records c as displayed.
  EXPECT_EQ(state.finished(true, false), QString());
  EXPECT_EQ(state.displayed(), c);
  // Selecting the displayed file again only refreshes the status. Reload, or a true fourth
  // argument, starts a new load instead.
  EXPECT_EQ(state.request(c, THow::Select, true, false), TLoadState::TAction::RefreshStatus);
  EXPECT_EQ(state.request(c, THow::Reload, true, false), TLoadState::TAction::Start);
  EXPECT_EQ(state.request(c, THow::Select, true, true), TLoadState::TAction::Start);

  // Without cancelling, the request waits for the running load.
  state.started(a);
  // With the third argument false, b waits for a rather than cancelling it, and a's finish hands b
  // over while a is displayed.
  EXPECT_EQ(state.request(b, THow::Select, false, false), TLoadState::TAction::Wait);
  EXPECT_FALSE(state.cancelRequested());
  EXPECT_EQ(state.finished(true, false), b);
  EXPECT_EQ(state.displayed(), a);
  // unload forgets the displayed file, so selecting a starts a load again.
  state.unload();
  EXPECT_EQ(state.request(a, THow::Select, true, false), TLoadState::TAction::Start);
}
