/*
 * End-to-end tests of the command line's export subcommands: web galleries, lists, contact sheets
 * and a list write cut short by a kill. Before each test, SetUp builds a catalog in a fresh test
 * folder. picture() writes distinct solid-colour images into pics/, and catalogue() adds that
 * folder and attaches descriptions, so tests call picture() first and catalogue() second. Output
 * is checked from outside by Python's html.parser and csv modules, run through python(), or by
 * reading the files back.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs a Python script with arguments; returns what it printed, failing the test when it fails.
QString python(const char* script, const QStringList& arguments) {
  // The script runs as python3 -c, so the extra arguments become sys.argv[1] onwards.
  QProcess process;
  process.start(QStringLiteral("python3"),
                QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
  // These are non-fatal checks: on a timeout or a failing script the test goes on with whatever
  // output was read, often empty, and the later checks then fail.
  EXPECT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Every page through html.parser: each href and src must name a file that
// exists, no script element may appear, and the text of the pages is printed.
const char* kCheckPages = R"(
import html.parser, os, sys, urllib.parse
folder = sys.argv[1]
class Page(html.parser.HTMLParser):
    def __init__(self, name):
        super().__init__(convert_charrefs=True)
        self.name, self.text = name, []
    def handle_starttag(self, tag, attrs):
        if tag == 'script':
            print('SCRIPT in', self.name); sys.exit(1)
        for key, value in attrs:
            if key in ('href', 'src'):
                url = urllib.parse.urlsplit(value)
                path = url.path if url.scheme == 'file' else os.path.join(folder, url.path)
                if url.scheme not in ('', 'file') or not os.path.isfile(urllib.parse.unquote(path)):
                    print('BROKEN', self.name, value); sys.exit(1)
    def handle_data(self, data):
        self.text.append(data)
for name in sorted(os.listdir(folder)):
    if name.endswith('.html'):
        page = Page(name)
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            page.feed(f.read())
        page.close()
        print(''.join(page.text))
)";

class CliExport : public ::testing::Test {
 protected:
  void SetUp() override { makeCatalog(home, catalog); }
  CliResult run(const QStringList& arguments) {
    return runCli(QStringList{"--catalog", catalog} + arguments);
  }
  QString picture(const QString& name, QSize size = {64, 48}) {
    QDir().mkpath(home.file(QStringLiteral("pics")));
    const QString path = home.file(QStringLiteral("pics/") + name);
    QImage image(size, QImage::Format_RGB32);
    // No two alike: the catalog refuses duplicates.
    image.fill(QColor(200, 80, ++made % 256));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
  }
  // Catalogues the pictures (all in pics/) with their descriptions.
  void catalogue(const QList<std::pair<QString, QString>>& files) {
    // The whole folder is added in one call, and then each picture with a non-empty description is
    // described by its path. An ASSERT here returns only from catalogue(), not from the calling
    // test.
    const CliResult added = run({"add", home.file(QStringLiteral("pics"))});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    for (const auto& [path, description] : files)
      if (!description.isEmpty()) {
        const CliResult described = run({"describe", path, "--text", description});
        ASSERT_EQ(described.exitCode, 0) << described.err.toStdString();
      }
  }

  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat"));
  int made = 0;
};

// Hostile names and descriptions: the pages parse, every link finds its
// file, and a description holding </script> stays text.
TEST_F(CliExport, WebGalleryOfHostileNamesParsesAndLinksResolve) {
  // This one string mixes a closing script tag, quotes of both kinds, an ampersand and a percent
  // sign.
  const QString hostile = QStringLiteral("x</script><script>alert('&')</script> 100% \"q\"");
  catalogue({{picture(QStringLiteral("a <b> & \"c\" 'd' 100% é.png")), hostile},
             {picture(QStringLiteral("Mixed Case.JPG")), QStringLiteral("line one\nline <two>")},
             {picture(QStringLiteral("photo.png")), {}},
             {picture(QStringLiteral("photo.jpg")), {}}});
  for (const char* layout : {"grid", "column", "frames"}) {
    // SCOPED_TRACE tags every failure in this pass with the layout name.
    SCOPED_TRACE(layout);
    const QString dest = home.file(QStringLiteral("web-") + QString::fromLatin1(layout));
    CliResult r =
        run({"export", "web", dest, "--layout", layout, "--pages", "--slideshow", "--columns", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // On success the command prints only the path of the index page it wrote.
    EXPECT_EQ(r.out.trimmed(), dest + QStringLiteral("/index.html"));
    const QString text = python(kCheckPages, {dest});
    // The description text is checked only for the column layout; the other layouts are checked
    // for links and the absence of script elements only.
    if (std::string_view(layout) == "column") {
      EXPECT_TRUE(text.contains(hostile)) << text.toStdString();
    }
    // The local index links the files where they are.
    r = run({"export", "web", dest + QStringLiteral("-local"), "--layout", layout, "--local"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    python(kCheckPages, {dest + QStringLiteral("-local")});
  }
  // A second run keeps what is there without --overwrite, and says so.
  const QString dest = home.file(QStringLiteral("web-grid"));
  const QByteArray before = TestFiles::read(dest + QStringLiteral("/index.html"));
  CliResult r = run({"export", "web", dest});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains(QStringLiteral("kept the file already there"))) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(dest + QStringLiteral("/index.html")), before);
  // When the existing index is kept, the new one goes to index_2.html and the exit code stays 0.
  EXPECT_EQ(r.out.trimmed(), dest + QStringLiteral("/index_2.html"));
  r = run({"export", "web", dest, "--overwrite"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.trimmed(), dest + QStringLiteral("/index.html"));
}

// Tricky fields read back by Python's csv module equal what was written.
TEST_F(CliExport, ListReadsBackThroughPythonCsv) {
  const QStringList descriptions{QStringLiteral("comma, and \"quotes\""),
                                 QStringLiteral("lone\rCR"),
                                 QStringLiteral("lone\nLF"),
                                 QStringLiteral("both\r\nends"),
                                 QStringLiteral("tab\there; semicolon; é ü"),
                                 QString()};
  QList<std::pair<QString, QString>> files;
  for (int i = 0; i < descriptions.size(); ++i)
    files.append({picture(QStringLiteral("p%1, \"x\".png").arg(i)), descriptions[i]});
  catalogue(files);
  const char* readBack = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))
)";
  // Each pass takes its format from the file extension. The delimiter is handed to Python's
  // reader, and for txt it is '#'.
  for (const auto& [format, delimiter] :
       {std::pair{"csv", ","}, std::pair{"tsv", "\t"}, std::pair{"txt", "#"}}) {
    SCOPED_TRACE(format);
    const QString list = home.file(QStringLiteral("list.") + QString::fromLatin1(format));
    // Columns are requested by these names, but the header row reads Name, Description, Size, as
    // checked below.
    CliResult r = run({"export", "list", list, "--columns", "Filename,Description,FileSize"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows =
        QJsonDocument::fromJson(python(readBack, {list, QString::fromLatin1(delimiter)}).toUtf8()).array();
    // With six descriptions this expects 7 rows, the header included. The empty description still
    // yields a row because every picture is added with the folder.
    ASSERT_EQ(rows.size(), descriptions.size() + 1);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"Name", "Description", "Size"}));
    // Rows come in the catalog's order; each is matched by its name.
    QStringList seen;
    for (int i = 1; i < rows.size(); ++i) {
      const QString name = rows[i][0].toString();
      const auto file = std::find_if(files.begin(), files.end(),
                                     [&](const auto& f) { return QFileInfo(f.first).fileName() == name; });
      ASSERT_NE(file, files.end()) << name.toStdString();
      EXPECT_EQ(rows[i][1].toString(), file->second) << name.toStdString();
      // The size column is the file's byte count as a plain decimal.
      EXPECT_EQ(rows[i][2].toString(), QString::number(QFileInfo(file->first).size()));
      seen << name;
    }
    EXPECT_EQ(seen.size(), files.size());
  }
  // An existing list is replaced only with --overwrite.
  const QString list = home.file(QStringLiteral("list.csv"));
  TestFiles::write(list, "mine");
  CliResult r = run({"export", "list", list});
  // A list that exists gives exit code 2 and stays untouched. Web export, by contrast, writes a
  // numbered file and exits 0.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(TestFiles::read(list), "mine");
  EXPECT_EQ(run({"export", "list", list, "--overwrite", "--format", "html"}).exitCode, 0);
  // --format html wins over the .csv extension, and the CR LF pair in a description becomes a
  // single <br>.
  EXPECT_TRUE(TestFiles::read(list).contains("<td>both<br>ends</td>"));
  // Unknown columns and formats are usage errors.
  EXPECT_EQ(run({"export", "list", "-", "--columns", "Filename,Nope"}).exitCode, 2);
  EXPECT_EQ(run({"export", "list", "-", "--format", "xls"}).exitCode, 2);
}

TEST_F(CliExport, SheetsAsJpegsAndPdfFromAFolder) {
  // The text file in the folder must not count: 25 pictures fill exactly two default sheets,
  // Thumbs.jpg and Thumbs_2.jpg, each 1024 by 768.
  for (int i = 0; i < 25; ++i) picture(QStringLiteral("s%1.png").arg(i));
  TestFiles::write(home.file(QStringLiteral("pics/notes.txt")), "not a picture");
  const QString dest = home.file(QStringLiteral("sheets"));
  CliResult r = run({"export", "sheets", dest, "--folder", home.file(QStringLiteral("pics"))});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, dest + QStringLiteral("/Thumbs.jpg\n") + dest + QStringLiteral("/Thumbs_2.jpg\n"));
  EXPECT_EQ(QImage(dest + QStringLiteral("/Thumbs_2.jpg")).size(), QSize(1024, 768));
  // Five columns by five rows hold all 25 pictures, so the run writes one Thumbs.pdf.
  r = run({"export", "sheets", dest, "--folder", home.file(QStringLiteral("pics")), "--pdf", "--columns", "5",
           "--rows", "5"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(TestFiles::read(dest + QStringLiteral("/Thumbs.pdf")).startsWith("%PDF"));
  // Again without --overwrite: nothing is replaced, and the exit code says so.
  r = run({"export", "sheets", dest, "--folder", home.file(QStringLiteral("pics"))});
  // Sheets that already exist give exit code 1, unlike the lists above, which give 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--overwrite replaces it")));
  // One source at a time; a folder that is not there is an error.
  EXPECT_EQ(run({"export", "sheets", dest, "--folder", dest, "--text", "x"}).exitCode, 2);
  EXPECT_EQ(run({"export", "sheets", dest, "--folder", home.file(QStringLiteral("none"))}).exitCode, 2);
}

// A list killed while it is written leaves the old file whole or the new one complete.
TEST_F(CliExport, KilledListNeverLeavesAHalfFile) {
  const QString folder = home.file(QStringLiteral("many"));
  // 3000 files make the write last long enough for a kill to land partway. A complete list has
  // 3000 rows plus a header, each ending in CR LF, so 3001.
  for (int i = 0; i < 3000; ++i) TestFiles::write(folder + QStringLiteral("/f%1.txt").arg(i), "x");
  const QString list = home.file(QStringLiteral("many.csv"));
  TestFiles::write(list, "old");
  // Each delay gives the kill a chance to land at a different point in the write.
  for (const int delay : {5, 20, 60, 150}) {
    QProcess process;
    // The binary is started directly instead of through runCli so that the test holds the process
    // and can kill it.
    process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"),
                  {"--catalog", catalog, "export", "list", list, "--folder", folder, "--overwrite"});
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(delay);
    process.kill();
    process.waitForFinished();
    const QByteArray content = TestFiles::read(list);
    // Anything but the old three bytes or a list with all 3001 line ends counts as a half-written
    // file.
    EXPECT_TRUE(content == "old" || content.count("\r\n") == 3001) << delay;
  }
}

}  // namespace
