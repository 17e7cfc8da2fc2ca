#include "TMountTable.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readAll(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // These are kernel and system files of a few kilobytes; the cap keeps a
  // strange one from being read whole.
  return file.read(4 * 1024 * 1024);
}

bool isUnder(const QString& folder, const QString& mountPoint) {
  if (mountPoint == u"/") return true;
  return folder == mountPoint || folder.startsWith(mountPoint + u'/');
}

// The volume folder of a path under the desktop's removable-media folders:
// "/media/USER/NAME", "/run/media/USER/NAME" or "/media/NAME" (older systems).
QString removableVolumeOf(const QString& folder, const QSet<QString>& mounted) {
  const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  if (parts.size() >= 4 && parts[0] == u"run" && parts[1] == u"media")
    return QStringLiteral("/run/media/%1/%2").arg(parts[2], parts[3]);
  if (parts.size() >= 2 && parts[0] == u"media") {
    const QString one = QStringLiteral("/media/%1").arg(parts[1]);
    if (mounted.contains(one) || parts.size() == 2) return one;
    return QStringLiteral("/media/%1/%2").arg(parts[1], parts[2]);
  }
  return {};
}

// File systems reached over a network.
bool isNetworkType(const QByteArray& type) {
  static const char* const kTypes[] = {"nfs",   "nfs4",      "cifs", "smbfs",     "smb3", "sshfs",
                                       "davfs", "fuse.sshfs", "ncpfs", "glusterfs", "ceph", "afs"};
  for (const char* known : kTypes)
    if (type == known) return true;
  return false;
}

}  // namespace

QString TMountTable::unescape(const QByteArray& field) {
  // Both files write blanks and backslashes in names as octal escapes ("\040").
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && code > 0 && code < 256) {
        out += static_cast<char>(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return QFile::decodeName(out);
}

QString TMountTable::clean(const QString& path) {
  QString cleaned = QDir::cleanPath(path);
  return cleaned.isEmpty() ? QStringLiteral("/") : cleaned;
}

TMountTable TMountTable::system() { return fromText(readAll("/etc/fstab"), readAll("/proc/self/mountinfo")); }

TMountTable TMountTable::fromText(const QByteArray& fstab, const QByteArray& mountInfo) {
  TMountTable table;
  for (const QByteArray& rawLine : mountInfo.split('\n')) {
    // id parent major:minor root mount-point options ...
    const QList<QByteArray> fields = rawLine.simplified().split(' ');
    if (fields.size() >= 5) table.mMounted.insert(clean(unescape(fields[4])));
  }
  for (const QByteArray& rawLine : fstab.split('\n')) {
    const QByteArray line = rawLine.simplified();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3 || !fields[1].startsWith('/')) continue;  // swap, "none"
    if (fields[2] == "swap") continue;
    const QString mountPoint = clean(unescape(fields[1]));
    table.mDeclared.append(mountPoint);
    const bool netdev = fields.size() > 3 && fields[3].split(',').contains(QByteArrayLiteral("_netdev"));
    if (isNetworkType(fields[2]) || netdev)
      table.mNetwork.insert(mountPoint);
  }
  return table;
}

bool TMountTable::isMounted(const QString& mountPoint) const { return mMounted.contains(clean(mountPoint)); }

TMountTable::Absence TMountTable::absenceOf(const QString& folder) const {
  const QString path = clean(folder);
  // The deepest declared mount point decides: a share mounted inside another
  // mount is only there when it is mounted itself.
  QString deepest;
  for (const QString& mountPoint : mDeclared)
    if (isUnder(path, mountPoint) && mountPoint.size() > deepest.size()) deepest = mountPoint;
  if (!deepest.isEmpty() && !mMounted.contains(deepest))
    return {Absence::UnmountedMountPoint, deepest, mNetwork.contains(deepest)};

  const QString volume = removableVolumeOf(path, mMounted);
  // A declared mount point deeper than the volume folder spoke above.
  if (!volume.isEmpty() && !mMounted.contains(volume) && deepest.size() <= volume.size())
    return {Absence::RemovableVolumeAbsent, volume};
  return {};
}
