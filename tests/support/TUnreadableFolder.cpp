#include "TUnreadableFolder.h"

#include <QFile>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool getCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool setCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

TUnreadableFolder::TUnreadableFolder(const QString& folder, unsigned int mode) : mFolder(folder) {
  if (::chmod(QFile::encodeName(folder).constData(), mode) != 0) return;
  if (geteuid() == 0) {
    __user_cap_data_struct data[2]{};
    if (!getCaps(data)) return;
    mSavedEffective[0] = data[0].effective;
    mSavedEffective[1] = data[1].effective;
    const unsigned int bypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~bypass;
    if (!setCaps(data)) return;
    mCapsDropped = true;
  }
  mOk = ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), R_OK | X_OK, AT_EACCESS) != 0;
}

TUnreadableFolder::~TUnreadableFolder() {
  if (mCapsDropped) {
    __user_cap_data_struct data[2]{};
    if (getCaps(data)) {
      data[0].effective = mSavedEffective[0];
      data[1].effective = mSavedEffective[1];
      (void)setCaps(data);
    }
  }
  ::chmod(QFile::encodeName(mFolder).constData(), 0755);
}
