// Editing texts in the real window's text pane: plain text saved in its own
// encoding and line ends, rich text formatted and saved as RTF, a text that
// must not be written over shown read-only, a new text given a name before
// it is written, and a changed text never left unasked.
#include "AdvisoryNotes.h"
#include "AttachedWindow.h"
#include "FileDialogAnswer.h"

#include "app/TCommandTable.h"
#include "formats/TRtf.h"
#include "search/TListedFile.h"

#include <QAction>
#include <QFileDialog>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

namespace {

// Each test gets a window attached to a test catalog. The helpers find the text pane by its object
// name and the commands by their ids.
class TextEditTest : public ::testing::Test {
 protected:
  AttachedWindow w;
  TAdvisoryNoteCloser closer;

  QTextBrowser* text() { return w.window.findChild<QTextBrowser*>(QStringLiteral("txtViewer")); }
  void show(const QString& path) {
    w.window.directShow(path, false, false);
    settle();
  }
  bool enabled(const char* id) {
    // States are refreshed before reading, so that edits made since the last refresh show in the
    // action's enabled flag instead of a stale value.
    w.window.commands().updateStates();
    return w.window.commands().action(QString::fromLatin1(id))->isEnabled();
  }
  // run returns whether the command ran, and the tests assert on that.
  bool run(const char* id) { return w.window.commands().run(QString::fromLatin1(id)); }
  // Types at the end of the text, as a user does.
  void typeAtEnd(const QString& words) {
    // Focus first, so that the key clicks reach the pane; the cursor goes to End, so that the
    // words are appended.
    text()->setFocus();
    text()->moveCursor(QTextCursor::End);
    QTest::keyClicks(text(), words);
    settle();
  }
};

TEST_F(TextEditTest, PlainTextIsSavedInItsOwnEncodingAndLineEnds) {
  const QString path = w.dir.file(QStringLiteral("notes.txt"));
  // The text holds a byte above 127 and CRLF line ends. The expected file keeps both unchanged, so
  // re-encoding the text or converting its line ends on save fails here.
  TestFiles::write(path, "caf\xE9 one\r\ntwo\r\n");
  show(path);
  ASSERT_FALSE(text()->isReadOnly());
  EXPECT_FALSE(enabled("actSaveFile")) << "nothing changed yet";
  typeAtEnd(QStringLiteral("three"));
  ASSERT_TRUE(enabled("actSaveFile"));
  ASSERT_TRUE(run("actSaveFile"));
  // The words follow the last CRLF directly, because End puts the cursor after the final line
  // break.
  EXPECT_EQ(TestFiles::read(path), QByteArray("caf\xE9 one\r\ntwo\r\nthree"));
  EXPECT_FALSE(enabled("actSaveFile"));
}

TEST_F(TextEditTest, AChangedTextIsNeverLeftUnasked) {
  QDir().mkpath(w.dir.file(QStringLiteral("texts")));
  const QString first = w.dir.file(QStringLiteral("texts/first.txt"));
  const QString second = w.dir.file(QStringLiteral("texts/second.txt"));
  TestFiles::write(first, "first\n");
  TestFiles::write(second, "second\n");
  // Selecting the folder in the tree fills grdFolderFiles with its two files.
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("texts")));
  settle();
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  ASSERT_TRUE(grid);
  // Makes the row of that name current, as a click does.
  const auto pick = [&](const QString& name) {
    // The row is found by TListedFile::NameRole and not by display text. A name that is missing
    // adds a failure and leaves the current file as it was.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      if (grid->model()->index(row, 0).data(TListedFile::NameRole).toString() == name) {
        grid->setFocus();
        // Making the row current with ClearAndSelect and Rows is what a click does, and that is
        // what triggers the question about the unsaved text.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
        return;
      }
    ADD_FAILURE() << "not listed: " << name.toStdString();
  };
  pick(QStringLiteral("first.txt"));
  ASSERT_EQ(w.window.currentFile(), first);
  typeAtEnd(QStringLiteral("more"));
  // Cancel: the user stays on the changed text.
  w.prompter.expectChoice(QStringLiteral("first.txt"), 3);
  pick(QStringLiteral("second.txt"));
  EXPECT_EQ(w.window.currentFile(), first);
  EXPECT_TRUE(text()->toPlainText().endsWith(QStringLiteral("more")));
  // No: the changes go, the file stays as it was.
  w.prompter.expectChoice(QStringLiteral("first.txt"), 2);
  pick(QStringLiteral("second.txt"));
  EXPECT_EQ(w.window.currentFile(), second);
  EXPECT_EQ(TestFiles::read(first), QByteArray("first\n"));
  // Yes: written before the next file is shown.
  typeAtEnd(QStringLiteral("added"));
  // Choice 0 on the prompt naming second.txt saves it before first.txt is shown.
  w.prompter.expectChoice(QStringLiteral("second.txt"), 0);
  pick(QStringLiteral("first.txt"));
  EXPECT_EQ(w.window.currentFile(), first);
  // The file was "second\n" and the words went after its final newline, so the result is
  // "second\nadded".
  EXPECT_EQ(TestFiles::read(second), QByteArray("second\nadded"));
}

TEST_F(TextEditTest, AWordMadeBoldInRichTextIsSavedAsRtf) {
  const QString path = w.dir.file(QStringLiteral("letter.rtf"));
  TestFiles::write(path, "{\\rtf1\\ansi Dear friend,\\par see you soon}");
  show(path);
  auto* bar = w.window.findChild<QToolBar*>(QStringLiteral("tbrText"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible()) << "the text tool bar comes with rich text";
  QTextCursor cursor = text()->textCursor();
  // Offsets 5 to 11 cover "friend" in "Dear friend,": D is 0, the space is 4, f is 5, and the
  // comma is at 11.
  cursor.setPosition(5);
  cursor.setPosition(11, QTextCursor::KeepAnchor);
  ASSERT_EQ(cursor.selectedText(), QStringLiteral("friend"));
  text()->setTextCursor(cursor);
  w.window.findChild<QAction*>(QStringLiteral("actTextBold"))->trigger();
  settle();
  ASSERT_TRUE(enabled("actSaveFile"));
  ASSERT_TRUE(run("actSaveFile"));
  const QByteArray saved = TestFiles::read(path);
  ASSERT_TRUE(TRtf::isRtf(saved));
  QTextDocument read;
  ASSERT_TRUE(TRtf::read(saved, read).isOk());
  // The \par read back becomes the newline in the plain text.
  EXPECT_EQ(read.toPlainText(), QStringLiteral("Dear friend,\nsee you soon"));
  QTextCursor word(&read);
  // charFormat reports the character before the cursor: position 7 reads index 6, the r in friend,
  // and position 3 reads index 2, the a in Dear.
  word.setPosition(7);
  EXPECT_EQ(word.charFormat().fontWeight(), QFont::Bold);
  word.setPosition(3);
  EXPECT_NE(word.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(TextEditTest, WhatIsNotRichTextUnderARichNameIsShownReadOnly) {
  const QString path = w.dir.file(QStringLiteral("report.rtf"));
  const QByteArray binary("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 word processor bytes", 30);
  // The file is compared byte for byte at the end, so any write, even of unchanged content, fails
  // the test.
  TestFiles::write(path, binary);
  show(path);
  EXPECT_TRUE(text()->isReadOnly());
  // Keys typed into the read-only pane must neither change it nor enable either save command.
  QTest::keyClicks(text(), QStringLiteral("typed"));
  settle();
  EXPECT_FALSE(enabled("actSaveFile"));
  EXPECT_FALSE(enabled("actSaveTextAs"));
  EXPECT_EQ(TestFiles::read(path), binary);
}

TEST_F(TextEditTest, ANewTextIsGivenANameBeforeItIsWritten) {
  ASSERT_TRUE(run("actNewTextDocument"));
  settle();
  EXPECT_FALSE(text()->isReadOnly());
  EXPECT_TRUE(text()->toPlainText().isEmpty());
  // A new text gets a placeholder name until it is saved under a real one.
  EXPECT_TRUE(w.window.currentFile().endsWith(QStringLiteral("/NewTextDocument.txt")));
  QTest::keyClicks(text(), QStringLiteral("a new note"));
  settle();
  const QString name = w.dir.file(QStringLiteral("note.txt"));
  bool asked = false;
  // whenModal runs the callback when the save dialog opens during run below. It records whether
  // that dialog was dlgSaveTextAs, types the chosen name and accepts.
  whenModal([&](QWidget* dialog) {
    asked = dialog->objectName() == QStringLiteral("dlgSaveTextAs");
    typeFileName(static_cast<QFileDialog*>(dialog), name);
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(run("actSaveFile"));
  settle();
  EXPECT_TRUE(asked) << "Save asks for a name first";
  EXPECT_EQ(TestFiles::read(name), QByteArray("a new note"));
  // The placeholder path is rebuilt from the current file's folder (section drops the last path
  // part); it must not exist, which shows the text went only to the chosen name.
  EXPECT_FALSE(QFileInfo::exists(w.window.currentFile().section(u'/', 0, -2) + QStringLiteral("/NewTextDocument.txt")));
}

}  // namespace
