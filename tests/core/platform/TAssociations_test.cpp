#include "platform/TAssociations.h"

#include "TestFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QString mimeAppsList() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

}  // namespace

TEST(TAssociations, PatternsBecomeMimeTypes) {
  EXPECT_EQ(TAssociations::mimeTypesOf(QStringLiteral("*.jpg;*.PNG; *.jpeg;*.zzqqxx;*;*.*;")),
            (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("image/png")}));
}

// The program becomes the default through xdg-mime, and goes again only
// where it was the default; what the user chose for other types stays.
TEST(TAssociations, TheProgramIsMadeDefaultAndTakenOutAgain) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(mimeAppsList()).absolutePath()));
  TestFiles::write(mimeAppsList(), "[Default Applications]\ntext/plain=editor.desktop;\n");
  const TStatus set = TAssociations::setDefault({QStringLiteral("image/jpeg"), QStringLiteral("image/png")});
  ASSERT_TRUE(set) << set.message().toStdString();
  QStringList owned = TAssociations::ownedTypes();
  owned.sort();
  EXPECT_EQ(owned, (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("image/png")}));
  ASSERT_TRUE(TAssociations::clear({QStringLiteral("image/png")}));
  EXPECT_EQ(TAssociations::ownedTypes(), QStringList{QStringLiteral("image/jpeg")});
  ASSERT_TRUE(TAssociations::clear());
  EXPECT_TRUE(TAssociations::ownedTypes().isEmpty());
  EXPECT_TRUE(TestFiles::read(mimeAppsList()).contains("text/plain=editor.desktop;"));
}
