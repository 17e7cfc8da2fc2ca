#include "AttachedWindow.h"

#include "formats/TFormatRegistry.h"
#include "formats/TdlgChooseFormat.h"
#include "formats/TdlgDefaultFormats.h"
#include "formats/TdlgFormats.h"
#include "storage/TFileStorage.h"
#include "thumbs/TCatalogThumbs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Answers the question after an editor was started once the fake editor has
// written its marker, as a person presses OK after closing the editor.
class TEditingPrompter final : public TPrompter {
 public:
  explicit TEditingPrompter(QString marker) : mMarker(std::move(marker)) {}
  QStringList shown;

 protected:
  Reply show(const TPrompt& prompt) override {
    shown << prompt.text;
    if (!prompt.text.startsWith(QLatin1String("When you have finished editing this image"))) return Reply::Cancel;
    for (int i = 0; i < 1000 && !QFileInfo::exists(mMarker); ++i) QTest::qWait(20);
    return Reply::Ok;
  }
  int showChoice(const QString&, const QString&, const QStringList&, int) override { return -1; }

 private:
  QString mMarker;
};

QAction* fileMenuAction(const TfrmMain& window, const QString& text) {
  for (QMenu* menu : window.menuBar()->findChildren<QMenu*>())
    if (menu->title() == QStringLiteral("&File"))
      for (QAction* item : menu->actions())
        if (item->text() == text) return item;
  return nullptr;
}

}  // namespace

// File > Supported Formats... opens the dialog over the window's registry;
// its OK changes what the window classifies.
TEST(TfrmMainFormats, SupportedFormatsFromTheFileMenuChangesTheRegistry) {
  AttachedWindow w;
  QAction* formats = fileMenuAction(w.window, QStringLiteral("Supported &Formats..."));
  ASSERT_NE(formats, nullptr);
  ASSERT_FALSE(w.window.formats().GetFormatRecordbyVKLType(VKLType::Image).extensions.isEmpty());
  bool seen = false;
  whenModal([&seen](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgFormats*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Supported Formats"));
    EXPECT_GT(dialog->extensionsEdit(VKLType::Image)->text().size(), 10) << "the records are shown";
    dialog->doubleClickList(VKLType::Image)->setCurrentIndex(TFormatRecord::kActionDefaultProgram);
    dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  formats->trigger();
  ASSERT_TRUE(seen);
  EXPECT_EQ(w.window.formats().GetFormatRecordbyVKLType(VKLType::Image).doubleClickAction,
            TFormatRecord::kActionDefaultProgram);
}

// In the simplified interface the same command asks only which kinds of file
// are shown and added; the records are built from that, then the picture
// types' desktop defaults are offered. Cancel keeps everything.
TEST(TfrmMainFormats, SimplifiedInterfaceAsksOnlyWhichKindsAreShownAndAdded) {
  AttachedWindow w;
  w.window.setSimpleUser(true, false);
  QAction* formats = fileMenuAction(w.window, QStringLiteral("Supported &Formats..."));
  ASSERT_NE(formats, nullptr);
  ASSERT_TRUE(formats->isVisible());
  const TFormatRecord before = w.window.formats().GetFormatRecordbyVKLType(VKLType::Video);
  ASSERT_FALSE(before.extensions.isEmpty());

  whenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgDefaultFormats*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->viewedBox(VKLType::Video)->setChecked(false);
    dialog->reject();
  });
  formats->trigger();
  EXPECT_EQ(w.window.formats().GetFormatRecordbyVKLType(VKLType::Video), before) << "Cancel keeps everything";

  // Nothing shown is refused; then films off, pictures shown but not added.
  bool chooserSeen = false;
  std::function<void(QWidget*)> answerChooser = [&](QWidget* modal) {
    if (qobject_cast<TdlgDefaultFormats*>(modal)) {
      whenModal(answerChooser);
      return;
    }
    chooserSeen = qobject_cast<TdlgChooseFormat*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->reject();
  };
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgDefaultFormats*>(modal);
    ASSERT_NE(dialog, nullptr);
    for (VKLType category : {VKLType::Image, VKLType::Text, VKLType::Sound, VKLType::Video, VKLType::Common})
      dialog->viewedBox(category)->setChecked(false);
    EXPECT_FALSE(dialog->applyAndAccept());
    EXPECT_TRUE(w.prompter.shown().join(u'|').contains(QStringLiteral("You have not selected any formats for Q8 to support!")));
    for (VKLType category : {VKLType::Image, VKLType::Text, VKLType::Sound, VKLType::Common})
      dialog->viewedBox(category)->setChecked(true);
    dialog->addedBox(VKLType::Image)->setChecked(false);
    // The picture types' chooser follows OK (once this dialog has gone).
    whenModal(answerChooser);
    EXPECT_TRUE(dialog->applyAndAccept());
  });
  formats->trigger();
  EXPECT_TRUE(chooserSeen);
  EXPECT_TRUE(w.window.formats().GetFormatRecordbyVKLType(VKLType::Video).extensions.isEmpty());
  const TFormatRecord images = w.window.formats().GetFormatRecordbyVKLType(VKLType::Image);
  EXPECT_TRUE(images.extensions.contains(QStringLiteral("*.jpg")));
  EXPECT_EQ(images.defaultStorage, TFormatRecord::kStorageNone);
}

// Open in Editor on a file kept inside the catalog: the editor gets a private
// copy, and once the user says the editing is over the copy's bytes are the
// entry's and its thumbnail is gone.
TEST(TfrmMainFormats, OpenInEditorOfAStoredFileReloadsTheEditedCopy) {
  TTestDir scratch;
  const QString marker = scratch.file(QStringLiteral("edited.log"));
  const QString editor = scratch.file(QStringLiteral("bin/fake-editor"));
  // The editor writes new bytes over the file it is given, then says where.
  TestFiles::program(editor, "printf 'edited bytes' > \"$1\"\nprintf '%s' \"$1\" > '" + marker.toUtf8() + "'\n");
  AttachedWindow w([&editor](TdmCatalogData& catalog) {
    catalog.settings().writeString({}, QStringLiteral("ImageFormat"),
                                        QStringLiteral("*.png;#3#4#0#") + editor);
  });
  const QString original = w.picture(QStringLiteral("kept.png"));
  ASSERT_TRUE(w.catalog.db().execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"),
                                     QFileInfo(original).absolutePath() + u'/'));
  ASSERT_TRUE(w.catalog.db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, VKLFileType, FileSize, "
                                                    "StorageMethod) VALUES ('kept.png', 1, 1, 1, 0)")));
  ASSERT_TRUE(TFileStorage(w.catalog).store(1).isOk());
  ASSERT_TRUE(QFile::remove(original)) << "only the catalog has it now";
  ASSERT_TRUE(TCatalogThumbs(w.catalog).createDBThumb(1, false));

  w.window.findChild<QAction*>(QStringLiteral("actDisplayAllDBFiles"))->trigger();
  settle();
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->model()->rowCount(), 1);
  list->setFocus();
  list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  settle();

  TEditingPrompter editing(marker);
  w.window.setPrompter(editing);
  w.window.findChild<QAction*>(QStringLiteral("actLaunchFile"))->trigger();
  settle();
  ASSERT_TRUE(QFileInfo::exists(marker)) << editing.shown.join(u'\n').toStdString();
  const QString copy = QString::fromUtf8(TestFiles::read(marker));
  EXPECT_NE(copy, original);
  EXPECT_TRUE(copy.startsWith(QDir::tempPath())) << "a copy in the private temporary folder";
  EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy goes once its bytes are back";
  QByteArray stored;
  ASSERT_TRUE(TFileStorage(w.catalog).saveBlobToFile(1, scratch.file(QStringLiteral("back.png"))).isOk());
  EXPECT_EQ(TestFiles::read(scratch.file(QStringLiteral("back.png"))), QByteArray("edited bytes"));
  EXPECT_FALSE(TCatalogThumbs(w.catalog).hasThumb(1));
  w.window.setPrompter(w.prompter);
}
