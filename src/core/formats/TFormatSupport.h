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

}  // namespace TFormatSupport
