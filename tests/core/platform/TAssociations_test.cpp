/*
 * Tests the file-type associations kept in the desktop's MIME application lists. mimeTypesOf turns
 * a file-dialog pattern list into MIME types; setDefault and clear change which types name the
 * program as default, and ownedTypes reads that back. defaultHandlers and applicationName read
 * what the lists and desktop files say. The tests write mimeapps.list, defaults.list and a desktop
 * file in QStandardPaths' writable locations and read them back.
 */
#include "platform/TAssociations.h"

#include "TestFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Path of the user's mimeapps.list in the writable generic config folder.
QString mimeAppsList() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

}  // namespace

TEST(TAssociations, PatternsBecomeMimeTypes) {
  // The result has no duplicates and no entry for zzqqxx, a bare *, *.* or the empty last entry;
  // PNG is found despite its upper-case suffix.
  EXPECT_EQ(TAssociations::mimeTypesOf(QStringLiteral("*.jpg;*.PNG; *.jpeg;*.zzqqxx;*;*.*;")),
            (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("image/png")}));
}

// The program becomes the default through xdg-mime, and goes again only
// where it was the default; what the user chose for other types stays.
TEST(TAssociations, TheProgramIsMadeDefaultAndTakenOutAgain) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(mimeAppsList()).absolutePath()));
  // The user's own default for text/plain must survive both setting and clearing.
  TestFiles::write(mimeAppsList(), "[Default Applications]\ntext/plain=editor.desktop;\n");
  const TStatus set = TAssociations::setDefault({QStringLiteral("image/jpeg"), QStringLiteral("image/png")});
  ASSERT_TRUE(set) << set.message().toStdString();
  QStringList owned = TAssociations::ownedTypes();
  owned.sort();
  EXPECT_EQ(owned, (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("image/png")}));
  // Clearing one type leaves the other owned; clear() with no list then drops every owned type.
  ASSERT_TRUE(TAssociations::clear({QStringLiteral("image/png")}));
  EXPECT_EQ(TAssociations::ownedTypes(), QStringList{QStringLiteral("image/jpeg")});
  ASSERT_TRUE(TAssociations::clear());
  EXPECT_TRUE(TAssociations::ownedTypes().isEmpty());
  EXPECT_TRUE(TestFiles::read(mimeAppsList()).contains("text/plain=editor.desktop;"));
}

// A type's defaults come from the user's list first, then the lists of the
// applications folders; a desktop file gives its application's name.
TEST(TAssociations, DefaultHandlersAndTheirNamesAreRead) {
  const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  ASSERT_TRUE(QDir().mkpath(applications));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(mimeAppsList()).absolutePath()));
  // The user's list names the program first under Default Applications; its Added Associations
  // entry for the same type is not among the defaults.
  TestFiles::write(mimeAppsList(), "[Added Associations]\nimage/png=added.desktop;\n[Default Applications]\n"
                                   "image/png=" + TAssociations::desktopId().toUtf8() + ";viewer.desktop;\n");
  TestFiles::write(applications + QStringLiteral("/defaults.list"),
                   "[Default Applications]\nimage/png=viewer.desktop;other.desktop;\nimage/gif=other.desktop\n");
  TestFiles::write(applications + QStringLiteral("/viewer.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=viewer %f\n"
                   "[Desktop Action New]\nName=New Window\n");
  // Handlers come from the user's list first and then from defaults.list, with viewer.desktop
  // listed once.
  EXPECT_EQ(TAssociations::defaultHandlers(QStringLiteral("image/png")),
            (QStringList{TAssociations::desktopId(), QStringLiteral("viewer.desktop"), QStringLiteral("other.desktop")}));
  // A line without a trailing ; still gives its single handler.
  EXPECT_EQ(TAssociations::defaultHandlers(QStringLiteral("image/gif")), QStringList{QStringLiteral("other.desktop")});
  EXPECT_TRUE(TAssociations::defaultHandlers(QStringLiteral("image/tiff")).isEmpty());
  // Name comes from the Desktop Entry group, not the later action group; an unknown desktop file
  // gives back its own id.
  EXPECT_EQ(TAssociations::applicationName(QStringLiteral("viewer.desktop")), QStringLiteral("Picture Viewer"));
  EXPECT_EQ(TAssociations::applicationName(QStringLiteral("missing.desktop")), QStringLiteral("missing.desktop"));
  // Removed so these files do not affect later tests.
  QFile::remove(applications + QStringLiteral("/defaults.list"));
  QFile::remove(applications + QStringLiteral("/viewer.desktop"));
}
