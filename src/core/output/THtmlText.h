#pragma once

#include <QString>

// Text written into the pages the program makes: every name, description and
// title goes through escape(), every address through one of the URL forms, so
// nothing a user typed or a file is called can become markup.
//
// Functions only; any thread.
namespace THtmlText {
// &, <, >, " and ' as character references: safe in text and in quoted attributes.
QString escape(const QString& text);
// The same, with line breaks as <br>.
QString escapeLines(const QString& text);
// A relative link to a file in the same folder: the name percent-encoded as
// UTF-8 (only letters, digits and "-._~" stay as they are), case kept.
QString relativeUrl(const QString& name);
// A file:/// address of a full path, each folder and name percent-encoded.
QString fileUrl(const QString& path);
}  // namespace THtmlText
