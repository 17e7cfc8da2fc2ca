#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

// Reads the further picture formats of formats/TExtraFormats: SGI, Photo-CD,
// Dr. Halo CUT and fax through the image library, each by its own coder
// named here (the library never guesses from the content), within resource
// limits set before its first use; Autodesk, RLA and PSP pictures through
// the readers of this folder. Photoshop files stay with TPsdComposite. Any thread.
namespace TExtraFormatReader {

enum class TOutcome { Read, Failed, NotThisFormat };

struct TResult {
  TOutcome outcome = TOutcome::NotThisFormat;
  QImage image;   // 24-bit, when read
  QString error;  // why not, when failed
};

// The picture in bytes, read as the format its extension names. A file whose
// content does not pass that format's test is NotThisFormat (a fax has no
// test: it is always read as one); an extension of none of these formats too.
TResult read(const QByteArray& bytes, QStringView extension);

// Sets the image library's resource limits; read() calls it before its first
// use, each program may call it at start.
void prepare();

}  // namespace TExtraFormatReader
