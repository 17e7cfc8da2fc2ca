#include "CliRunner.h"

#include <gtest/gtest.h>

TEST(Cli, HelpVersionAndErrors) {
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* inOut;  // expected on stdout
    const char* inErr;  // expected on stderr
  };
  const QList<Case> cases = {
      {{"--help"}, 0, "Usage: tallyframe-cli", ""},
      {{"--version"}, 0, "tallyframe-cli " TF_VERSION, ""},
      {{}, 2, "", "Usage: tallyframe-cli"},
      {{"no-such-command"}, 2, "", "unknown command no-such-command"},
      {{"--bogus"}, 2, "", "unknown option --bogus"},
      {{"--overwrite=maybe", "x"}, 2, "", "--overwrite takes skip, replace or rename"},
  };
  for (const Case& c : cases) {
    const CliResult r = runCli(c.arguments);
    const std::string label = c.arguments.join(' ').toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << label;
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.inOut))) << label << ": " << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << label << ": " << r.err.toStdString();
  }
}
