#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Watches one folder (not its sub-folders) for files that arrive complete:
// a file written and closed there (inotify's IN_CLOSE_WRITE) or moved in
// from elsewhere (IN_MOVED_TO without an IN_MOVED_FROM of the same folder).
// A file still being written, one merely renamed inside the folder and one
// already there when it is written again are not new. What is new is
// decided against the set of complete names known, never by position, so a
// file deleted while others arrive hides none of them; when the kernel's
// queue overflows the folder is listed again and compared as sets.
//
// Thread contract: the watcher belongs to the thread that made it and needs
// that thread's event loop; the kernel's events are read there (a socket
// notifier, no thread of its own) and every signal is emitted there. All
// calls come from that thread.
class TFolderWatcher final : public QObject {
  Q_OBJECT

 public:
  explicit TFolderWatcher(QObject* parent = nullptr);
  ~TFolderWatcher() override;

  // Starts watching folder, its present files being the known ones; stops
  // a watch before. False (see error()) when the folder cannot be watched.
  bool watch(const QString& folder);
  void stop();
  bool active() const { return mFd >= 0; }
  QString folder() const { return mFolder; }
  QString error() const { return mError; }

  // The regular files of folder by name (hidden ones too).
  static QSet<QString> listFiles(const QString& folder);
  // The names of now that are not in before, sorted.
  static QStringList newNames(const QSet<QString>& before, const QSet<QString>& now);

 signals:
  // Full names of the files that arrived since the last signal, sorted by name.
  void filesArrived(const QStringList& fullNames);
  // The folder was deleted or moved away; the watch has ended.
  void folderGone();

 private:
  void readEvents();
  void arrived(const QString& name, QStringList& batch);

  int mFd = -1;
  int mWatch = -1;
  QSocketNotifier* mNotifier = nullptr;
  QString mFolder;
  QString mError;
  QSet<QString> mKnown;  // names of the complete files in the folder
  // IN_MOVED_FROM names by cookie, waiting for their IN_MOVED_TO; oldest first.
  QHash<quint32, QString> mMovedFrom;
  QList<quint32> mMovedFromOrder;
};
