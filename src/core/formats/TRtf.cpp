/*
 * Converts between RTF bytes and a QTextDocument. TRtfReader reads the bytes once and keeps a
 * stack of group states: each '{' pushes a copy of the top and each '}' pops it, so properties
 * revert when a group ends. Control words change the top state or the reader's tables. Text
 * characters go by destination to the font table, colour table, list marker or body, where runs
 * with equal properties are inserted together. A paragraph break applies alignment and list
 * membership to the block just finished. write makes two passes: it gathers fonts and colours into
 * tables, then writes each block and fragment.
 */
#include "TRtf.h"

#include "common/TTextFile.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Deeper groups than this are read as skipped text: no state is kept for them.
constexpr int kMaxDepth = 512;
// \fs counts half points, so 24 is 12 point once flushRun halves it.
constexpr int kDefaultHalfPoints = 24;
// The same cap is applied to \fs when reading and when writing.
constexpr int kMaxHalfPoints = 3276;

// Where a group's text goes: Skip drops it, FontTable and ColourTable feed the tables, and
// ListText collects a list item's marker.
enum class Destination { Text, Skip, FontTable, ColourTable, ListText };

// The "undefined" list style stands for "not in a list" throughout the reader.
constexpr auto kNoList = QTextListFormat::ListStyleUndefined;

// The character properties that make one run of text.
struct TRunKey {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  // An index into the colour table. flushRun only applies indexes above 0, so 0 keeps the default
  // colour.
  int colour = 0;
  int halfPoints = kDefaultHalfPoints;
  // -1 until \f or \deff sets it; a family is applied only when the number is in the font table.
  int font = -1;
  bool operator==(const TRunKey&) const = default;
};

// What a group carries: character and paragraph properties and where its text goes.
struct TGroupState {
  TRunKey chars;
  int unicodeSkip = 1;  // \ucN: the bytes that follow a \uN for older readers
  Qt::Alignment alignment = Qt::AlignLeft;
  Destination destination = Destination::Text;
  // Set by \pn; after it, every word in the group is only checked as a numbering style.
  bool numbering = false;  // inside a paragraph's \pn group
};

struct TFontEntry {
  QString name;
  int codePage = 0;  // 0: the document's
};

// Windows character sets (\fcharsetN) to their code pages.
int codePageOfCharset(int charset) {
  static const QHash<int, int> pages = {{0, 0},       {128, 932},  {129, 949},  {134, 936},
                                        {136, 950},   {161, 1253}, {162, 1254}, {163, 1258},
                                        {177, 1255},  {178, 1256}, {186, 1257}, {204, 1251},
                                        {222, 874},   {238, 1250}, {77, 10000}, {255, 437}};
  // An unlisted charset gives 0, so decode uses the document's code page for that font.
  return pages.value(charset, 0);
}

// Only called after isxdigit, so letters are A-F or a-f; OR-ing 0x20 lowers the case: 'B' becomes
// 'b', giving 11.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Paragraph alignment words ("pard" goes back to the left).
std::optional<Qt::Alignment> alignmentOf(const QByteArray& word) {
  if (word == "pard" || word == "ql") return Qt::AlignLeft;
  if (word == "qc") return Qt::AlignHCenter;
  if (word == "qr") return Qt::AlignRight;
  if (word == "qj") return Qt::AlignJustify;
  return std::nullopt;
}

// Words that stand for one character; 0 for any other.
char16_t specialCharacter(const QByteArray& word) {
  static const QHash<QByteArray, char16_t> characters = {
      {"line", QChar::LineSeparator}, {"tab", u'\t'},     {"cell", u'\t'},      {"emdash", 0x2014},
      {"endash", 0x2013},             {"lquote", 0x2018}, {"rquote", 0x2019},   {"ldblquote", 0x201C},
      {"rdblquote", 0x201D},          {"bullet", 0x2022}, {"emspace", u' '},    {"enspace", u' '},
      {"qmspace", u' '}};
  return characters.value(word, 0);
}

// The numbering words of a \pn group; kNoList for any other.
QTextListFormat::Style numberingStyle(const QByteArray& word) {
  if (word == "pnlvlblt") return QTextListFormat::ListDisc;
  if (word == "pndec") return QTextListFormat::ListDecimal;
  if (word == "pnlcltr") return QTextListFormat::ListLowerAlpha;
  if (word == "pnucltr") return QTextListFormat::ListUpperAlpha;
  if (word == "pnlcrm") return QTextListFormat::ListLowerRoman;
  if (word == "pnucrm") return QTextListFormat::ListUpperRoman;
  return kNoList;
}

// The style of a list item from the marker written before it for readers
// that know no lists ("1.", "a)", a bullet).
QTextListFormat::Style markerStyle(const QString& marker) {
  const QString text = marker.trimmed();
  if (text.isEmpty() || !text.front().isLetterOrNumber()) return QTextListFormat::ListDisc;
  if (text.front().isDigit()) return QTextListFormat::ListDecimal;
  QString letters = text;
  while (!letters.isEmpty() && !letters.back().isLetter()) letters.chop(1);
  const bool roman = !letters.isEmpty() && letters.size() > 1 &&
                     std::all_of(letters.begin(), letters.end(), [](QChar c) {
                       return QStringView(u"ivxlcdmIVXLCDM").contains(c);
                     });
  if (text.front().isUpper()) return roman ? QTextListFormat::ListUpperRoman : QTextListFormat::ListUpperAlpha;
  return roman ? QTextListFormat::ListLowerRoman : QTextListFormat::ListLowerAlpha;
}

// Words whose group is skipped whole: nothing of theirs is text.
bool skippedDestination(const QByteArray& word) {
  static const QList<QByteArray> words = {
      "stylesheet", "info",      "pict",       "header",     "headerl",    "headerr",     "headerf",
      "footer",     "footerl",   "footerr",    "footerf",    "object",     "fldinst",     "themedata",
      "colorschememapping",      "latentstyles", "datastore", "xmlnstbl",  "listtable",   "listoverridetable",
      "rsidtbl",    "generator", "footnote",   "annotation", "nonshppict", "shppict",     "filetbl",
      "revtbl",     "pgdsctbl",  "fldtype",    "private",    "userprops",  "docvar",      "objdata",
      "result"};
  return words.contains(word);
}

// Holds a view of the bytes, which must outlive it, and writes into the document through its own
// cursor. Meant for one run.
class TRtfReader {
 public:
  TRtfReader(QByteArrayView bytes, QTextDocument& document) : mBytes(bytes), mCursor(&document) {}

  // A base state is pushed first, so the document's own '{' makes the stack size 2. In "{\rtf1
  // a}", the final '}' finds size 2 and ends the read, and anything after it is ignored.
  void run() {
    mStack.push_back({});
    const qsizetype n = mBytes.size();
    for (mPos = 0; mPos < n;) {
      const char c = mBytes[mPos++];
      switch (c) {
        case '{':
          flushBytes();
          // Past kMaxDepth only a counter grows, and each '}' decrements it before any real state
          // is popped, so the braces stay balanced.
          if (mOverflow > 0 || static_cast<int>(mStack.size()) >= kMaxDepth) {
            ++mOverflow;
          } else {
            mStack.push_back(mStack.back());
            // Marks the next control word as the first of the group, which is when destination
            // words count.
            mGroupStart = true;
          }
          break;
        case '}':
          flushBytes();
          if (mOverflow > 0) {
            --mOverflow;
          } else if (mStack.size() > 2) {
            endGroup();
          } else {
            // The document's closing brace: what follows is not part of it.
            mPos = n;
          }
          break;
        case '\\':
          control();
          break;
        // Raw line breaks are only layout in RTF; paragraphs come from \par or a backslash before
        // a line break.
        case '\r':
        case '\n':
          break;
        default:
          literal(static_cast<unsigned char>(c));
          break;
      }
    }
    // No block is inserted after the last paragraph, so the document does not end with an empty
    // block.
    flushBytes();
    flushRun();
    finishParagraph();
  }

 private:
  TGroupState& state() { return mStack.back(); }

  bool skipping() const { return mOverflow > 0 || mStack.back().destination == Destination::Skip; }

  // A font entry whose ';' never came is stored when its group closes. Only the outermost ListText
  // group turns its marker into the paragraph's list style; nested ones keep adding to the marker.
  void endGroup() {
    const Destination leaving = mStack.back().destination;
    if (leaving == Destination::FontTable) storeFontName();
    if (leaving == Destination::ListText && mStack[mStack.size() - 2].destination != Destination::ListText)
      mParagraphList = markerStyle(std::exchange(mListMarker, {}));
    mStack.pop_back();
    mGroupStart = false;
  }

  // The text after a font table entry's properties names the font, up to ";".
  void storeFontName() {
    const QString name = mFontName.trimmed();
    // The first definition of a font number wins; an entry with no number or no name is dropped.
    if (!name.isEmpty() && mFontNumber >= 0 && !mFonts.contains(mFontNumber))
      mFonts.insert(mFontNumber, {name, mFontCodePage});
    mFontName.clear();
  }

  // A byte of text (or one of the stand-ins that follow a \uN).
  void literal(unsigned char byte) {
    if (mPendingSkip > 0) {
      --mPendingSkip;
      return;
    }
    if (skipping()) return;
    // Bytes from 0x80 up are buffered so that a two-byte character split over escapes is decoded
    // whole; an ASCII byte flushes the buffer first to keep the order.
    if (byte < 0x80) {
      flushBytes();
      text(QChar(byte));
    } else {
      mPendingBytes.append(static_cast<char>(byte));
    }
  }

  // A character of the current destination.
  void text(QChar c) {
    switch (mStack.back().destination) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        if (c == u';') {
          storeFontName();
        } else {
          mFontName.append(c);
        }
        return;
      case Destination::ColourTable:
        // Only ';' matters here; the components come from \red, \green and \blue. An entry without
        // them gives an invalid colour, so "\colortbl;\red255\green0\blue0;" yields [invalid, red]
        // and \cf1 picks red.
        if (c == u';') {
          mColours.append(mColourSet ? QColor(mRed, mGreen, mBlue) : QColor());
          mRed = mGreen = mBlue = 0;
          mColourSet = false;
        }
        return;
      case Destination::ListText:
        mListMarker.append(c);
        return;
      case Destination::Text:
        break;
    }
    // Control characters and object places are no text of the pane.
    if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::ObjectReplacementCharacter) return;
    const TGroupState& s = mStack.back();
    // Taken at every character, so the alignment in force at the paragraph's text wins even if its
    // group closed before \par.
    mParagraphAlignment = s.alignment;
    const TRunKey& key = s.chars;
    // A change of properties closes the run: "a{\b b}" inserts "a" plain and then "b" bold.
    if (!mRun.isEmpty() && !(key == mRunKey)) flushRun();
    mRunKey = key;
    mRun.append(c);
  }

  void textString(const QString& s) {
    for (const QChar c : s) text(c);
  }

  // Bytes of \'hh escapes and 8-bit literals, decoded together (a code page
  // of two-byte characters splits them over two escapes).
  void flushBytes() {
    if (mPendingBytes.isEmpty()) return;
    const QByteArray bytes = std::exchange(mPendingBytes, {});
    textString(decode(bytes));
  }

  QString decode(const QByteArray& bytes) {
    // The current font's code page overrides the document's.
    int page = mCodePage;
    if (const auto font = mFonts.constFind(mStack.back().chars.font); font != mFonts.constEnd() && font->codePage)
      page = font->codePage;
    if (page == 1252 || page == 0) return TTextFile::decodeCp1252(bytes);
    auto found = mDecoders.find(page);
    if (found == mDecoders.end()) {
      // Decoders are made once per page and cached: 10000 becomes "macintosh", 437 becomes
      // "IBM437", 1251 becomes "windows-1251". A name the platform lacks gives an invalid decoder
      // and falls back to 1252.
      const QByteArray name = page == 10000 ? QByteArray("macintosh")
                              : page < 1000 ? QByteArray("IBM") + QByteArray::number(page)
                                            : QByteArray("windows-") + QByteArray::number(page);
      // Stateless, so a call does not carry leftover bytes into the next one; each flush is
      // decoded on its own.
      found = mDecoders.emplace(page, QStringDecoder(name.constData(), QStringDecoder::Flag::Stateless)).first;
    }
    if (!found->second.isValid()) return TTextFile::decodeCp1252(bytes);
    return found->second.decode(bytes);
  }

  void flushRun() {
    if (mRun.isEmpty()) return;
    QTextCharFormat format;
    format.setFontWeight(mRunKey.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(mRunKey.italic);
    format.setFontUnderline(mRunKey.underline);
    // Half points become points: \fs21 gives 10.5.
    format.setFontPointSize(mRunKey.halfPoints / 2.0);
    // The index must fall inside the table and name a valid colour; index 0 and empty entries
    // leave the default.
    if (mRunKey.colour > 0 && mRunKey.colour < mColours.size() && mColours[mRunKey.colour].isValid())
      format.setForeground(mColours[mRunKey.colour]);
    if (const auto font = mFonts.constFind(mRunKey.font); font != mFonts.constEnd())
      format.setFontFamilies({font->name});
    mCursor.insertText(mRun, format);
    mRun.clear();
  }

  void finishParagraph() {
    QTextBlockFormat block = mCursor.blockFormat();
    block.setAlignment(mParagraphAlignment);
    mCursor.setBlockFormat(block);
    // A new block takes the list of the one before: it leaves it unless it
    // is an item of the same list.
    const QTextBlock current = mCursor.block();
    QTextList* in = current.textList();
    const bool continues = mList && mParagraphList != kNoList && mList->format().style() == mParagraphList;
    if (in && (!continues || in != mList)) {
      in->remove(current);
      // Leaving a list adds its indent to the block's; ours has none.
      QTextBlockFormat plain = mCursor.blockFormat();
      plain.setIndent(0);
      mCursor.setBlockFormat(plain);
    }
    if (mParagraphList == kNoList) {
      mList = nullptr;
    } else if (continues) {
      if (current.textList() != mList) mList->add(current);
    } else {
      QTextListFormat format;
      format.setStyle(mParagraphList);
      mList = mCursor.createList(format);
    }
  }

  void paragraph() {
    // Breaks inside skipped groups and tables are ignored.
    if (skipping() || mStack.back().destination != Destination::Text) return;
    flushRun();
    finishParagraph();
    mCursor.insertBlock();
    // The new paragraph starts with the alignment of the current group.
    mParagraphAlignment = mStack.back().alignment;
  }

  // After a backslash.
  void control() {
    const qsizetype n = mBytes.size();
    if (mPos >= n) return;
    const char c = mBytes[mPos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++mPos;
      symbol(c);
      return;
    }
    QByteArray word;
    // Words are compared by their first 32 letters at most, but all their letters are consumed.
    while (mPos < n && std::isalpha(static_cast<unsigned char>(mBytes[mPos])) && word.size() < 32)
      word.append(mBytes[mPos++]);
    while (mPos < n && std::isalpha(static_cast<unsigned char>(mBytes[mPos]))) ++mPos;
    bool hasParameter = false;
    bool negative = false;
    long long parameter = 0;
    // A '-' only belongs to the word when a digit follows it.
    if (mPos < n && mBytes[mPos] == '-' && mPos + 1 < n && std::isdigit(static_cast<unsigned char>(mBytes[mPos + 1]))) {
      negative = true;
      ++mPos;
    }
    while (mPos < n && std::isdigit(static_cast<unsigned char>(mBytes[mPos]))) {
      hasParameter = true;
      // Capped at INT_MAX while accumulating, so "\fs99999999999" gives INT_MAX, which the \fs
      // clamp then lowers to kMaxHalfPoints.
      parameter = std::min<long long>(parameter * 10 + (mBytes[mPos++] - '0'), INT_MAX);
    }
    // One space only ends the word; a second space is text.
    if (mPos < n && mBytes[mPos] == ' ') ++mPos;
    const int value = static_cast<int>(negative ? -parameter : parameter);
    // Read and cleared here, so only the first word after '{' sees true.
    const bool groupStart = std::exchange(mGroupStart, false);
    keyword(word, hasParameter, value, groupStart);
  }

  void symbol(char c) {
    // Any symbol also ends the group's start: in "{\*\foo", \foo is no longer first.
    mGroupStart = false;
    switch (c) {
      case '\'': {
        const qsizetype n = mBytes.size();
        int byte = 0;
        int digits = 0;
        // Up to two hex digits: "\'e9" buffers 0xE9 for decode.
        while (digits < 2 && mPos < n && std::isxdigit(static_cast<unsigned char>(mBytes[mPos]))) {
          byte = byte * 16 + hexValue(mBytes[mPos++]);
          ++digits;
        }
        // An escaped byte counts as one, as a literal one does.
        if (digits > 0) literal(static_cast<unsigned char>(byte));
        return;
      }
      case '*':
        // An optional destination this reader does not know: skipped whole.
        if (mOverflow == 0) mStack.back().destination = Destination::Skip;
        return;
      case '\\':
      case '{':
      case '}':
        literal(static_cast<unsigned char>(c));
        return;
      case '~':
        flushBytes();
        if (!skipping()) text(QChar(QChar::Nbsp));
        return;
      case '_':
        flushBytes();
        if (!skipping()) text(QChar(0x2011));
        return;
      case '\r':
      case '\n':
        flushBytes();
        paragraph();
        return;
      default:
        // "\-" (an optional hyphen) and other symbols show nothing.
        return;
    }
  }

  void special(char16_t c) {
    flushBytes();
    if (mPendingSkip > 0) {
      --mPendingSkip;
      return;
    }
    if (!skipping()) text(QChar(c));
  }

  // Words still take effect inside a skipped group, since only text is dropped there; so a "{\*\pn
  // ...}" group still sets the list style.
  void keyword(const QByteArray& word, bool hasParameter, int value, bool groupStart) {
    if (mOverflow > 0) return;
    if (word == "bin") {
      // Binary data: skipped by its count.
      if (hasParameter && value > 0) mPos = std::min<qsizetype>(mBytes.size(), mPos + value);
      return;
    }
    TGroupState& s = state();
    // "\b" and "\b1" turn bold on, and "\b0" turns it off.
    const bool on = !hasParameter || value != 0;
    if (word == "u") {
      flushBytes();
      if (!skipping()) text(QChar(static_cast<char16_t>(value < 0 ? value + 65536 : value)));
      mPendingSkip = s.unicodeSkip;
      return;
    }
    // Any other word ends the older readers' stand-in of a \uN.
    mPendingSkip = 0;
    flushBytes();
    if (groupStart && skippedDestination(word)) {
      s.destination = Destination::Skip;
      return;
    }
    if (groupStart && (word == "pntext" || word == "listtext")) {
      s.destination = Destination::ListText;
      mListMarker.clear();
      return;
    }
    // Once \pn is seen, the rest of its group only selects a numbering style.
    if (word == "pn") s.numbering = true;
    if (s.numbering) {
      if (const auto style = numberingStyle(word); style != kNoList) mParagraphList = style;
      return;
    }
    // \pard ends any list; alignmentOf also turns it back to the left.
    if (word == "pard") mParagraphList = kNoList;
    if (word == "fonttbl") {
      s.destination = Destination::FontTable;
    } else if (word == "colortbl") {
      s.destination = Destination::ColourTable;
    } else if (word == "red" || word == "green" || word == "blue") {
      const int part = std::clamp(value, 0, 255);
      (word == "red" ? mRed : word == "green" ? mGreen : mBlue) = part;
      mColourSet = true;
    } else if (word == "f") {
      // A new \f in the font table stores the previous entry if its ';' never came.
      if (s.destination == Destination::FontTable) {
        storeFontName();
        mFontNumber = value;
        mFontCodePage = 0;
      } else {
        s.chars.font = value;
      }
    } else if (word == "fcharset") {
      if (s.destination == Destination::FontTable) mFontCodePage = codePageOfCharset(value);
    } else if (word == "deff") {
      // Kept so that \plain can return to the default font.
      mDefaultFont = value;
      s.chars.font = value;
    } else if (word == "ansicpg") {
      if (value > 0) mCodePage = value;
    } else if (word == "mac") {
      mCodePage = 10000;
    } else if (word == "pc") {
      mCodePage = 437;
    } else if (word == "pca") {
      mCodePage = 850;
    } else if (word == "uc") {
      s.unicodeSkip = std::clamp(value, 0, 8);
    } else if (word == "b") {
      s.chars.bold = on;
    } else if (word == "i") {
      s.chars.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "ulth" ||
               word == "ulwave" || word == "uldash") {
      s.chars.underline = on;
    } else if (word == "ulnone") {
      s.chars.underline = false;
    } else if (word == "cf") {
      s.chars.colour = std::max(value, 0);
    } else if (word == "fs") {
      // A bare \fs means the default of 24.
      s.chars.halfPoints = std::clamp(hasParameter ? value : kDefaultHalfPoints, 1, kMaxHalfPoints);
    } else if (word == "plain") {
      s.chars = TRunKey{};
      s.chars.font = mDefaultFont;
    } else if (const auto alignment = alignmentOf(word)) {
      s.alignment = *alignment;
      // In body text the alignment also applies to the paragraph already being read.
      if (s.destination == Destination::Text) mParagraphAlignment = s.alignment;
    } else if (word == "par" || word == "page" || word == "row" || word == "sect") {
      paragraph();
    } else if (const char16_t c = specialCharacter(word)) {
      special(c);
    }
  }

  QByteArrayView mBytes;
  qsizetype mPos = 0;
  QTextCursor mCursor;
  std::vector<TGroupState> mStack;
  // The count of such groups waiting for their '}'; while it is above zero, all text and words are
  // ignored.
  int mOverflow = 0;  // groups opened past kMaxDepth
  bool mGroupStart = false;
  int mPendingSkip = 0;
  // 8-bit bytes waiting to be decoded together by flushBytes.
  QByteArray mPendingBytes;
  // Body text waiting to be inserted; all of it has the properties in mRunKey.
  QString mRun;
  TRunKey mRunKey;
  // The alignment of the paragraph being read: the one in force at its
  // text (a group that set it may have ended before its \par).
  Qt::Alignment mParagraphAlignment = Qt::AlignLeft;
  // The paragraph's list style (from its \pn group or the marker of its
  // \pntext or \listtext), and the list the paragraphs before it form.
  QTextListFormat::Style mParagraphList = kNoList;
  QString mListMarker;
  // Belongs to the document; null while the paragraphs are in no list.
  QTextList* mList = nullptr;
  // The document's code page, used when a font names none; changed by \ansicpg, \mac, \pc and
  // \pca.
  int mCodePage = 1252;
  int mDefaultFont = -1;
  std::map<int, QStringDecoder> mDecoders;
  QHash<int, TFontEntry> mFonts;
  // The font table entry being read: its name text, number and code page.
  QString mFontName;
  int mFontNumber = -1;
  int mFontCodePage = 0;
  QList<QColor> mColours;
  // The colour table entry being read; mColourSet tells an empty entry from black.
  int mRed = 0;
  int mGreen = 0;
  int mBlue = 0;
  bool mColourSet = false;
};

// Text of the document in RTF: 7-bit ASCII as it is, the rest as \uN?.
void appendEscaped(QByteArray& out, QStringView text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
      out.append('\\').append(static_cast<char>(u));
    } else if (u == u'\t') {
      out.append("\\tab ");
    } else if (u == QChar::LineSeparator) {
      out.append("\\line ");
    } else if (u == QChar::Nbsp) {
      out.append("\\~");
    } else if (u == QChar::ObjectReplacementCharacter || u < 0x20) {
      continue;
    } else if (u < 0x80) {
      out.append(static_cast<char>(u));
    } else {
      out.append("\\u").append(QByteArray::number(static_cast<int>(static_cast<int16_t>(u)))).append('?');
    }
  }
}

// A list item's paragraph words and its marker for readers that know no
// lists, then the numbering for those that do.
QByteArray listItemWords(const QTextBlock& block) {
  const QTextList* list = block.textList();
  const QTextListFormat::Style style = list->format().style();
  QByteArray marker = "\\bullet";
  QByteArray numbering = "\\pnlvlblt";
  QByteArray around = "{\\pntxtb\\bullet}";
  if (style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
      style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
      style == QTextListFormat::ListUpperRoman) {
    marker.clear();
    appendEscaped(marker, list->itemText(block));
    numbering = style == QTextListFormat::ListDecimal      ? "\\pnlvlbody\\pndec"
                : style == QTextListFormat::ListLowerAlpha ? "\\pnlvlbody\\pnlcltr"
                : style == QTextListFormat::ListUpperAlpha ? "\\pnlvlbody\\pnucltr"
                : style == QTextListFormat::ListLowerRoman ? "\\pnlvlbody\\pnlcrm"
                                                           : "\\pnlvlbody\\pnucrm";
    around = "{\\pntxta.}";
  }
  return "{\\pntext\\f0 " + marker + "\\tab}{\\*\\pn" + numbering + "\\pnstart1\\pnindent360" + around + "}";
}

// Checked in this order; anything else, left included, writes \ql.
QByteArray alignmentWord(Qt::Alignment alignment) {
  if (alignment & Qt::AlignHCenter) return "\\qc";
  if (alignment & Qt::AlignRight) return "\\qr";
  if (alignment & Qt::AlignJustify) return "\\qj";
  return "\\ql";
}

}  // namespace

namespace TRtf {

// Only the "{\rtf" prefix is checked.
bool isRtf(QByteArrayView bytes) {
  return bytes.startsWith(QByteArrayView("{\\rtf"));
}

// The document is cleared first, so input that is not RTF leaves it empty; once the prefix
// matches, reading always succeeds.
TStatus read(QByteArrayView bytes, QTextDocument& document) {
  document.clear();
  if (!isRtf(bytes)) return TStatus::invalid(QStringLiteral("The file is not rich text (RTF)"));
  TRtfReader reader(bytes, document);
  reader.run();
  return TStatus::ok();
}

QByteArray write(const QTextDocument& document) {
  // The fonts and colours the document names, numbered in order of use.
  QStringList fonts{document.defaultFont().family()};
  QList<QColor> colours;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      const QStringList families = format.fontFamilies().toStringList();
      if (!families.isEmpty() && !fonts.contains(families.first())) fonts.append(families.first());
      if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor colour = format.foreground().color();
        if (!colours.contains(colour)) colours.append(colour);
      }
    }
  }
  QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
  for (qsizetype n = 0; n < fonts.size(); ++n) {
    out.append("{\\f").append(QByteArray::number(n)).append("\\fnil ");
    appendEscaped(out, fonts[n]);
    out.append(";}");
  }
  // The table starts with an empty entry 0, so a colour's \cf number is its index plus 1, matching
  // the reader's use of 0 as the default.
  out.append("}\n{\\colortbl;");
  for (const QColor& colour : colours) {
    out.append("\\red").append(QByteArray::number(colour.red()));
    out.append("\\green").append(QByteArray::number(colour.green()));
    out.append("\\blue").append(QByteArray::number(colour.blue())).append(';');
  }
  out.append("}\n");
  // A default font with no point size, such as a pixel-sized one, counts as 12 point, which writes
  // \fs24.
  const qreal defaultPoints = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12;
  const QByteArray plain = "\\plain\\f0\\fs" + QByteArray::number(qRound(defaultPoints * 2));
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // \par goes between blocks, not after the last one, just as the reader inserts no trailing
    // block.
    if (block != document.begin()) out.append("\\par\n");
    out.append("\\pard");
    // A first-line indent of -360 twips with a left indent of 720 hangs the marker left of the
    // text.
    if (block.textList()) out.append("\\fi-360\\li720");
    out.append(alignmentWord(block.blockFormat().alignment())).append(plain).append(' ');
    if (block.textList()) out.append(listItemWords(block));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      out.append('{');
      // DemiBold and heavier weights are written as bold.
      if (format.fontWeight() >= QFont::DemiBold) out.append("\\b");
      if (format.fontItalic()) out.append("\\i");
      if (format.fontUnderline()) out.append("\\ul");
      if (format.hasProperty(QTextFormat::ForegroundBrush))
        out.append("\\cf").append(QByteArray::number(colours.indexOf(format.foreground().color()) + 1));
      // Written only when the fragment sets a point size, clamped as the reader clamps it.
      if (format.fontPointSize() > 0)
        out.append("\\fs").append(QByteArray::number(std::clamp(qRound(format.fontPointSize() * 2), 1, kMaxHalfPoints)));
      const QStringList families = format.fontFamilies().toStringList();
      if (!families.isEmpty()) out.append("\\f").append(QByteArray::number(fonts.indexOf(families.first())));
      // A blank ends the last control word; without one it would be text.
      if (!out.endsWith('{')) out.append(' ');
      appendEscaped(out, fragment.text());
      out.append('}');
    }
  }
  out.append("\n}\n");
  return out;
}

}  // namespace TRtf
