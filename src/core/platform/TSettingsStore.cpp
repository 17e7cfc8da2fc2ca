/*
 * Keeps settings as text under a group and a name, with bool and int helpers that convert through
 * the readString and writeString of a subclass. TFileSettingsStore works on QSettings (the native
 * user store or a given INI file, reached only through sync for errors); TMemorySettingsStore
 * keeps a map of groups to name/value maps.
 */
#include "TSettingsStore.h"

#include <QSettings>

bool TSettingsStore::parseBool(const QString& text, bool defaultValue) {
  // Case-insensitive, so "TRUE" reads as true; any other text, "yes" or "1" included, gives the
  // default.
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  return defaultValue;
}

int TSettingsStore::parseInt(const QString& text, int defaultValue) {
  bool ok = false;
  // Surrounding spaces are ignored and only base 10 is accepted: " 42 " gives 42, while "0x10" or
  // "4.5" gives the default.
  const int value = text.trimmed().toInt(&ok, 10);
  return ok ? value : defaultValue;
}

QString TSettingsStore::boolText(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TSettingsStore::readBool(const QString& group, const QString& name, bool defaultValue) const {
  return parseBool(readString(group, name), defaultValue);
}

void TSettingsStore::writeBool(const QString& group, const QString& name, bool value) {
  writeString(group, name, boolText(value));
}

int TSettingsStore::readInt(const QString& group, const QString& name, int defaultValue) const {
  return parseInt(readString(group, name), defaultValue);
}

void TSettingsStore::writeInt(const QString& group, const QString& name, int value) {
  writeString(group, name, QString::number(value));
}

namespace {

// An empty group is the main key; QSettings keeps it under [General] in the file.
QString keyOf(const QString& group, const QString& name) {
  return group.isEmpty() ? name : group + u'/' + name;
}

}  // namespace

TFileSettingsStore::TFileSettingsStore()
    : mSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Vexlor"), QStringLiteral("Q8"))) {}

TFileSettingsStore::TFileSettingsStore(const QString& path)
    : mSettings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

TFileSettingsStore::~TFileSettingsStore() = default;

QString TFileSettingsStore::fileName() const { return mSettings->fileName(); }

bool TFileSettingsStore::contains(const QString& group, const QString& name) const {
  return mSettings->contains(keyOf(group, name));
}

QString TFileSettingsStore::readString(const QString& group, const QString& name,
                                       const QString& defaultValue) const {
  const QVariant value = mSettings->value(keyOf(group, name));
  if (!value.isValid()) return defaultValue;
  // A value with commas comes back from an INI file as a list; join it again.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1String(", "));
  return value.toString();
}

void TFileSettingsStore::writeString(const QString& group, const QString& name, const QString& value) {
  mSettings->setValue(keyOf(group, name), value);
}

void TFileSettingsStore::remove(const QString& group, const QString& name) {
  mSettings->remove(keyOf(group, name));
}

void TFileSettingsStore::removeGroup(const QString& group) {
  // An empty group means the whole store, so every key is cleared, not just the main ones.
  if (group.isEmpty()) {
    mSettings->clear();
  } else {
    mSettings->remove(group);
  }
}

QStringList TFileSettingsStore::names(const QString& group) const {
  // childKeys gives only the direct names of a group, not those of its subgroups.
  if (group.isEmpty()) return mSettings->childKeys();
  mSettings->beginGroup(group);
  QStringList keys = mSettings->childKeys();
  mSettings->endGroup();
  return keys;
}

TStatus TFileSettingsStore::sync() {
  mSettings->sync();
  // The status is read after sync, so a failed write or a malformed file is reported here rather
  // than when the value was set.
  switch (mSettings->status()) {
    case QSettings::NoError:
      return TStatus::ok();
    case QSettings::AccessError:
      return TStatus::ioError(QStringLiteral("Cannot write the settings file %1").arg(fileName()));
    case QSettings::FormatError:
      return TStatus::corrupt(QStringLiteral("The settings file %1 is malformed").arg(fileName()));
  }
  return TStatus::ok();
}

bool TMemorySettingsStore::contains(const QString& group, const QString& name) const {
  // A missing group reads as an empty map, so this gives false without adding the group.
  return mGroups.value(group).contains(name);
}

QString TMemorySettingsStore::readString(const QString& group, const QString& name,
                                         const QString& defaultValue) const {
  const auto g = mGroups.constFind(group);
  if (g == mGroups.cend()) return defaultValue;
  return g->value(name, defaultValue);
}

void TMemorySettingsStore::writeString(const QString& group, const QString& name, const QString& value) {
  mGroups[group][name] = value;
}

void TMemorySettingsStore::remove(const QString& group, const QString& name) {
  auto g = mGroups.find(group);
  if (g != mGroups.end()) g->remove(name);
}

void TMemorySettingsStore::removeGroup(const QString& group) {
  if (group.isEmpty()) {
    mGroups.clear();
    return;
  }
  // Nested groups go with their parent, as QSettings does: removing "a" removes "a" and "a/b" but
  // keeps "ab".
  const QString prefix = group + u'/';
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    if (it.key() == group || it.key().startsWith(prefix))
      it = mGroups.erase(it);
    else
      ++it;
  }
}

QStringList TMemorySettingsStore::names(const QString& group) const {
  QStringList keys = mGroups.value(group).keys();
  // Sorted so callers get the same order from both stores.
  keys.sort();
  return keys;
}
