#pragma once

#include "catalog/TdmCatalogData.h"
#include "platform/TSettingsStore.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

// Works on the catalog in dir through the core: a new empty one with create.
inline void withCatalog(const TTestDir& home, const QString& dir, bool create,
                        const std::function<void(TdmCatalogData&)>& work = {}) {
  TMemorySettingsStore settings;
  TScriptedPrompter prompter;
  TNullProgress progress;
  TCatalogPaths paths;
  paths.programFolder = home.file(QStringLiteral("program/"));
  paths.programData = QStringLiteral(TF_DATA_DIR "/");
  paths.userData = home.file(QStringLiteral("data/"));
  paths.state = home.file(QStringLiteral("state/"));
  TdmCatalogData data(settings, prompter, progress, paths);
  ASSERT_TRUE(create ? data.createDatabase(dir, QStringLiteral("Cli"), false) : data.openDatabase(dir));
  if (work) work(data);
}

// A new empty catalog in dir, made through the core, for commands to work on.
inline void makeCatalog(const TTestDir& home, const QString& dir) { withCatalog(home, dir, true); }

// While it lives, the command line runs with settings of its own in which
// duplicates are catalogued without the check at insertion (on by default),
// for tests that catalogue copies on purpose to find them afterwards.
class TDuplicatesCatalogued {
public:
  explicit TDuplicatesCatalogued(const TTestDir& home) : mSaved(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.file(QStringLiteral("config-duplicates"))));
    TFileSettingsStore settings;
    settings.writeBool({}, QStringLiteral("CheckCheckSumOnInsert"), false);
    EXPECT_TRUE(settings.sync().isOk());
  }
  ~TDuplicatesCatalogued() { qputenv("XDG_CONFIG_HOME", mSaved); }
  TDuplicatesCatalogued(const TDuplicatesCatalogued&) = delete;
  TDuplicatesCatalogued& operator=(const TDuplicatesCatalogued&) = delete;

private:
  QByteArray mSaved;
};
