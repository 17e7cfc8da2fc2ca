#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// Which mount points the system declares and which are mounted right now, so
// that a scan can tell "this folder is gone" from "this folder's disk is not
// there". A folder under a declared mount point that is not mounted (a network
// share in /etc/fstab, a USB disk's folder under /media/USER/LABEL) shows the
// empty folder beneath the mount, or nothing at all; neither says anything
// about the files on that disk.
//
// Declared: the mount points of /etc/fstab (not swap, not "none"), and the
// volume folders of the desktop's removable media (/media/USER/NAME,
// /run/media/USER/NAME, and /media/NAME). Mounted: /proc/self/mountinfo.
//
// A plain value, read once per scan; any thread.
class TMountTable {
public:
  // Reads the running system's tables; a table that cannot be read counts as empty.
  static TMountTable system();
  // Builds the tables from the text of an fstab and a mountinfo file.
  static TMountTable fromText(const QByteArray& fstab, const QByteArray& mountInfo);

  bool isMounted(const QString& mountPoint) const;
  // Whether the disk that holds a folder is missing, and which mount point
  // says so.
  struct Absence {
    enum Kind { Present, UnmountedMountPoint, RemovableVolumeAbsent };
    Kind kind = Present;
    QString mountPoint;
    bool network = false;  // the mount point is a network share (its file system type says so)
  };
  Absence absenceOf(const QString& folder) const;

private:
  static QString unescape(const QByteArray& field);
  static QString clean(const QString& path);

  QStringList mDeclared;
  QSet<QString> mMounted;
  QSet<QString> mNetwork;  // declared mount points of network file systems
};
