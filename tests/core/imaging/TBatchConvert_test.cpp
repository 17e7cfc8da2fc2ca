/*
 * Tests TBatchConvert, which converts pictures by a recipe of steps and writes them under planned
 * names into a folder, handling catalog entries, sources and existing files as the options choose.
 * Each test places files in the fixture's in folder and runs either through run or through its own
 * TBatchConvert built on the fixture's catalog data and a TRecordingProgress. It then reads the
 * TReport, which has one TFileResult per source in source order. A fault hook makes chosen writes
 * fail, a failure question decides whether a run goes on, and plan and check are called directly
 * to test names and options without converting.
 */
#include "RecordsFixture.h"

#include "catalog/TCatalogKeywords.h"
#include "imaging/TBatchConvert.h"
#include "storage/TFileStorage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <unistd.h>

#include <functional>
#include <utility>

namespace {

using TTransform = TImageTransform::TTransform;

// A 64 x 32 picture, blue with a red block in its top-left corner; variants
// differ in one pixel, so the catalog does not take them for duplicates.
QImage marked(int variant = 0) {
  QImage image(64, 32, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  // The red block covers x and y 0 to 15. Pixel (40, 20) gets red variant * 40, so variants 0 to 6
  // give distinct values.
  image.setPixel(40, 20, qRgb(variant * 40, 255, 0));
  return image;
}

// Which corner of a picture is red: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
int redCorner(const QImage& image) {
  const int w = image.width() - 1, h = image.height() - 1;
  // Samples one pixel inside each corner rather than the corner pixel itself, and the loose
  // thresholds accept the red of a JPEG; a 90 degree clockwise turn, for example, moves the block
  // from 0 to 1.
  const QPoint corners[] = {{1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}};
  for (int i = 0; i < 4; ++i)
    if (qRed(image.pixel(corners[i])) > 180 && qBlue(image.pixel(corners[i])) < 80) return i;
  // -1 when no sampled corner is red.
  return -1;
}

class BatchConvertTest : public RecordsFixture {
 protected:
  void SetUp() override {
    RecordsFixture::SetUp();
    // Every test starts with in/a.png and in/b.jpg, the same picture as PNG and as JPEG at quality
    // 95.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("in"))));
    ASSERT_TRUE(marked().save(in(QStringLiteral("a.png"))));
    ASSERT_TRUE(marked().save(in(QStringLiteral("b.jpg")), "JPEG", 95));
  }
  QString in(const QString& name) const { return home.file(QStringLiteral("in/") + name); }
  QString out(const QString& name = {}) const { return home.file(QStringLiteral("out/") + name); }
  QStringList files(const QString& folder) const {
    // Hidden files are listed too, so a leftover file whose name starts with a dot shows up in the
    // comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  TBatchConvert::TReport run(const QStringList& sources, const TBatchConvert::TOptions& options,
                             const TBatchConvert::FaultHook& fault = {}) {
    // A fresh TBatchConvert per run shares the fixture's catalog data and progress; an empty fault
    // hook is the default here.
    TBatchConvert batch(&data(), progress);
    batch.setFaultHook(fault);
    return batch.run(sources, options);
  }
  static TBatchConvert::TOptions to(const char* format, const QString& folder = {}) {
    TBatchConvert::TOptions options;
    options.recipe.format = format;
    options.folder = folder;
    return options;
  }

  TRecordingProgress progress;
};

// Each step alone and together, on PNG and JPEG sources: the written
// picture has the format, size and way round the recipe asks for.
TEST_F(BatchConvertTest, TheRecipeIsAppliedInOrder) {
  // Each case has a source, output format, resize box (0 for a side left free) and clockwise turn,
  // then the expected size, red corner and whether the write was lossless.
  struct Case {
    const char* source;
    const char* format;
    QSize resize;
    int rotate;
    QSize size;
    int corner;
    bool lossless;
  };
  // The turn comes before the resize: b.jpg turned 270 degrees is 32 x 64, and a height of 16 then
  // gives 8 x 16. A 100 x 100 box enlarges 64 x 32 to 100 x 50 while keeping the aspect, and a
  // width of 32 alone gives 32 x 16. Lossless is expected just for b.jpg written as jpg with a
  // turn of 90; a.png written as jpg is not lossless.
  const Case cases[] = {
      {"a.png", "jpg", {}, 0, {64, 32}, 0, false},
      {"a.png", "png", {}, 90, {32, 64}, 1, false},
      {"a.png", "webp", {32, 0}, 0, {32, 16}, 0, false},
      {"b.jpg", "jpg", {}, 90, {32, 64}, 1, true},
      {"b.jpg", "png", {0, 16}, 270, {8, 16}, 3, false},
      {"b.jpg", "tiff", {100, 100}, 0, {100, 50}, 0, false},
      {"a.png", "bmp", {32, 32}, 180, {32, 16}, 2, false},
  };
  for (const Case& c : cases) {
    const QString label = QStringLiteral("%1 -> %2 rotate %3").arg(QLatin1String(c.source), QLatin1String(c.format)).arg(c.rotate);
    TBatchConvert::TOptions options = to(c.format, out());
    options.recipe.resize = c.resize;
    options.recipe.transform = TTransform::rotateClockwise(c.rotate);
    options.overwrite = true;
    const TBatchConvert::TReport report = run({in(QLatin1String(c.source))}, options);
    ASSERT_EQ(report.files.size(), 1) << qPrintable(label);
    const TBatchConvert::TFileResult& result = report.files[0];
    ASSERT_TRUE(result.done) << qPrintable(label) << qPrintable(result.message);
    // The output keeps the source's base name with the format as suffix, in the chosen folder.
    EXPECT_EQ(result.output, out(QFileInfo(QLatin1String(c.source)).completeBaseName() + u'.' + QLatin1String(c.format)));
    EXPECT_EQ(result.lossless, c.lossless) << qPrintable(label);
    QImageReader reader(result.output);
    reader.setDecideFormatFromContent(true);
    // Qt names the JPEG format jpeg, and here the format is taken from the content, not the
    // suffix.
    const QByteArray expectedFormat = QByteArray(c.format) == "jpg" ? "jpeg" : QByteArray(c.format);
    EXPECT_EQ(reader.format(), expectedFormat) << qPrintable(label);
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), c.size) << qPrintable(label);
    EXPECT_EQ(result.size, c.size) << qPrintable(label);
    EXPECT_EQ(redCorner(image), c.corner) << qPrintable(label);
  }
  // The sources are left as they were, and nothing else is written into in.
  EXPECT_EQ(files(in(QString())), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.jpg")}));
}

// The further steps (flip, any angle, percent, do-not-stretch, exact size,
// enhancement, colour depth, border, overlay) alone and together.
TEST_F(BatchConvertTest, TheFurtherStepsOfTheRecipe) {
  // A dull picture: each channel between 100 and 150, so enhancement shows.
  QImage dull(64, 32, QImage::Format_RGB32);
  // Red runs from 100 to 150 across x, green from 100 to 150 down y, and blue cycles from 100 to
  // 149; (63, 0) has red 150, and (0, 0) has red 100.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) dull.setPixel(x, y, qRgb(100 + x * 50 / 63, 100 + y * 50 / 31, 100 + (x + y) % 50));
  ASSERT_TRUE(dull.save(in(QStringLiteral("dull.png"))));
  using Recipe = TBatchConvert::TRecipe;
  using Depth = TImageEffects::TColourDepth;
  struct Case {
    const char* name;
    const char* source;
    const char* format;
    std::function<void(Recipe&)> set;
    QSize size;
    int corner;  // -2: not looked at
    bool lossless;
    std::function<bool(const QImage&)> check;
  };
  // A loose test for red, tolerant of the colour shift from the 256-colour palette in the last
  // case.
  const auto isRed = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; };
  // 50% by 25% of 64 x 32 is 32 x 8. A 1024 x 768 box keeps the aspect, so the smaller factor, 16,
  // gives 1024 x 512, unless noStretch forbids enlarging; a 32 x 768 box still reduces by half, to
  // 32 x 16. A border of 4 adds 8 to each side, giving 72 x 40. Flipping b.jpg written as jpg is
  // lossless.
  const Case cases[] = {
      {"flip h lossless", "b.jpg", "jpg", [](Recipe& r) { r.transform = TTransform::horizontalFlip(); }, {64, 32}, 1, true, {}},
      {"flip v", "a.png", "png", [](Recipe& r) { r.transform = TTransform::verticalFlip(); }, {64, 32}, 3, false, {}},
      {"45 degrees", "b.jpg", "jpg", [](Recipe& r) { r.angle = 45; }, {}, -2, false, {}},
      {"percent", "a.png", "png", [](Recipe& r) { r.percent = {50, 25}; }, {32, 8}, 0, false, {}},
      {"stretch", "a.png", "png", [](Recipe& r) { r.resize = {1024, 768}; }, {1024, 512}, 0, false, {}},
      {"do not stretch", "a.png", "png", [](Recipe& r) { r.resize = {1024, 768}; r.noStretch = true; }, {64, 32}, 0, false, {}},
      {"do not stretch, reduced", "a.png", "png", [](Recipe& r) { r.resize = {32, 768}; r.noStretch = true; }, {32, 16}, 0, false, {}},
      {"exact size", "a.png", "png", [](Recipe& r) { r.resize = {100, 100}; r.keepAspect = false; }, {100, 100}, 0, false, {}},
      {"enhance", "dull.png", "png", [](Recipe& r) { r.enhance = true; }, {64, 32}, -2, false,
       [](const QImage& i) { return qRed(i.pixel(63, 0)) > 240 && qRed(i.pixel(0, 0)) < 15; }},
      {"monochrome", "a.png", "png", [](Recipe& r) { r.depth = Depth::Monochrome; }, {64, 32}, -2, false,
       [](const QImage& i) { return i.depth() == 1; }},
      {"16 colours", "dull.png", "bmp", [](Recipe& r) { r.depth = Depth::Colours16; }, {64, 32}, -2, false,
       [](const QImage& i) { return i.colorCount() > 0 && i.colorCount() <= 16; }},
      {"border", "a.png", "png", [](Recipe& r) { r.borderWidth = 4; r.borderColour = Qt::green; }, {72, 40}, -2, false,
       [](const QImage& i) { return i.pixel(0, 0) == qRgb(0, 255, 0) && qRed(i.pixel(5, 5)) > 200; }},
      {"text", "a.png", "png",
       [](Recipe& r) {
         TImageOverlay::TOverlay overlay;
         overlay.caption = QStringLiteral("%FILENAME%");
         overlay.solidBackground = true;
         overlay.background = Qt::white;
         overlay.position = TImageOverlay::TPosition::BottomRight;
         r.overlay = overlay;
       },
       {64, 32}, 0, false, [](const QImage& i) { return i.pixel(62, 30) == qRgb(255, 255, 255); }},
      {"together", "b.jpg", "png",
       [](Recipe& r) {
         r.transform = TTransform::horizontalFlip();
         r.percent = {200, 200};
         r.borderWidth = 2;
         r.depth = Depth::Colours256;
       },
       {132, 68}, -2, false,
       [&isRed](const QImage& i) { return i.format() == QImage::Format_Indexed8 && isRed(i.pixel(120, 10)) && !isRed(i.pixel(10, 10)); }},
  };
  // In the last case the flip puts the block top-right, 200% makes 128 x 64 and the 2-pixel border
  // 132 x 68; image (120, 10) is picture (118, 8), inside the block at x 96 to 127, while (10, 10)
  // is blue. The enhance check needs red stretched from 100..150 out to near 0..255.
  for (const Case& c : cases) {
    TBatchConvert::TOptions options = to(c.format, out());
    c.set(options.recipe);
    options.overwrite = true;
    const TBatchConvert::TReport report = run({in(QLatin1String(c.source))}, options);
    ASSERT_EQ(report.files.size(), 1) << c.name;
    const TBatchConvert::TFileResult& result = report.files[0];
    ASSERT_TRUE(result.done) << c.name << ": " << qPrintable(result.message);
    EXPECT_EQ(result.lossless, c.lossless) << c.name;
    const QImage image(result.output);
    ASSERT_FALSE(image.isNull()) << c.name;
    // An empty expected size marks the turn by 45 degrees, whose size is only bounded from below.
    if (c.size.isEmpty()) {
      EXPECT_GT(image.width(), 64) << c.name;  // a turn by any angle takes in the corners
    } else {
      EXPECT_EQ(image.size(), c.size) << c.name;
    }
    if (c.corner != -2) {
      EXPECT_EQ(redCorner(image), c.corner) << c.name;
    }
    if (c.check) {
      EXPECT_TRUE(c.check(image)) << c.name;
    }
  }
}

// An animated GIF and a file that is no picture are left out and counted;
// a still GIF is converted.
TEST_F(BatchConvertTest, AnimatedGifsAndOtherFilesAreSkippedAndCounted) {
  // GIFs by hand (there is no GIF writer): a 1x1 screen with a palette of
  // two colours, then one frame (still) or two (animated).
  const QByteArray header = QByteArray("GIF89a") + QByteArray::fromHex("01000100800000000000ffffff");
  const QByteArray frame = QByteArray::fromHex("21f904000a000000" "2c000000000100010000" "0202440100");
  for (const auto& [name, frames] : {std::pair{"still.gif", 1}, std::pair{"moving.gif", 2}}) {
    QFile gif(in(QLatin1String(name)));
    // The still GIF has one frame and the moving one the same frame twice; each ends with the ';'
    // trailer byte.
    const QByteArray bytes = header + frame.repeated(frames) + ";";
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly) && gif.write(bytes) == bytes.size());
  }
  // Text under a .png name, so the skip is decided by content, not by the suffix.
  QFile text(in(QStringLiteral("notes.png")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("just some words\n") > 0);
  text.close();

  const TBatchConvert::TReport report = run(
      {in(QStringLiteral("still.gif")), in(QStringLiteral("moving.gif")), in(QStringLiteral("notes.png"))},
      to("png", out()));
  EXPECT_TRUE(report.files[0].done) << qPrintable(report.files[0].message);
  EXPECT_EQ(report.files[1].skipped, TBatchConvert::TFileResult::Skip::AnimatedGif);
  EXPECT_EQ(report.files[2].skipped, TBatchConvert::TFileResult::Skip::NonImage);
  // Skips are counted by reason and are not counted as failures.
  EXPECT_EQ(report.skipped(TBatchConvert::TFileResult::Skip::AnimatedGif), 1);
  EXPECT_EQ(report.skipped(TBatchConvert::TFileResult::Skip::NonImage), 1);
  EXPECT_EQ(report.failed(), 0);
  // Only the still GIF produced a file.
  EXPECT_EQ(files(out()), QStringList{QStringLiteral("still.png")});
}

// A private copy (of a file kept in the catalog, or an archive member) is
// named by the name it is known by and never deleted.
TEST_F(BatchConvertTest, APrivateCopyIsNamedByItsOwnNameAndKept) {
  // The copy has a throwaway name; the TSource pairs it with the name the picture is known by,
  // inside an archive, and true, as every private copy here.
  const QString copy = home.file(QStringLiteral("tmp-1234.png"));
  ASSERT_TRUE(marked().save(copy));
  TBatchConvert::TOptions options = to("jpg", out());
  options.pattern = QStringLiteral("Conv_{name}");
  options.deleteOriginals = true;
  TBatchConvert batch(&data(), progress);
  const TBatchConvert::TReport report =
      batch.run(QList<TBatchConvert::TSource>{{copy, QStringLiteral("/photos/holiday.zip/beach.png"), true}}, options);
  ASSERT_TRUE(report.files[0].done) << qPrintable(report.files[0].message);
  // {name} is taken from the known name, beach, not from the copy.
  EXPECT_EQ(report.files[0].output, out(QStringLiteral("Conv_beach.jpg")));
  // deleteOriginals was asked for, yet the copy stays and the message says so.
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_TRUE(report.files[0].message.contains(QStringLiteral("kept")));
}

// A failure asks whether to go on: "go on" converts the rest, "stop" ends
// the run; the workers wait while it is asked.
TEST_F(BatchConvertTest, AFailureAsksWhetherToGoOn) {
  QStringList sources;
  for (int i = 0; i < 6; ++i) {
    sources << in(QStringLiteral("p%1.png").arg(i));
    ASSERT_TRUE(marked(i).save(sources.last()));
  }
  // Fails every step of p0's output, whatever the step, with a disk-full error; the other outputs
  // pass.
  const auto failFirst = [this](TBatchConvert::Step, const QString& output) {
    return output == out(QStringLiteral("p0.png")) ? TStatus::ioError(QStringLiteral("disk full")) : TStatus::ok();
  };
  // Runs once answering go on and once answering stop; out is removed first so each count starts
  // from nothing.
  for (const bool goOn : {true, false}) {
    QDir(out()).removeRecursively();
    TBatchConvert batch(&data(), progress);
    batch.setFaultHook(failFirst);
    QStringList asked;
    batch.setFailureQuestion([&](const TBatchConvert::TFileResult& failed) {
      asked << failed.source + u':' + failed.message;
      return goOn;
    });
    const TBatchConvert::TReport report = batch.run(sources, to("png", out()));
    // Exactly one question, for the first source, carrying its message.
    EXPECT_EQ(asked, QStringList{sources[0] + QStringLiteral(":disk full")});
    EXPECT_EQ(report.cancelled, !goOn);
    // When stopped, the test does not fix how many files were written; every source without an
    // output then counts as failed. Going on fails p0 alone and writes the other five.
    EXPECT_EQ(report.failed(), goOn ? 1 : 6 - files(out()).size());
    if (goOn) {
      EXPECT_EQ(files(out()).size(), 5);
    }
    // No hidden file is left behind in either case.
    for (const QString& name : files(out())) EXPECT_FALSE(name.startsWith(u'.')) << qPrintable(name);
  }
}

// Names: {name}, {n}, the numbered scheme, collisions with existing files
// and within the run; a taken name is never replaced without overwrite.
TEST_F(BatchConvertTest, NamesNeverReplaceWhatIsThere) {
  ASSERT_TRUE(QDir().mkpath(out()));
  // Three taken names, a.png, 'Image .png' and a-1.png, each holding text so the tests can check
  // that it survives.
  TestFiles::write(out(QStringLiteral("a.png")), "keep me");
  TestFiles::write(out(QStringLiteral("Image .png")), "keep me too");
  TestFiles::write(out(QStringLiteral("a-1.png")), "and me");
  ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("sub"))));
  ASSERT_TRUE(marked().save(in(QStringLiteral("sub/a.jpg"))));
  // Two sources share the base name a, one of them in a subfolder.
  const QStringList sources{in(QStringLiteral("a.png")), in(QStringLiteral("b.jpg")), in(QStringLiteral("sub/a.jpg"))};

  struct Case {
    QString pattern;
    QStringList outputs;  // empty: refused
  };
  // No pattern: a.png is taken and refused, b becomes b.png, and sub/a.jpg wants a.png too and is
  // refused. {name}-{n}: a-1 exists, so a gets a-2; b gets b-1; the second a passes a-2, planned
  // in this run, and gets a-3. x_{name} has no number to vary, so the second a clashes with x_a
  // and is refused. The plain prefix numbers all three from _2.
  const Case cases[] = {
      {{}, {QString(), out(QStringLiteral("b.png")), QString()}},
      {QStringLiteral("Image "),
       {out(QStringLiteral("Image _2.png")), out(QStringLiteral("Image _3.png")), out(QStringLiteral("Image _4.png"))}},
      {QStringLiteral("{name}-{n}"),
       {out(QStringLiteral("a-2.png")), out(QStringLiteral("b-1.png")), out(QStringLiteral("a-3.png"))}},
      {QStringLiteral("x_{name}"),
       {out(QStringLiteral("x_a.png")), out(QStringLiteral("x_b.png")), QString()}},
  };
  for (const Case& c : cases) {
    TBatchConvert::TOptions options = to("png", out());
    options.pattern = c.pattern;
    QStringList problems;
    QList<TBatchConvert::TSource> named;
    for (const QString& source : sources) named.append({source, {}, false});
    // plan converts nothing; it gives one name per source, empty when refused, with a problem text
    // at the same index.
    const QStringList planned = TBatchConvert::plan(named, options, problems);
    EXPECT_EQ(planned, c.outputs) << qPrintable(c.pattern);
    // A refused name always comes with a problem, and a planned one with none.
    for (qsizetype i = 0; i < planned.size(); ++i) EXPECT_EQ(planned[i].isEmpty(), !problems[i].isEmpty());
  }

  // Run for real: the refused ones fail, the taken file keeps its content.
  const TBatchConvert::TReport report = run(sources, to("png", out()));
  // The real run uses the default plan, so the files refused there fail with a message about the
  // existing file.
  EXPECT_FALSE(report.files[0].done);
  EXPECT_TRUE(report.files[0].message.contains(QStringLiteral("exists")));
  EXPECT_TRUE(report.files[1].done);
  EXPECT_FALSE(report.files[2].done);
  EXPECT_TRUE(report.files[2].message.contains(QStringLiteral("exists")));
  TBatchConvert::TOptions prefixed = to("png", out());
  prefixed.pattern = QStringLiteral("x_{name}");
  // With the prefix, a.png is written and the second a is refused as clashing within the run.
  const TBatchConvert::TReport clash = run(sources, prefixed);
  EXPECT_TRUE(clash.files[0].done);
  EXPECT_FALSE(clash.files[2].done);
  EXPECT_TRUE(clash.files[2].message.contains(QStringLiteral("another file of this run")));
  // The taken a.png still holds its text after both runs.
  EXPECT_EQ(TestFiles::read(out(QStringLiteral("a.png"))), QByteArray("keep me"));

  // With overwrite the taken name is replaced by a whole picture.
  TBatchConvert::TOptions replace = to("png", out());
  replace.overwrite = true;
  EXPECT_TRUE(run({sources[0]}, replace).files[0].done);
  // The replacement is a whole decodable picture, and no file named with .convert remains in out.
  EXPECT_EQ(QImage(out(QStringLiteral("a.png"))).size(), QSize(64, 32));
  EXPECT_EQ(files(out()).filter(QStringLiteral(".convert")), QStringList());
}

// A pattern cannot leave the folder, and GIF and PCX are never written
// under any name: both are refused before a file is opened.
TEST_F(BatchConvertTest, UnsafePatternsAndUnwritableFormatsAreRefused) {
  // GIF, PCX, an unknown format and an empty format are all refused, and out is never created, so
  // nothing is written before the refusal.
  for (const char* format : {"gif", "pcx", "exe", ""}) {
    const TBatchConvert::TReport report = run({in(QStringLiteral("a.png"))}, to(format, out()));
    EXPECT_FALSE(report.files[0].done) << format;
    EXPECT_FALSE(QDir(out()).exists()) << format;
  }
  // A pattern that goes up a folder, goes into a subfolder or is an absolute path: check reports
  // Invalid and run fails the file.
  for (const QString& pattern : {QStringLiteral("../{name}"), QStringLiteral("sub/{n}"), QStringLiteral("/tmp/x")}) {
    TBatchConvert::TOptions options = to("png", out());
    options.pattern = pattern;
    EXPECT_EQ(TBatchConvert::check(options).code(), TStatus::Code::Invalid) << qPrintable(pattern);
    EXPECT_FALSE(run({in(QStringLiteral("a.png"))}, options).files[0].done);
  }
  EXPECT_FALSE(QDir(out()).exists());
}

// An output onto its own source, by any spelling, is refused; with
// overwrite it is the replace mode: the picture is replaced whole and its
// entry stays and follows.
TEST_F(BatchConvertTest, AnOutputOntoItsSourceNeedsTheReplaceMode) {
  const QString source = in(QStringLiteral("a.png"));
  // The source is in the catalog, so its entry can be checked after the replace.
  const qint64 fileID = insert(source);
  ASSERT_GE(fileID, 0);
  const QString link = home.file(QStringLiteral("link"));
  // A symbolic link to in gives a second spelling of the source folder.
  ASSERT_EQ(::symlink(QFile::encodeName(home.file(QStringLiteral("in"))).constData(), QFile::encodeName(link).constData()), 0);
  const QByteArray before = TestFiles::read(source);
  // An empty folder, the link and in/./ all lead to in, so each output would be the source itself;
  // each is refused and the bytes stay untouched.
  for (const QString& folder : {QString(), link, home.file(QStringLiteral("in/./"))}) {
    TBatchConvert::TOptions options = to("png", folder);
    options.recipe.transform = TTransform::rotateClockwise(90);
    const TBatchConvert::TReport report = run({source}, options);
    EXPECT_FALSE(report.files[0].done) << qPrintable(folder);
    EXPECT_TRUE(report.files[0].message.contains(QStringLiteral("picture itself"))) << qPrintable(report.files[0].message);
    EXPECT_EQ(TestFiles::read(source), before);
  }
  TBatchConvert::TOptions options = to("png", link);
  options.recipe.transform = TTransform::rotateClockwise(90);
  options.overwrite = true;
  options.deleteOriginals = true;  // never the picture that was just written
  // With overwrite, the turned picture is written over the source: 64 x 32 becomes 32 x 64, the
  // file keeps its catalog ID with the new size, and deleteOriginals removes nothing.
  const TBatchConvert::TReport report = run({source}, options);
  ASSERT_TRUE(report.files[0].done) << qPrintable(report.files[0].message);
  EXPECT_EQ(QImage(source).size(), QSize(32, 64));
  EXPECT_EQ(data().fullNameToFileID(source), fileID);
  EXPECT_EQ(data().fileEntry(fileID)->FileSize, QFileInfo(source).size());
  EXPECT_EQ(files(in(QString())), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.jpg")}));
}

// The catalog entry follows the output, is copied to it (keywords,
// description, fields) or stays with the source; a source is deleted only
// once its entry has gone along.
TEST_F(BatchConvertTest, EntriesFollowAreCopiedOrStay) {
  // XDG_DATA_HOME points the Trash into the test home, where deleted sources are looked for.
  const TScopedEnvironment trash("XDG_DATA_HOME", home.file(QStringLiteral("xdg")));
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")));
  struct Case {
    TBatchConvert::Entries entries;
    bool deleteOriginals;
    bool sourceKept;
    bool sourceEntry;
    bool outputEntry;
  };
  // Only Follow with deleteOriginals removes the source; Leave and Copy keep it although deletion
  // was asked, and say so in the message. Copy gives both files entries, while Follow moves the
  // one entry to the output.
  const Case cases[] = {
      {TBatchConvert::Entries::Leave, false, true, true, false},
      {TBatchConvert::Entries::Copy, false, true, true, true},
      {TBatchConvert::Entries::Follow, false, true, false, true},
      {TBatchConvert::Entries::Leave, true, true, true, false},
      {TBatchConvert::Entries::Copy, true, true, true, true},
      {TBatchConvert::Entries::Follow, true, false, false, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    // round is increased inside the name, so marked(round) gets 1 to 6, a fresh variant for each
    // case.
    const QString source = in(QStringLiteral("pic%1.jpg").arg(round++));
    ASSERT_TRUE(marked(round).save(source, "JPEG", 90));
    const qint64 fileID = insert(source);
    ASSERT_GE(fileID, 0);
    TFileRecord record;
    data().setFileRecordByFileName(record, source, true);
    ASSERT_TRUE(catalogKeywords().addKeywordToFile(record, QStringLiteral("harbour"), {}));
    ASSERT_TRUE(data().assignDescriptionToFileid(fileID, QStringLiteral("at dusk"), false));
    ASSERT_TRUE(data().assignFieldsToFileID(fileID, {{QStringLiteral("Place"), QStringLiteral("Rome")}}));

    TBatchConvert::TOptions options = to("png", out());
    options.entries = c.entries;
    options.deleteOriginals = c.deleteOriginals;
    const TBatchConvert::TReport report = run({source}, options);
    const QString label = QStringLiteral("case %1").arg(round);
    ASSERT_TRUE(report.files[0].done) << qPrintable(label) << qPrintable(report.files[0].message);
    const QString output = report.files[0].output;
    EXPECT_EQ(QFile::exists(source), c.sourceKept) << qPrintable(label);
    EXPECT_EQ(data().fullNameToFileID(source) >= 0, c.sourceEntry) << qPrintable(label);
    const qint64 outputID = data().fullNameToFileID(output);
    ASSERT_EQ(outputID >= 0, c.outputEntry) << qPrintable(label);
    if (c.outputEntry) {
      if (c.entries == TBatchConvert::Entries::Follow) {
        // Follow keeps the same ID; in both modes the output's entry has the keyword, description,
        // field and the output's own file size.
        EXPECT_EQ(outputID, fileID);
      }
      EXPECT_EQ(data().getDescription(outputID), QStringLiteral("at dusk"));
      EXPECT_EQ(data().getCurrentFields(outputID, false),
                (TdmCatalogData::TFieldGrid{{QStringLiteral("Place"), QStringLiteral("Rome")}}));
      const QList<TCatalogKeywords::TKeywordRow> keywords = catalogKeywords().fileKeywords(outputID);
      ASSERT_EQ(keywords.size(), 1);
      EXPECT_EQ(keywords[0].KeywordName, QStringLiteral("harbour"));
      EXPECT_EQ(data().fileEntry(outputID)->FileSize, QFileInfo(output).size());
    }
    if (!c.sourceKept) {
      EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("xdg/Trash/files/")) + QFileInfo(source).fileName()));
    }
    if (c.deleteOriginals && c.sourceKept) {
      EXPECT_FALSE(report.files[0].message.isEmpty());
    }
  }
}

// A file kept inside the catalog is converted from a private copy; its entry
// stays, is copied, or follows the output as a file on disk, the stored
// picture first written back to its folder (and trashed only when the
// originals are deleted). An archive member has no entry: its output gets
// none and the member is kept.
TEST_F(BatchConvertTest, EntriesOfStoredFilesAndArchiveMembersGoAsChosen) {
  const TScopedEnvironment trash("XDG_DATA_HOME", home.file(QStringLiteral("xdg")));
  struct Case {
    bool stored;  // else an archive member
    TBatchConvert::Entries entries;
    bool deleteOriginals;
    int sourceMethod;      // the entry left at the source: -1 none, else its storage method
    bool outputEntry;
    bool writtenBack;      // the stored picture is a file in its folder again
    bool trashed;
  };
  using E = TBatchConvert::Entries;
  // Stored pictures: Leave keeps the stored entry and gives the output none, and Copy adds a
  // linked entry for the output. Follow makes the entry the output's linked one after writing the
  // stored picture back to its folder, and with deleteOriginals that written-back file goes to the
  // Trash. The archive member gets no entry and is not trashed.
  const Case cases[] = {
      {true, E::Leave, false, TFileStorage::kStored, false, false, false},
      {true, E::Copy, false, TFileStorage::kStored, true, false, false},
      {true, E::Follow, false, -1, true, true, false},
      {true, E::Follow, true, -1, true, false, true},
      {false, E::Follow, true, -1, false, false, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    const QString label = QStringLiteral("case %1").arg(++round);
    // An archive member is named by a path through holiday.zip, which is no folder on disk.
    const QString source = c.stored ? in(QStringLiteral("kept%1.png").arg(round))
                                    : in(QStringLiteral("holiday.zip/beach%1.png").arg(round));
    const QString copy = home.file(QStringLiteral("copy%1.png").arg(round));
    ASSERT_TRUE(marked(round).save(copy));
    const QByteArray picture = TestFiles::read(copy);
    qint64 fileID = -1;
    if (c.stored) {
      // The stored case saves the picture, catalogs it with a keyword, moves it into the catalog
      // store and removes the file, so only the catalog holds it.
      ASSERT_TRUE(marked(round).save(source));
      fileID = insert(source);
      ASSERT_GE(fileID, 0);
      TFileRecord record;
      data().setFileRecordByFileName(record, source, true);
      ASSERT_TRUE(catalogKeywords().addKeywordToFile(record, QStringLiteral("harbour"), {}));
      ASSERT_TRUE(TFileStorage(data()).changeStorageMethod(fileID, TFileStorage::kStored).isOk());
      ASSERT_TRUE(QFile::remove(source));
    }
    TBatchConvert::TOptions options = to("jpg", out());
    options.entries = c.entries;
    options.deleteOriginals = c.deleteOriginals;
    TBatchConvert batch(&data(), progress);
    // The copy is what is read; the source path is the name the picture is known by.
    const TBatchConvert::TReport report = batch.run(QList<TBatchConvert::TSource>{{copy, source, true}}, options);
    ASSERT_TRUE(report.files[0].done) << qPrintable(label) << qPrintable(report.files[0].message);
    const QString output = report.files[0].output;
    EXPECT_EQ(output, out(QFileInfo(source).completeBaseName() + QStringLiteral(".jpg"))) << qPrintable(label);
    EXPECT_TRUE(QFile::exists(copy)) << qPrintable(label);
    int method = -1;
    const qint64 sourceID = data().fullNameToFileID(source, &method);
    EXPECT_EQ(sourceID >= 0 ? method : -1, c.sourceMethod) << qPrintable(label);
    const qint64 outputID = data().fullNameToFileID(output, &method);
    ASSERT_EQ(outputID >= 0, c.outputEntry) << qPrintable(label);
    if (c.outputEntry) {
      EXPECT_EQ(method, TFileStorage::kLinked) << qPrintable(label);
      EXPECT_EQ(outputID == fileID, c.entries == E::Follow) << qPrintable(label);
      const QList<TCatalogKeywords::TKeywordRow> keywords = catalogKeywords().fileKeywords(outputID);
      ASSERT_EQ(keywords.size(), 1) << qPrintable(label);
      EXPECT_EQ(keywords[0].KeywordName, QStringLiteral("harbour"));
      EXPECT_EQ(data().fileEntry(outputID)->FileSize, QFileInfo(output).size());
    }
    EXPECT_EQ(QFile::exists(source), c.writtenBack) << qPrintable(label);
    if (c.writtenBack) {
      // The written-back file has the same bytes as the copy, since both were saved from the same
      // variant.
      EXPECT_EQ(TestFiles::read(source), picture) << qPrintable(label);
    }
    EXPECT_EQ(QFile::exists(home.file(QStringLiteral("xdg/Trash/files/")) + QFileInfo(source).fileName()), c.trashed)
        << qPrintable(label);
    // Asked to delete what cannot be deleted: the run says it is kept.
    EXPECT_EQ(report.files[0].message.contains(QStringLiteral("kept")), c.deleteOriginals && !c.stored)
        << qPrintable(label);
  }
}

// A write that fails, or a cancel, keeps every source and leaves no
// half-written or hidden file behind; the outputs that are there are whole.
TEST_F(BatchConvertTest, AFailedWriteOrACancelKeepsTheSources) {
  const TScopedEnvironment trash("XDG_DATA_HOME", home.file(QStringLiteral("xdg")));
  QStringList sources;
  for (int i = 0; i < 6; ++i) {
    sources.append(in(QStringLiteral("p%1.png").arg(i)));
    ASSERT_TRUE(marked().save(sources.last()));
  }
  TBatchConvert::TOptions options = to("jpg", out());
  options.deleteOriginals = true;
  // Fails only p3's output, with a disk-full error.
  const TBatchConvert::TReport report = run(sources, options, [](TBatchConvert::Step, const QString& output) {
    return output.endsWith(QStringLiteral("p3.jpg")) ? TStatus::ioError(QStringLiteral("disk full")) : TStatus::ok();
  });
  EXPECT_EQ(report.failed(), 1);
  EXPECT_FALSE(report.files[3].done);
  EXPECT_TRUE(report.files[3].message.contains(QStringLiteral("disk full")));
  // p3 failed, so it is kept and no partial p3.jpg exists, while the converted sources went to the
  // Trash.
  EXPECT_TRUE(QFile::exists(sources[3]));
  EXPECT_FALSE(QFile::exists(out(QStringLiteral("p3.jpg"))));
  EXPECT_FALSE(QFile::exists(sources[0]));  // converted, so moved to the Trash
  EXPECT_EQ(files(out()).size(), 5);

  // Cancelled at the first report: what was written is whole, nothing is hidden.
  TRecordingProgress cancelling(1);
  // Runs without catalog data; the conversion alone is checked.
  TBatchConvert batch(nullptr, cancelling);
  TBatchConvert::TOptions again = to("bmp", home.file(QStringLiteral("again")));
  const TBatchConvert::TReport cancelled =
      batch.run({in(QStringLiteral("a.png")), in(QStringLiteral("b.jpg")), sources[3]}, again);
  EXPECT_TRUE(cancelled.cancelled);
  // Every source survives the cancel, and each output reported done is a complete 64 x 32 picture.
  for (const TBatchConvert::TFileResult& file : cancelled.files) {
    EXPECT_TRUE(QFile::exists(file.source));
    if (file.done) {
      EXPECT_EQ(QImage(file.output).size(), QSize(64, 32));
    }
  }
  for (const QString& name : files(home.file(QStringLiteral("again")))) EXPECT_FALSE(name.startsWith(u'.')) << qPrintable(name);
}

}  // namespace
