/*
 * Checks the mount-table line parser and the live volume lookup. parseMountInfoLine splits one
 * mountinfo line into mount point, device and file system, decoding escaped spaces. volumeOf maps
 * a real folder to the volume holding it.
 */
#include "platform/TVolumes.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(TVolumes, ParsesMountInfoLines) {
  struct Case {
    const char* line;
    bool ok;
    const char* mountPoint;
    const char* device;
    const char* fileSystem;
  };
  // The mount point is the fifth field, with \040 standing for a space. File system and device
  // follow the lone dash. A line without that tail, or with nothing after the dash, is refused.
  const Case cases[] = {
      {"36 35 98:0 / /mnt/my\\040stick rw,noatime master:1 - vfat /dev/sdb1 rw", true, "/mnt/my stick", "/dev/sdb1",
       "vfat"},
      {"40 35 0:44 / /net rw shared:9 - nfs4 server:/export rw,vers=4.2", true, "/net", "server:/export", "nfs4"},
      {"25 1 8:2 / / rw - ext4 /dev/sda2 rw", true, "/", "/dev/sda2", "ext4"},
      {"garbage", false, "", "", ""},
      {"1 2 3:4 / /x rw - ", false, "", "", ""},
  };
  for (const Case& c : cases) {
    QString mountPoint, device, fileSystem, numbers;
    const bool ok = TSystemVolumes::parseMountInfoLine(QString::fromLatin1(c.line), mountPoint, device, fileSystem, numbers);
    EXPECT_EQ(ok, c.ok) << c.line;
    // Outputs are compared only for lines the parser accepts.
    if (!ok) continue;
    EXPECT_EQ(mountPoint, QString::fromLatin1(c.mountPoint));
    EXPECT_EQ(device, QString::fromLatin1(c.device));
    EXPECT_EQ(fileSystem, QString::fromLatin1(c.fileSystem));
  }
  // unescape also decodes the \x hex form: \x20 becomes a space.
  EXPECT_EQ(TSystemVolumes::unescape(QStringLiteral("My\\x20Label")), QStringLiteral("My Label"));
}

TEST(TVolumes, FindsTheVolumeOfARealFolder) {
  const TVolumeInfo info = TVolumes::system().volumeOf(QDir::tempPath());
  EXPECT_TRUE(info.readable);
  // The mount point comes back with a trailing slash, which chopped(1) strips before the prefix
  // test; for the root "/", this leaves an empty prefix that every path starts with.
  EXPECT_TRUE(info.mountPoint.endsWith(u'/'));
  EXPECT_TRUE(QDir::tempPath().startsWith(info.mountPoint.chopped(1)));
}
