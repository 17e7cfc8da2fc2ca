/*
 * Hashes and checks catalog read-only passwords with libsodium: hash turns a non-empty password
 * into an Argon2 string, and verify accepts such a string or a clear password from an older
 * catalog. Empty or marker values mean no password, so they never verify. When libsodium cannot
 * start, hashing yields empty and hash checks fail.
 */
#include "TCatalogPassword.h"

#include <sodium.h>

namespace TCatalogPassword {

namespace {

const QString kHashPrefix = QStringLiteral("$argon2");

bool sodiumReady() {
  // A function-local static, so sodium_init runs once, on first use, even across threads.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

bool isNone(const QString& stored) {
  return stored.isEmpty() || stored == QLatin1String(kNoPasswordMarker);
}

bool isHashed(const QString& stored) { return stored.startsWith(kHashPrefix); }

QString hash(const QString& password) {
  if (password.isEmpty() || !sodiumReady()) return {};
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  // Interactive limits: checking a password takes a fraction of a second.
  if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& password) {
  if (isNone(stored) || password.isEmpty()) return false;
  const QByteArray utf8 = password.toUtf8();
  if (!isHashed(stored)) {
    // A password in the clear from an older catalog.
    const QByteArray plain = stored.toUtf8();
    // Lengths are compared first because sodium_memcmp compares a fixed count of bytes.
    return plain.size() == utf8.size() &&
           sodium_memcmp(plain.constData(), utf8.constData(), static_cast<size_t>(utf8.size())) == 0;
  }
  if (!sodiumReady()) return false;
  const QByteArray hashed = stored.toLatin1();
  return crypto_pwhash_str_verify(hashed.constData(), utf8.constData(),
                                  static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace TCatalogPassword
