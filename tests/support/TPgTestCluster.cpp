#include "TPgTestCluster.h"

#include "common/TSqlDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <memory>

namespace {

class Cluster {
public:
  Cluster() {
    if (!mDir.isValid()) {
      mError = QStringLiteral("no temporary folder");
      return;
    }
    const QString bin = output({QStringLiteral("pg_config"), QStringLiteral("--bindir")}).trimmed();
    if (bin.isEmpty()) {
      mError = QStringLiteral("pg_config is missing (package libpq-dev)");
      return;
    }
    mBin = bin + u'/';
    if (geteuid() == 0) {
      // The folders must be the server user's.
      const passwd* user = getpwnam("postgres");
      if (!user || chown(QFile::encodeName(mDir.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
        mError = QStringLiteral("no user \"postgres\" to run the server as (package postgresql-15)");
        return;
      }
      mAsUser = true;
    }
    const QString data = mDir.filePath(QStringLiteral("data"));
    if (!run({mBin + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-U"), QStringLiteral("tf"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")}))
      return;
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c full_page_writes=off").arg(mDir.path());
    if (!run({mBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
              mDir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("start")}))
      return;
    mStarted = true;
  }

  ~Cluster() {
    if (mStarted)
      run({mBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), mDir.filePath(QStringLiteral("data")),
           QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
  }

  QString address(const QString& database) const {
    return QStringLiteral("postgresql:///%1?host=%2&user=tf").arg(database, mDir.path());
  }
  bool started() const { return mStarted; }
  const QString& error() const { return mError; }
  int nextNumber() { return ++mDatabases; }

private:
  QString output(const QStringList& command) {
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
  }

  bool run(QStringList command) {
    if (mAsUser) command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(mDir.path());
    process.start(command.first(), command.mid(1));
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
    mError = command.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
    return false;
  }

  QTemporaryDir mDir{QDir::tempPath() + QStringLiteral("/tfpg-XXXXXX")};
  QString mBin;
  QString mError;
  bool mAsUser = false;
  bool mStarted = false;
  int mDatabases = 0;
};

Cluster& cluster() {
  static Cluster instance;
  return instance;
}

}  // namespace

namespace TPgTestCluster {

QString newDatabase() {
  Cluster& server = cluster();
  if (!server.started()) {
    ADD_FAILURE() << "The test server could not start: " << server.error().toStdString();
    return {};
  }
  const QString name = QStringLiteral("t%1").arg(server.nextNumber());
  TSqlDatabase admin;
  if (TStatus status = admin.openServer(server.address(QStringLiteral("postgres"))); !status) {
    ADD_FAILURE() << status.message().toStdString();
    return {};
  }
  if (TStatus status = admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name)); !status) {
    ADD_FAILURE() << status.message().toStdString();
    return {};
  }
  return server.address(name);
}

}  // namespace TPgTestCluster
