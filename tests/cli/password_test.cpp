/*
 * Drives the password commands the way a script would, with no terminal and passwords taken only
 * from files. It seals a catalog, opens it with several commands, changes the password and finally
 * removes it. TCatalogCipher::isSealed on the catalog's data file shows whether it is encrypted
 * after each step. The file count read while the catalog is sealed is the reference that both
 * change and removal must keep.
 */
#include "CliRunner.h"
#include "TestFiles.h"

#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Parses the command's standard output as a JSON object; output that is not a JSON object gives an
// empty object.
QJsonObject json(const CliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

// The password commands and --password-file, as a script uses them (no
// terminal: the tests run the program with its input from a pipe).
TEST(CliPassword, SetChangeRemoveAndEveryCommandWithThePasswordFile) {
  TTestDir dir;
  const QString cat = dir.file(QStringLiteral("c"));
  const QString first = dir.file(QStringLiteral("first.txt"));
  const QString second = dir.file(QStringLiteral("second.txt"));
  // The two password files end their first line differently, one with LF and the other with CRLF
  // plus a further line. Each must still work as a password after set or change.
  TestFiles::write(first, "correct horse\n");
  TestFiles::write(second, "battery staple\r\nignored second line\n");
  // --examples fills the catalog, so the later file-count checks compare a number above zero.
  ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "Sealed", "--examples"}).exitCode, 0);

  CliResult r = runCli({"--catalog", cat, "--password-file", first, "catalog", "password", "set"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(TCatalogCipher::isSealed(TCatalogFile::dataFilePath(cat)));

  // Every command opens it with the file; without one, and no terminal, a clear error.
  const struct {
    const char* what;
    QStringList arguments;
    int exitCode;
    const char* errPart;
  } cases[] = {
      {"info with the file", {"--catalog", cat, "--password-file", first, "catalog", "info", "--json"}, 0, ""},
      {"check with the file", {"--catalog", cat, "--password-file", first, "catalog", "check"}, 0, ""},
      {"files with the file", {"--catalog", cat, "--password-file", first, "files"}, 0, ""},
      {"no password", {"--catalog", cat, "catalog", "info"}, 2, "give it with --password-file FILE"},
      {"wrong password", {"--catalog", cat, "--password-file", second, "catalog", "info"}, 2, "is not correct"},
      {"missing file", {"--catalog", cat, "--password-file", dir.file("none"), "files"}, 2, "cannot read the password file"},
  };
  for (const auto& c : cases) {
    r = runCli(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.errPart))) << c.what << ": " << r.err.toStdString();
  }
  r = runCli({"--catalog", cat, "--password-file", first, "catalog", "info", "--json"});
  EXPECT_TRUE(json(r).value(QStringLiteral("PasswordProtected")).toBool());
  const qint64 files = json(r).value(QStringLiteral("Files")).toInteger();
  EXPECT_GT(files, 0);

  // Change: the current password from --password-file, the new one from its own file.
  r = runCli({"--catalog", cat, "--password-file", first, "catalog", "password", "change", "--new-password-file", second});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // After the change, the old password is rejected with exit code 2.
  EXPECT_EQ(runCli({"--catalog", cat, "--password-file", first, "catalog", "info"}).exitCode, 2);
  r = runCli({"--catalog", cat, "--password-file", second, "catalog", "info", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(json(r).value(QStringLiteral("Files")).toInteger(), files);
  // A new password cannot come from the command line, and set refuses a protected catalog.
  EXPECT_EQ(runCli({"--catalog", cat, "--password-file", second, "catalog", "password", "change", "hunter2"}).exitCode, 2);
  EXPECT_EQ(runCli({"--catalog", cat, "--password-file", second, "catalog", "password", "set"}).exitCode, 2);

  r = runCli({"--catalog", cat, "--password-file", second, "catalog", "password", "remove"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Once the password is removed, the catalog opens with no password file, and its files are all
  // still there.
  r = runCli({"--catalog", cat, "catalog", "info", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(json(r).value(QStringLiteral("PasswordProtected")).toBool());
  EXPECT_EQ(json(r).value(QStringLiteral("Files")).toInteger(), files);
  EXPECT_FALSE(TCatalogCipher::isSealed(TCatalogFile::dataFilePath(cat)));
}

}  // namespace
