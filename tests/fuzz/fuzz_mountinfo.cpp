// The mount table reader: any line must parse or be refused without a
// crash, and a parsed mount point is an absolute path.
#include "platform/TVolumes.h"

#include "FuzzTarget.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QString& line : text.split(u'\n')) {
    QString mountPoint, device, fileSystem, numbers;
    if (TSystemVolumes::parseMountInfoLine(line, mountPoint, device, fileSystem, numbers) &&
        !mountPoint.startsWith(u'/'))
      std::abort();
    (void)TSystemVolumes::unescape(line);
  }
  return 0;
}
