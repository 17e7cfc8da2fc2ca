/*
 * Turns a password into a 32-byte Argon2id key held in memory from sodium_malloc, shared through a
 * pointer to a const object. create() draws a fresh random salt and unlock() takes the salt and
 * work settings from a file's header; both go through derive(), and unlock() also checks the
 * result against the header's check value. opens() and newHeader() then tie an existing key to
 * headers: one tests a header, the other makes one. Each public path needs the library started
 * first, and sodiumReady() does that once.
 */
#include "TCipherKey.h"

#include <sodium.h>

namespace {

// The function-local static runs sodium_init exactly once, even with several threads calling at
// once, and keeps its result, so a failed start is never tried again.
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Callers may pass a null status when they only need the returned pointer.
void setStatus(TStatus* status, TStatus value) {
  if (status) *status = std::move(value);
}

}  // namespace

TCipherKey::~TCipherKey() { sodium_free(mKey); }

std::shared_ptr<const TCipherKey> TCipherKey::derive(const QByteArray& password,
                                                     const std::array<unsigned char, TCipherPage::kSaltSize>& salt,
                                                     Params params, TStatus* status) {
  // An empty password is refused before the library is started or any memory is taken.
  if (password.isEmpty()) {
    setStatus(status, TStatus::invalid(QStringLiteral("The password is empty")));
    return nullptr;
  }
  if (!sodiumReady()) {
    setStatus(status, TStatus::failed(QStringLiteral("The cryptography library could not start")));
    return nullptr;
  }
  // A plain new is used because the constructor is private and std::make_shared cannot reach it;
  // from here on the destructor frees mKey on every early return.
  std::shared_ptr<TCipherKey> key(new TCipherKey);
  key->mKey = static_cast<unsigned char*>(sodium_malloc(TCipherPage::kKeySize));
  key->mSalt = salt;
  key->mParams = params;
  // A failed allocation and a failed hash give the same message: crypto_pwhash fails mainly when
  // it cannot get the memory that memLimit asks for.
  if (!key->mKey || crypto_pwhash(key->mKey, TCipherPage::kKeySize, password.constData(),
                                  static_cast<unsigned long long>(password.size()), salt.data(), params.opsLimit,
                                  static_cast<size_t>(params.memLimit), crypto_pwhash_ALG_ARGON2ID13) != 0) {
    setStatus(status, TStatus::failed(QStringLiteral("Not enough memory to derive the key from the password")));
    return nullptr;
  }
  setStatus(status, TStatus::ok());
  return key;
}

std::shared_ptr<const TCipherKey> TCipherKey::create(const QByteArray& password, Params params, TStatus* status) {
  if (!sodiumReady()) {
    setStatus(status, TStatus::failed(QStringLiteral("The cryptography library could not start")));
    return nullptr;
  }
  // The salt is the only random input, so two files with the same password still get different
  // keys.
  std::array<unsigned char, TCipherPage::kSaltSize> salt{};
  randombytes_buf(salt.data(), salt.size());
  return derive(password, salt, params, status);
}

std::shared_ptr<const TCipherKey> TCipherKey::unlock(const QByteArray& password, const TCipherPage::Header& header,
                                                     TStatus* status) {
  // Errors from derive() pass through unchanged; only a key that derives but fails the header's
  // check becomes Locked.
  auto key = derive(password, header.salt, {header.opsLimit, header.memLimit}, status);
  if (key && !TCipherPage::verifyCheck(header, key->bytes())) {
    setStatus(status, TStatus::locked(QStringLiteral("The password is not correct")));
    return nullptr;
  }
  return key;
}

bool TCipherKey::opens(const TCipherPage::Header& header) const {
  // sodium_memcmp compares in constant time. Salt and settings are compared before the check is
  // run, and the && stops the costly check as soon as one of them differs.
  return sodium_memcmp(header.salt.data(), mSalt.data(), mSalt.size()) == 0 && header.opsLimit == mParams.opsLimit &&
         header.memLimit == mParams.memLimit && TCipherPage::verifyCheck(header, mKey);
}

// makeCheck draws a new check nonce each time, so two headers made from the same key differ in
// their check bytes, and both pass verifyCheck.
TCipherPage::Header TCipherKey::newHeader(std::uint32_t pageSize) const {
  TCipherPage::Header header;
  header.pageSize = pageSize;
  header.opsLimit = mParams.opsLimit;
  header.memLimit = mParams.memLimit;
  header.salt = mSalt;
  TCipherPage::makeCheck(header, mKey);
  return header;
}
