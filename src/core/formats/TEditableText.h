#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class TPrompter;

// What the text pane may do with a file it shows, and the plain text's own
// form (encoding and line ends), kept when the text is saved again.
namespace TEditableText {

enum class TKind {
  Plain,     // edited and saved as plain text
  Rich,      // edited and saved as RTF
  ReadOnly,  // shown only (see the reason)
};

enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Cp1252 };

struct TPlainForm {
  TEncoding encoding = TEncoding::Utf8;
  QString lineEnd = QStringLiteral("\n");
  bool operator==(const TPlainForm&) const = default;
};

// Whether a name is one of rich text (".rtf" or ".doc", any case).
bool isRichName(const QString& fileName);

// How a file of that name and those bytes is edited. A rich name holds rich
// text only when the bytes are RTF: anything else (a word processor's
// binary document) is shown read-only, so that it is never written over
// with RTF. Bytes with NUL characters are no text to edit; a file read only
// in part (cut) is never saved, as that would drop its end. reason says why
// a file is read-only, in words for the user.
TKind kindOf(const QString& fileName, QByteArrayView bytes, bool cut, QString* reason = nullptr);

// Decodes plain text and tells its form. Line ends (CR LF, CR, LF) become LF.
QString decodePlain(QByteArrayView bytes, TPlainForm& form);

// Encodes text (lines ended by LF) in a form. A text Windows-1252 cannot
// hold is written as UTF-8, and form says so afterwards.
QByteArray encodePlain(const QString& text, TPlainForm& form);

// "Save Changes?" for a changed text: what the user answered.
enum class TSaveAnswer { Save, SaveAs, Discard, Cancel };
TSaveAnswer askSaveChanges(TPrompter& prompter, const QString& fileName);

// What the answer does before another file is shown: true to go on. Save
// writes under the current name (a new document has none yet, so it is
// asked for one); Save As asks for a name; Discard drops the changes. A save
// that fails or is cancelled keeps the user on the text: nothing is lost.
bool leaveChangedText(TSaveAnswer answer, bool newDocument, const std::function<bool()>& save,
                      const std::function<bool()>& saveAs);

}  // namespace TEditableText
