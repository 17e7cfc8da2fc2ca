#pragma once

#include "common/TStatus.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// Where the program keeps its preferences: string values under a main key and
// its sub-keys ("Warning", "Toolbars", "Grid", "Databases"). An empty group
// names the main key. Every value is text; booleans are "True"/"False" (read
// without regard to case, anything else gives the default) and integers are
// decimal text (anything else gives the default).
//
// Names are case-sensitive here; callers take every name from one table so a
// name is always spelled the same way. Used from one thread at a time.
class TSettingsStore {
public:
  virtual ~TSettingsStore() = default;

  virtual bool contains(const QString& group, const QString& name) const = 0;
  virtual QString readString(const QString& group, const QString& name,
                             const QString& defaultValue = {}) const = 0;
  virtual void writeString(const QString& group, const QString& name, const QString& value) = 0;
  virtual void remove(const QString& group, const QString& name) = 0;
  // Removes a group and all it holds; the empty group clears everything.
  virtual void removeGroup(const QString& group) = 0;
  virtual QStringList names(const QString& group) const = 0;
  // Makes written values durable.
  virtual TStatus sync() = 0;

  bool readBool(const QString& group, const QString& name, bool defaultValue) const;
  void writeBool(const QString& group, const QString& name, bool value);
  int readInt(const QString& group, const QString& name, int defaultValue) const;
  void writeInt(const QString& group, const QString& name, int value);

  // The text forms, for callers that read values from elsewhere.
  static bool parseBool(const QString& text, bool defaultValue);
  static int parseInt(const QString& text, int defaultValue);
  static QString boolText(bool value);
};

// The per-user settings file (~/.config/Vexlor/Q8.conf, INI format).
class TFileSettingsStore final : public TSettingsStore {
public:
  // The user's own settings file.
  TFileSettingsStore();
  // A settings file at the given path (tests, portable use).
  explicit TFileSettingsStore(const QString& path);
  ~TFileSettingsStore() override;

  QString fileName() const;

  bool contains(const QString& group, const QString& name) const override;
  QString readString(const QString& group, const QString& name,
                     const QString& defaultValue = {}) const override;
  void writeString(const QString& group, const QString& name, const QString& value) override;
  void remove(const QString& group, const QString& name) override;
  void removeGroup(const QString& group) override;
  QStringList names(const QString& group) const override;
  TStatus sync() override;

private:
  std::unique_ptr<QSettings> mSettings;
};

// Settings held in memory only, for tests.
class TMemorySettingsStore final : public TSettingsStore {
public:
  bool contains(const QString& group, const QString& name) const override;
  QString readString(const QString& group, const QString& name,
                     const QString& defaultValue = {}) const override;
  void writeString(const QString& group, const QString& name, const QString& value) override;
  void remove(const QString& group, const QString& name) override;
  void removeGroup(const QString& group) override;
  QStringList names(const QString& group) const override;
  TStatus sync() override { return TStatus::ok(); }

private:
  QHash<QString, QHash<QString, QString>> mGroups;
};
