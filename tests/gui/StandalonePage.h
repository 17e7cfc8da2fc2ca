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

#include <QDir>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTabWidget>

#include <gtest/gtest.h>

// What the main window lends a page or command group, made without the
// window: a bare main window as the parent (with a central widget and, when
// named, tabs), a context, a command table, the settings and flags, the
// formats read from the program's data, a scripted prompter and a real
// catalog in a temporary folder (open from the start, or once openCatalog()
// is called). Dialog brackets are counted; the status text is kept.
struct StandalonePage {
  enum class Catalog { Open, Closed };

  TTestDir dir;
  TMemorySettingsStore store;
  TScriptedPrompter prompter;
  TNullProgress progress;
  TdmCatalogData catalog{store, prompter, progress};
  bool catalogOpen = false;
  QMainWindow window;
  QWidget* central = new QWidget(&window);
  QTabWidget* tabs = new QTabWidget(central);
  TMainContext context;
  TCommandTable commands{&window};
  TSettings settings;
  TFormatRegistry formats;
  TMainFlags flags;
  TMainServices services;
  int dialogsOpen = 0;
  int dialogsRun = 0;
  QString status;

  explicit StandalonePage(Catalog open = Catalog::Open, const QStringList& tabNames = {}) {
    window.setCentralWidget(central);
    for (const QString& name : tabNames) tabs->addTab(new QWidget(tabs), name);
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
    services.catalog = [this] { return catalogOpen ? &catalog : nullptr; };
    services.beginDialog = [this] {
      ++dialogsOpen;
      ++dialogsRun;
    };
    services.endDialog = [this] { --dialogsOpen; };
    services.requestNote = [](int, int) {};
    services.statusText = [this](const QString& text) { status = text; };
    if (open == Catalog::Open) openCatalog();
  }

  void openCatalog() {
    // The one-time offer of folder names as keywords was answered before.
    store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_48_Visible"),
                      QStringLiteral("False"));
    ASSERT_TRUE(catalog.createDatabase(dir.file(QStringLiteral("catalog/")), QStringLiteral("Test"), false));
    catalogOpen = true;
  }
  QWidget* page(int tab) const { return tabs->widget(tab); }

  // A picture of its own (no two alike), in pics/.
  QString picture(const QString& name, QSize size = QSize(8, 8)) {
    static int made = 0;
    QImage image(size, QImage::Format_RGB32);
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
    if (catalog.pathToPathID(folder) < 0) (void)catalog.insertpath(folder);
    EXPECT_TRUE(catalog.insertFileIntoDB(file)) << qPrintable(file);
    return file;
  }

  // A model of these files answering the roles every file list answers.
  QStandardItemModel* filesModel(const QList<TListedFile>& files) {
    auto* model = new QStandardItemModel(&window);
    for (const TListedFile& file : files) {
      auto* item = new QStandardItem(file.name);
      item->setData(file.fileID, TListedFile::FileIDRole);
      item->setData(file.fullName, TListedFile::FullNameRole);
      item->setData(file.name, TListedFile::NameRole);
      item->setData(file.storageMethod, TListedFile::StorageMethodRole);
      model->appendRow(item);
    }
    return model;
  }
  // Adds a page whose list shows these files; rowsAreFiles false stands for
  // an archive's members.
  QListView* addListPage(const QList<TListedFile>& files, bool rowsAreFiles = true) {
    auto* view = new QListView(&window);
    view->setModel(filesModel(files));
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
