#pragma once

#include "TCipherPage.h"
#include "TStatus.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

// The key of a sealed catalog file, derived from its password with Argon2id
// and the salt of the file's header. The key bytes live in guarded memory
// (sodium_malloc: locked, fenced) and are wiped when the last holder lets go;
// the password itself is never kept.
//
// Immutable after creation; shared between connections and threads.
class TCipherKey {
public:
  struct Params {
    // Argon2id work: about a second on a modest machine, 64 MiB of memory.
    std::uint64_t opsLimit = 2;
    std::uint64_t memLimit = std::uint64_t(64) << 20;
  };

  ~TCipherKey();
  TCipherKey(const TCipherKey&) = delete;
  TCipherKey& operator=(const TCipherKey&) = delete;

  // A key for a new file: a fresh random salt.
  static std::shared_ptr<const TCipherKey> create(const QByteArray& password, Params params, TStatus* status);
  // The key a file's header asks for; Locked when the password is not the
  // file's (or the header is damaged), the file untouched either way.
  static std::shared_ptr<const TCipherKey> unlock(const QByteArray& password, const TCipherPage::Header& header,
                                                  TStatus* status);

  const unsigned char* bytes() const { return mKey; }
  const std::array<unsigned char, TCipherPage::kSaltSize>& salt() const { return mSalt; }
  Params params() const { return mParams; }
  // Whether a file's header was made with this key (same salt, passes the check).
  bool opens(const TCipherPage::Header& header) const;
  // A fresh header for a new file of this key.
  TCipherPage::Header newHeader(std::uint32_t pageSize) const;

private:
  TCipherKey() = default;
  static std::shared_ptr<const TCipherKey> derive(const QByteArray& password,
                                                  const std::array<unsigned char, TCipherPage::kSaltSize>& salt,
                                                  Params params, TStatus* status);

  unsigned char* mKey = nullptr;
  std::array<unsigned char, TCipherPage::kSaltSize> mSalt{};
  Params mParams;
};
