#pragma once

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainServices.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

// What the main window lends a page, made by a test without the window: a
// parent widget with a tab widget (one page per tab name), the context, the
// command table, the settings, the formats (PNG pictures) and a scripted
// prompter. The catalog is a real one in a temporary folder, opened by
// openCatalog().
struct PageHarness {
  TTestDir dir;
  TMemorySettingsStore store;
  TScriptedPrompter prompter;
  TNullProgress progress;
  TdmCatalogData catalogData{store, prompter, progress};
  bool catalogOpen = false;
  QWidget window;
  QTabWidget* tabs = new QTabWidget(&window);
  TMainContext context;
  TCommandTable* commands = new TCommandTable(&window);
  TSettings settings;
  TFormatRegistry formats = TestFiles::formats({{VKLType::Image, "*.png;"}});
  TMainFlags flags;
  int dialogDepth = 0;
  TMainServices services;

  explicit PageHarness(const QStringList& tabNames) {
    catalogData.setFormatRegistry(&formats);
    for (const QString& name : tabNames) tabs->addTab(new QWidget(tabs), name);
    services.window = &window;
    services.context = &context;
    services.commands = commands;
    services.settings = &settings;
    services.formats = &formats;
    services.flags = &flags;
    services.prompter = [this]() -> TPrompter& { return prompter; };
    services.catalog = [this] { return catalogOpen ? &catalogData : nullptr; };
    services.beginDialog = [this] { ++dialogDepth; };
    services.endDialog = [this] { --dialogDepth; };
    services.requestNote = [](int, int) {};
    services.statusText = [](const QString&) {};
  }
  QWidget* page(int tab) const { return tabs->widget(tab); }

  void openCatalog() {
    // The one-time offer of folder names as keywords was answered before.
    store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_48_Visible"),
                      QStringLiteral("False"));
    ASSERT_TRUE(
        catalogData.createDatabase(dir.file(QStringLiteral("catalog/")), QStringLiteral("Test"), false));
    catalogOpen = true;
  }
  // A picture of its own (no two alike), in pics/.
  QString picture(const QString& name) {
    static int made = 0;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setText(QStringLiteral("n"), QString::number(++made));
    QDir().mkpath(dir.file(QStringLiteral("pics")));
    const QString path = dir.file(QStringLiteral("pics/") + name);
    EXPECT_TRUE(image.save(path)) << qPrintable(path);
    return path;
  }
  // The picture, entered into the catalog.
  QString catalogued(const QString& name) {
    const QString file = picture(name);
    const QString folder = dir.file(QStringLiteral("pics/"));
    if (catalogData.pathToPathID(folder) < 0) (void)catalogData.insertpath(folder);
    EXPECT_TRUE(catalogData.insertFileIntoDB(file)) << qPrintable(file);
    return file;
  }
};
