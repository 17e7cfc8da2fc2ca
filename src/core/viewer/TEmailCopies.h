#pragma once

#include "common/TStatus.h"

#include <QSize>
#include <QString>

// The JPEG copies of pictures sent by e-mail ("ConvertEmailFiles",
// "ConvertEmailSizeX", "ConvertEmailSizeY"). Each copy is named like its
// picture with ".jpg", in a folder of its own inside the private temporary
// folder, and stays there until the program ends (the folder goes with
// TTempFolder::cleanup()): the mail program may read its attachments long
// after it was started.
namespace TEmailCopies {

struct TOptions {
  int convert = -1;          // -1 never, 0 always, n: files over n KB
  QSize limit{-1, -1};       // the copy fits in it; -1: no limit that way
  int quality = 85;          // JPEG quality
};

// Whether the file is sent as a JPEG copy: a picture this build decodes,
// always or when larger than the option's size.
bool wanted(const QString& file, const TOptions& options);

// The size a picture of that size is reduced to (never enlarged).
QSize reducedSize(const QSize& picture, const QSize& limit);

// Decodes the picture (full size, upright), reduces it and writes the copy;
// copy is its path. The copy's folder is made on the first call of a send
// (folder empty) and given back for the next file of the same send.
TStatus makeCopy(const QString& file, const TOptions& options, QString& folder, QString& copy);

}  // namespace TEmailCopies
