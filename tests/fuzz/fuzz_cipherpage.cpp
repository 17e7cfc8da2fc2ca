// The clear header of a sealed catalog file and its sealed pages: what a
// damaged or hostile file can present to the sealed-file layer.
#include "FuzzTarget.h"

#include "common/TCipherPage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const unsigned char key[TCipherPage::kKeySize] = {7, 1, 7, 1, 7};
  TCipherPage::Header header;
  std::uint32_t pageSize = 512;
  if (TCipherPage::parseHeader(data, size, header)) {
    (void)TCipherPage::verifyCheck(header, key);
    pageSize = header.pageSize;
    data += std::min<size_t>(size, TCipherPage::kHeaderSize);
    size -= std::min<size_t>(size, TCipherPage::kHeaderSize);
  }
  // What follows is read as pages, each checked with its number.
  std::vector<unsigned char> page(pageSize);
  for (std::uint32_t number = 1; size >= pageSize; ++number, data += pageSize, size -= pageSize) {
    std::memcpy(page.data(), data, pageSize);
    (void)TCipherPage::open(page.data(), pageSize, number, key);
    (void)TCipherPage::readBigEndian32(page.data());
  }
  return 0;
}
