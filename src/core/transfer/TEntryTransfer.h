#pragma once

#include "common/TStatus.h"

#include <QChar>
#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TdmCatalogData;

// Catalog entries to delimited text and back; keyword lists and the keyword
// groups' definition file (".kgr") likewise; the catalog backup.
//
// An entry line: the full name; "Description: " and the description when
// there is one; one field per keyword ("Keyword: " in front when the name
// itself begins with one of these words); one "Field: name=value" per custom
// field. Fields are quoted only when they need it (TEntryFields). Lines end
// with CR LF, text is UTF-8.
//
// Every file is written beside its target and renamed over it once complete,
// so a cancel, a failure or a kill leaves the old file as it was. Work runs on
// the catalog's thread with the data module's progress (cancellable between
// entries) and prompter.
class TEntryTransfer {
  Q_DECLARE_TR_FUNCTIONS(TEntryTransfer)
 public:
  explicit TEntryTransfer(TdmCatalogData& catalog) : mCatalog(catalog) {}

  struct TExportResult {
    TStatus status;      // Cancelled when the user stopped it (nothing written)
    qint64 entries = 0;  // entry lines written
    qint64 bytes = 0;    // size of the file written
  };
  // Writes the entries (all, or those of fileIDs in FileID order), and with
  // groupFile the ".kgr" file beside it.
  TExportResult exportEntries(const QString& file, QChar delimiter, bool groupFile,
                              const std::optional<QList<qint64>>& fileIDs = std::nullopt);
  // The same lines to a stream (standard output), without a group file.
  TExportResult exportEntries(QIODevice& out, QChar delimiter,
                              const std::optional<QList<qint64>>& fileIDs = std::nullopt);
  // One line per keyword: its name, and the delimiter and its group when it has one.
  TStatus exportKeywords(const QString& file, QChar delimiter);
  TStatus exportKeywords(QIODevice& out, QChar delimiter);

  // The backup: every entry of the catalog, whatever any list shows, to
  // backupFile() with its ".kgr" file.
  QString backupFile() const;
  TExportResult backup(const QString& file = {});

  struct TImportOptions {
    QChar delimiter = u'#';
    bool skipMissing = true;         // refuse lines whose file or folder is missing
    bool appendDescription = false;  // add to the description instead of replacing it
    bool keywordGroups = true;       // keyword list: "keyword<delimiter>group"
    // Entries: a bulk import writes its lines in batches (a batch with a
    // refused line is taken back and written again line by line) and builds
    // the indexes no lookup of the import needs once its rows are in. The
    // catalog ends the same either way. Unset: a file of at least
    // kBulkLines lines, and at least as many as the catalog has entries.
    std::optional<bool> bulk;
  };
  static constexpr qint64 kBulkLines = 10000;
  // Lines a bulk import writes in one savepoint. The savepoint keeps a copy
  // of each page the first time its batch changes it, and the entries of
  // every folder go into their own part of the name index: a batch of a few
  // hundred lines copied nearly a page per line. A batch of this size holds
  // about 10 MB of parsed lines.
  static constexpr qsizetype kBatchLines = 16384;
  struct TImportReport {
    TStatus status;      // Cancelled: stopped by the user (what was read is kept)
    qint64 added = 0;    // new entries (keywords: new keywords)
    qint64 merged = 0;   // lines that changed existing entries (keywords: existing ones)
    QStringList errors;  // "Line #n: why", one per refused line; a refused line changes nothing
  };
  // Reads an entry file in one transaction; its ".kgr" (else ".cat") file
  // gives the keywords' groups.
  TImportReport importEntries(const QString& file, const TImportOptions& options);
  // From a stream (standard input): no group file, no line count.
  TImportReport importEntries(QIODevice& in, const TImportOptions& options);
  TImportReport importKeywords(const QString& file, const TImportOptions& options);
  TImportReport importKeywords(QIODevice& in, const TImportOptions& options);

  // "name.kgr" beside "name.csv".
  static QString groupFileName(const QString& file, const QString& extension = QStringLiteral("kgr"));

 private:
  // Writes the entry lines; false when it stopped (result.status says why
  // unless the stream failed).
  bool writeEntries(QIODevice& out, QChar delimiter, const std::optional<QList<qint64>>& fileIDs,
                    TExportResult& result);
  QByteArray keywordList(QChar delimiter);
  TImportReport importStream(QIODevice& in, const QHash<QString, QString>& groups, qint64 lines,
                             const TImportOptions& options);
  // An entry line read, by its first line's number.
  struct TLine {
    qint64 number = 0;
    QStringList fields;
  };
  using TLineErrors = QList<std::pair<qint64, QString>>;
  // Writes the lines of a batch in one savepoint; when one is refused, the
  // batch is taken back and written line by line.
  void importBatch(const QList<TLine>& batch, const QHash<QString, QString>& groups,
                   const TImportOptions& options, TImportReport& report, TLineErrors& errors);
  // One line in a savepoint of its own: empty when it was taken, else why not.
  QString importAlone(const TLine& line, const QHash<QString, QString>& groups, const TImportOptions& options,
                      bool& added);
  // Forgets the run's folders and keywords after a savepoint was taken back,
  // and the entries the savepoint made; keepEntries: the entries made before
  // it are still known.
  void forgetRun(bool keepEntries = false);
  // The entry of this name the run made from an empty File table, or -1.
  qint64 runEntry(std::size_t nameKey, qint64 pathID, const QString& name);
  TStatus writeGroupFile(const QString& file);
  // keyword -> group from a definition file; empty when there is none.
  QHash<QString, QString> readGroupFile(const QString& importFile);
  // One entry line; an empty text when it was taken, else why not.
  QString importLine(const QStringList& fields, const QHash<QString, QString>& groups,
                     const TImportOptions& options, bool& added);

  TdmCatalogData& mCatalog;
  // During importEntries: folder -> PathID, keyword -> KeywordID; the
  // folders the run made, and a hash of each (PathID, name) it entered there.
  struct TRunFolder {
    qint64 id = 0;
    QString path;  // as the catalog keeps it
  };
  QHash<QString, TRunFolder> mRunFolders;
  QHash<QString, qint64> mRunKeywords;
  QSet<qint64> mRunNewFolders;
  QSet<std::size_t> mRunNewNames;
  // A run into an empty File table knows every entry there is: a hash of
  // (PathID, name) -> FileID, so names need no index while it loads; and the
  // entries made since the last savepoint was kept.
  bool mRunFromEmpty = false;
  QMultiHash<std::size_t, qint64> mRunEntries;
  QList<std::pair<std::size_t, qint64>> mRunPendingEntries;
  // New entries take their description with their row (no caption is read).
  bool mDescriptionWithRow = false;
};
