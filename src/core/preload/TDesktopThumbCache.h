#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// The thumbnail cache the desktop's file managers share:
// $XDG_CACHE_HOME/thumbnails/normal (128 pixels) and large (256 pixels),
// one PNG per picture named by the MD5 of the picture's file URI, carrying
// the URI and the modification time in seconds in its "Thumb::URI" and
// "Thumb::MTime" text chunks (uncompressed tEXt). A thumbnail whose URI or time does not match
// the picture is stale and never used. Written under a temporary name and
// renamed into place, readable by the owner only (0600; folders 0700).
//
// Functions only; any thread.
namespace TDesktopThumbCache {

enum class TFlavour { Normal, Large };

int edge(TFlavour flavour);
// The smallest flavour that still covers a box of that edge.
TFlavour flavourFor(int boxEdge);
// The cache's folder of a flavour, with a trailing "/".
QString folder(TFlavour flavour);
// The URI the cache names a local file by, escaped as the desktop's file
// managers escape it, so that both name a thumbnail alike.
QByteArray uriOf(const QString& fileName);
QString thumbnailPath(const QString& fileName, TFlavour flavour);

// The current thumbnail of the file, or a null image.
QImage read(const QString& fileName, const QDateTime& modified, TFlavour flavour);
// Stores a thumbnail made from a picture decoded at least to the flavour's
// edge (larger pictures are scaled down to it). False when not written.
bool write(const QString& fileName, const QDateTime& modified, const QImage& picture, TFlavour flavour);
// The standard's marker that this program could not make a thumbnail of
// the file as it is (fail/tallyframe/, the name as for a thumbnail).
QString failurePath(const QString& fileName);
bool writeFailure(const QString& fileName, const QDateTime& modified);

}  // namespace TDesktopThumbCache
