#pragma once

#include "platform/TSettingsStore.h"

#include <QList>

#include <optional>

// The catalog's view of the settings store. Normally every call goes straight
// to the store. While a Hold lives (one scan of thousands of files), values
// read are kept and read again from memory: a switch read once per file
// would otherwise cost more than the file's own entry. Writes, removals and
// the end of the last Hold forget what was kept, so a value written through
// this view is seen at once; one written past it, straight into the store,
// is seen after the run.
//
// Main thread, like the catalog. Fails as the store it wraps.
class TSettingsRunCache final : public TSettingsStore {
public:
  explicit TSettingsRunCache(TSettingsStore& store) : mStore(store) {}

  // Keeps values read for as long as it lives; holds nest.
  class Hold {
  public:
    explicit Hold(TSettingsRunCache& cache) : mCache(cache) { ++mCache.mHolds; }
    ~Hold() {
      if (--mCache.mHolds == 0) mCache.forget();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    TSettingsRunCache& mCache;
  };

  bool contains(const QString& group, const QString& name) const override;
  QString readString(const QString& group, const QString& name, const QString& defaultValue = {}) const override;
  void writeString(const QString& group, const QString& name, const QString& value) override;
  void remove(const QString& group, const QString& name) override;
  void removeGroup(const QString& group) override;
  QStringList names(const QString& group) const override { return mStore.names(group); }
  TStatus sync() override { return mStore.sync(); }

  // Whether a Hold lives, and a number that changes whenever what it kept
  // is forgotten. What a run works out from settings (once, not per file)
  // stays right while both say the same as when it was worked out.
  bool holding() const { return mHolds > 0; }
  quint64 generation() const { return mGeneration; }

private:
  // The kept value of a name; nullopt when the store has none.
  const std::optional<QString>& kept(const QString& group, const QString& name) const;
  void forget() {
    mKept.clear();
    ++mGeneration;
  }

  TSettingsStore& mStore;
  int mHolds = 0;
  quint64 mGeneration = 0;
  struct Kept {
    QString group;
    QString name;
    std::optional<QString> value;
  };
  mutable QList<Kept> mKept;
};
