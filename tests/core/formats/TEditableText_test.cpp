/*
 * Tests TEditableText's free functions. kindOf looks at a file's name and bytes and says whether
 * it is edited as plain or rich text or only shown, giving a reason when it is only shown.
 * decodePlain notes the encoding and line end in a TPlainForm, and encodePlain uses that form to
 * rebuild the same bytes. askSaveChanges turns the prompter's choice into an answer, and
 * leaveChangedText then runs the save or save-as callbacks and says whether the text may be left.
 */
#include "formats/TEditableText.h"

#include "TScriptedPrompter.h"

#include <gtest/gtest.h>

using TEditableText::TEncoding;
using TEditableText::TKind;

// Which texts are edited, and which are only shown so that they are never written over.
TEST(TEditableText, WhatIsEditedAndWhatIsShownOnly) {
  // The content decides, not the extension: RTF bytes in "Letter.DOC" are rich text, a .rtf file
  // without an RTF header is shown only, a NUL byte makes data.txt read-only, yet UTF-16 with a
  // byte order mark is plain despite its NUL bytes.
  const struct {
    const char* name;
    QByteArray bytes;
    // True when the bytes are only the start of a larger file; such text is never edited, even
    // when it is plain.
    bool cut;
    TKind kind;
  } cases[] = {
      {"notes.txt", "plain words\n", false, TKind::Plain},
      {"letter.rtf", "{\\rtf1 Dear}", false, TKind::Rich},
      {"Letter.DOC", "{\\rtf1 saved as RTF}", false, TKind::Rich},
      // A word processor's own file: binary, never to be replaced by RTF.
      {"report.doc", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), false, TKind::ReadOnly},
      {"notrtf.rtf", "plain words in a .rtf\n", false, TKind::ReadOnly},
      {"data.txt", QByteArray("ab\0cd", 5), false, TKind::ReadOnly},
      {"wide.txt", QByteArray("\xFF\xFEh\0i\0", 6), false, TKind::Plain},
      {"huge.log", "the first part only", true, TKind::ReadOnly},
      {"empty.txt", "", false, TKind::Plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString reason;
    // A reason is given exactly when the text is shown only, as the next line checks.
    EXPECT_EQ(TEditableText::kindOf(QString::fromLatin1(c.name), c.bytes, c.cut, &reason), c.kind);
    EXPECT_EQ(reason.isEmpty(), c.kind != TKind::ReadOnly);
  }
}

// Plain text goes back to the file in the encoding and with the line ends it came with.
TEST(TEditableText, PlainTextKeepsItsEncodingAndLineEnds) {
  const struct {
    const char* name;
    QByteArray bytes;
    TEncoding encoding;
    // Without any line end in the bytes the form defaults to "\n", and encoding still gives back
    // the original bytes.
    const char* lineEnd;
  } cases[] = {
      {"utf-8 LF", "Grüße\nzwei\n", TEncoding::Utf8, "\n"},
      {"utf-8 CR LF", "one\r\ntwo\r\n", TEncoding::Utf8, "\r\n"},
      {"old Mac CR", "one\rtwo", TEncoding::Utf8, "\r"},
      {"utf-8 with BOM", "\xEF\xBB\xBFwith mark\r\n", TEncoding::Utf8Bom, "\r\n"},
      {"windows-1252", "caf\xE9 \x80\r\n", TEncoding::Cp1252, "\r\n"},
      {"utf-16 LE", QByteArray("\xFF\xFEh\0i\0\r\0\n\0", 10), TEncoding::Utf16LE, "\r\n"},
      {"utf-16 BE", QByteArray("\xFE\xFF\0h\0i\0\n", 8), TEncoding::Utf16BE, "\n"},
      {"no line end", "single", TEncoding::Utf8, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEditableText::TPlainForm form;
    // The returned text uses "\n" only; the original line end lives in the form.
    const QString text = TEditableText::decodePlain(c.bytes, form);
    EXPECT_EQ(form.encoding, c.encoding);
    EXPECT_EQ(form.lineEnd, QLatin1String(c.lineEnd));
    EXPECT_FALSE(text.contains(u'\r'));
    // Exact bytes come back, including any byte order mark.
    EXPECT_EQ(TEditableText::encodePlain(text, form), c.bytes);
  }
}

TEST(TEditableText, TextTheOldEncodingCannotHoldIsWrittenAsUtf8) {
  TEditableText::TPlainForm form;
  // Byte E9 is not valid UTF-8 here, so the text is read as windows-1252.
  const QString text = TEditableText::decodePlain("caf\xE9\n", form);
  ASSERT_EQ(form.encoding, TEncoding::Cp1252);
  // "✓" has no windows-1252 byte, so the whole text is written as UTF-8, with no byte order mark,
  // keeping the "\n" line end.
  EXPECT_EQ(TEditableText::encodePlain(text + QStringLiteral("€ ✓"), form), QByteArray("café\n€ ✓"));
  // encodePlain updates the form itself, so later saves stay in UTF-8.
  EXPECT_EQ(form.encoding, TEncoding::Utf8);
}

// The "Save Changes?" question: each answer and what it does, with saves
// that work, fail or are cancelled.
TEST(TEditableText, SaveQuestionTable) {
  using TEditableText::TSaveAnswer;
  const struct {
    const char* name;
    // Index of the button the scripted prompter picks.
    int option;  // Yes, Save as.., No, Cancel; -1 closes the box
    bool newDocument;
    bool saveWorks;
    bool saveAsWorks;
    bool leaves;
    // Letters appended in the order the callbacks run; empty means neither ran.
    const char* calls;  // s: save, a: save as
  } cases[] = {
      {"yes saves", 0, false, true, true, true, "s"},
      {"yes whose save fails stays", 0, false, false, true, false, "s"},
      {"yes on a new document asks for a name", 0, true, true, true, true, "a"},
      {"yes on a new document, name cancelled, stays", 0, true, true, false, false, "a"},
      {"save as", 1, false, true, true, true, "a"},
      {"save as cancelled stays", 1, false, true, false, false, "a"},
      {"no drops the changes", 2, false, true, true, true, ""},
      {"cancel stays", 3, false, true, true, false, ""},
      {"closing the box stays", -1, false, true, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedPrompter prompter;
    // The question is expected to name the file by its base name, not its full path.
    prompter.expectChoice(QStringLiteral("notes.txt"), c.option);
    const TSaveAnswer answer = TEditableText::askSaveChanges(prompter, QStringLiteral("/home/u/notes.txt"));
    std::string calls;
    // For a new document, Yes runs save-as instead of save; any failed or cancelled save keeps the
    // user in the text.
    const bool leaves = TEditableText::leaveChangedText(
        answer, c.newDocument,
        [&] {
          calls += 's';
          return c.saveWorks;
        },
        [&] {
          calls += 'a';
          return c.saveAsWorks;
        });
    EXPECT_EQ(leaves, c.leaves);
    EXPECT_EQ(calls, c.calls);
  }
}
