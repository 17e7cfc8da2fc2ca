#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QByteArrayView>

class QTextDocument;

// Rich text files: a reader and a writer of our own between RTF and a
// QTextDocument. They keep what the text pane's formatting tool bar sets:
// bold, italic, underline, colour, font and size of characters, and the
// alignment of paragraphs. Text outside 7-bit ASCII is read from \uN and
// from \'hh escapes of the document's code page, and written as \uN with a
// "?" for readers that know no Unicode.
//
// Pictures, objects, fields' instructions, headers and other destinations a
// reader may skip are skipped. Any bytes are read without fault: nesting,
// numbers and counts are bounded. Any thread, one document per call.
namespace TRtf {

// Whether the bytes are an RTF document: they begin with "{\rtf".
bool isRtf(QByteArrayView bytes);

// Replaces the document's content with the RTF's. Invalid (and the document
// empty) when the bytes are not RTF.
TStatus read(QByteArrayView bytes, QTextDocument& document);

// The document as RTF (code page 1252, every other character as \uN).
QByteArray write(const QTextDocument& document);

}  // namespace TRtf
