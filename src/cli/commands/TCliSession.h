#pragma once

#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <QHash>

#include <memory>

struct TCliContext;

// The open catalog of one command-line command: the user's settings, the
// format registry read from them, and the catalog named by --catalog (else
// the one the program opens). Opening never changes which catalog the
// desktop program opens next.
//
// Main thread; open() reports its failure on stderr and returns false.
class TCliSession {
public:
  explicit TCliSession(TCliContext& context);
  ~TCliSession();

  // Changes a setting of the main key for this command only; the settings
  // file keeps its own value. Call before open().
  void overrideSetting(const QString& name, const QString& value) { mSettings.override(name, value); }

  // Lets open() take a catalog on a server: for the commands that work on one.
  void allowServerCatalogs() { mServerCatalogs = true; }
  // Opens the catalog; with editing, also refuses a read-only catalog (with
  // the catalog's own message).
  [[nodiscard]] bool open(bool editing = false);
  TdmCatalogData& data() { return *mData; }
  const TFormatRegistry& formats() const { return mFormats; }
  // Reads the user's format settings (open() does too), for a command that needs no catalog.
  const TFormatRegistry& readFormats();

  // Resolves a file or folder argument to an absolute path; a server's
  // address stays as it is.
  static QString absolute(const QString& path);
  // A favorites list's name (its file in the favorites folder, ".bkmk" added
  // when it has no favorites extension) or, with a "/", a favorites file's path.
  static QString favoritesFile(const QString& name);

private:
  // The user's settings with a few values changed for this run only.
  class TRunSettings final : public TSettingsStore {
  public:
    explicit TRunSettings(TSettingsStore& base) : mBase(base) {}
    void override(const QString& name, const QString& value) { mOverrides.insert(name, value); }
    bool contains(const QString& group, const QString& name) const override;
    QString readString(const QString& group, const QString& name, const QString& defaultValue) const override;
    void writeString(const QString& group, const QString& name, const QString& value) override;
    void remove(const QString& group, const QString& name) override { mBase.remove(group, name); }
    void removeGroup(const QString& group) override { mBase.removeGroup(group); }
    QStringList names(const QString& group) const override { return mBase.names(group); }
    TStatus sync() override { return mBase.sync(); }

  private:
    TSettingsStore& mBase;
    QHash<QString, QString> mOverrides;
  };

  TCliContext& mContext;
  TFileSettingsStore mFile;
  TRunSettings mSettings{mFile};
  TFormatRegistry mFormats;
  std::unique_ptr<TdmCatalogData> mData;
  bool mServerCatalogs = false;
};
