#pragma once

#include <QString>

// The read-only password of a catalog as the Info table keeps it (field
// DBRecord): never in the clear, but as a salted, slow hash. Empty or the
// marker "50281937" means there is none; catalogs written by older versions
// may hold a password in the clear, which is still accepted and is hashed at
// the next save.
//
// Functions only; any thread.
namespace TCatalogPassword {

inline constexpr char kNoPasswordMarker[] = "50281937";

// True when the stored value means "no read-only password".
bool isNone(const QString& stored);
// The stored form of a password; empty for an empty password. Empty as well
// when hashing fails (out of memory), so callers check the result.
QString hash(const QString& password);
// Whether the typed password matches the stored value.
bool verify(const QString& stored, const QString& password);
// True when the stored value is a hash (not a password in the clear).
bool isHashed(const QString& stored);

}  // namespace TCatalogPassword
