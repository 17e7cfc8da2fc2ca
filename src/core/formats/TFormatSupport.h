#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// What this build can actually show, asked in one place per kind of file so
// that the answers change here when new decoders or panes arrive.
// Any thread.
namespace TFormatSupport {

// True when an image reader of this build decodes files with this extension
// (without its dot, any case).
bool canDecodeImage(QStringView extension);
// True for a camera raw format (without its dot, any case): its files are read
// by the raw decoder, not by content.
bool isCameraRaw(QStringView extension);
// Every extension an image reader decodes, in lower case and sorted.
QStringList imageExtensions();

// The sound and video extensions the media player handles, in lower case, each
// "*.ext;" (the default of the "Supported Multimedia Extensions" field).
QString multimediaExtensions();

// True when the panes that show PDF and web documents exist.
bool canShowDocuments();

// The largest picture decoded: a hostile header may claim any size.
constexpr long long kMaxPicturePixels = 400LL * 1000 * 1000;
// Lets the image readers decode every picture up to kMaxPicturePixels, even
// at 16 bits a channel; by default they refuse anything over 128 MB, which
// is a 33-megapixel photo at 8 bits. Once, at start, before any thread
// decodes.
void allowLargePictures();

}  // namespace TFormatSupport
