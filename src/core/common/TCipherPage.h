#pragma once

#include "TStatus.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

// The on-disk form of a sealed (password-protected) catalog file.
//
// A sealed file starts with a clear header of kHeaderSize bytes: a magic
// text, the page size, the key-derivation settings and salt, and a check
// value that tells whether a key is the right one. The SQLite pages follow,
// page n at kHeaderSize + (n - 1) * pageSize. Each page's last kReserve bytes
// are SQLite's reserved bytes: they hold the page's nonce and tag, and the
// rest of the page is encrypted with XChaCha20-Poly1305, the page number being
// the associated data, so a page copied to another place fails its check.
// Journal and write-ahead-log pages are sealed the same way, with the page
// number their record carries.
//
// Pure functions on buffers; any thread. Everything read from a file is
// checked for size and range before it is used.
namespace TCipherPage {

inline constexpr int kHeaderSize = 4096;
inline constexpr int kNonceSize = 24;
inline constexpr int kTagSize = 16;
inline constexpr int kReserve = kNonceSize + kTagSize;
inline constexpr int kSaltSize = 16;
inline constexpr int kKeySize = 32;

// Argon2id settings a header may ask for: enough to be slow for a guesser,
// bounded so that a hostile header cannot make the program allocate wildly.
inline constexpr std::uint64_t kMinOpsLimit = 1;
inline constexpr std::uint64_t kMaxOpsLimit = 16;
inline constexpr std::uint64_t kMinMemLimit = 8 * 1024;
inline constexpr std::uint64_t kMaxMemLimit = std::uint64_t(1) << 30;

struct Header {
  std::uint32_t pageSize = 0;
  std::uint64_t opsLimit = 0;
  std::uint64_t memLimit = 0;
  std::array<unsigned char, kSaltSize> salt{};
  std::array<unsigned char, kNonceSize> checkNonce{};
  std::array<unsigned char, kTagSize> checkTag{};
};

// True when the bytes begin with a sealed file's magic text.
bool hasMagic(const unsigned char* data, std::size_t size);
// Reads a header; Corrupt when it is not a sealed header or holds values out
// of range (a page size SQLite cannot have, Argon2id settings beyond limits).
TStatus parseHeader(const unsigned char* data, std::size_t size, Header& header);
// The kHeaderSize bytes of a header (the check value as set).
QByteArray headerBytes(const Header& header);
// Sets the check value for a key; verifyCheck() tells whether a key made it.
void makeCheck(Header& header, const unsigned char* key);
bool verifyCheck(const Header& header, const unsigned char* key);

// SQLite's page sizes: powers of two from 512 to 65536.
bool isValidPageSize(std::uint32_t pageSize);
// Encrypts page (pageSize bytes) in place: the first pageSize - kReserve
// bytes become ciphertext and the reserved bytes take a fresh random nonce
// and the tag. pageNumber is the associated data.
void seal(unsigned char* page, std::uint32_t pageSize, std::uint32_t pageNumber, const unsigned char* key);
// Checks and decrypts a sealed page in place, its reserved bytes then zero;
// false (the page untouched) when the page, its number or the key is wrong.
[[nodiscard]] bool open(unsigned char* page, std::uint32_t pageSize, std::uint32_t pageNumber,
                        const unsigned char* key);

// Big-endian 32-bit number, as SQLite writes them in journals and logs.
std::uint32_t readBigEndian32(const unsigned char* data);

}  // namespace TCipherPage
