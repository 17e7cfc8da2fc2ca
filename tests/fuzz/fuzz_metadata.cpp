// Keywords, description and rating inside pictures: whatever bytes a
// catalogued file holds must be read or refused, never crash; a picture the
// fields were written into must read them back the same.
#include "FuzzTarget.h"

#include "transfer/TMetadataExchange.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("picture"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return 0;
  out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  out.close();
  TMetadataExchange read;
  (void)TMetadataExchange::readInside(file, read);
  TMetadataExchange written;
  written.keywords = {QStringLiteral("Zoë"), QStringLiteral("Oak")};
  written.groups = {QString(), QStringLiteral("Trees")};
  written.description = QStringLiteral("Leaves, \"gold\"");
  written.rating = 3;
  if (!TMetadataExchange::writeInto(file, written)) return 0;
  TMetadataExchange again;
  if (!TMetadataExchange::readInside(file, again) || again.keywords != written.keywords ||
      again.groups != written.groups || again.description != written.description || again.rating != 3)
    __builtin_trap();
  return 0;
}
