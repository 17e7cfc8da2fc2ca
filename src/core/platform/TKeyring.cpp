/*
 * Stores and reads secrets in the desktop keyring through QtKeychain jobs, each run to its end by
 * runJob inside a local event loop with a time limit. isAvailable checks for a session bus, and
 * mFailed turns every later call into "no keyring" once a job times out or reports a missing
 * backend. read gives empty text on any problem, and write maps an empty secret to a deletion.
 */
#include "TKeyring.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

// Long enough for a user to unlock the keyring when the desktop asks.
constexpr int kAnswerTimeoutMs = 60000;

// Runs a keychain job to its end; false when it did not answer in time. A job
// that is still running then deletes itself whenever it ends.
bool runJob(std::unique_ptr<QKeychain::Job>& job) {
  // The lambda captures finished and loop by reference, which is why they are disconnected below
  // before this function returns.
  QEventLoop loop;
  bool finished = false;
  QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
  // Auto-delete is turned off so the unique_ptr owns the job while the caller reads its error and
  // data.
  job->setAutoDelete(false);
  job->start();
  // A job can finish during start(); the loop is only entered when it has not.
  if (!finished) loop.exec();
  // On timeout the job is disconnected from the soon-gone loop and released, and auto-delete makes
  // it free itself when it ends.
  if (!finished) {
    QObject::disconnect(job.get(), nullptr, &loop, nullptr);
    job.release()->setAutoDelete(true);
  }
  return finished;
}

bool backendMissing(QKeychain::Error error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
         error == QKeychain::OtherError;
}

}  // namespace

TKeyring::TKeyring(QString service) : mService(std::move(service)) {}

bool TKeyring::isAvailable() const {
  // mFailed is never reset, so one timeout or missing backend makes the keyring unavailable until
  // the next run.
  if (mFailed || QCoreApplication::instance() == nullptr) return false;
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QString TKeyring::read(const QString& key) {
  if (!isAvailable()) return {};
  auto* readJob = new QKeychain::ReadPasswordJob(mService);
  std::unique_ptr<QKeychain::Job> job(readJob);
  readJob->setKey(key);
  if (!runJob(job) || backendMissing(job->error())) {
    mFailed = true;
    return {};
  }
  // Errors other than a missing backend, such as no stored entry, give empty text without marking
  // the keyring as failed.
  return job->error() == QKeychain::NoError ? readJob->textData() : QString();
}

TStatus TKeyring::write(const QString& key, const QString& secret) {
  if (!isAvailable()) return TStatus::notFound(QStringLiteral("No desktop keyring is available"));
  std::unique_ptr<QKeychain::Job> job;
  if (secret.isEmpty()) {
    auto remove = std::make_unique<QKeychain::DeletePasswordJob>(mService);
    remove->setKey(key);
    job = std::move(remove);
  } else {
    auto store = std::make_unique<QKeychain::WritePasswordJob>(mService);
    store->setKey(key);
    store->setTextData(secret);
    job = std::move(store);
  }
  if (!runJob(job) || backendMissing(job->error())) {
    mFailed = true;
    return TStatus::notFound(QStringLiteral("The desktop keyring did not answer"));
  }
  // Removing a secret that is not stored counts as success.
  if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) return TStatus::ok();
  return TStatus::failed(job->errorString());
}
