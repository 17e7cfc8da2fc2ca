/*
 * Tests wallpaper setting and the mail command. TDesktopWallpaper picks a desktop from the
 * environment with desktopOf, builds that desktop's commands, and apply runs them; the tests put
 * fake gsettings, qdbus and xfconf-query scripts on PATH and read each run's arguments back from
 * logs. storePicture copies the chosen picture into the program's wallpaper folder, and
 * TMailClient builds an xdg-email call. One test runs the real gsettings against its memory back
 * end and is skipped where the schema is missing.
 */
#include "platform/TDesktopWallpaper.h"
#include "platform/TMailClient.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using TDesktopWallpaper::TDesktop;
using TDesktopWallpaper::TStyle;

// A desktop of fakes: gsettings, qdbus and xfconf-query alone on PATH, each
// writing its arguments (one a line, then "--") to a log of its own name;
// xfconf-query lists two monitors' backdrops.
class FakeDesktop {
 public:
  TTestDir dir;
  // Declared after dir, since members are built in declaration order and the PATH value needs the
  // folder's path.
  TScopedEnvironment path{"PATH", dir.file(QStringLiteral("bin"))};

  FakeDesktop() {
    for (const char* name : {"gsettings", "qdbus", "xfconf-query"}) {
      // One printf appends every argument and a closing --, so runs() can cut the log at each --.
      QByteArray body = "printf '%s\\n' \"$@\" -- >> '" + dir.file(QLatin1String(name)).toUtf8() + ".log'\n";
      if (QByteArray(name) == "xfconf-query")
        body += "[ \"$3\" = -l ] && printf '%s\\n' /backdrop/screen0/monitorHDMI-1/workspace0/last-image "
                "/backdrop/screen0/monitorHDMI-1/workspace0/color-style "
                "/backdrop/screen0/monitorDP-2/workspace0/last-image\n"
                "exit 0\n";
      TestFiles::program(dir.file(QStringLiteral("bin/")) + QLatin1String(name), body);
    }
  }
  // Each run's arguments.
  QList<QStringList> runs(const char* program) const {
    // The log is split into lines with empty ones skipped, and a run closes at each --; an empty
    // argument would be lost and a -- argument would end a run early, so tests pass neither.
    QList<QStringList> list;
    QStringList run;
    for (const QString& line : QString::fromUtf8(TestFiles::read(dir.file(QLatin1String(program)) + ".log"))
                                   .split(u'\n', Qt::SkipEmptyParts)) {
      if (line == QLatin1String("--")) {
        list.append(run);
        run.clear();
      } else {
        run.append(line);
      }
    }
    return list;
  }
  // A fake writes its log only when it runs, so a missing log means the program was never called.
  bool ran(const char* program) const { return QFileInfo::exists(dir.file(QLatin1String(program)) + ".log"); }
};

// Holds only the given pairs, so nothing from the real session reaches desktopOf.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> values) {
  QProcessEnvironment env;
  for (const auto& [name, value] : values) env.insert(QLatin1String(name), QLatin1String(value));
  return env;
}

}  // namespace

TEST(TDesktopWallpaper, TheDesktopIsToldApartByItsEnvironment) {
  const struct {
    QProcessEnvironment env;
    TDesktop desktop;
  } cases[] = {
      {environment({{"XDG_CURRENT_DESKTOP", "GNOME"}}), TDesktop::Gnome},
      {environment({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}), TDesktop::Gnome},
      {environment({{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}), TDesktop::Gnome},
      {environment({{"XDG_CURRENT_DESKTOP", "KDE"}, {"DESKTOP_SESSION", "gnome"}}), TDesktop::Plasma},
      {environment({{"DESKTOP_SESSION", "plasmawayland"}}), TDesktop::Plasma},
      {environment({{"XDG_CURRENT_DESKTOP", "XFCE"}}), TDesktop::Xfce},
      {environment({{"DESKTOP_SESSION", "xubuntu"}}), TDesktop::Xfce},
      {environment({{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}), TDesktop::Other},
      {environment({}), TDesktop::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TDesktopWallpaper::desktopOf(c.env), c.desktop) << qPrintable(c.env.toStringList().join(u' '));
}

// Each desktop's own interface gets the picture and the style, as argument
// lists; a name with quotes and a backslash stays one quoted value.
TEST(TDesktopWallpaper, EachDesktopIsToldThroughItsOwnInterface) {
  FakeDesktop desktop;
  // An apostrophe, double quotes, a backslash and $( ) in one name test the quoting on every path.
  const QString picture = desktop.dir.file(QStringLiteral("it's \"odd\" \\ $(x).png"));
  // The file's percent-encoded URI, as gsettings and Plasma are expected to receive it.
  const QString uri = QString::fromLatin1(QUrl::fromLocalFile(picture).toEncoded());
  const QString schema = QStringLiteral("org.gnome.desktop.background");

  ASSERT_TRUE(TDesktopWallpaper::apply(picture, TStyle::Tiled, environment({{"XDG_CURRENT_DESKTOP", "GNOME"}})));
  const QList<QStringList> gnome = desktop.runs("gsettings");
  // Three gsettings calls in order: the style, then the light and the dark picture keys.
  ASSERT_EQ(gnome.size(), 3);
  // Tiled maps to the wallpaper option, given as a GVariant string in single quotes.
  EXPECT_EQ(gnome[0], (QStringList{"set", schema, "picture-options", "'wallpaper'"}));
  // The URI in single quotes, with each apostrophe escaped by a backslash.
  const QString quoted = u'\'' + QString(uri).replace(u'\'', QLatin1String("\\'")) + u'\'';
  EXPECT_EQ(gnome[1], (QStringList{"set", schema, "picture-uri", quoted}));
  EXPECT_EQ(gnome[2], (QStringList{"set", schema, "picture-uri-dark", quoted}));

  ASSERT_TRUE(TDesktopWallpaper::apply(picture, TStyle::Centered, environment({{"XDG_CURRENT_DESKTOP", "KDE"}})));
  const QList<QStringList> plasma = desktop.runs("qdbus");
  ASSERT_EQ(plasma.size(), 1);
  ASSERT_EQ(plasma[0].mid(0, 3),
            (QStringList{"org.kde.PlasmaShell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
  // The fake log breaks a multi-line script into lines, so joining the rest with newlines rebuilds
  // it.
  const QString script = plasma[0].mid(3).join(u'\n');
  // Centered becomes FillMode 6 in the Plasma script.
  EXPECT_TRUE(script.contains(QLatin1String("d.writeConfig(\"FillMode\", 6);"))) << qPrintable(script);
  // The picture's address is one string literal of the script.
  static const QRegularExpression image(QStringLiteral("writeConfig\\(\"Image\", (\"(?:[^\"\\\\]|\\\\.)*\")\\);"));
  const QRegularExpressionMatch found = image.match(script);
  ASSERT_TRUE(found.hasMatch()) << qPrintable(script);
  // Parsing the captured literal as JSON undoes its escapes, which shows the URI's quotes and
  // backslash were escaped and the literal ends where expected.
  EXPECT_EQ(QJsonDocument::fromJson(("[" + found.captured(1) + "]").toUtf8()).array().at(0).toString(), uri);

  ASSERT_TRUE(
      TDesktopWallpaper::apply(picture, TStyle::Stretched, environment({{"XDG_CURRENT_DESKTOP", "XFCE"}})));
  const QString monitor = QStringLiteral("/backdrop/screen0/monitor%1/workspace0/");
  const QStringList channel{"-c", "xfce4-desktop"};
  // Xfce is first asked for its property list; then each monitor with a last-image property gets
  // the plain path and image-style 3 for Stretched, while HDMI-1's color-style entry adds no
  // monitor.
  const QList<QStringList> expected{
      channel + QStringList{"-l"},
      channel + QStringList{"-p", monitor.arg("HDMI-1") + "last-image", "-s", picture},
      channel + QStringList{"-p", monitor.arg("HDMI-1") + "image-style", "-n", "-t", "int", "-s", "3"},
      channel + QStringList{"-p", monitor.arg("DP-2") + "last-image", "-s", picture},
      channel + QStringList{"-p", monitor.arg("DP-2") + "image-style", "-n", "-t", "int", "-s", "3"}};
  EXPECT_EQ(desktop.runs("xfconf-query"), expected);
}

TEST(TDesktopWallpaper, AnotherDesktopOrAFailingProgramIsReported) {
  FakeDesktop desktop;
  const TStatus other =
      TDesktopWallpaper::apply(QStringLiteral("/p.png"), TStyle::Tiled, environment({{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}));
  EXPECT_FALSE(other);
  EXPECT_TRUE(other.message().contains(QLatin1String("X-Cinnamon"))) << qPrintable(other.message());
  EXPECT_FALSE(desktop.ran("gsettings") || desktop.ran("qdbus") || desktop.ran("xfconf-query"));

  // A failing gsettings in place of the fake makes apply report that program's error output.
  TestFiles::program(desktop.dir.file(QStringLiteral("bin/gsettings")), "echo 'No such schema' >&2\nexit 1\n");
  const TStatus failed =
      TDesktopWallpaper::apply(QStringLiteral("/p.png"), TStyle::Tiled, environment({{"XDG_CURRENT_DESKTOP", "GNOME"}}));
  EXPECT_FALSE(failed);
  EXPECT_TRUE(failed.message().contains(QLatin1String("No such schema"))) << qPrintable(failed.message());
}

// The value given to gsettings is one it parses: the real program checks it
// (in its memory back end, so nothing of the machine's is changed).
TEST(TDesktopWallpaper, GsettingsTakesTheQuotedAddress) {
  QProcess probe;
  probe.start(QStringLiteral("gsettings"), {QStringLiteral("list-keys"), QStringLiteral("org.gnome.desktop.background")});
  // Without the real schema the test is skipped, not failed.
  if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "no GNOME background settings here";
  // commands() only builds the list; running each command here lets gsettings' own parser check
  // the quoted value.
  const QList<TDesktopWallpaper::TCommand> commands = TDesktopWallpaper::commands(
      TDesktop::Gnome, QStringLiteral("/home/u/it's \"odd\" \\ ü.png"), TStyle::Centered);
  ASSERT_FALSE(commands.isEmpty());
  for (const TDesktopWallpaper::TCommand& command : commands) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The memory back end is set on a copy of the real environment for each process.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    run.setProcessEnvironment(env);
    run.start(command.program, command.arguments);
    ASSERT_TRUE(run.waitForFinished(10000));
    // Commands marked mayFail are run, but their exit code is not checked.
    if (command.mayFail) continue;
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(command.arguments.join(u' ')) << run.readAllStandardError().constData();
  }
}

// The copy lives in the program's own folder; only the newest is kept.
TEST(TDesktopWallpaper, ThePictureIsCopiedToAFolderOfItsOwn) {
  TTestDir dir;
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString jpeg = dir.file(QStringLiteral("beach.jpg"));
  ASSERT_TRUE(image.save(jpeg, "JPEG"));
  QString first;
  // A JPEG needs no decoded picture, so an empty QImage is passed.
  ASSERT_TRUE(TDesktopWallpaper::storePicture(jpeg, {}, first));
  EXPECT_TRUE(first.startsWith(TDesktopWallpaper::folder()));
  EXPECT_EQ(TestFiles::read(first), TestFiles::read(jpeg)) << "copied as it is";

  const QString bitmap = dir.file(QStringLiteral("logo.bmp"));
  ASSERT_TRUE(image.save(bitmap, "BMP"));
  QString second;
  EXPECT_FALSE(TDesktopWallpaper::storePicture(bitmap, {}, second)) << "a bitmap needs its decoded picture";
  // Given the decoded image, the bitmap is stored as a PNG of the drawn 40 by 30 size.
  ASSERT_TRUE(TDesktopWallpaper::storePicture(bitmap, image, second));
  EXPECT_TRUE(second.endsWith(QLatin1String(".png")));
  EXPECT_EQ(QImage(second).size(), QSize(40, 30));
  EXPECT_FALSE(QFileInfo::exists(first)) << "the older copy is gone";
  EXPECT_TRUE(QFileInfo::exists(jpeg) && QFileInfo::exists(bitmap)) << "the user's files stay";
}

TEST(TMailClient, TheMailProgramGetsEachFileAsOneAttachment) {
  const QStringList files{QStringLiteral("/p/-x.jpg"), QStringLiteral("/p/a b;$(c).png")};
  // The subject comes from the file list: two files give "2 Files", one file gives its own name.
  const TMailClient::TCommand command = TMailClient::composeCommand(files, TMailClient::subjectFor(files));
  EXPECT_EQ(command.program, QStringLiteral("xdg-email"));
  // Each file follows its own --attach, so a name starting with - or holding ; and $( ) stays one
  // argument.
  EXPECT_EQ(command.arguments, (QStringList{"--utf8", "--subject", "2 Files", "--attach", "/p/-x.jpg", "--attach",
                                            "/p/a b;$(c).png"}));
  EXPECT_EQ(TMailClient::subjectFor({QStringLiteral("/p/beach.jpg")}), QStringLiteral("beach.jpg"));
}
