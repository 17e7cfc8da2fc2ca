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
#include "formats/TFormatSupport.h"
#include "formats/TKnownFormatList.h"
#include "platform/TAppFolders.h"
#include "platform/TSettingsStore.h"

#include <QListView>
#include <QMainWindow>
#include <QStandardItemModel>

#include <gtest/gtest.h>

// What the main window lends a page or command group, made without the
// window: a bare main window as the parent, a context, a command table and
// a real catalog in a temporary folder, the formats read from the
// program's data. Dialog brackets are counted.
struct StandalonePage {
  TTestDir dir;
  TMemorySettingsStore store;
  TScriptedPrompter prompter;
  TNullProgress progress;
  TdmCatalogData catalog{store, prompter, progress};
  QMainWindow window;
  TMainContext context;
  TCommandTable commands{&window};
  TSettings settings;
  TFormatRegistry formats;
  TMainFlags flags;
  TMainServices services;
  int dialogsOpen = 0;
  int dialogsRun = 0;

  StandalonePage() {
    // The one-time offer of folder names as keywords was answered before.
    store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_48_Visible"),
                      QStringLiteral("False"));
    EXPECT_TRUE(catalog.createDatabase(dir.file(QStringLiteral("catalog/")), QStringLiteral("Test"), false));
    TKnownFormatList known;
    EXPECT_TRUE(known.read(TAppFolders::programData() + QStringLiteral("formats.sdl"), prompter,
                           TFormatSupport::multimediaExtensions()));
    formats.GetDefaultSettings(known);
    catalog.setFormatRegistry(&formats);
    services.window = &window;
    services.context = &context;
    services.commands = &commands;
    services.settings = &settings;
    services.formats = &formats;
    services.flags = &flags;
    services.prompter = [this]() -> TPrompter& { return prompter; };
    services.catalog = [this] { return &catalog; };
    services.beginDialog = [this] {
      ++dialogsOpen;
      ++dialogsRun;
    };
    services.endDialog = [this] { --dialogsOpen; };
    services.requestNote = [](int, int) {};
    services.statusText = [](const QString&) {};
  }

  // Adds a page whose list shows these files through the roles every file
  // list answers; rowsAreFiles false stands for an archive's members.
  QListView* addListPage(const QList<TListedFile>& files, bool rowsAreFiles = true) {
    auto* model = new QStandardItemModel(&window);
    for (const TListedFile& file : files) {
      auto* item = new QStandardItem(file.name);
      item->setData(file.fileID, TListedFile::FileIDRole);
      item->setData(file.fullName, TListedFile::FullNameRole);
      item->setData(file.name, TListedFile::NameRole);
      model->appendRow(item);
    }
    auto* view = new QListView(&window);
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    context.addPage(
        {[view]() -> QAbstractItemView* { return view; }, [rowsAreFiles] { return rowsAreFiles; }});
    return view;
  }
  // Chooses these rows of a list (and nothing else).
  static void choose(QListView* view, const QList<int>& rows) {
    view->selectionModel()->clearSelection();
    for (const int row : rows)
      view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
  }
};
