/*
 * Decides whether the text pane edits a file as plain text, as RTF or not at all. It also converts
 * plain text between bytes and an LF-only string, recording the encoding and line end in a
 * TPlainForm. encodePlain writes that form back and changes it when Windows-1252 cannot hold the
 * text. The save helpers turn the "Save Changes?" question into an answer, and that answer into
 * calls of the caller's save functions.
 */
#include "TEditableText.h"

#include "TRtf.h"

#include "common/TPrompter.h"
#include "common/TTextFile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace TEditableText {

namespace {

// The Windows-1252 bytes of the text, or false when a character has none.
bool encodeCp1252(const QString& text, QByteArray& out) {
  // Built once: maps the characters that bytes 0x80 to 0x9F decode to back to those bytes.
  static const QHash<char16_t, char> high = [] {
    QHash<char16_t, char> map;
    for (int b = 0x80; b < 0xA0; ++b) {
      const QString c = TTextFile::decodeCp1252(QByteArray(1, static_cast<char>(b)));
      map.insert(c.at(0).unicode(), static_cast<char>(b));
    }
    return map;
  }();
  out.clear();
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Below 0x80 and from 0xA0 to 0xFF a character's code is its byte; only the 0x80 to 0x9F range
    // needs the table.
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
      out.append(static_cast<char>(u));
    } else if (const auto found = high.constFind(u); found != high.constEnd()) {
      out.append(*found);
    } else {
      // One character without a byte fails the whole text; out is then partial, and encodePlain
      // writes UTF-8 instead.
      return false;
    }
  }
  return true;
}

}  // namespace

bool isRichName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == QLatin1String("rtf") || suffix == QLatin1String("doc");
}

TKind kindOf(const QString& fileName, QByteArrayView bytes, bool cut, QString* reason) {
  const auto readOnly = [reason](const QString& why) {
    if (reason) *reason = why;
    return TKind::ReadOnly;
  };
  // A cut file is read-only before any other test, so even a plain or rich one is never saved over
  // its missing end.
  if (cut) return readOnly(QStringLiteral("it is too large to be edited here"));
  if (isRichName(fileName)) {
    if (TRtf::isRtf(bytes)) return TKind::Rich;
    return readOnly(QStringLiteral("it is not rich text (RTF); it is shown read-only so that it is never "
                                   "written over"));
  }
  // UTF-16 text has NUL bytes of its own; any other NUL means binary data.
  const bool utf16 = bytes.startsWith(QByteArrayView("\xFF\xFE", 2)) || bytes.startsWith(QByteArrayView("\xFE\xFF", 2));
  // Only the first 64 KiB (1 << 16 bytes) are searched for NUL, so a NUL further in does not make
  // the file read-only.
  if (!utf16 && bytes.first(std::min<qsizetype>(bytes.size(), 1 << 16)).contains('\0'))
    return readOnly(QStringLiteral("it is not a text file"));
  return TKind::Plain;
}

QString decodePlain(QByteArrayView bytes, TPlainForm& form) {
  QString text;
  if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3))) {
    form.encoding = TEncoding::Utf8Bom;
    text = QString::fromUtf8(bytes.sliced(3));
  } else if (bytes.startsWith(QByteArrayView("\xFF\xFE", 2))) {
    form.encoding = TEncoding::Utf16LE;
    text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
  } else if (bytes.startsWith(QByteArrayView("\xFE\xFF", 2))) {
    form.encoding = TEncoding::Utf16BE;
    text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
  } else {
    // One decode of all the bytes; hasError then tells whether any sequence was invalid, and such
    // a text is decoded again as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    form.encoding = TEncoding::Utf8;
    // Older texts are often in a single-byte encoding.
    if (utf8.hasError()) {
      form.encoding = TEncoding::Cp1252;
      text = TTextFile::decodeCp1252(bytes);
    }
  }
  // The first line end sets the form: "a\r\nb\rc" gives CR LF, "a\rb" gives CR, and a text without
  // one keeps LF.
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  form.lineEnd = end < 0 || text.at(end) == u'\n'                         ? QStringLiteral("\n")
                 : end + 1 < text.size() && text.at(end + 1) == u'\n' ? QStringLiteral("\r\n")
                                                                         : QStringLiteral("\r");
  // CR LF is replaced before a lone CR; the other order would turn each CR LF into two LFs.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QByteArray encodePlain(const QString& text, TPlainForm& form) {
  QString lines = text;
  // LF goes back to the recorded line end before encoding, so a text read with CR LF is written
  // with CR LF.
  if (form.lineEnd != QLatin1String("\n")) lines.replace(u'\n', form.lineEnd);
  QByteArray out;
  switch (form.encoding) {
    case TEncoding::Cp1252:
      if (encodeCp1252(lines, out)) return out;
      // form records the fallback, so the caller sees that the text was written as UTF-8.
      form.encoding = TEncoding::Utf8;
      return lines.toUtf8();
    case TEncoding::Utf8:
      return lines.toUtf8();
    case TEncoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF") + lines.toUtf8();
    case TEncoding::Utf16LE:
      return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE).encode(lines);
    case TEncoding::Utf16BE:
      return QByteArray("\xFE\xFF", 2) + QStringEncoder(QStringEncoder::Utf16BE).encode(lines);
  }
  // Reached only for a value outside the enum.
  return lines.toUtf8();
}

TSaveAnswer askSaveChanges(TPrompter& prompter, const QString& fileName) {
  const QStringList options{QStringLiteral("Yes"), QStringLiteral("Save as.."), QStringLiteral("No"),
                            QStringLiteral("Cancel")};
  // Any index other than 0 to 2 is taken as Cancel.
  const int chosen = prompter.choose(
      QStringLiteral("The following file has changed:\n%1\n\nDo you want to save your changes?").arg(fileName),
      options, 3, QStringLiteral("Save Changes?"));
  switch (chosen) {
    case 0:
      return TSaveAnswer::Save;
    case 1:
      return TSaveAnswer::SaveAs;
    case 2:
      return TSaveAnswer::Discard;
    default:
      return TSaveAnswer::Cancel;
  }
}

bool leaveChangedText(TSaveAnswer answer, bool newDocument, const std::function<bool()>& save,
                      const std::function<bool()>& saveAs) {
  switch (answer) {
    case TSaveAnswer::Cancel:
      return false;
    case TSaveAnswer::Discard:
      return true;
    case TSaveAnswer::SaveAs:
      return saveAs();
    case TSaveAnswer::Save:
      // A new document has no name to save under, so Save goes through Save As; the save's result
      // decides whether to go on.
      return newDocument ? saveAs() : save();
  }
  return false;
}

}  // namespace TEditableText
