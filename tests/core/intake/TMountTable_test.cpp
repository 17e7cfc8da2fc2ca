/*
 * Checks that a table built from fstab text and mountinfo text sorts a folder into present, under
 * an unmounted mount point, or on a removable volume that is not there, and that it reports
 * whether the missing mount is a network one. Anything the tables cannot explain, including text
 * that does not parse, counts as present.
 */
#include "intake/TMountTable.h"

#include <gtest/gtest.h>

namespace {

// The \040 in the fstab text is the octal escape for a space, so this entry's mount point is
// "/mnt/my share". nfs, cifs and the _netdev option mark network mounts; the plain ext4 backup is
// local.
const QByteArray kFstab =
    "# /etc/fstab\n"
    "UUID=1234 / ext4 defaults 0 1\n"
    "UUID=5678 none swap sw 0 0\n"
    "nas:/photos /mnt/nas nfs noauto 0 0\n"
    "nas:/inner /mnt/nas/inner nfs noauto 0 0\n"
    "//srv/share /mnt/my\\040share cifs noauto 0 0\n"
    "UUID=9abc /mnt/backup ext4 noauto 0 2\n"
    "/dev/sdc1 /mnt/iscsi ext4 noauto,_netdev 0 2\n";

// Only the root, /mnt/nas/inner and the USB stick are mounted, and the stick's path again uses
// \040 for its space.
const QByteArray kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "40 22 0:40 / /mnt/nas/inner rw - nfs nas:/inner rw\n"
    "41 22 8:17 / /media/ann/USB\\040STICK rw - vfat /dev/sdb1 rw\n";

}  // namespace

TEST(TMountTable, TellsAbsentDisksFromPresentOnes) {
  const TMountTable table = TMountTable::fromText(kFstab, kMountInfo);
  using A = TMountTable::Absence;
  struct Case {
    const char* folder;
    A::Kind kind;
    const char* mountPoint;
    bool network = false;
  };
  // The home folder falls back to the mounted root. Paths under /media and /run/media that are
  // missing from both tables are taken as removable volumes that are absent.
  const Case cases[] = {
      {"/home/ann/Pictures", A::Present, ""},
      {"/mnt/nas", A::UnmountedMountPoint, "/mnt/nas", true},
      {"/mnt/nas/2023/", A::UnmountedMountPoint, "/mnt/nas", true},
      {"/mnt/nas/inner/x", A::Present, ""},  // the deeper mount is there
      {"/mnt/nasty", A::Present, ""},        // a prefix of a name is not a parent
      {"/mnt/my share/a", A::UnmountedMountPoint, "/mnt/my share", true},
      {"/mnt/backup/2024", A::UnmountedMountPoint, "/mnt/backup", false},  // a local disk
      {"/mnt/iscsi/x", A::UnmountedMountPoint, "/mnt/iscsi", true},
      {"/media/ann/USB STICK/DCIM", A::Present, ""},
      {"/media/ann/CAMERA/DCIM", A::RemovableVolumeAbsent, "/media/ann/CAMERA"},
      {"/run/media/ann/DISC/x", A::RemovableVolumeAbsent, "/run/media/ann/DISC"},
  };
  for (const Case& c : cases) {
    const A absence = table.absenceOf(QString::fromUtf8(c.folder));
    EXPECT_EQ(absence.kind, c.kind) << c.folder;
    EXPECT_EQ(absence.mountPoint, QString::fromUtf8(c.mountPoint)) << c.folder;
    EXPECT_EQ(absence.network, c.network) << c.folder;
  }
  // isMounted takes the decoded path, with a real space.
  EXPECT_TRUE(table.isMounted(QStringLiteral("/media/ann/USB STICK")));
}

TEST(TMountTable, UnreadableTablesMeanNothingIsAbsent) {
  // Neither text holds a usable line, so no folder may be reported absent.
  const TMountTable table = TMountTable::fromText("garbage\n\n#", "x y\n");
  EXPECT_EQ(table.absenceOf(QStringLiteral("/mnt/anything")).kind, TMountTable::Absence::Present);
}
