/*
 * Adds the four output commands to the given menu and runs each one: it checks that the list has
 * something to work on, shows that command's dialog, gathers the list's files from the context,
 * hands them to the web gallery, thumbnail sheet, print or file-list export code, and reports the
 * outcome through the prompter and the status text. Each dialog is made on its first use, parented
 * to the main window and kept, so choices made in it remain for later runs. Every command first
 * opens a TDialogBracket and calls beginCommand on the prompter. The THooks given to the
 * constructor let tests replace how dialogs are run, how a printer is chosen and how a finished
 * page is opened; any hook left empty gets a default here.
 */
#include "TOutputCommands.h"

#include "TdlgFileList.h"
#include "TdlgHTMLWizard.h"
#include "TdlgPrintImage.h"
#include "TdlgThumbSheets.h"

#include "TGuiProgress.h"
#include "app/TCommandTable.h"
#include "app/TFolderKinds.h"
#include "app/TMainContext.h"
#include "common/TPrompter.h"
#include "output/TFileListExport.h"
#include "output/TThumbSheets.h"
#include "output/TWebGallery.h"
#include "platform/TLauncher.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Brackets a command's dialogs and loops.
class TDialogBracket {
 public:
  // The constructor calls beginDialog and the destructor calls endDialog, so the pair wraps the
  // whole command and endDialog still runs on every early return. Copying is deleted so that each
  // beginDialog is matched by exactly one endDialog.
  explicit TDialogBracket(const TMainServices& services) : mServices(services) { mServices.beginDialog(); }
  ~TDialogBracket() { mServices.endDialog(); }
  TDialogBracket(const TDialogBracket&) = delete;
  TDialogBracket& operator=(const TDialogBracket&) = delete;

 private:
  // This is only a reference, so the bracket must not outlive the services it was given; each
  // command keeps it as a local variable.
  const TMainServices& mServices;
};

}  // namespace

// Hooks left empty get defaults below, except describe; every call site tests describe and falls
// back to an empty heading or title.
TOutputCommands::TOutputCommands(const TMainServices& services, QMenu* menu, THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {
  if (!mHooks.runDialog)
    mHooks.runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  if (!mHooks.choosePrinter)
    mHooks.choosePrinter = [this](QPrinter& printer) {
      QPrintDialog dialog(&printer, mServices.window);
      return dialog.exec() == QDialog::Accepted;
    };
  if (!mHooks.openPage)
    mHooks.openPage = [this](const QString& path) {
      if (const TStatus status = TLauncher::openDocument(path); !status)
        mServices.prompter().error(status.message());
    };
  // This enable test is shared by the web index, thumbnail sheet and file list commands; Print
  // uses its own test, which asks whether the current file is valid.
  const auto files = [this] { return haveFiles(); };
  TCommandTable& commands = *mServices.commands;
  // The four commands follow a separator, in the order they are added here.
  menu->addSeparator();
  menu->addAction(commands.add({QStringLiteral("actWebIndex"),
                                tr("Create &Web Index..."),
                                {},
                                QStringLiteral("text-html"),
                                tr("Turn the files of the list into web pages"),
                                [this] { webIndex(); },
                                files}));
  menu->addAction(commands.add({QStringLiteral("actThumbSheets"),
                                tr("Print/Export &Thumbnail Sheets..."),
                                {},
                                QStringLiteral("view-grid"),
                                tr("Print or save pages of thumbnails"),
                                [this] { thumbSheets(); },
                                files}));
  // Print is the only command with a shortcut (Ctrl+P). It is enabled by a valid current file, so
  // it does not depend on the list's rows being files.
  menu->addAction(
      commands.add({QStringLiteral("actFilePrint"), tr("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                    QStringLiteral("document-print"), tr("Print the current file or the chosen files"),
                    [this] { printFiles(); }, [this] { return mServices.context->currentFile().valid(); }}));
  menu->addAction(commands.add({QStringLiteral("actFileList"),
                                tr("Print/Export File &List..."),
                                {},
                                QStringLiteral("document-export"),
                                tr("Print or save the list of files"),
                                [this] { fileList(); },
                                files}));
}

TOutputCommands::~TOutputCommands() = default;

bool TOutputCommands::haveFiles() const {
  // Both parts are needed: a list whose rows are not files, or an empty list, leaves nothing to
  // output.
  return mServices.context->rowsAreFiles() && mServices.context->rowCount() > 0;
}

bool TOutputCommands::haveSelection() const {
  return mServices.context->selectedCount() > 0;
}

// With selectedOnly the context's selected files are used; otherwise every row is taken in list
// order. Invalid entries are dropped before TOutputFiles builds the items. The web index passes
// its publish choice as extract, sheets and printing pass true, and the file list passes false.
QList<TOutputItem> TOutputCommands::files(bool selectedOnly, bool extract) const {
  const TMainContext& context = *mServices.context;
  QList<TListedFile> listed;
  if (selectedOnly) {
    listed = context.selectedFiles(true);
  } else {
    for (int row = 0; row < context.rowCount(); ++row) listed.append(context.fileAt(row));
  }
  listed.removeIf([](const TListedFile& file) { return !file.valid(); });
  return TOutputFiles::items(listed, mServices.catalog(), *mServices.formats, extract);
}

// The name goes through several steps, and each one can end the check with an empty result. It is
// trimmed and one trailing dot is dropped, and an empty name stops the check without a message. A
// name with no suffix gets the extension, so "list" becomes "list.txt" and "list." becomes
// "list.txt", while "list.csv" is kept. A name without '/' is placed in the working folder only if
// the user answers Yes. The parent folder is then made if needed, and an existing file must be
// confirmed for overwrite.
QString TOutputCommands::checkedSaveName(TPrompter& prompter, const QString& given,
                                         const QString& extension) {
  QString name = given.trimmed();
  if (name.endsWith(u'.')) name.chop(1);
  if (name.isEmpty()) return {};
  if (QFileInfo(name).suffix().isEmpty()) name += extension;
  if (!name.contains(u'/')) {
    const QString folder = TFolderKinds::folder(TFolderKind::Working);
    if (prompter.confirm(
            tr("You have not specified a path for the file, %1.\n\nWould you like to use the current "
               "folder, %2?")
                .arg(name, folder),
            TPrompt::Yes | TPrompt::No | TPrompt::Cancel) != TModalResult::Yes)
      return {};
    // The folder string is used as a plain prefix, exactly as TFolderKinds gives it.
    name = folder + name;
  }
  // QDir::mkpath also returns true when the folder already exists, so only a failure to create it
  // ends the check here.
  if (!QDir().mkpath(QFileInfo(name).absolutePath())) {
    prompter.warning(tr("The folder %1 cannot be made.").arg(QFileInfo(name).absolutePath()));
    return {};
  }
  // For an existing file, only a Yes lets the name through; any other answer returns empty.
  if (QFileInfo::exists(name) &&
      prompter.confirm(
          tr("A file already exists by the name of %1.  Are you sure you want to overwrite it?").arg(name),
          TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) != TModalResult::Yes)
    return {};
  return name;
}

void TOutputCommands::webIndex() {
  TDialogBracket bracket(mServices);
  TPrompter& prompter = mServices.prompter();
  prompter.beginCommand();
  if (!haveFiles()) {
    prompter.information(tr("There are no files to put in a web index."));
    return;
  }
  // The wizard is made only once, so its settings stay between runs; prepare below refreshes the
  // file choice and the default folder each time.
  if (!mWeb) mWeb = new TdlgHTMLWizard(mServices.window);
  mWeb->prepare(haveSelection(), TFolderKinds::folder(TFolderKind::Pictures));
  if (!mHooks.runDialog(*mWeb)) return;
  TWebGallery::TOptions options = mWeb->options();
  // Frames layouts keep an empty heading. Other layouts without a custom heading get the describe
  // text, or an empty string when there is no describe hook.
  if (options.heading.isEmpty() && options.layout != TWebGallery::Layout::Frames)
    options.heading = mHooks.describe ? mHooks.describe(mWeb->selectedOnly()) : QString();
  // When publishing, newIndexFolder works out a folder based on the chosen one. Its empty result
  // is handled the same way as an empty entry in the dialog.
  const QString folder = options.publish ? TWebGallery::newIndexFolder(mWeb->folder()) : mWeb->folder();
  if (mWeb->folder().isEmpty() || folder.isEmpty()) {
    prompter.warning(tr("You have not specified a folder!"));
    return;
  }
  // The progress window lasts until the function returns. It is hidden before any message so that
  // it does not cover the prompt.
  TGuiProgress progress(mServices.window);
  TWebGallery gallery(files(mWeb->selectedOnly(), options.publish), options, prompter, &progress);
  TWebGallery::TResult result;
  const TStatus status = gallery.write(folder, result);
  progress.hide();
  if (!status) {
    // A cancel gives no message; any other failure shows its text.
    if (status.code() != TStatus::Code::Cancelled) prompter.error(status.message());
    return;
  }
  mServices.statusText(tr("%1 files in the web index").arg(result.files));
  // The user is asked before the main page is opened; only Yes passes it to the openPage hook.
  if (prompter.confirm(
          tr("Your HTML index and its files have been saved to: %1\n\nThe main HTML Index page is "
             "located at:\n%2\n\nWould you like to view it now?")
              .arg(folder, result.mainPage),
          TPrompt::Yes | TPrompt::No, {}, tr("Web Index Saved")) == TModalResult::Yes)
    mHooks.openPage(result.mainPage);
}

void TOutputCommands::thumbSheets() {
  TDialogBracket bracket(mServices);
  TPrompter& prompter = mServices.prompter();
  prompter.beginCommand();
  if (!haveFiles()) {
    prompter.information(TThumbSheets::noFilesMessage());
    return;
  }
  if (!mSheets) {
    mSheets = new TdlgThumbSheets(mServices.window);
    // The preview callback is set once, when the dialog is made. On each use it reads the dialog's
    // current choices and builds its own TThumbSheets without a progress window, then shows only
    // the first page.
    mSheets->setPreview([this] {
      TThumbSheets sheets(
          files(mSheets->selectedOnly(), true),
          mSheets->options(mHooks.describe ? mHooks.describe(mSheets->selectedOnly()) : QString()),
          mServices.prompter());
      if (sheets.files().isEmpty()) {
        mServices.prompter().information(TThumbSheets::noFilesMessage());
        return;
      }
      // A printed sheet is previewed on an A4 page's shape at 150 dots per inch.
      const QSize page = mSheets->toPrinter() ? QSize(1240, 1754) : mSheets->pageSize();
      const QImage first = sheets.pageImage(0, page);
      if (first.isNull()) return;
      // The preview is bounded by two thirds of the primary screen's free area; a 1920×1040 area
      // gives a bound of 1267×686.
      const QSize screen = QGuiApplication::primaryScreen()->availableSize() * 66 / 100;
      // boundedTo leaves smaller images at full size, and KeepAspectRatio fits larger ones inside
      // the bound. An A4 page of 1240×1754 against a 1267×686 bound becomes about 485×686.
      const QImage shown =
          first.scaled(first.size().boundedTo(screen), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      QDialog preview(mSheets);
      preview.setObjectName(QStringLiteral("dlgSheetPreview"));
      // The title shows the scale as a whole percentage, so 485 of 1240 pixels shows as 39%;
      // std::max keeps the divisor at least 1.
      preview.setWindowTitle(tr("Preview of First Thumbnail Sheet (Scaled to %1%)")
                                 .arg(qRound(100.0 * shown.width() / std::max(first.width(), 1))));
      auto* layout = new QVBoxLayout(&preview);
      auto* label = new QLabel(&preview);
      label->setPixmap(QPixmap::fromImage(shown));
      layout->addWidget(label);
      mHooks.runDialog(preview);
    });
  }
  mSheets->prepare(haveSelection(),
                   TFolderKinds::folder(TFolderKind::Working) + QStringLiteral("Thumbs.jpg"));
  // The dialog is shown again until the user cancels, chooses the printer, or gives a non-empty
  // file stem. A warning follows each empty stem.
  for (;;) {
    if (!mHooks.runDialog(*mSheets)) return;
    if (mSheets->toPrinter() || !mSheets->stem().isEmpty()) break;
    prompter.warning(tr("You have not specified a file name!"));
  }
  const bool selectedOnly = mSheets->selectedOnly();
  TGuiProgress progress(mServices.window);
  // The files and options are read only after the dialog is accepted, so they match the dialog's
  // final state.
  TThumbSheets sheets(files(selectedOnly, true),
                      mSheets->options(mHooks.describe ? mHooks.describe(selectedOnly) : QString()), prompter,
                      &progress);
  if (sheets.files().isEmpty()) {
    // Nothing left to draw: no empty print job, and the user hears why.
    prompter.information(TThumbSheets::noFilesMessage());
    return;
  }
  TThumbSheets::TResult result;
  TStatus status;
  if (mSheets->toPrinter()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(tr("Thumbnail Sheets"));
    // Cancelling the print dialog ends the command with no message.
    if (!mHooks.choosePrinter(printer)) return;
    status = sheets.paint(printer, result);
  } else {
    const QString stem = mSheets->stem();
    // The suffix is compared without regard to case: "Thumbs.PDF" goes to savePdf, while
    // "Thumbs.jpg" or a stem with no suffix is saved as JPEG pages using the dialog's page size
    // and quality.
    status = QFileInfo(stem).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                 ? sheets.savePdf(stem, result)
                 : sheets.saveJpegs(stem, mSheets->pageSize(), mSheets->quality(), result);
  }
  progress.hide();
  if (!status) {
    // A plain cancel stays silent, but a cancel that carries a message still shows it.
    if (status.code() != TStatus::Code::Cancelled || !status.message().isEmpty())
      prompter.error(status.message());
    return;
  }
  mServices.statusText(tr("%1 thumbnail sheets").arg(result.pages));
}

void TOutputCommands::printFiles() {
  TDialogBracket bracket(mServices);
  TPrompter& prompter = mServices.prompter();
  prompter.beginCommand();
  // The command can still be run when the current file is no longer valid; it then returns without
  // a message.
  if (!mServices.context->currentFile().valid()) return;
  if (!mPrint) mPrint = new TdlgPrintImage(mServices.window);
  // The option to print the chosen files is offered only when more than one file is selected.
  mPrint->prepare(mServices.context->selectedCount() > 1);
  if (!mHooks.runDialog(*mPrint)) return;
  QList<TOutputItem> chosen;
  // Otherwise only the current file is printed. Both paths extract, so the printed items match
  // those of the thumbnail sheets.
  if (mPrint->selectedOnly()) {
    chosen = files(true, true);
  } else {
    chosen = TOutputFiles::items({mServices.context->currentFile()}, mServices.catalog(), *mServices.formats,
                                 true);
  }
  QPrinter printer(QPrinter::HighResolution);
  // One file gives the print job that file's name; more or none gives "Pictures".
  printer.setDocName(chosen.size() == 1 ? chosen.first().name : tr("Pictures"));
  if (!mHooks.choosePrinter(printer)) return;
  TdlgPrintImage::TResult result;
  // A false return means the print failed as a whole; files that could not be printed are reported
  // separately through result.skipped.
  if (!mPrint->print(chosen, printer, result)) {
    prompter.error(tr("An error was encountered while printing."));
    return;
  }
  // When nothing was printed, the skipped names are listed in place of a status count.
  if (result.printed == 0) {
    prompter.information(
        tr("None of the chosen files can be printed: %1").arg(result.skipped.join(QStringLiteral(", "))));
    return;
  }
  // When only some files were printed, the skipped ones are named first, and the count is still
  // shown.
  if (!result.skipped.isEmpty())
    prompter.information(
        tr("These files were not printed: %1").arg(result.skipped.join(QStringLiteral(", "))));
  mServices.statusText(tr("%1 pages printed").arg(result.printed));
}

void TOutputCommands::fileList() {
  TDialogBracket bracket(mServices);
  TPrompter& prompter = mServices.prompter();
  prompter.beginCommand();
  if (!haveFiles()) {
    prompter.information(tr("There are no files for which to create a list!"));
    return;
  }
  if (!mFileList) {
    mFileList = new TdlgFileList(mServices.window);
    // The check is installed once, with the dialog. The OK button runs it before accepting, so a
    // missing field list or file name keeps the dialog open with a warning.
    mFileList->check = [this] {
      if (mFileList->fields().isEmpty()) {
        mServices.prompter().warning(tr("You have not selected any fields to export!"));
        return false;
      }
      if (!mFileList->toPrinter() && mFileList->fileName().trimmed().isEmpty()) {
        mServices.prompter().warning(tr("You have not specified a file name!"));
        return false;
      }
      return true;
    };
  }
  mFileList->prepare(haveSelection(),
                     TFolderKinds::folder(TFolderKind::Working) + QStringLiteral("FileList.csv"));
  QString path;
  // The check is run again after acceptance because runDialog may accept the dialog without going
  // through OK. A failed check or a refused save name shows the dialog again, and only Cancel
  // leaves the loop without output.
  for (;;) {
    if (!mHooks.runDialog(*mFileList)) return;
    if (mFileList->check && !mFileList->check()) continue;
    if (mFileList->toPrinter()) break;
    // ".txt" is added only when the typed name has no suffix; a path stays empty for the printer.
    path = checkedSaveName(mServices.prompter(), mFileList->fileName(), QStringLiteral(".txt"));
    if (!path.isEmpty()) break;
    // After a refused name the field is cleared, so pressing OK straight away fails the file-name
    // check.
    mFileList->nameEdit->clear();
  }
  TFileListExport::TOptions options;
  options.fields = mFileList->fields();
  options.headerRow = mFileList->headerRow();
  options.delimiter = mFileList->delimiter();
  options.title = mHooks.describe ? mHooks.describe(mFileList->selectedOnly()) : QString();
  // Printing always uses the text format; a file's format comes from formatOf on its path.
  options.format = path.isEmpty() ? TFileListExport::Format::Text : TFileListExport::formatOf(path);
  // List entries are not extracted, unlike the other three commands.
  const QList<TOutputItem> items = files(mFileList->selectedOnly(), false);
  TGuiProgress progress(mServices.window);
  if (!path.isEmpty()) {
    const TStatus status = TFileListExport::write(path, items, options, &progress);
    progress.hide();
    // A cancel ends silently and a failure shows its message; only success updates the status text
    // with the count and path.
    if (!status && status.code() != TStatus::Code::Cancelled) prompter.error(status.message());
    if (status) mServices.statusText(tr("%1 files listed in %2").arg(items.size()).arg(path));
    return;
  }
  // For printing, the lines are built before the printer is chosen. A failed or cancelled build
  // ends the command without a message.
  QStringList lines;
  const TStatus status = TFileListExport::lines(items, options, &progress, lines);
  progress.hide();
  if (!status) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(options.title);
  if (!mHooks.choosePrinter(printer)) return;
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  // The printout is plain text: the title, a blank line, then one line for each entry, in a
  // 9-point font.
  document.setPlainText(options.title + QStringLiteral("\n\n") + lines.join(u'\n'));
  document.print(&printer);
}
