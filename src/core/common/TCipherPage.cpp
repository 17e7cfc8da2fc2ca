#include "TCipherPage.h"

#include <sodium.h>

#include <cstring>

namespace TCipherPage {

namespace {

// Header layout (little-endian numbers):
//   0  magic (8)        8  format version (4)   12 page size (4)
//   16 reserved bytes per page (4)              20 key derivation (4)
//   24 Argon2id ops limit (8)                   32 Argon2id memory limit (8)
//   40 salt (16)        56 check nonce (24)     80 check tag (16)
//   96 digest (32)
// The check is an empty message sealed with the key, the bytes before it
// being the associated data: it proves the key and guards the settings.
// The digest (BLAKE2b of the 96 bytes before it) tells a damaged header from
// a wrong password, which the check alone cannot; files written before it
// existed hold zeros there and are read without it.
constexpr unsigned char kMagic[8] = {'T', 'F', 'S', 'E', 'A', 'L', 'E', 'D'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kArgon2id = 1;
constexpr std::size_t kCheckedBytes = 56;
constexpr std::size_t kNonceAt = 56;
constexpr std::size_t kTagAt = 80;
constexpr std::size_t kDigestAt = 96;
constexpr std::size_t kDigestSize = 32;

void headerDigest(const unsigned char* header, unsigned char out[kDigestSize]) {
  crypto_generichash(out, kDigestSize, header, kDigestAt, nullptr, 0);
}

// False when the header carries a digest that its bytes do not match.
bool digestMatches(const unsigned char* header) {
  static constexpr unsigned char kNone[kDigestSize] = {};
  if (std::memcmp(header + kDigestAt, kNone, kDigestSize) == 0) return true;
  unsigned char digest[kDigestSize];
  headerDigest(header, digest);
  return std::memcmp(header + kDigestAt, digest, kDigestSize) == 0;
}

std::uint32_t read32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t read64(const unsigned char* p) { return std::uint64_t(read32(p)) | std::uint64_t(read32(p + 4)) << 32; }

void write32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void write64(unsigned char* p, std::uint64_t v) {
  write32(p, static_cast<std::uint32_t>(v));
  write32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

void pageNumberBytes(std::uint32_t pageNumber, unsigned char out[4]) { write32(out, pageNumber); }

}  // namespace

bool hasMagic(const unsigned char* data, std::size_t size) {
  return size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

bool isValidPageSize(std::uint32_t pageSize) {
  return pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
}

TStatus parseHeader(const unsigned char* data, std::size_t size, Header& header) {
  if (size < kDigestAt + kDigestSize || !hasMagic(data, size))
    return TStatus::corrupt(QStringLiteral("The file has no password header"));
  if (read32(data + 8) != kVersion || read32(data + 20) != kArgon2id)
    return TStatus::invalid(QStringLiteral("The file was protected by a newer version of the program"));
  if (!digestMatches(data)) return TStatus::corrupt(QStringLiteral("The file's password header is damaged"));
  Header h;
  h.pageSize = read32(data + 12);
  h.opsLimit = read64(data + 24);
  h.memLimit = read64(data + 32);
  if (!isValidPageSize(h.pageSize) || read32(data + 16) != kReserve || h.opsLimit < kMinOpsLimit ||
      h.opsLimit > kMaxOpsLimit || h.memLimit < kMinMemLimit || h.memLimit > kMaxMemLimit)
    return TStatus::corrupt(QStringLiteral("The file's password header is damaged"));
  std::memcpy(h.salt.data(), data + 40, kSaltSize);
  std::memcpy(h.checkNonce.data(), data + kNonceAt, kNonceSize);
  std::memcpy(h.checkTag.data(), data + kTagAt, kTagSize);
  header = h;
  return TStatus::ok();
}

QByteArray headerBytes(const Header& header) {
  QByteArray bytes(kHeaderSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  std::memcpy(p, kMagic, sizeof kMagic);
  write32(p + 8, kVersion);
  write32(p + 12, header.pageSize);
  write32(p + 16, kReserve);
  write32(p + 20, kArgon2id);
  write64(p + 24, header.opsLimit);
  write64(p + 32, header.memLimit);
  std::memcpy(p + 40, header.salt.data(), kSaltSize);
  std::memcpy(p + kNonceAt, header.checkNonce.data(), kNonceSize);
  std::memcpy(p + kTagAt, header.checkTag.data(), kTagSize);
  headerDigest(p, p + kDigestAt);
  return bytes;
}

void makeCheck(Header& header, const unsigned char* key) {
  randombytes_buf(header.checkNonce.data(), kNonceSize);
  const QByteArray bytes = headerBytes(header);
  unsigned long long tagSize = 0;
  unsigned char empty[1] = {0};  // the check seals no message
  crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
      empty, header.checkTag.data(), &tagSize, empty, 0, reinterpret_cast<const unsigned char*>(bytes.constData()),
      kCheckedBytes, nullptr, header.checkNonce.data(), key);
}

bool verifyCheck(const Header& header, const unsigned char* key) {
  const QByteArray bytes = headerBytes(header);
  unsigned char empty[1] = {0};
  return crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
             empty, nullptr, empty, 0, header.checkTag.data(),
             reinterpret_cast<const unsigned char*>(bytes.constData()), kCheckedBytes, header.checkNonce.data(),
             key) == 0;
}

void seal(unsigned char* page, std::uint32_t pageSize, std::uint32_t pageNumber, const unsigned char* key) {
  const std::size_t body = pageSize - kReserve;
  unsigned char* nonce = page + body;
  unsigned char* tag = nonce + kNonceSize;
  unsigned char ad[4];
  pageNumberBytes(pageNumber, ad);
  randombytes_buf(nonce, kNonceSize);
  unsigned long long tagSize = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt_detached(page, tag, &tagSize, page, body, ad, sizeof ad, nullptr, nonce,
                                                      key);
}

bool open(unsigned char* page, std::uint32_t pageSize, std::uint32_t pageNumber, const unsigned char* key) {
  if (!isValidPageSize(pageSize)) return false;
  const std::size_t body = pageSize - kReserve;
  const unsigned char* nonce = page + body;
  const unsigned char* tag = nonce + kNonceSize;
  unsigned char ad[4];
  pageNumberBytes(pageNumber, ad);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(page, nullptr, page, body, tag, ad, sizeof ad, nonce, key) != 0)
    return false;
  // SQLite never sees a nonce or a tag: its page buffers always hold zeros
  // there, so the checksums it computes over whole pages (in the log) come
  // out the same when a page is written and when it is read back.
  sodium_memzero(page + body, kReserve);
  return true;
}

std::uint32_t readBigEndian32(const unsigned char* data) {
  return std::uint32_t(data[0]) << 24 | std::uint32_t(data[1]) << 16 | std::uint32_t(data[2]) << 8 |
         std::uint32_t(data[3]);
}

}  // namespace TCipherPage
