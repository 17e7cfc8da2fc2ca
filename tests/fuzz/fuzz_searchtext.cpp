// Text search: any text finds exactly the rows whose field contains it (with
// and without Match Case), never fails, and never means more than its letters.
#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"
#include "common/TUnicodeFold.h"
#include "search/TCatalogSearch.h"

#include "FuzzTarget.h"

#include <QTemporaryDir>

namespace {

// Each text is stored as both Filename and Description, in this order, so the expected FileID of
// kTexts[i] is i + 1; they mix quotes, % and _, case and accents, query operators and SQL quoting,
// none of which may widen a match.
const QStringList kTexts{QStringLiteral("IMG_0001.jpg"),    QStringLiteral("say \"hi\" to \"Description\""),
                         QStringLiteral("100% sure_1"),     QStringLiteral("Café ZÜRICH"),
                         QStringLiteral("NEAR(a b) OR c*"), QStringLiteral("x' OR '1'='1"),
                         QStringLiteral("Filename : abc"),  QStringLiteral("ǅungla ßtraße")};

// Creates the catalog in its temporary folder and inserts every text; any failure traps, since no
// input could be judged without it.
struct Catalog {
  QTemporaryDir dir;
  TSearchSource source;
  Catalog() {
    source.directory = dir.path() + u'/';
    TSqlDatabase db;
    TCatalogFile::Options options;
    options.create = true;
    if (!TCatalogFile::open(db, source.directory, options)) __builtin_trap();
    for (const QString& text : kTexts)
      if (!db.execute(QStringLiteral("INSERT INTO vkl_file (Filename, Description) VALUES (?, ?)"), text,
                      text))
        __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the catalog is made on the first input and reused by every later one.
  static Catalog catalog;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // SQLite ends a text at NUL for instr(); a search text never holds one.
  if (text.isEmpty() || text.contains(QChar(0))) return 0;
  // Four runs per input: both fields, each with and without Match Case.
  for (const auto field : {TSearchQuery::Field::Filename, TSearchQuery::Field::Description})
    for (const bool matchCase : {false, true}) {
      TSearchQuery query;
      query.method = TSearchQuery::Method::Text;
      query.field = field;
      query.text = text;
      query.matchCase = matchCase;
      QList<TSearchRow> rows;
      if (!TCatalogSearch::run(catalog.source, query, rows)) __builtin_trap();
      QList<qint64> expected;
      // Match Case compares the letters as they are; otherwise both sides go through
      // TUnicodeFold::fold first, e.g. "zürich" is found in "Café ZÜRICH".
      for (qsizetype i = 0; i < kTexts.size(); ++i)
        if (matchCase ? kTexts[i].contains(text)
                      : TUnicodeFold::fold(kTexts[i]).contains(TUnicodeFold::fold(text)))
          expected << i + 1;
      QList<qint64> found;
      for (const TSearchRow& row : rows) found << row.FileID;
      // Ordered lists are compared, so the rows must also come back in ascending FileID, not
      // merely as the same set.
      if (found != expected) __builtin_trap();
    }
  return 0;
}
