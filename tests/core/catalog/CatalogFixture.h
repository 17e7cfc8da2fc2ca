#pragma once

#include "catalog/TCatalogPaths.h"
#include "catalog/TdmCatalogData.h"
#include "platform/TSettingsStore.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

// A catalog data module over a temporary home: its own program, data and
// state folders, settings in memory, scripted questions.
class CatalogFixture : public ::testing::Test {
protected:
  CatalogFixture() {
    paths.programFolder = home.file(QStringLiteral("program/"));
    paths.programData = QStringLiteral(TF_DATA_DIR "/");
    paths.userData = home.file(QStringLiteral("data/"));
    paths.state = home.file(QStringLiteral("state/"));
  }
  TdmCatalogData& data() {
    if (!mData) mData = std::make_unique<TdmCatalogData>(settings, prompter, progress, paths);
    return *mData;
  }
  // Every entry of the open catalog; a failed read fails the test.
  QList<TdmCatalogData::TFileEntry> entries() {
    QList<TdmCatalogData::TFileEntry> list;
    const TStatus status = data().fileEntries(list);
    EXPECT_TRUE(status.isOk()) << status.message().toStdString();
    return list;
  }
  // Ends the module (as at exit) so the next data() starts afresh.
  void restart() { mData.reset(); }
  QString catalogDir(const QString& name = QStringLiteral("cat")) const { return home.file(name + u'/'); }
  // Creates a catalog and leaves it open.
  void create(const QString& name = QStringLiteral("Holiday"), bool examples = false) {
    ASSERT_TRUE(data().createDatabase(catalogDir(), name, examples)) << prompter.messages().join(u'\n').toStdString();
  }

  TTestDir home;
  TCatalogPaths paths;
  TMemorySettingsStore settings;
  TScriptedPrompter prompter;
  TRecordingProgress progress;

private:
  std::unique_ptr<TdmCatalogData> mData;
};
