#include "TSettingsRunCache.h"

const std::optional<QString>& TSettingsRunCache::kept(const QString& group, const QString& name) const {
  QHash<QString, std::optional<QString>>& names = mKept[group];
  auto found = names.constFind(name);
  if (found == names.constEnd()) {
    std::optional<QString> value;
    if (mStore.contains(group, name)) value = mStore.readString(group, name);
    found = names.insert(name, value);
  }
  return *found;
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
  mKept.clear();
  mStore.writeString(group, name, value);
}

void TSettingsRunCache::remove(const QString& group, const QString& name) {
  mKept.clear();
  mStore.remove(group, name);
}

void TSettingsRunCache::removeGroup(const QString& group) {
  mKept.clear();
  mStore.removeGroup(group);
}
