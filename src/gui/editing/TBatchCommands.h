#pragma once

#include "app/TMainServices.h"
#include "imaging/TBatchConvert.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QProgressBar;
class TdlgBatchConversion;

// "Batch Conversion..." (Image menu, Ctrl+Shift+B): one recipe applied to
// the files chosen in the list the user sees (a folder, an archive, the
// catalog's files or the favorites). Files kept inside the catalog and
// archive members are converted from private copies. The run shows a
// cancellable progress window; a picture that fails asks whether to skip
// it or stop (stop is the default). At the end it tells what was left out
// and offers to show the output folder in the Folders tab.
//
// GUI thread only.
class TBatchCommands final : public QObject {
  Q_OBJECT
 public:
  struct THooks {
    // The folder shown in the folder tree (for an archive, its folder).
    std::function<QString()> listedFolder;
    // The chosen members of the archive listed, as private copies.
    std::function<QList<TBatchConvert::TSource>()> archiveCopies;
    // Shows a folder in the Folders tab.
    std::function<void(const QString& folder)> showFolder;
    // The lists are read again after a run changed files or entries.
    std::function<void()> reloadLists;
    QProgressBar* gauge = nullptr;
  };
  TBatchCommands(const TMainServices& services, THooks hooks, QObject* parent);
  ~TBatchCommands() override;

  static QString commandId() { return QStringLiteral("actBatchConversion"); }

 private:
  void execute();
  // The dialog until its choices make a run; false when cancelled.
  bool askRecipe(TBatchConvert::TOptions& options);
  // The chosen files as sources; private copies made go into temporaries.
  QList<TBatchConvert::TSource> chosenSources(QStringList& temporaries);
  // What becomes of the catalog entries; false when the user cancelled.
  bool askEntries(TBatchConvert::TOptions& options, int count);
  void tellResult(const TBatchConvert::TReport& report, const QString& folder);

  TMainServices mServices;
  THooks mHooks;
  QPointer<TdlgBatchConversion> mDialog;
};
