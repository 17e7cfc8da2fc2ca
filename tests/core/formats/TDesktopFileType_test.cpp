#include "formats/TDesktopFileType.h"

#include "TestFiles.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(TDesktopFileType, NamesFromTheMimeDatabase) {
  TTestDir dir;
  const QString png = dir.file(QStringLiteral("a.png"));
  QImage(4, 4, QImage::Format_RGB32).save(png);
  TDesktopFileType types;
  const QString name = types.GetWindowsTypeString(png);
  EXPECT_FALSE(name.isEmpty());
  EXPECT_NE(name, QLatin1String("PNG File"));
  // The same extension again comes from the cache, even for a file that is gone.
  EXPECT_EQ(types.GetWindowsTypeString(dir.file(QStringLiteral("gone.png"))), name);

  // Missing files and unknown types fall back to the extension.
  EXPECT_EQ(types.GetWindowsTypeString(dir.file(QStringLiteral("missing.jpg"))), QLatin1String("JPG File"));
  const QString unknown = dir.file(QStringLiteral("data.qqzz"));
  TestFiles::write(unknown, QByteArray("\x01\x02\x03\x00\xff", 5));
  EXPECT_EQ(types.GetWindowsTypeString(unknown), QLatin1String("QQZZ File"));
  EXPECT_EQ(types.GetWindowsTypeString(dir.file(QStringLiteral("noext"))), QLatin1String("File"));
}
