#pragma once

#include <QString>

// The bash completion script and the manual page, both written from the
// command table at build time (tallyframe-cli --write-completion FILE and
// --write-man-page FILE), so they list exactly what the parser accepts.
namespace TCliDocs {

QString bashCompletion();
QString manPage();

}  // namespace TCliDocs
