#include "output/TOutputCommands.h"

#include "StandalonePage.h"
#include "output/TdlgFileList.h"
#include "output/TdlgHTMLWizard.h"
#include "output/TdlgPrintImage.h"
#include "output/TdlgThumbSheets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The output commands on their own, over a list of three catalogued
// pictures (the second with a description) and a text file; dialogs are
// filled by the test, printing goes to a PDF file.
class OutputCommandsTest : public ::testing::Test {
 protected:
  OutputCommandsTest() {
    for (const char* name : {"b one.png", "a two.png", "c three.png"})
      files.append(listed(h.catalogued(QString::fromLatin1(name))));
    EXPECT_TRUE(
        h.catalog.assignDescriptionToFileid(files[1].fileID, QStringLiteral("<b>two</b> & more"), false));
    const QString text = h.dir.file(QStringLiteral("pics/notes.txt"));
    TestFiles::write(text, "notes");
    TListedFile note;
    note.name = QStringLiteral("notes.txt");
    note.fullName = text;
    files.append(note);
    list = h.addListPage(files);
    h.context.setPage(0);
    TOutputCommands::THooks hooks;
    hooks.describe = [](bool selected) {
      return selected ? QStringLiteral("Selected files from pics") : QStringLiteral("All files in pics");
    };
    hooks.runDialog = [this](QDialog& dialog) {
      dialogs.append(dialog.objectName());
      if (fill) fill(dialog);
      return accept;
    };
    hooks.choosePrinter = [this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      printed.append(printer.docName());
      return true;
    };
    hooks.openPage = [this](const QString& path) { opened.append(path); };
    commands = new TOutputCommands(h.services, &menu, std::move(hooks), &h.window);
  }
  TListedFile listed(const QString& path) {
    TListedFile file;
    file.fullName = path;
    file.name = QFileInfo(path).fileName();
    file.fileID = h.catalog.fullNameToFileID(path);
    return file;
  }
  // How many pages the PDF holds.
  int pdfPages() const {
    const QByteArray bytes = TestFiles::read(pdf);
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"));
  }

  StandalonePage h;
  QList<TListedFile> files;
  QListView* list = nullptr;
  QMenu menu;
  TOutputCommands* commands = nullptr;
  std::function<void(QDialog&)> fill;
  bool accept = true;
  QStringList dialogs;
  QStringList printed;
  QStringList opened;
  QString pdf = h.dir.file(QStringLiteral("printed.pdf"));
};

TEST_F(OutputCommandsTest, CommandsSitInTheMenuAndNeedFiles) {
  QStringList ids;
  for (QAction* action : menu.actions())
    if (!action->isSeparator()) ids << action->objectName();
  EXPECT_EQ(ids, (QStringList{"actWebIndex", "actThumbSheets", "actFilePrint", "actFileList"}));
  EXPECT_EQ(h.commands.action(QStringLiteral("actFilePrint"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+P")));
  // Print needs a current file; the others a list of files.
  h.commands.updateStates();
  EXPECT_TRUE(h.commands.action(QStringLiteral("actWebIndex"))->isEnabled());
  EXPECT_FALSE(h.commands.action(QStringLiteral("actFilePrint"))->isEnabled());
  h.context.setCurrentRow(0);
  h.commands.updateStates();
  EXPECT_TRUE(h.commands.action(QStringLiteral("actFilePrint"))->isEnabled());
  list->setModel(h.filesModel({}));
  h.context.setPage(0);
  h.commands.updateStates();
  EXPECT_FALSE(h.commands.action(QStringLiteral("actWebIndex"))->isEnabled());
  EXPECT_FALSE(h.commands.action(QStringLiteral("actFilePrint"))->isEnabled());
}

// A web index of the chosen files in a new HTML_Index folder, opened when the user says so.
TEST_F(OutputCommandsTest, WebIndexOfTheChosenFiles) {
  StandalonePage::choose(list, {1, 2});
  fill = [this](QDialog& dialog) {
    auto& web = static_cast<TdlgHTMLWizard&>(dialog);
    web.selectedFiles->setChecked(true);
    web.folderEdit->setText(h.dir.file(QStringLiteral("site")));
    web.layout->setCurrentIndex(1);
  };
  h.prompter.expect(QStringLiteral("Would you like to view it now?"), TPrompter::Reply::Yes);
  ASSERT_TRUE(h.commands.run(QStringLiteral("actWebIndex")));
  const QString index = h.dir.file(QStringLiteral("site/HTML_Index/index.html"));
  EXPECT_EQ(opened, QStringList{index});
  const QString html = QString::fromUtf8(TestFiles::read(index));
  EXPECT_TRUE(html.contains(QLatin1String("a_two.png")));
  EXPECT_TRUE(html.contains(QLatin1String("c_three.png")));
  EXPECT_FALSE(html.contains(QLatin1String("b_one.png")));
  EXPECT_TRUE(html.contains(QLatin1String("&lt;b&gt;two&lt;/b&gt; &amp; more")));
  EXPECT_TRUE(html.contains(QLatin1String("<title>Selected files from pics</title>")));
  EXPECT_EQ(h.dialogsOpen, 0);

  // The next run makes a folder of its own.
  h.prompter.expect(QStringLiteral("Would you like to view it now?"), TPrompter::Reply::No);
  ASSERT_TRUE(h.commands.run(QStringLiteral("actWebIndex")));
  EXPECT_TRUE(QFileInfo::exists(h.dir.file(QStringLiteral("site/HTML_Index_2/index.html"))));
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(OutputCommandsTest, ThumbSheetsPrintAndSave) {
  // Printing: three pictures (the text file left out) on one page.
  ASSERT_TRUE(h.commands.run(QStringLiteral("actThumbSheets")));
  EXPECT_EQ(printed, QStringList{QStringLiteral("Thumbnail Sheets")});
  EXPECT_EQ(pdfPages(), 1);

  // Saving: two columns by one row give two JPEG sheets.
  fill = [this](QDialog& dialog) {
    auto& sheets = static_cast<TdlgThumbSheets&>(dialog);
    if (dialog.objectName() != QStringLiteral("dlgThumbSheets")) return;
    sheets.save->setChecked(true);
    sheets.stemEdit->setText(h.dir.file(QStringLiteral("out/Sheet.jpg")));
    sheets.columns->setValue(2);
    sheets.rows->setValue(1);
  };
  QDir().mkpath(h.dir.file(QStringLiteral("out")));
  ASSERT_TRUE(h.commands.run(QStringLiteral("actThumbSheets")));
  EXPECT_EQ(QImage(h.dir.file(QStringLiteral("out/Sheet.jpg"))).size(), QSize(1024, 768));
  EXPECT_TRUE(QFileInfo::exists(h.dir.file(QStringLiteral("out/Sheet_2.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(h.dir.file(QStringLiteral("out/Sheet_3.jpg"))));

  // The preview shows the first sheet in a window of its own.
  dialogs.clear();
  commands->sheetsDialog()->findChild<QPushButton*>(QStringLiteral("btnPreview"))->click();
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("dlgSheetPreview")});

  // With only the text file chosen there is nothing to draw: a message, no job.
  fill = [](QDialog& dialog) { static_cast<TdlgThumbSheets&>(dialog).selectedFiles->setChecked(true); };
  StandalonePage::choose(list, {3});
  printed.clear();
  ASSERT_TRUE(h.commands.run(QStringLiteral("actThumbSheets")));
  EXPECT_TRUE(printed.isEmpty());
  EXPECT_TRUE(h.prompter.messages().last().contains(
      QStringLiteral("There are no files for which to create thumbnails!")));
}

// Print prints the file the context calls current, or the chosen ones, one a page.
TEST_F(OutputCommandsTest, PrintFollowsTheContext) {
  h.context.setCurrentRow(2);
  ASSERT_TRUE(h.commands.run(QStringLiteral("actFilePrint")));
  EXPECT_EQ(printed, QStringList{QStringLiteral("c three.png")});
  EXPECT_EQ(pdfPages(), 1);

  StandalonePage::choose(list, {0, 1, 3});
  fill = [](QDialog& dialog) {
    auto& print = static_cast<TdlgPrintImage&>(dialog);
    print.selected->setChecked(true);
    print.nameAndDescription->setChecked(true);
  };
  ASSERT_TRUE(h.commands.run(QStringLiteral("actFilePrint")));
  EXPECT_EQ(pdfPages(), 3);
}

TEST_F(OutputCommandsTest, FileListSavesTheCheckedFieldsInTheirOrder) {
  const QString csv = h.dir.file(QStringLiteral("list.csv"));
  fill = [&](QDialog& dialog) {
    auto& fileList = static_cast<TdlgFileList&>(dialog);
    fileList.save->setChecked(true);
    fileList.nameEdit->setText(csv);
    fileList.delimiterEdit->clear();
    for (int i = 0; i < fileList.fieldList->count(); ++i)
      fileList.fieldList->item(i)->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
    // "Name" up from the first place goes last.
    fileList.fieldList->setCurrentRow(0);
    fileList.moveField(-1);
  };
  ASSERT_TRUE(h.commands.run(QStringLiteral("actFileList")));
  EXPECT_EQ(
      QString::fromUtf8(TestFiles::read(csv)),
      QStringLiteral(
          "Description,Name\r\n,b one.png\r\n<b>two</b> & more,a two.png\r\n,c three.png\r\n,notes.txt\r\n"));

  // An existing file is replaced only on a yes; "No" writes nothing and leaves the dialog up again.
  int shown = 0;
  fill = [&](QDialog& dialog) {
    auto& fileList = static_cast<TdlgFileList&>(dialog);
    fileList.nameEdit->setText(csv);
    accept = ++shown < 2;
  };
  TestFiles::write(csv, "mine");
  h.prompter.expect(QStringLiteral("already exists"), TPrompter::Reply::No);
  ASSERT_TRUE(h.commands.run(QStringLiteral("actFileList")));
  EXPECT_EQ(TestFiles::read(csv), "mine");
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(QFileInfo::exists(h.dir.file(QStringLiteral("1"))));
}

}  // namespace
