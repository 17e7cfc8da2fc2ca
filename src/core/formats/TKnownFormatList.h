#pragma once

#include "TSdlFile.h"
#include "VKLType.h"

#include <QList>
#include <QString>

class TPrompter;

// One format the program knows about.
struct TFileFormat {
  QString description;  // may be empty
  QString extension;    // "*.jpg", lower case
  VKLType category = VKLType::Unsupported;  // Image .. Common
  bool supported = false;                   // this build can show it
};

// The list of known formats, read from the "formats.sdl" file that ships with
// the program, with its notes and the false-extension list.
//
// A format is supported when this build handles it: images when an image
// reader decodes them, text always, sounds and videos when the flag is "TRUE"
// or the media player's extension list holds them, office and web documents
// when the flag is "TRUE", or "TEST" and the web pane can be created.
//
// Owns the list. Used from one thread at a time. A missing file or a bad entry
// is reported through the prompter; reading never throws.
class TKnownFormatList {
public:
  static constexpr int kMaxFormats = 200;
  // The false extensions used when the file names none.
  static const QString kDefaultFalseExtensions;

  // Reads the file at path: Format1, Format2, ... of [Formats] up to the
  // first "END" value or missing number, at most kMaxFormats. A missing file shows the reinstall message and
  // leaves the list empty; a bad entry asks whether to go on (No stops,
  // Yes skips the entry). multimediaExtensions is the "*.ext;" list of sound
  // and video extensions the player handles. Returns false when the file
  // could not be read or reading was stopped.
  bool read(const QString& path, TPrompter& prompter, const QString& multimediaExtensions);
  // The same on a file already parsed; path names it in messages.
  bool read(const TSdlFile& file, const QString& path, TPrompter& prompter,
            const QString& multimediaExtensions);

  const QList<TFileFormat>& formats() const { return mFormats; }

  // "*.a;*.b;" of the supported formats of a category, in file order.
  QString GetAllSupportedFormats(VKLType category) const;

  // The longer note on a pattern ("*.pdf"); empty when there is none.
  QString formatInfo(const QString& pattern) const;
  // [Other] False_Extensions, or the default when missing or empty.
  QString falseExtensions() const;
  // [Other] Auto_Thumb: document types whose thumbnail the viewer captures.
  QString autoThumb() const { return mAutoThumb; }

  // Reads only the false-extension list of a formats file, silently; the
  // default when the file or the value is missing.
  static QString readFalseExtensions(const QString& path);

private:
  QList<TFileFormat> mFormats;
  QHash<QString, QString> mInfo;
  QString mFalseExtensions;
  QString mAutoThumb;
};
