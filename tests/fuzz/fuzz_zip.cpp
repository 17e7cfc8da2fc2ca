// ZIP archives: any bytes must list and extract without a crash, and whatever
// extraction writes must be plain files and folders inside the target folder.
#include "archive/TZipArchive.h"

#include "common/TProgress.h"
#include "common/TPrompter.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FuzzTarget.h"

namespace {

// Extraction runs with Overwrite::Skip, so a question is a fault.
class TNoQuestions final : public TPrompter {
protected:
  Reply show(const TPrompt&) override { __builtin_trap(); }
  int showChoice(const QString&, const QString&, const QStringList&, int) override { __builtin_trap(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTemporaryDir dir;
  if (!dir.isValid()) return 0;
  const QString zip = dir.filePath(QStringLiteral("input.zip"));
  {
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  TZipArchive archive(zip);
  archive.setSizeCap(1 << 20);
  archive.setPassword(QStringLiteral("fuzz"));
  QList<TZipEntry> entries;
  if (!archive.list(entries)) return 0;
  const QString target = dir.filePath(QStringLiteral("out"));
  TNullProgress progress;
  TNoQuestions prompter;
  (void)archive.extract({}, target, progress, prompter, TZipArchive::Overwrite::Skip);

  QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    if (info.filePath() == zip || info.filePath() == target) continue;
    if (!info.filePath().startsWith(target + u'/') || info.isSymLink()) __builtin_trap();
    if (info.isFile() && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))) __builtin_trap();
  }
  return 0;
}
