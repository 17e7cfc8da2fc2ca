/*
 * Drives the zip subcommands end to end through runCli and checks exit codes, standard output,
 * error text and the files left on disk. Each test works in its own TTestDir, and later steps use
 * the archive that earlier steps built, so the steps within a test depend on their order. The
 * expected exit codes follow one pattern: 0 on success, 1 when an existing file was kept rather
 * than replaced, and 2 when the command refused or failed.
 */
#include "CliRunner.h"
#include "TestFiles.h"

#include <QDataStream>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Returns the Entries array of the JSON listing. A failed run is reported without stopping the
// test, and output that is not a JSON object yields an empty array, so the callers' size checks
// fail instead of crashing.
QJsonArray entries(const QString& archive) {
  const CliResult r = runCli({"zip", "list", archive, "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("Entries")).toArray();
}

// A script's round trip: add, list, extract, extract again, delete; with no
// terminal nothing is replaced or deleted unless a flag says so.
TEST(CliZip, AddListExtractAndDeleteThroughAPipe) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("photos.zip"));
  TestFiles::write(dir.file(QStringLiteral("in/a.jpg")), "first picture");
  TestFiles::write(dir.file(QStringLiteral("in/trip/b.jpg")), "second picture");

  // Adding a folder stores its files under the folder's own name, so in/trip/b.jpg becomes
  // trip/b.jpg. Standard output names each added entry on its own line, in that order.
  CliResult r = runCli({"zip", "add", zip, dir.file("in/a.jpg"), dir.file("in/trip")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("a.jpg\ntrip/b.jpg\n"));

  const QJsonArray listed = entries(zip);
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[1][QStringLiteral("Filename")].toString(), QStringLiteral("trip/b.jpg"));
  // FileSize is the uncompressed length: "second picture" is 6 + 1 + 7 = 14 bytes.
  EXPECT_EQ(listed[1][QStringLiteral("FileSize")].toInteger(), 14);
  EXPECT_FALSE(listed[1][QStringLiteral("Encrypted")].toBool());
  r = runCli({"zip", "list", zip});
  EXPECT_TRUE(r.out.contains(QLatin1String("trip/b.jpg"))) << r.out.toStdString();

  const QString out = dir.file(QStringLiteral("out"));
  r = runCli({"zip", "extract", zip, out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(out + QStringLiteral("/trip/b.jpg")), "second picture");

  // Changing the extracted copy lets each case below tell from the file's content whether
  // extraction replaced it.
  TestFiles::write(out + QStringLiteral("/a.jpg"), "edited");
  const struct {
    const char* what;
    QStringList options;
    int exitCode;
    QByteArray after;
  } cases[] = {
      {"no terminal: kept", {}, 1, "edited"},
      {"--yes alone: kept", {"--yes"}, 1, "edited"},
      {"--overwrite=skip", {"--overwrite=skip"}, 1, "edited"},
      {"--overwrite=replace", {"--overwrite=replace"}, 0, "first picture"},
  };
  for (const auto& c : cases) {
    r = runCli(QStringList{"zip", "extract", zip, out, "a.jpg"} + c.options);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
    EXPECT_EQ(TestFiles::read(out + QStringLiteral("/a.jpg")), c.after) << c.what;
  }

  // With no terminal to ask and no --yes, the deletion is refused as a whole and the archive keeps
  // both entries.
  r = runCli({"zip", "delete", zip, "a.jpg"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QLatin1String("nothing was deleted"))) << r.err.toStdString();
  EXPECT_EQ(entries(zip).size(), 2);
  // --yes placed before the subcommand is accepted as a global option. Naming the folder trip
  // removes the entry under it, and the emptied archive file is kept on disk.
  r = runCli({"--yes", "zip", "delete", zip, "a.jpg", "trip", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8())[QStringLiteral("Done")].toArray().size(), 2);
  EXPECT_TRUE(QFileInfo::exists(zip));
  EXPECT_TRUE(entries(zip).isEmpty());
}

TEST(CliZip, PasswordsComeFromAFileOrTheTerminalOnly) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("sealed.zip"));
  const QString right = dir.file(QStringLiteral("right.txt"));
  const QString wrong = dir.file(QStringLiteral("wrong.txt"));
  TestFiles::write(right, "open sesame\n");
  TestFiles::write(wrong, "open says me\n");
  TestFiles::write(dir.file(QStringLiteral("secret.txt")), "hidden");
  // Encrypting without any password source fails before the archive file is created.
  CliResult r = runCli({"zip", "add", zip, dir.file("secret.txt"), "--encrypt"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(QFileInfo::exists(zip));
  // --password-file is accepted before the subcommand here and after it in the extract cases
  // below.
  r = runCli({"--password-file", right, "zip", "add", zip, dir.file("secret.txt"), "--encrypt"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(entries(zip)[0][QStringLiteral("Encrypted")].toBool());

  const QString out = dir.file(QStringLiteral("out"));
  const struct {
    const char* what;
    QStringList arguments;
    int exitCode;
    const char* errPart;
  } cases[] = {
      {"none", {"zip", "extract", zip, out}, 2, "the archive is protected by a password"},
      {"wrong", {"zip", "extract", zip, out, "--password-file", wrong}, 2, "is not correct"},
      {"right", {"zip", "extract", zip, out, "--password-file", right}, 0, ""},
  };
  for (const auto& c : cases) {
    r = runCli(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.errPart))) << c.what << ": " << r.err.toStdString();
  }
  EXPECT_EQ(TestFiles::read(out + QStringLiteral("/secret.txt")), "hidden");
}

// Names come from the archive: a terminal never receives their control characters.
TEST(CliZip, EntryNamesReachTheTerminalWithoutControlCharacters) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("a.zip"));
  // One stored entry whose name is marked UTF-8 and holds a terminal control
  // sequence (CSI, U+009B; libzip itself refuses raw ESC in such names).
  const QByteArray name("red\xc2\x9b" "31mtext.txt");
  // The archive is assembled by hand, little-endian, in ZIP order: a local file header followed by
  // the name and one byte of stored data, then a central directory entry, then the end record that
  // points at that directory.
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  // common writes the fields that the local header and the central directory entry share, so both
  // describe the same entry with the same flags, sizes and name length.
  const auto common = [&] {
    out << quint16(20) << quint16(0x0800) << quint16(0) << quint16(0) << quint16(0x21) << quint32(0x8cdc1683)
        << quint32(1) << quint32(1) << quint16(name.size()) << quint16(0);
  };
  out << quint32(0x04034b50);
  common();
  out.writeRawData(name.constData(), static_cast<int>(name.size()));
  out.writeRawData("x", 1);
  // The directory's offset is taken before it is written and its size after, because the end
  // record needs both.
  const auto directory = static_cast<quint32>(bytes.size());
  out << quint32(0x02014b50) << quint16(20);
  common();
  out << quint16(0) << quint16(0) << quint16(0) << quint32(0) << quint32(0);
  out.writeRawData(name.constData(), static_cast<int>(name.size()));
  const auto directorySize = static_cast<quint32>(bytes.size()) - directory;
  out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(1) << quint16(1) << directorySize << directory
      << quint16(0);
  TestFiles::write(zip, bytes);
  CliResult r = runCli({"zip", "list", zip});
  // Plain output replaces the control character with a question mark, while the JSON listing below
  // keeps the exact name.
  EXPECT_TRUE(r.out.contains(QLatin1String("red?31mtext.txt"))) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains(QChar(0x9b)));
  r = runCli({"zip", "list", zip, "--json"});
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8())[QStringLiteral("Entries")][0][QStringLiteral("Filename")].toString(),
            QString::fromUtf8(name));
}

// The last case names an archive that was never created, yet it expects the option error, so
// options are checked before the archive is opened. A missing archive and a file that is not an
// archive give the same open error.
TEST(CliZip, BadInputGivesAClearMessage) {
  TTestDir dir;
  TestFiles::write(dir.file(QStringLiteral("junk.zip")), "not an archive");
  const struct {
    QStringList arguments;
    const char* errPart;
  } cases[] = {
      {{"zip", "list", dir.file("junk.zip")}, "An error was encountered opening the zip file"},
      {{"zip", "list", dir.file("none.zip")}, "An error was encountered opening the zip file"},
      {{"zip", "pack", dir.file("junk.zip")}, "unknown command pack"},
      {{"zip", "extract", dir.file("junk.zip")}, "zip extract needs ARCHIVE DEST"},
      {{"zip", "extract", dir.file("a.zip"), dir.file("o"), "--max-size", "x"}, "--max-size takes"},
  };
  for (const auto& c : cases) {
    const CliResult r = runCli(c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.errPart;
    EXPECT_TRUE(r.err.contains(QLatin1String(c.errPart))) << r.err.toStdString();
  }
}

}  // namespace
