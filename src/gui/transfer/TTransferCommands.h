#pragma once

#include "app/TMainServices.h"
#include "transfer/TEntryTransfer.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class TdmCatalogData;

// "File Information..." (Alt+Enter, File menu) on the context's current
// file (or its selected files when there are several), and the Database menu's "Import and Export..." items:
// "Import Database Entries..." (TDlgImport: entries or a keyword list), "Export Database Entries..."
// (TdlgExport: entries or the keyword list) and "Backup Database to File" (also the start switches
// "/IMPORT:FILE" and "/BACKUP"). The export and the backup write every entry of the catalog.
//
// GUI thread only; commands do nothing without a catalog, and tell the user
// what really happened (nothing written after a cancel or a failure).
class TTransferCommands final : public QObject {
  Q_OBJECT
 public:
  struct THooks {
    // The file to write (save) or read; empty when cancelled. Unset: the file dialogs.
    std::function<QString(bool save)> chooseFile;
  };
  TTransferCommands(const TMainServices& services, QMenu* fileMenu, QMenu* databaseMenu, THooks hooks = {},
                    QObject* parent = nullptr);

  void showFileInformation();
  void exportEntries();
  void importEntries();
  void backup();
  // The start switch "/IMPORT:FILE": the entry import of FILE (the name as
  // given) without the dialog.
  void autoImport(const QString& file);

 private:
  // The advisory note shown before an entry import.
  static constexpr int kImportNote = 17;

  QString chooseFile(bool save);
  QChar delimiter() const;
  void runImport(TdmCatalogData& catalog, const QString& file, const TEntryTransfer::TImportOptions& options);
  void runKeywordImport(TdmCatalogData& catalog, const QString& file,
                        const TEntryTransfer::TImportOptions& options);

  TMainServices mServices;
  THooks mHooks;
  int mLastPage = 0;
};
