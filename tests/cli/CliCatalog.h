#pragma once

#include "catalog/TdmCatalogData.h"
#include "platform/TSettingsStore.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

// A new empty catalog in dir, made through the core, for commands to work on.
inline void makeCatalog(const TTestDir& home, const QString& dir) {
  TMemorySettingsStore settings;
  TScriptedPrompter prompter;
  TNullProgress progress;
  TCatalogPaths paths;
  paths.programFolder = home.file(QStringLiteral("program/"));
  paths.programData = QStringLiteral(TF_DATA_DIR "/");
  paths.userData = home.file(QStringLiteral("data/"));
  paths.state = home.file(QStringLiteral("state/"));
  TdmCatalogData data(settings, prompter, progress, paths);
  ASSERT_TRUE(data.createDatabase(dir, QStringLiteral("Cli"), false));
}
