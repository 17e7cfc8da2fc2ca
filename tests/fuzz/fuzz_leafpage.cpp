// The leaf pages the repair reads without their tree: a damaged file can
// hold any bytes there, and in the overflow pages its cells point to.
#include "FuzzTarget.h"

#include "catalog/TCatalogLeafScan.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPageSize = 512;
  if (size < kPageSize) return 0;
  // The first page is the leaf; the rest are what its overflow numbers reach.
  const size_t pages = size / kPageSize;
  const QByteArray leaf(reinterpret_cast<const char*>(data), kPageSize);
  const auto reader = [&](std::uint32_t page, QByteArray& bytes) {
    if (page < 1 || page > pages) return false;
    bytes = QByteArray(reinterpret_cast<const char*>(data + (page - 1) * kPageSize), kPageSize);
    return true;
  };
  const size_t usable = kPageSize - (data[size - 1] % 64);
  (void)TCatalogLeafScan::leafCells(leaf, 0, usable, reader, [](qint64, const QByteArray& record) {
    QVariantList values;
    (void)TCatalogLeafScan::decodeRecord(record, values);
  });
  return 0;
}
