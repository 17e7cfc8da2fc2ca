/*
 * Routes reads straight to the wrapped store, or, while mHolds is above zero, through kept(),
 * which fetches each group and name once. Every write or removal calls forget() before reaching
 * the store.
 */
#include "TSettingsRunCache.h"

// The reference points into mKept, so callers use it before the next append or forget().
const std::optional<QString>& TSettingsRunCache::kept(const QString& group, const QString& name) const {
  // A run reads a dozen names: a short list finds them faster than hashing.
  for (const Kept& entry : mKept)
    if (entry.name == name && entry.group == group) return entry.value;
  std::optional<QString> value;
  // A name present with an empty value is kept as an empty string, not as nullopt.
  if (mStore.contains(group, name)) value = mStore.readString(group, name);
  mKept.append({group, name, std::move(value)});
  return mKept.last().value;
}

bool TSettingsRunCache::contains(const QString& group, const QString& name) const {
  if (mHolds == 0) return mStore.contains(group, name);
  return kept(group, name).has_value();
}

QString TSettingsRunCache::readString(const QString& group, const QString& name, const QString& defaultValue) const {
  if (mHolds == 0) return mStore.readString(group, name, defaultValue);
  const std::optional<QString>& value = kept(group, name);
  return value ? *value : defaultValue;
}

void TSettingsRunCache::writeString(const QString& group, const QString& name, const QString& value) {
  // Forgetting first means a read later in the same Hold fetches the new value from the store.
  forget();
  mStore.writeString(group, name, value);
}

void TSettingsRunCache::remove(const QString& group, const QString& name) {
  forget();
  mStore.remove(group, name);
}

void TSettingsRunCache::removeGroup(const QString& group) {
  forget();
  mStore.removeGroup(group);
}
