#pragma once

#include <QString>

// What the system says about the volume (mounted file system) that holds a
// folder.
struct TVolumeInfo {
  bool readable = false;  // the volume could be found
  QString mountPoint;     // with a trailing "/"
  QString device;         // "/dev/sdb1", "server:/share", ...
  QString fileSystem;     // "ext4", "vfat", "nfs4", "fuse.sshfs", ...
  QString uuid;           // file-system UUID, empty when it has none
  QString label;          // file-system label, possibly empty
  bool removable = false; // USB sticks, memory cards, optical discs
  bool optical = false;   // CD, DVD, Blu-ray
  bool network = false;   // nfs, cifs, sshfs and other network file systems
};

// Which volume holds a folder. The catalog tells the same path on two
// removable volumes apart by the volume's identity.
//
// Any thread; lookups fail softly (readable = false).
class TVolumes {
public:
  virtual ~TVolumes() = default;
  virtual TVolumeInfo volumeOf(const QString& folder) const = 0;

  // The running system's volumes: /proc/self/mountinfo, /dev/disk/by-uuid and
  // by-label, and the "removable" flag of the block device in sysfs.
  static const TVolumes& system();
};

// The system's volume table, read afresh on every lookup (mounts come and go).
class TSystemVolumes final : public TVolumes {
public:
  TVolumeInfo volumeOf(const QString& folder) const override;

  // Parses one line of /proc/self/mountinfo into mount point, device, file
  // system and "major:minor"; false for a malformed line.
  static bool parseMountInfoLine(const QString& line, QString& mountPoint, QString& device,
                                 QString& fileSystem, QString& majorMinor);
  // Undoes the octal escapes (\040 for a space) of mount tables and
  // /dev/disk names (\x20).
  static QString unescape(const QString& text);
};
