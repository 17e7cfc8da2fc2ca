/*
 * Finds the mounted volume that holds a folder. volumeOf resolves the folder to a path ending in
 * "/" and scans /proc/self/mountinfo with parseMountInfoLine, keeping the longest mount point that
 * is a prefix of it. For a file system not in the network list, it then matches the device against
 * the /dev/disk/by-uuid and by-label links and reads the sysfs "removable" flag. Nothing is cached
 * between calls, and system() hands out one shared static instance.
 */
#include "TVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Compared exactly with the file-system type field of mountinfo, so a subtype must be listed in
// full, as "fuse.sshfs" is.
const QSet<QString>& networkFileSystems() {
  static const QSet<QString> kinds = {
      QStringLiteral("nfs"),        QStringLiteral("nfs4"),  QStringLiteral("cifs"),
      QStringLiteral("smb3"),       QStringLiteral("smbfs"), QStringLiteral("sshfs"),
      QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),    QStringLiteral("afs"),
      QStringLiteral("ncpfs"),      QStringLiteral("fuse.rclone"), QStringLiteral("davfs"),
      QStringLiteral("fuse.davfs2")};
  return kinds;
}

// The name under /dev/disk/<kind>/ whose link resolves to the device.
QString diskName(const QString& kind, const QString& device) {
  // Sources such as "server:/share" or "tmpfs" are not under /dev and get no identity.
  if (!device.startsWith(QLatin1String("/dev/"))) return {};
  const QString target = QFileInfo(device).canonicalFilePath();
  if (target.isEmpty()) return {};
  QDir dir(QStringLiteral("/dev/disk/") + kind);
  const QStringList names = dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
  for (const QString& name : names)
    if (QFileInfo(dir.filePath(name)).canonicalFilePath() == target) return TSystemVolumes::unescape(name);
  return {};
}

// The block device's "removable" flag; a partition takes its disk's.
bool removableDevice(const QString& majorMinor, bool& optical) {
  // The sysfs link of a partition resolves inside its disk's folder, so the parent is tried when
  // the first folder has no readable flag; the first flag that can be read decides.
  const QString sysPath = QFileInfo(QStringLiteral("/sys/dev/block/") + majorMinor).canonicalFilePath();
  if (sysPath.isEmpty()) return false;
  for (const QString& dir : {sysPath, QFileInfo(sysPath).path()}) {
    QFile flag(dir + QStringLiteral("/removable"));
    if (!flag.open(QIODevice::ReadOnly)) continue;
    const bool removable = flag.readAll().trimmed() == "1";
    optical = QFileInfo(dir).fileName().startsWith(QLatin1String("sr"));
    return removable || optical;
  }
  return false;
}

}  // namespace

const TVolumes& TVolumes::system() {
  static const TSystemVolumes volumes;
  return volumes;
}

QString TSystemVolumes::unescape(const QString& text) {
  QString out;
  out.reserve(text.size());
  // Hex is tried first so that "\x20" is not read as octal: for "\x20", "20" gives 32 and i skips
  // to the end. "\040" gives octal 40, which is also 32, a space. A backslash not followed by a
  // valid code is copied as it is.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 3 < text.size() && text[i + 1] == u'x') {
      bool ok = false;
      const int code = text.mid(i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out += QChar(code);
        i += 3;
        continue;
      }
    }
    if (text[i] == u'\\' && i + 3 < text.size()) {
      bool ok = false;
      const int code = text.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += QChar(code);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool TSystemVolumes::parseMountInfoLine(const QString& line, QString& mountPoint, QString& device,
                                        QString& fileSystem, QString& majorMinor) {
  // id parent major:minor root mount-point options [optional...] - fstype source super-options
  const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
  const qsizetype separator = fields.indexOf(QStringLiteral("-"));
  // indexOf gives -1 when there is no "-", which fails here. A separator at index 6 or later
  // leaves the six fixed fields before it, and separator + 2 must exist for the type and the
  // source.
  if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size()) return false;
  majorMinor = fields[2];
  mountPoint = unescape(fields[4]);
  fileSystem = fields[separator + 1];
  device = unescape(fields[separator + 2]);
  return mountPoint.startsWith(u'/');
}

TVolumeInfo TSystemVolumes::volumeOf(const QString& folder) const {
  TVolumeInfo info;
  // Resolving symbolic links makes a link into another mount count for the volume it points to; a
  // folder that does not exist falls back to the cleaned path.
  QString path = QFileInfo(folder).canonicalFilePath();
  if (path.isEmpty()) path = QDir::cleanPath(folder);
  // With the trailing "/", the mount "/media/usb/" does not match "/media/usb2/photos/".
  if (!path.endsWith(u'/')) path += u'/';

  QFile table(QStringLiteral("/proc/self/mountinfo"));
  if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) return info;
  QString majorMinor;
  // The last mount whose point is the folder or one of its parents wins:
  // later mounts hide earlier ones.
  while (!table.atEnd()) {
    QString mountPoint, device, fileSystem, numbers;
    if (!parseMountInfoLine(QString::fromUtf8(table.readLine()).trimmed(), mountPoint, device, fileSystem, numbers))
      continue;
    if (!mountPoint.endsWith(u'/')) mountPoint += u'/';
    // An equal length still wins, so a mount stacked on the same point replaces the earlier one.
    // For "/home/a/", "/" is taken first and "/home/" then replaces it.
    if (!path.startsWith(mountPoint) || mountPoint.size() < info.mountPoint.size()) continue;
    info.readable = true;
    info.mountPoint = mountPoint;
    info.device = device;
    info.fileSystem = fileSystem;
    majorMinor = numbers;
  }
  if (!info.readable) return info;
  // Network file systems skip the device lookups, so their uuid, label, removable and optical stay
  // empty or false.
  info.network = networkFileSystems().contains(info.fileSystem);
  if (!info.network) {
    info.uuid = diskName(QStringLiteral("by-uuid"), info.device);
    info.label = diskName(QStringLiteral("by-label"), info.device);
    info.removable = removableDevice(majorMinor, info.optical);
  }
  return info;
}
