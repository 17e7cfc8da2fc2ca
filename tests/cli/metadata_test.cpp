#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the exiv2 tool; its standard output.
QString exiv2(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("exiv2"), arguments);
  EXPECT_TRUE(process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit)
      << arguments.join(u' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString picture(const TTestDir& home, const QString& name) {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QDir().mkpath(home.file(QStringLiteral("pics")));
  const QString path = home.file(QStringLiteral("pics/") + name);
  EXPECT_TRUE(image.save(path, "JPG"));
  return path;
}

}  // namespace

// Keywords (with their group) and the description go to NAME.EXT.xmp under
// the names the exiv2 tool shows; what else the sidecar holds stays; a
// sidecar that cannot be read is never replaced.
TEST(CliMetadata, WritesSidecarsOtherToolsRead) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QString file = picture(home, QStringLiteral("boats.jpg"));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  for (const QStringList& step :
       {QStringList{"add", file}, QStringList{"keyword", "add", "Sea", "--group", "Places"},
        QStringList{"tag", file, "--keyword", "Sea", "--keyword", "Zoë"}})
    ASSERT_EQ(runCli(base + step).exitCode, 0) << step.join(u' ').toStdString();
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    ASSERT_TRUE(
        data.assignDescriptionToFileid(data.fullNameToFileID(file), QStringLiteral("Boats at dawn"), false));
  });
  CliResult r = runCli(base + QStringList{"metadata", "write", file});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString sidecar = file + QStringLiteral(".xmp");
  exiv2({"-M", "set Xmp.xmp.Rating 4", sidecar});
  ASSERT_EQ(runCli(base + QStringList{"metadata", "write", "--all"}).exitCode, 0);
  const QString shown = exiv2({"-px", sidecar});
  for (const QRegularExpression& line :
       {QRegularExpression(QStringLiteral("Xmp\\.dc\\.subject +XmpBag +2 +Sea, Zoë\n")),
        QRegularExpression(QStringLiteral("Xmp\\.lr\\.hierarchicalSubject +XmpBag +1 +Places\\|Sea\n")),
        QRegularExpression(
            QStringLiteral("Xmp\\.dc\\.description +LangAlt +1 +lang=\"x-default\" Boats at dawn\n")),
        QRegularExpression(QStringLiteral("Xmp\\.xmp\\.Rating +XmpText +1 +4\n"))})
    EXPECT_TRUE(line.match(shown).hasMatch()) << line.pattern().toStdString() << "\n" << shown.toStdString();

  TestFiles::write(sidecar, "<not xmp");
  r = runCli(base + QStringList{"metadata", "write", file});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("is not an XMP file"))) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(sidecar), QByteArray("<not xmp"));
}

// A sidecar the exiv2 tool made (NAME.xmp) gives the entry its keywords, in
// the group of the hierarchy, and its description.
TEST(CliMetadata, ReadsSidecarsOtherToolsWrote) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QString file = picture(home, QStringLiteral("quay.jpg"));
  exiv2({"-M", "set Xmp.dc.subject Harbour", "-M", "set Xmp.dc.subject Dusk", "-M",
         "set Xmp.lr.hierarchicalSubject Places|Harbour", "-M",
         "set Xmp.dc.description lang=x-default Quay at dusk", file});
  exiv2({"-eX", "-f", file});
  ASSERT_TRUE(QFile::exists(home.file(QStringLiteral("pics/quay.xmp"))));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  ASSERT_EQ(runCli(base + QStringList{"add", file}).exitCode, 0);
  const CliResult r = runCli(base + QStringList{"metadata", "read", "--all"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("Sidecar files read: 1, skipped: 0, failed: 0\n"));
  const QJsonObject database =
      QJsonDocument::fromJson(runCli(base + QStringList{"--json", "info", file}).out.toUtf8())
          .object()[QStringLiteral("Database")]
          .toObject();
  EXPECT_EQ(database[QStringLiteral("Description")].toString(), QStringLiteral("Quay at dusk"));
  QStringList keywords;
  for (const auto& keyword : database[QStringLiteral("Keywords")].toArray()) keywords << keyword.toString();
  keywords.sort();
  EXPECT_EQ(keywords, (QStringList{"Dusk", "Places/Harbour"}));
  EXPECT_EQ(
      runCli(base + QStringList{"metadata", "read", home.file(QStringLiteral("pics/none.jpg"))}).exitCode, 2);
}
