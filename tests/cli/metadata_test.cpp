/*
 * Exercises the CLI's metadata commands end to end, comparing what it writes with what the
 * external exiv2 tool reports and reading back metadata that exiv2 produced. Each test gets a
 * fresh home and catalog from makeCatalog, adds pictures through runCli, and then either matches
 * exiv2 listings against regular expressions or inspects the catalog through the --json info
 * command. The helpers at the top run exiv2 synchronously and make a small solid JPEG. jpegScan
 * cuts out the image data, so a test can show that a metadata rewrite left it alone. The last test
 * starts the CLI as its own process and kills it in the middle of a write.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs the exiv2 tool; its standard output.
QString exiv2(const QStringList& arguments) {
  // The helper returns a QString, and gtest's ASSERT macros only work in functions returning void,
  // so a failed or crashed exiv2 run is recorded with EXPECT and the caller still gets whatever
  // output there was. waitForFinished(-1) waits with no timeout.
  QProcess process;
  process.start(QStringLiteral("exiv2"), arguments);
  EXPECT_TRUE(process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit)
      << arguments.join(u' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Makes a 32x24 solid blue JPEG under home's pics folder. The folder is created first because
// QImage::save does not create missing directories. The path is returned even when saving failed;
// only the EXPECT records that failure.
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
  // Tags the picture with the grouped keyword Sea and with a non-ASCII keyword that was never
  // added beforehand. Both must reach the sidecar intact.
  for (const QStringList& step :
       {QStringList{"add", file}, QStringList{"keyword", "add", "Sea", "--group", "Places"},
        QStringList{"tag", file, "--keyword", "Sea", "--keyword", "Zoë"}})
    ASSERT_EQ(runCli(base + step).exitCode, 0) << step.join(u' ').toStdString();
  // The description is set through the catalog data directly rather than by a CLI command, before
  // the first write.
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    ASSERT_TRUE(
        data.assignDescriptionToFileid(data.fullNameToFileID(file), QStringLiteral("Boats at dawn"), false));
  });
  CliResult r = runCli(base + QStringList{"metadata", "write", file});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString sidecar = file + QStringLiteral(".xmp");
  // exiv2 adds a rating to the sidecar between the two writes. The second write, through --all,
  // must then keep this field, which the catalog does not hold.
  exiv2({"-M", "set Xmp.xmp.Rating 4", sidecar});
  ASSERT_EQ(runCli(base + QStringList{"metadata", "write", "--all"}).exitCode, 0);
  // -px lists only XMP. Each expected line is the key, the XMP type, the value count and the
  // value, so the subject bag must count exactly 2.
  const QString shown = exiv2({"-px", sidecar});
  for (const QRegularExpression& line :
       {QRegularExpression(QStringLiteral("Xmp\\.dc\\.subject +XmpBag +2 +Sea, Zoë\n")),
        QRegularExpression(QStringLiteral("Xmp\\.lr\\.hierarchicalSubject +XmpBag +1 +Places\\|Sea\n")),
        QRegularExpression(
            QStringLiteral("Xmp\\.dc\\.description +LangAlt +1 +lang=\"x-default\" Boats at dawn\n")),
        QRegularExpression(QStringLiteral("Xmp\\.xmp\\.Rating +XmpText +1 +4\n"))})
    EXPECT_TRUE(line.match(shown).hasMatch()) << line.pattern().toStdString() << "\n" << shown.toStdString();

  // Replaces the sidecar with text that is not XMP. The next write must fail with exit code 2,
  // name the problem, and leave those bytes exactly as they were.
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
  // exiv2 first writes keywords, a hierarchy entry and a description into the JPEG itself.
  exiv2({"-M", "set Xmp.dc.subject Harbour", "-M", "set Xmp.dc.subject Dusk", "-M",
         "set Xmp.lr.hierarchicalSubject Places|Harbour", "-M",
         "set Xmp.dc.description lang=x-default Quay at dusk", file});
  // -eX extracts the XMP into a sidecar and -f overwrites without asking. exiv2 names the sidecar
  // quay.xmp, without the picture's extension, unlike the NAME.EXT.xmp the CLI writes. The read
  // step must therefore find that form too.
  exiv2({"-eX", "-f", file});
  ASSERT_TRUE(QFile::exists(home.file(QStringLiteral("pics/quay.xmp"))));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  ASSERT_EQ(runCli(base + QStringList{"add", file}).exitCode, 0);
  const CliResult r = runCli(base + QStringList{"metadata", "read", "--all"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The summary line is compared exactly, so one sidecar read and no skips means the quay.xmp name
  // was recognised.
  EXPECT_EQ(r.out, QStringLiteral("Sidecar files read: 1, skipped: 0, failed: 0\n"));
  const QJsonObject database =
      QJsonDocument::fromJson(runCli(base + QStringList{"--json", "info", file}).out.toUtf8())
          .object()[QStringLiteral("Database")]
          .toObject();
  EXPECT_EQ(database[QStringLiteral("Description")].toString(), QStringLiteral("Quay at dusk"));
  QStringList keywords;
  // Keywords are sorted because their order in the JSON is not checked. The group is shown with a
  // slash, while the XMP hierarchy used a pipe.
  for (const auto& keyword : database[QStringLiteral("Keywords")].toArray()) keywords << keyword.toString();
  keywords.sort();
  EXPECT_EQ(keywords, (QStringList{"Dusk", "Places/Harbour"}));
  // A path that was never added and does not exist makes read fail with exit code 2.
  EXPECT_EQ(
      runCli(base + QStringList{"metadata", "read", home.file(QStringLiteral("pics/none.jpg"))}).exitCode, 2);
}

namespace {

// The JPEG scan (from the start-of-scan marker): what a metadata change must
// leave byte for byte.
QByteArray jpegScan(const QString& file) {
  const QByteArray bytes = TestFiles::read(file);
  // Takes everything from the first FF DA byte pair to the end of the file. Headers before that
  // point may change with the metadata, but the compressed image data after it may not.
  return bytes.mid(bytes.indexOf(QByteArray("\xff\xda", 2)));
}

}  // namespace

// Written into a photo: the XMP names, IPTC Keywords and Caption and EXIF
// ImageDescription, which the exiv2 tool shows; the camera fields already
// there stay and the scan is byte for byte the same. Another catalog reads
// keywords (with group), description and rating back from the file, for
// each format that carries them.
TEST(CliMetadata, WritesIntoPicturesAndReadsThemBack) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  QDir().mkpath(home.file(QStringLiteral("pics")));
  const QString photo = home.file(QStringLiteral("pics/leaves.jpg"));
  // Uses a full-size JPEG from the system, so the write runs against a real photo rather than a
  // tiny generated one.
  ASSERT_TRUE(
      QFile::copy(QStringLiteral("/usr/share/wallpapers/Autumn/contents/images/1280x800.jpg"), photo));
  // Puts the photo in a known owner read/write mode, so the later check shows that writing into
  // the file keeps its permissions.
  QFile::setPermissions(photo, QFile::ReadOwner | QFile::WriteOwner);
  const QFile::Permissions permissions = QFile::permissions(photo);
  // Adds a camera model field that the CLI never sets, to check that existing EXIF survives the
  // write.
  exiv2({"-M", "set Exif.Image.Model Field Camera", photo});
  // The scan is captured after the exiv2 change, so the later comparison covers only what the CLI
  // did.
  const QByteArray scan = jpegScan(photo);
  QStringList files{photo};
  // Derives 64x40 PNG, TIFF and WebP copies, so each container format the CLI writes into is
  // covered.
  for (const auto& [format, name] : {std::pair{"PNG", "b.png"}, {"TIFF", "c.tif"}, {"WEBP", "d.webp"}}) {
    files << home.file(QStringLiteral("pics/") + QLatin1String(name));
    ASSERT_TRUE(QImage(photo).scaled(64, 40).save(files.last(), format));
  }
  QList<QImage> pixels;
  // Decodes every picture before anything is written. The pixels are then compared after the
  // write, including for the lossy formats.
  for (const QString& file : files) pixels << QImage(file);
  const QStringList base{QStringLiteral("--catalog"), catalog};
  for (const QStringList& step :
       {QStringList{"add"} + files, QStringList{"keyword", "add", "Oak", "--group", "Trees"},
        QStringList{"tag"} + files + QStringList{"--keyword", "Oak", "--keyword", "Zoë's park"}})
    ASSERT_EQ(runCli(base + step).exitCode, 0) << step.join(u' ').toStdString();
  for (const QString& file : files) {
    ASSERT_EQ(runCli(base + QStringList{"describe", file, "--text", "Leaves, gold"}).exitCode, 0);
    ASSERT_EQ(runCli(base + QStringList{"fields", file, "--set", "Rating=4"}).exitCode, 0);
  }
  CliResult r = runCli(base + QStringList{"metadata", "write", "--into-file", "--all"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Four files are the JPEG plus its three derived copies; none may be skipped or fail.
  EXPECT_EQ(r.out, QStringLiteral("Files written: 4, skipped: 0, failed: 0\n"));
  // --into-file must not create a sidecar as well.
  EXPECT_FALSE(QFile::exists(photo + QStringLiteral(".xmp")));
  EXPECT_EQ(jpegScan(photo), scan);
  EXPECT_EQ(QFile::permissions(photo), permissions);
  const QString shown = exiv2({"-pa", photo});
  // -pa lists EXIF, IPTC and XMP together. The sizes use \d+ because they depend on the text's
  // length and encoding.
  for (const char* line :
       {"Exif\\.Image\\.Model +Ascii +\\d+ +Field Camera\n",
        "Exif\\.Image\\.ImageDescription +Ascii +\\d+ +Leaves, gold\n",
        "Iptc\\.Application2\\.Keywords +String +\\d+ +Oak\n",
        "Iptc\\.Application2\\.Keywords +String +\\d+ +Zoë's park\n",
        "Iptc\\.Application2\\.Caption +String +\\d+ +Leaves, gold\n", "Xmp\\.xmp\\.Rating +XmpText +1 +4\n",
        "Xmp\\.dc\\.subject +XmpBag +2 +Oak, Zoë's park\n",
        "Xmp\\.dc\\.description +LangAlt +1 +lang=\"x-default\" Leaves, gold\n",
        "Xmp\\.lr\\.hierarchicalSubject +XmpBag +1 +Trees\\|Oak\n"})
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(line)).match(shown).hasMatch())
        << line << shown.toStdString();

  // A second, separate catalog reads the values back. This proves the values are stored in the
  // pictures themselves and not only in the first catalog.
  const QString other = home.file(QStringLiteral("other/"));
  makeCatalog(home, other);
  const QStringList otherBase{QStringLiteral("--catalog"), other};
  ASSERT_EQ(runCli(otherBase + QStringList{"add"} + files).exitCode, 0);
  r = runCli(otherBase + QStringList{"metadata", "read", "--from-file", "--all"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (qsizetype i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].toStdString());
    EXPECT_EQ(QImage(files[i]), pixels[i]);
    const QJsonObject database =
        QJsonDocument::fromJson(runCli(otherBase + QStringList{"--json", "info", files[i]}).out.toUtf8())
            .object()[QStringLiteral("Database")]
            .toObject();
    EXPECT_EQ(database[QStringLiteral("Description")].toString(), QStringLiteral("Leaves, gold"));
    // The rating comes back as the custom field Rating holding the string 4, the same form fields
    // --set gave it.
    EXPECT_EQ(database[QStringLiteral("CustomFields")][QStringLiteral("Rating")].toString(),
              QStringLiteral("4"));
    QStringList keywords;
    for (const auto& keyword : database[QStringLiteral("Keywords")].toArray()) keywords << keyword.toString();
    keywords.sort();
    EXPECT_EQ(keywords, (QStringList{"Trees/Oak", "Zoë's park"}));
  }
}

// What cannot carry the fields, or is not a picture at all, is left alone
// and reported; a run killed while it writes leaves every picture whole.
TEST(CliMetadata, IntoFileRefusesAndSurvivesAKill) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  // A BMP cannot carry the fields, and b.jpg is plain text despite its name. Writing into them
  // must report both, exit with 2, and change neither file.
  const QString bmp = home.file(QStringLiteral("pics/a.bmp"));
  const QString fake = home.file(QStringLiteral("pics/b.jpg"));
  QDir().mkpath(home.file(QStringLiteral("pics")));
  QImage bmpImage(8, 8, QImage::Format_RGB32);
  bmpImage.fill(Qt::red);
  ASSERT_TRUE(bmpImage.save(bmp, "BMP"));
  TestFiles::write(fake, "not a picture");
  const QStringList base{QStringLiteral("--catalog"), catalog};
  ASSERT_EQ(runCli(base + QStringList{"add", bmp, fake}).exitCode, 0);
  ASSERT_EQ(runCli(base + QStringList{"tag", bmp, fake, "--keyword", "Oak"}).exitCode, 0);
  const QByteArray bmpBytes = TestFiles::read(bmp);
  CliResult r = runCli(base + QStringList{"metadata", "write", "--into-file", bmp, fake});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("is not a JPEG, TIFF, PNG or WebP picture")))
      << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(bmp), bmpBytes);
  EXPECT_EQ(TestFiles::read(fake), QByteArray("not a picture"));

  const QString folder = home.file(QStringLiteral("many/"));
  QDir().mkpath(folder);
  const QString source = QStringLiteral("/usr/share/wallpapers/Autumn/contents/images/1280x800.jpg");
  const QByteArray original = TestFiles::read(source);
  QStringList many;
  // Sixty copies of a large JPEG make the run last long enough for the poll below to catch it
  // writing.
  for (int i = 0; i < 60; ++i) {
    many << folder + QStringLiteral("p%1.jpg").arg(i);
    TestFiles::write(many.last(), original);
  }
  ASSERT_EQ(runCli(base + QStringList{"add"} + many).exitCode, 0);
  QProcess process;
  // The CLI is started directly rather than through runCli so the test has a process it can kill.
  // TF_BIN_DIR gives the build's binary folder.
  process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"),
                base + QStringList{"metadata", "write", "--into-file", "--all"});
  ASSERT_TRUE(process.waitForStarted());
  // Kill it while it holds a new picture open beside the old one.
  const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
  // Lists the process's open descriptors through /proc, which is specific to Linux. A descriptor
  // pointing into the folder at a name not ending in .jpg is taken as a new picture open beside
  // the old one.
  const auto writing = [&] {
    for (const QFileInfo& fd : QDir(descriptors).entryInfoList(QDir::System | QDir::Files))
      if (fd.symLinkTarget().startsWith(folder) && !fd.symLinkTarget().endsWith(QStringLiteral(".jpg")))
        return true;
    return false;
  };
  while (!process.waitForFinished(0) && !writing()) QThread::usleep(100);
  // If the run finished before being caught, nothing was killed, and the test fails with this
  // message instead of passing vacuously.
  ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it could be killed";
  process.kill();
  process.waitForFinished();
  const QImage pixels(source);
  for (const QString& file : many) {
    const QByteArray bytes = TestFiles::read(file);
    // Every copy must be either untouched or a complete rewrite that decodes to the source's
    // pixels. A truncated or half-replaced file fails both checks.
    EXPECT_TRUE(bytes == original || QImage::fromData(bytes) == pixels) << file.toStdString();
  }
}
