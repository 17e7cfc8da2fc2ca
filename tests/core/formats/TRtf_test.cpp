#include "formats/TRtf.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The format of the character at position in the document.
QTextCharFormat formatAt(QTextDocument& document, int position) {
  // Selecting one character forward makes charFormat, which describes the character just before
  // the cursor, report the character at position itself; position 8 gives the ninth character.
  QTextCursor cursor(&document);
  cursor.setPosition(position);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  return cursor.charFormat();
}

// Writes the document, reads it back into another, and checks the text of both.
void roundTrip(QTextDocument& written, QTextDocument& read) {
  const QByteArray rtf = TRtf::write(written);
  ASSERT_TRUE(TRtf::isRtf(rtf));
  // ASSERT only leaves this helper, so the calling test goes on with whatever read produced.
  ASSERT_TRUE(TRtf::read(rtf, read).isOk());
  // On a mismatch, the written RTF is printed to show what was produced.
  EXPECT_EQ(read.toPlainText(), written.toPlainText()) << rtf.toStdString();
}

}  // namespace

// What the formatting tool bar sets survives a write and a read.
TEST(TRtf, FormattingSurvivesARoundTrip) {
  // Each case sets one property on a format and checks it on a read-back format; the check must
  // also fail on plain text.
  struct Case {
    const char* name;
    std::function<void(QTextCharFormat&)> set;
    std::function<bool(const QTextCharFormat&)> check;
  };
  const Case cases[] = {
      {"bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); },
       [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
      {"italic", [](QTextCharFormat& f) { f.setFontItalic(true); },
       [](const QTextCharFormat& f) { return f.fontItalic(); }},
      {"underline", [](QTextCharFormat& f) { f.setFontUnderline(true); },
       [](const QTextCharFormat& f) { return f.fontUnderline(); }},
      {"colour", [](QTextCharFormat& f) { f.setForeground(QColor(200, 16, 32)); },
       [](const QTextCharFormat& f) { return f.foreground().color() == QColor(200, 16, 32); }},
      {"size", [](QTextCharFormat& f) { f.setFontPointSize(18); },
       [](const QTextCharFormat& f) { return f.fontPointSize() == 18; }},
      {"font", [](QTextCharFormat& f) { f.setFontFamilies({QStringLiteral("DejaVu Serif")}); },
       [](const QTextCharFormat& f) {
         // fontFamilies is a QVariant holding a list, hence toStringList; value(0) gives an empty
         // string when no family was read.
         return f.fontFamilies().toStringList().value(0) == QLatin1String("DejaVu Serif");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument written;
    QTextCursor cursor(&written);
    // The text is 'plain marked plain': positions 0-5 are plain, 6-11 are marked and 12-17 are
    // plain, which is where positions 2, 8 and 14 below fall.
    cursor.insertText(QStringLiteral("plain "));
    QTextCharFormat format;
    c.set(format);
    cursor.insertText(QStringLiteral("marked"), format);
    // An explicit empty format stops the closing text from taking on the marked format of the
    // character before the cursor.
    cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());
    QTextDocument read;
    roundTrip(written, read);
    EXPECT_TRUE(c.check(formatAt(read, 8)));
    // Both plain runs must lack the property, so a format that leaks past either end of the marked
    // run fails the case.
    EXPECT_FALSE(c.check(formatAt(read, 2)));
    EXPECT_FALSE(c.check(formatAt(read, 14)));
  }
}

TEST(TRtf, ParagraphsAlignmentAndNonAsciiTextSurvive) {
  QTextDocument written;
  QTextCursor cursor(&written);
  // The lines mix characters RTF must escape (braces, backslash) with Latin, Greek, Cyrillic and
  // CJK text, a character outside the Basic Multilingual Plane, a tab and an empty paragraph.
  const QString lines[] = {QStringLiteral("Grüße aus Köln – {braces} \\ back"),
                           QStringLiteral("Ελληνικά и кириллица"), QString(),
                           QStringLiteral("日本語 and an emoji \U0001F600\tafter a tab")};
  for (int n = 0; n < 4; ++n) {
    // The first block already exists in the document; the later ones are inserted, giving four.
    if (n > 0) cursor.insertBlock();
    QTextBlockFormat block;
    // Block 1 is centred, block 3 right-aligned, and the rest are left-aligned.
    block.setAlignment(n == 1 ? Qt::AlignHCenter : n == 3 ? Qt::AlignRight : Qt::AlignLeft);
    cursor.setBlockFormat(block);
    cursor.insertText(lines[n]);
  }
  QTextDocument read;
  roundTrip(written, read);
  // Getting four blocks back shows that the empty third paragraph was written and read, not
  // dropped.
  ASSERT_EQ(read.blockCount(), 4);
  // alignment is a set of flags, so the tests use & rather than equality.
  EXPECT_TRUE(read.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(read.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignRight);
  // Written as 7-bit text only.
  for (const char c : TRtf::write(written)) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

// RTF as other programs write it: code-page escapes, \uN with its stand-in,
// tables of fonts and colours, and groups a reader must skip.
TEST(TRtf, ReadsWhatOtherProgramsWrite) {
  const struct {
    const char* rtf;
    const char* text;  // UTF-8
  } cases[] = {
      {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 5}", "café € 5"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\f0 \\'e4\\'e0}", "да"},
      {"{\\rtf1\\uc1 x\\u8364?y\\uc2\\u-3913\\'3f\\'3fz}", "x€y\uF0B7z"},
      {"{\\rtf1{\\*\\generator Writer;}{\\info{\\title Secret}}{\\stylesheet{\\s0 Normal;}}visible"
       "{\\pict\\pngblip 89504e47}\\par next}",
       "visible\nnext"},
      {"{\\rtf1 a\\line b\\tab c\\~d\\emdash e\\{f\\}g\\\\}", "a\u2028b\tc\u00A0d—e{f}g\\"},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
      {"{\\rtf1 before\\bin3 {}}after}", "beforeafter"},
      {"{\\rtf1 kept} ignored after the end", "kept"},
  };
  // The \*\generator, \info, \stylesheet and \pict groups give no text. \fldrslt gives a field's
  // visible text while \fldinst is dropped. \bin3 skips the three raw bytes {}} so their braces
  // are not counted, and anything after the closing brace is ignored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    QTextDocument document;
    ASSERT_TRUE(TRtf::read(QByteArray(c.rtf), document).isOk());
    // The raw text keeps line breaks and fixed spaces; paragraphs end in "\n" here.
    EXPECT_EQ(document.toRawText().replace(QChar::ParagraphSeparator, u'\n'), QString::fromUtf8(c.text));
  }
}

namespace {

// Each block's list as style and item number; (none, -1) outside lists.
std::vector<std::pair<int, int>> listsOf(const QTextDocument& document) {
  std::vector<std::pair<int, int>> lists;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextList* list = block.textList();
    // Style 0 stands for no list; itemNumber counts from 0 within each list.
    lists.emplace_back(list ? list->format().style() : 0, list ? list->itemNumber(block) : -1);
  }
  return lists;
}

}  // namespace

// Bulleted and numbered lists are RTF lists, read back as lists, and the
// lists other programs write (\pntext, \listtext) are read as lists too.
TEST(TRtf, ListsSurviveARoundTripAndAreReadFromOtherPrograms) {
  // Builds Intro, a two-item disc list, a two-item decimal list, a one-item lower-alpha list, then
  // End outside any list.
  QTextDocument written;
  QTextCursor cursor(&written);
  cursor.insertText(QStringLiteral("Intro"));
  // Each call starts a new block and a new list on it; the first text goes into that block and
  // each later text into a fresh block.
  const auto items = [&cursor](QTextListFormat::Style style, std::initializer_list<const char*> texts) {
    cursor.insertBlock();
    QTextListFormat format;
    format.setStyle(style);
    cursor.createList(format);
    bool first = true;
    for (const char* text : texts) {
      // A new block stays in the list of the one before.
      if (!std::exchange(first, false)) cursor.insertBlock();
      cursor.insertText(QString::fromUtf8(text));
    }
  };
  items(QTextListFormat::ListDisc, {"apples", "pears"});
  items(QTextListFormat::ListDecimal, {"first", "zweite \u00fc"});
  items(QTextListFormat::ListLowerAlpha, {"alpha"});
  cursor.insertBlock();
  // The block after the last list inherits that list, so removing it from the list leaves End as a
  // plain paragraph.
  if (QTextList* list = cursor.block().textList()) list->remove(cursor.block());
  cursor.insertText(QStringLiteral("End"));
  const std::vector<std::pair<int, int>> expected{{0, -1},
                                                  {QTextListFormat::ListDisc, 0},
                                                  {QTextListFormat::ListDisc, 1},
                                                  {QTextListFormat::ListDecimal, 0},
                                                  {QTextListFormat::ListDecimal, 1},
                                                  {QTextListFormat::ListLowerAlpha, 0},
                                                  {0, -1}};
  // The written document is checked first, so a mismatch after the round trip points at TRtf
  // rather than at the setup.
  ASSERT_EQ(listsOf(written), expected);
  QTextDocument read;
  roundTrip(written, read);
  EXPECT_EQ(listsOf(read), expected) << TRtf::write(written).toStdString();
  const QByteArray rtf = TRtf::write(written);
  // The second decimal item's number, 2., is written in a \pntext group with font f0, outside the
  // item's own text.
  EXPECT_TRUE(rtf.contains("{\\pntext\\f0 2.\\tab}")) << "readers without lists see the numbers";
  EXPECT_FALSE(rtf.contains("\\bullet\\tab apples")) << "no marker in the text itself";

  const struct {
    const char* rtf;
    std::vector<std::pair<int, int>> lists;
  } others[] = {
      {"{\\rtf1{\\fonttbl{\\f1 Symbol;}}\\pard\\ls1{\\listtext\\f1\\'b7\\tab}One\\par "
       "{\\listtext\\f1\\'b7\\tab}Two\\par\\pard Three\\par{\\listtext 1.\\tab}Four}",
       {{QTextListFormat::ListDisc, 0}, {QTextListFormat::ListDisc, 1}, {0, -1}, {QTextListFormat::ListDecimal, 0}}},
      {"{\\rtf1{\\*\\pnseclvl1\\pnucrm\\pnstart1{\\pntxta.}}\\pard Plain\\par\\pard{\\pntext iv.\\tab}"
       "{\\*\\pn\\pnlvlbody\\pnlcrm{\\pntxta.}}Four}",
       {{0, -1}, {QTextListFormat::ListLowerRoman, 0}}},
  };
  // First input: \ls1 items with \listtext markers in a Symbol font read as a disc list, \pard
  // ends it, and a \listtext of 1. starts a decimal list. Second input: the paragraph's \pn group
  // with \pnlcrm decides the style, lower roman, and the \pntext iv. is not kept as text.
  for (const auto& other : others) {
    SCOPED_TRACE(other.rtf);
    QTextDocument document;
    ASSERT_TRUE(TRtf::read(QByteArray(other.rtf), document).isOk());
    EXPECT_EQ(listsOf(document), other.lists);
    EXPECT_FALSE(document.toPlainText().contains(QChar(0x2022))) << "the marker is no text";
  }
}

// The colour table's first entry is empty, so \cf1 is the red second entry. Characters a to e sit
// at positions 0 to 4: bold and colour end with the group after b, and \b ... \b0 outside a group
// bolds only d.
TEST(TRtf, ColoursAndBoldComeFromTheTablesAndGroups) {
  QTextDocument document;
  ASSERT_TRUE(TRtf::read(QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                                    "a{\\b\\cf1 b}c\\b d\\b0 e}"),
                         document)
                  .isOk());
  EXPECT_EQ(document.toPlainText(), QStringLiteral("abcde"));
  EXPECT_EQ(formatAt(document, 1).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(document, 1).foreground().color(), QColor(255, 0, 0));
  EXPECT_NE(formatAt(document, 2).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(document, 3).fontWeight(), QFont::Bold);
  EXPECT_NE(formatAt(document, 4).fontWeight(), QFont::Bold);
}

// The first input is the signature of a binary word-processor file; the second is valid RTF after
// a single leading space. Both are Invalid, and a refused read leaves the document empty.
TEST(TRtf, RefusesWhatIsNotRtfAndSurvivesHostileInput) {
  QTextDocument document;
  // A word processor's binary document.
  EXPECT_EQ(TRtf::read(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), document).code(), TStatus::Code::Invalid);
  EXPECT_EQ(TRtf::read(QByteArray(" {\\rtf1 x}"), document).code(), TStatus::Code::Invalid);
  EXPECT_TRUE(document.isEmpty());
  // Deep nesting, huge numbers, cut-off escapes.
  const QByteArray hostile[] = {
      "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}'),
      "{\\rtf1 \\fs99999999999999999999 \\u99999999999 \\bin99999999999 x",
      "{\\rtf1 \\'", "{\\rtf1 \\", "{\\rtf1 }}}}}}}{{{",
  };
  for (const QByteArray& bytes : hostile) {
    SCOPED_TRACE(bytes.left(40).toStdString());
    // Each hostile input must still read as Ok: 100000 nested groups, numbers too large for an
    // int, escapes cut off at the end, and unbalanced braces.
    EXPECT_TRUE(TRtf::read(bytes, document).isOk());
  }
}
