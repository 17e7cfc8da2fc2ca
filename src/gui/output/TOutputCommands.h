#pragma once

#include "app/TMainServices.h"
#include "output/TOutputFiles.h"

#include <QObject>
#include <functional>

class QDialog;
class QMenu;
class QPrinter;
class TdlgFileList;
class TdlgHTMLWizard;
class TdlgPrintImage;
class TdlgThumbSheets;

// The output commands of the main window: "Create Web Index...", "Print/
// Export Thumbnail Sheets...", "Print..." and "Print/Export File List...",
// each over the list shown and its chosen files as the context has them.
// The dialogs are made on first use and kept. GUI thread only.
class TOutputCommands : public QObject {
  Q_OBJECT
 public:
  struct THooks {
    // "All files in %s" / "Selected files from %s" for the list shown.
    std::function<QString(bool selectedOnly)> describe;
    // Shows a dialog and says whether it was accepted (tests fill the fields).
    std::function<bool(QDialog& dialog)> runDialog;
    // The print dialog; false when the user cancelled.
    std::function<bool(QPrinter& printer)> choosePrinter;
    // Opens a finished page in the desktop's browser.
    std::function<void(const QString& path)> openPage;
  };

  TOutputCommands(const TMainServices& services, QMenu* menu, THooks hooks, QObject* parent = nullptr);
  ~TOutputCommands() override;

  void webIndex();
  void thumbSheets();
  void printFiles();
  void fileList();

  // The save-name check: a name with a folder and an extension, whose file
  // may be written; empty when the user said no.
  static QString checkedSaveName(TPrompter& prompter, const QString& name, const QString& extension);

  // The dialogs, once made.
  TdlgHTMLWizard* webDialog() const { return mWeb; }
  TdlgThumbSheets* sheetsDialog() const { return mSheets; }
  TdlgPrintImage* printDialog() const { return mPrint; }
  TdlgFileList* fileListDialog() const { return mFileList; }

 private:
  // The files of the list shown (or its chosen ones), in list order.
  QList<TOutputItem> files(bool selectedOnly, bool extract) const;
  bool haveFiles() const;
  bool haveSelection() const;

  TMainServices mServices;
  THooks mHooks;
  TdlgHTMLWizard* mWeb = nullptr;
  TdlgThumbSheets* mSheets = nullptr;
  TdlgPrintImage* mPrint = nullptr;
  TdlgFileList* mFileList = nullptr;
};
