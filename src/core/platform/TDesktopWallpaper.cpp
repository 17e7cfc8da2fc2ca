/*
 * Sets the desktop wallpaper in two steps that callers run in order: storePicture copies or
 * re-encodes the picture into the program's own folder, then apply sets that stored path. apply
 * identifies the desktop from the environment, builds an argument list per program through
 * commands and the per-desktop builders, and runs each with run, stopping at the first failure of
 * a command not marked mayFail. Paths and script text reach gsettings and the Plasma script only
 * through the quoting helpers. For Xfce, apply first lists the channel's properties, because only
 * existing backdrop keys are written.
 */
#include "TDesktopWallpaper.h"

#include "platform/TAppFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace TDesktopWallpaper {

namespace {

// Separate waits in run: how long a program may take to start (also the extra wait after a kill),
// and how long it may run before it is killed.
constexpr int kStartMs = 5000;
constexpr int kRunMs = 15000;

// A GVariant text-format string: gsettings parses its value argument.
QString gvariantString(const QString& text) {
  // Backslashes are doubled before quotes are escaped; the other order would double the backslash
  // added for each quote. Example: it's becomes 'it\'s'.
  QString quoted = text;
  quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
  return u'\'' + quoted + u'\'';
}

// A JavaScript string literal (JSON's, with the two line separators JSON
// leaves as they are escaped too).
QString scriptString(const QString& text) {
  // Wrapping the text in a one-element JSON array lets the JSON writer do the escaping; stripping
  // the first and last characters drops the brackets and leaves a quoted literal, so a"b becomes
  // "a\"b".
  QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
  literal = literal.mid(1, literal.size() - 2);
  literal.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
  return literal;
}

QString fileUri(const QString& picture) {
  return QString::fromLatin1(QUrl::fromLocalFile(picture).toEncoded());
}

// Three gsettings calls, picture options before the URIs; the same URI goes to the light and dark
// keys, and only the dark one may fail.
QList<TCommand> gnome(const QString& picture, TStyle style) {
  const QString schema = QStringLiteral("org.gnome.desktop.background");
  const QString uri = gvariantString(fileUri(picture));
  const QString options = style == TStyle::Tiled     ? QStringLiteral("wallpaper")
                          : style == TStyle::Centered ? QStringLiteral("centered")
                                                      : QStringLiteral("stretched");
  const QString gsettings = QStringLiteral("gsettings");
  const QString set = QStringLiteral("set");
  return {{gsettings, {set, schema, QStringLiteral("picture-options"), gvariantString(options)}, false},
          {gsettings, {set, schema, QStringLiteral("picture-uri"), uri}, false},
          // Only newer versions have a wallpaper of their own for the dark style.
          {gsettings, {set, schema, QStringLiteral("picture-uri-dark"), uri}, true}};
}

QList<TCommand> plasma(const QString& picture, TStyle style) {
  // The image plug-in's fill modes: 0 stretched, 3 tiled, 6 centred.
  const int fill = style == TStyle::Tiled ? 3 : style == TStyle::Centered ? 6 : 0;
  // The script sets every desktop of the shell to the image plug-in with the same picture and fill
  // mode; the picture enters only as a string literal built by scriptString.
  const QString script =
      QStringLiteral(
          "var all = desktops();"
          "for (var i = 0; i < all.length; i++) {"
          " var d = all[i];"
          " d.wallpaperPlugin = \"org.kde.image\";"
          " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
          " d.writeConfig(\"Image\", %1);"
          " d.writeConfig(\"FillMode\", %2);"
          "}")
          .arg(scriptString(fileUri(picture)))
          .arg(fill);
  // qdbus6 is tried before qdbus and the first one found on PATH is used; when neither is found
  // the call goes through dbus-send, whose argument needs the "string:" type prefix.
  for (const char* name : {"qdbus6", "qdbus"}) {
    const QString program = QStandardPaths::findExecutable(QLatin1String(name));
    if (!program.isEmpty())
      return {{program,
               {QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("/PlasmaShell"),
                QStringLiteral("org.kde.PlasmaShell.evaluateScript"), script},
               false}};
  }
  return {{QStringLiteral("dbus-send"),
           {QStringLiteral("--session"), QStringLiteral("--type=method_call"), QStringLiteral("--print-reply"),
            QStringLiteral("--dest=org.kde.PlasmaShell"), QStringLiteral("/PlasmaShell"),
            QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script},
           false}};
}

// Only properties of the form "/backdrop/.../last-image" count; each gives two commands, one for
// the picture and one for the sibling style key. Example:
// "/backdrop/screen0/monitor0/workspace0/last-image" pairs with ".../workspace0/image-style". An
// empty or unmatched list gives no commands, which apply reports as no backdrop.
QList<TCommand> xfce(const QString& picture, TStyle style, const QStringList& properties) {
  // Xfce's image styles: 1 centred, 2 tiled, 3 stretched.
  const int imageStyle = style == TStyle::Centered ? 1 : style == TStyle::Tiled ? 2 : 3;
  const QString suffix = QStringLiteral("/last-image");
  QList<TCommand> list;
  for (const QString& property : properties) {
    if (!property.startsWith(QLatin1String("/backdrop/")) || !property.endsWith(suffix)) continue;
    const QString styleProperty = property.chopped(suffix.size()) + QStringLiteral("/image-style");
    const QStringList channel{QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p")};
    list.append({QStringLiteral("xfconf-query"),
                 channel + QStringList{property, QStringLiteral("-s"), picture}, false});
    // -n with -t int creates the style property when it does not exist yet, so a backdrop that
    // never had a style still gets one.
    list.append({QStringLiteral("xfconf-query"),
                 channel + QStringList{styleProperty, QStringLiteral("-n"), QStringLiteral("-t"),
                                       QStringLiteral("int"), QStringLiteral("-s"),
                                       QString::number(imageStyle)},
                 false});
  }
  return list;
}

// Runs a program to its end; its error output says why it failed.
TStatus run(const TCommand& command, QByteArray* output = nullptr) {
  // Standard error is kept on its own channel so it can become the failure text while standard
  // output stays intact for the caller.
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(command.program, command.arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted(kStartMs))
    return TStatus::notFound(QStringLiteral("%1 cannot be started (%2)").arg(command.program, process.errorString()));
  // A program that hangs is killed and given a short wait to end, so it is not left running after
  // the call returns.
  if (!process.waitForFinished(kRunMs)) {
    process.kill();
    process.waitForFinished(kStartMs);
    return TStatus::failed(QStringLiteral("%1 did not finish").arg(command.program));
  }
  // Output is handed over even when the program then fails; the caller only reads it after
  // checking the status.
  if (output) *output = process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const QString why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return TStatus::failed(QStringLiteral("%1 failed%2").arg(command.program, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
  }
  return TStatus::ok();
}

}  // namespace

// Names are checked in list order and the first known one decides; an unset XDG_CURRENT_DESKTOP
// falls back to DESKTOP_SESSION, and an empty value there ends in Other. Example: "ubuntu:GNOME"
// is decided by "ubuntu" as Gnome.
TDesktop desktopOf(const QProcessEnvironment& environment) {
  // XDG_CURRENT_DESKTOP is a list ("ubuntu:GNOME"); DESKTOP_SESSION one name.
  QStringList names = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
  if (names.isEmpty()) names.append(environment.value(QStringLiteral("DESKTOP_SESSION")));
  for (const QString& given : names) {
    const QString name = given.trimmed().toLower();
    // Unity and Budgie keep their wallpaper in GNOME's settings.
    if (name == QLatin1String("gnome") || name.startsWith(QLatin1String("gnome-")) ||
        name == QLatin1String("unity") || name == QLatin1String("budgie") || name == QLatin1String("ubuntu"))
      return TDesktop::Gnome;
    if (name == QLatin1String("kde") || name.startsWith(QLatin1String("plasma")))
      return TDesktop::Plasma;
    if (name.startsWith(QLatin1String("xfce")) || name == QLatin1String("xubuntu"))
      return TDesktop::Xfce;
  }
  return TDesktop::Other;
}

QList<TCommand> commands(TDesktop desktop, const QString& picture, TStyle style, const QStringList& xfceProperties) {
  switch (desktop) {
    case TDesktop::Gnome: return gnome(picture, style);
    case TDesktop::Plasma: return plasma(picture, style);
    case TDesktop::Xfce: return xfce(picture, style, xfceProperties);
    case TDesktop::Other: break;
  }
  return {};
}

QString folder() {
  return TAppFolders::userData() + QStringLiteral("Wallpaper/");
}

bool copiedAsIs(const QString& source) {
  const QString suffix = QFileInfo(source).suffix().toLower();
  return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

// The name carries the current time down to milliseconds ("base-yyyyMMdd-HHmmss-zzz.ext"); a
// non-JPEG/PNG source always gets the png extension. The decoded image is only required when the
// source is not copied as it is.
TStatus storePicture(const QString& source, const QImage& image, QString& stored) {
  const QString target = folder();
  if (!TAppFolders::ensure(target)) return TStatus::ioError(QStringLiteral("%1 cannot be created").arg(target));
  const QFileInfo info(source);
  const bool asIs = copiedAsIs(source);
  if (!asIs && image.isNull()) return TStatus::invalid(QStringLiteral("%1 has no picture").arg(info.fileName()));
  // A new name each time: a desktop takes a name it already shows for no change.
  const QString name = QStringLiteral("%1-%2.%3")
                           .arg(info.completeBaseName(),
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                                asIs ? info.suffix().toLower() : QStringLiteral("png"));
  // QSaveFile writes to a temporary file and replaces the target only on commit, so each early
  // return leaves no partial copy under the new name.
  QSaveFile out(target + name);
  if (!out.open(QIODevice::WriteOnly)) return TStatus::ioError(out.errorString());
  if (asIs) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return TStatus::ioError(QStringLiteral("%1: %2").arg(source, in.errorString()));
    while (!in.atEnd()) {
      // Copied in 1 MiB blocks; an empty read with an error stops the copy, and a short write is
      // treated as a failure.
      const QByteArray block = in.read(1 << 20);
      if (block.isEmpty() && in.error() != QFileDevice::NoError) return TStatus::ioError(in.errorString());
      if (out.write(block) != block.size()) return TStatus::ioError(out.errorString());
    }
  } else if (!image.save(&out, "PNG")) {
    return TStatus::ioError(QStringLiteral("%1 cannot be written").arg(target + name));
  }
  if (!out.commit()) return TStatus::ioError(out.errorString());
  stored = target + name;
  // Only the newest copy is kept; the folder holds nothing else.
  for (const QFileInfo& old : QDir(target).entryInfoList(QDir::Files | QDir::Hidden))
    if (old.fileName() != name) QFile::remove(old.filePath());
  return TStatus::ok();
}

TStatus apply(const QString& stored, TStyle style, const QProcessEnvironment& environment) {
  const TDesktop desktop = desktopOf(environment);
  if (desktop == TDesktop::Other) {
    // The default applies only when XDG_CURRENT_DESKTOP is not set at all; a variable set to an
    // empty value gives the first message.
    const QString name = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"),
                                           environment.value(QStringLiteral("DESKTOP_SESSION")));
    return TStatus::invalid(
        name.isEmpty()
            ? QStringLiteral("No desktop was found whose wallpaper can be set (GNOME, KDE Plasma and Xfce can); "
                             "the picture is in %1")
                  .arg(stored)
            : QStringLiteral("The wallpaper of the %1 desktop cannot be set from here (GNOME, KDE Plasma and Xfce "
                             "can); the picture is in %2")
                  .arg(name, stored));
  }
  QStringList properties;
  // Xfce needs the property names first; a failed listing ends apply with that program's reason
  // before any setting is changed.
  if (desktop == TDesktop::Xfce) {
    QByteArray listing;
    const TStatus listed =
        run({QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}, false},
            &listing);
    if (!listed) return listed;
    properties = QString::fromLocal8Bit(listing).split(u'\n', Qt::SkipEmptyParts);
  }
  const QList<TCommand> list = commands(desktop, stored, style, properties);
  if (list.isEmpty()) return TStatus::notFound(QStringLiteral("The desktop has no backdrop to set"));
  // Commands run in order, and those run before a failing one stay applied.
  for (const TCommand& command : list) {
    const TStatus done = run(command);
    if (!done && !command.mayFail) return done;
  }
  return TStatus::ok();
}

}  // namespace TDesktopWallpaper
