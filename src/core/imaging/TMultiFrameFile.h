#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// One frame of an animation or one page of a multi-page file.
struct TFrame {
  QImage image;
  int delay = 10;  // how long it is shown, in hundredths of a second (GIF only)
};

// Reads and writes every frame of an animated GIF (giflib) or every page of
// a TIFF (libtiff). A GIF's frames are read as whole pictures, each as it
// is seen (the frames before it laid under it as their disposal says), and
// written back as whole frames, each with its own palette (median cut) and
// delay, looping. TIFF pages are read and written as 8-bit RGB(A),
// deflate-compressed. Which of the two a name is, its extension says; a
// name of neither is refused, so a GIF is never written under another
// format's name and no other format under ".gif". Bytes only: the caller
// puts them in place (TPictureSaver). Any thread.
namespace TMultiFrameFile {

enum class TKind { None, Gif, Tiff };

// The kind a file name's extension says (".gif", ".tif", ".tiff", any case).
TKind kindOf(const QString& fileName);

// Every frame of the bytes of a file of that kind; a damaged file or one
// beyond the picture size limit fails with the reason.
TStatus read(const QByteArray& bytes, TKind kind, QList<TFrame>* frames);

// The bytes of a file of that kind holding the frames. Fails without
// frames, with an empty frame, or for TKind::None.
TStatus write(const QList<TFrame>& frames, TKind kind, QByteArray* bytes);

}  // namespace TMultiFrameFile
