// The Database tab's search as a user works it in the real main window.
#include "AttachedWindow.h"

#include "catalog/TCatalogKeywords.h"
#include "keywords/TKeywordTreeView.h"
#include "search/TSearchPanel.h"
#include "search/TdlgDBFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

// Sends only a key press, with no release, straight to the widget through sendEvent, so it is
// handled before this returns.
void pressReturn(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// The fixture catalogs three pictures. Sun goes on b, Sea goes on b and c, and a gets no keyword,
// which the ranking, unassigned-list and filter tests below rely on.
struct SearchWindow : AttachedWindow {
  TSearchPanel* panel = nullptr;
  QString a, b, c;

  SearchWindow() {
    a = picture(QStringLiteral("a.png"));
    b = picture(QStringLiteral("b.png"));
    c = picture(QStringLiteral("c.png"));
    for (const QString& file : {a, b, c}) {
      // The folder is the text up to and including the last slash, for example ".../pics/a.png"
      // gives ".../pics/". A negative id means it is not yet catalogued, so it is inserted once
      // before the first file in it.
      const QString folder = file.left(file.lastIndexOf(u'/') + 1);
      if (catalog.pathToPathID(folder) < 0) (void)catalog.insertpath(folder);
      EXPECT_TRUE(catalog.insertFileIntoDB(file));
    }
    TCatalogKeywords keywords(catalog);
    const qint64 sun = keywords.insertnewKeyword_ID(QStringLiteral("Sun"), {}, false);
    const qint64 sea = keywords.insertnewKeyword_ID(QStringLiteral("Sea"), {}, false);
    // Gives b two keywords and c one, which is where the scores 2 and 1 in the ranked test come
    // from.
    for (const auto& [file, keyword] : {std::pair{b, sun}, {b, sea}, {c, sea}})
      EXPECT_TRUE(keywords.assignKeywordIDToFileID(catalog.fullNameToFileID(file), keyword));
    settle();  // the keyword trees are read again at the next idle moment
    // The panel pointer is taken after the settle, once the window has read the new keywords.
    panel = window.searchPanel();
    window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  }
  template <class T>
  T* child(const char* name) {
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Clicks Search (or presses Enter) and waits for the worker to finish.
  void search(const std::function<void()>& start) {
    start();
    // start() may finish the search synchronously, or start it on the worker; waitForSearch copes
    // with both.
    waitForSearch();
  }
  void waitForSearch() {
    // Returns at once when no search is running. Otherwise a local event loop runs until
    // searchFinished or a 20-second timer, and the closing check flags the timeout case.
    if (!panel->busy()) return;
    QEventLoop loop;
    QObject::connect(panel, &TSearchPanel::searchFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(panel->busy());
  }
  // The names the list shows, whichever mode fills it.
  QStringList names() {
    QStringList list;
    const QAbstractItemModel* model = panel->resultList()->model();
    // Reads column 0 of each row in the result list's current model, so it works for both the
    // search results and the all-files list.
    for (int row = 0; row < model->rowCount(); ++row) list << model->index(row, 0).data().toString();
    return list;
  }
};

}  // namespace

// With Any Keywords, b matches both selected keywords and c matches one, so they rank 2 then 1. a
// has neither and is left out.
TEST(SearchPanel, TwoKeywordsUnderAnyAreRankedAndShown) {
  SearchWindow w;
  ASSERT_NE(w.panel, nullptr);
  auto* tree = w.child<TKeywordTreeView>("dbgSearch");
  const auto select = [&](const char* name) {
    const QModelIndex index = tree->keywordModel()->indexOfName(QString::fromLatin1(name));
    ASSERT_TRUE(index.isValid()) << name;
    tree->selectionModel()->select(index, QItemSelectionModel::Select);
  };
  select("Sun");
  select("Sea");
  // Across these tests, index 0 of the method combo gives the Any search, 1 All Keywords and 2 the
  // text search.
  w.child<QComboBox>("cmbSearchMethod")->setCurrentIndex(0);
  w.search([&] { w.child<QPushButton>("btnSearch")->click(); });
  EXPECT_EQ(w.names(), (QStringList{"b.png", "c.png"}));
  QList<qint64> scores;
  for (const TSearchRow& row : w.panel->results().rows()) scores << row.Score;
  EXPECT_EQ(scores, (QList<qint64>{2, 1}));
  // The first result is current and shown.
  EXPECT_EQ(w.window.currentFile(), w.b);

  // The command line gives the same rows in the same order.
  QProcess cli;
  // TF_BIN_DIR is a compile-time string pasted before the literal to locate the command-line tool.
  // The CLI is given the same catalog folder and the same Any query, and its JSON array supplies
  // the rows compared below.
  cli.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"),
            {QStringLiteral("--catalog"), w.dir.file(QStringLiteral("catalog/")), QStringLiteral("--json"),
             QStringLiteral("search"), QStringLiteral("--any"), QStringLiteral("Sun,Sea")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  QList<std::pair<qint64, qint64>> fromCli, fromPanel;
  for (const QJsonValue& row : QJsonDocument::fromJson(cli.readAllStandardOutput()).array())
    fromCli.append({row[QStringLiteral("FileID")].toInteger(), row[QStringLiteral("Score")].toInteger()});
  for (const TSearchRow& row : w.panel->results().rows()) fromPanel.append({row.FileID, row.Score});
  // The comparison covers both the file ids and the scores in order, so a difference in ranking
  // also fails.
  EXPECT_EQ(fromCli, fromPanel);

  // All Keywords keeps only the file with both.
  w.child<QComboBox>("cmbSearchMethod")->setCurrentIndex(1);
  w.search([&] { w.child<QPushButton>("btnSearch")->click(); });
  EXPECT_EQ(w.names(), QStringList{"b.png"});

  // The list of all files; searching waits for "Database Search", which shows the last search again.
  auto* mode = w.child<QComboBox>("cmbDBMode");
  // Index 0 of the mode combo lists every catalogued file and disables Search. Index 1 goes back
  // to the database search and shows the last All Keywords result, b.png, again.
  w.search([&] { mode->setCurrentIndex(0); });
  EXPECT_EQ(w.names().size(), 3);
  EXPECT_FALSE(w.child<QPushButton>("btnSearch")->isEnabled());
  w.search([&] { mode->setCurrentIndex(1); });
  EXPECT_EQ(w.names(), QStringList{"b.png"});
}

// Index 2 is the text method, which shows the text edit and hides the keyword tree. The prompter's
// messages are read by position, 0 for the empty text and 1 for the empty keyword choice.
TEST(SearchPanel, TextSearchByEnterAndMessagesForEmptyChoices) {
  SearchWindow w;
  w.child<QComboBox>("cmbSearchMethod")->setCurrentIndex(2);
  auto* text = w.child<QLineEdit>("edtSearchText");
  // The mode combo's index is printed on failure because which controls are visible depends on it.
  ASSERT_TRUE(text->isVisibleTo(&w.window)) << w.child<QComboBox>("cmbDBMode")->currentIndex();
  EXPECT_FALSE(w.child<TKeywordTreeView>("dbgSearch")->isVisibleTo(&w.window));
  w.search([&] { pressReturn(text); });
  EXPECT_EQ(w.prompter.messages().value(0), u"You have not selected a text string to search for!");

  text->setText(QStringLiteral("A.PNG"));
  // The search ignores case by default, so "A.PNG" finds a.png. With Match Case checked, the same
  // text finds nothing.
  w.search([&] { pressReturn(text); });
  EXPECT_EQ(w.names(), QStringList{"a.png"});
  w.child<QCheckBox>("chkMatchCase")->setChecked(true);
  w.search([&] { pressReturn(text); });
  EXPECT_TRUE(w.names().isEmpty());

  w.child<QComboBox>("cmbSearchMethod")->setCurrentIndex(0);
  w.search([&] { w.child<QPushButton>("btnSearch")->click(); });
  EXPECT_EQ(w.prompter.messages().value(1), u"You have not selected any keywords to search for!");
}

TEST(SearchPanel, AllFilesModeAndTheFilterDialog) {
  SearchWindow w;
  // Switching to all files is itself a search, so it is waited for like one.
  w.search([&] { w.child<QComboBox>("cmbDBMode")->setCurrentIndex(0); });
  EXPECT_EQ(w.names(), (QStringList{"a.png", "b.png", "c.png"}));

  // A minimum above the maximum keeps the dialog open with its warning.
  bool checked = false;
  // A zero-delay timer runs inside the dialog's modal loop, after click() has opened it. The first
  // accept with a minimum of 5 above a maximum of 1 is refused, and the dialog stays up with the
  // warning. The second accept applies a limit of 0 to 0 KB.
  QTimer::singleShot(0, [&] {
    auto* dialog = w.window.findChild<TdlgDBFilter*>();
    ASSERT_NE(dialog, nullptr);
    auto* min = dialog->findChild<QSpinBox*>(QStringLiteral("spnMinSize"));
    auto* max = dialog->findChild<QSpinBox*>(QStringLiteral("spnMaxSize"));
    min->setValue(5);
    max->setValue(1);
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(w.prompter.messages().value(0),
              u"The minimum size that you have specified exceeds your maximum size.");
    min->setValue(0);
    max->setValue(0);  // at most 0 KB: nothing
    checked = true;
    dialog->accept();
  });
  w.child<QPushButton>("btnDBFilter")->click();
  // checked proves the handler ran before click() returned, so its assertions were actually made.
  ASSERT_TRUE(checked);
  w.waitForSearch();
  EXPECT_TRUE(w.names().isEmpty());

  // Cancel keeps the filter that was applied, and the dialog shows it
  // again next time.
  checked = false;
  // This time the fields are changed and then the dialog is rejected. The 0 KB filter applied
  // before must still hold, so the list stays empty.
  QTimer::singleShot(0, [&] {
    auto* dialog = w.window.findChild<TdlgDBFilter*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QSpinBox*>(QStringLiteral("spnMinSize"))->setValue(3);
    dialog->findChild<QCheckBox*>(QStringLiteral("chkMaxSize"))->setChecked(false);
    checked = true;
    dialog->reject();
  });
  w.child<QPushButton>("btnDBFilter")->click();
  ASSERT_TRUE(checked);
  w.waitForSearch();
  EXPECT_TRUE(w.names().isEmpty()) << "still at most 0 KB";
  // The dialog is still found as a child of the window after closing. It is kept and reused, which
  // is why it can show the applied values again.
  auto* dialog = w.window.findChild<TdlgDBFilter*>();
  EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("spnMinSize"))->value(), 0);
  EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("chkMaxSize"))->isChecked());
}

// With "HideAssignedInstantly", a file shown among the unassigned files
// leaves that list as soon as it gets a keyword; shown elsewhere, the list's
// snapshot is left alone.
TEST(SearchPanel, AssignedFilesLeaveTheUnassignedListAtOnceWhenSet) {
  SearchWindow w;
  // The setting is written before either assignment, so both cases run with it on.
  w.store.writeBool({}, QStringLiteral("HideAssignedInstantly"), true);
  TCatalogKeywords keywords(w.catalog);
  const qint64 sun = keywords.keywordToKeywordID(QStringLiteral("Sun"));
  // Reads the file's ExtraBoolean1 column, which is the value the test treats as the list's
  // snapshot flag for that file.
  const auto snapshot = [&](const QString& file) {
    return w.catalog.db()
        .queryValue(QStringLiteral("SELECT ExtraBoolean1 FROM vkl_file WHERE FileID = ?"),
                    w.catalog.fullNameToFileID(file))
        .toInt();
  };
  // In all-files mode (index 0), assigning a keyword to c leaves its flag at 0.
  w.search([&] { w.child<QComboBox>("cmbDBMode")->setCurrentIndex(0); });
  ASSERT_TRUE(keywords.assignKeywordsToFiles({w.catalog.fullNameToFileID(w.c)}, {sun}));
  EXPECT_EQ(snapshot(w.c), 0) << "not shown in the unassigned list";

  // Mode index 2 lists the unassigned files, which includes a because it has no keyword. Assigning
  // Sun to a then sets a's flag to 1.
  w.search([&] { w.child<QComboBox>("cmbDBMode")->setCurrentIndex(2); });
  ASSERT_TRUE(w.names().contains(QStringLiteral("a.png")));
  ASSERT_TRUE(keywords.assignKeywordsToFiles({w.catalog.fullNameToFileID(w.a)}, {sun}));
  EXPECT_EQ(snapshot(w.a), 1);
}

// A click on a column header sorts the search results in memory, a second
// click the other way; the current file stays current, and the next search
// comes in the chosen order.
TEST(SearchPanel, AHeaderClickSortsTheResults) {
  SearchWindow w;
  w.child<QComboBox>("cmbSearchMethod")->setCurrentIndex(2);
  auto* text = w.child<QLineEdit>("edtSearchText");
  // ".png" matches all three names, so the sort has three rows to order.
  text->setText(QStringLiteral(".png"));
  w.search([&] { pressReturn(text); });
  ASSERT_EQ(w.names().size(), 3);
  auto* grid = w.child<QTableView>("grdSearch");
  QHeaderView* header = grid->horizontalHeader();
  // Clicks the middle of the header section for the given column, then lets the view handle it.
  const auto click = [&](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
    settle();
  };
  const QStringList up{"a.png", "b.png", "c.png"};
  const QStringList down{"c.png", "b.png", "a.png"};
  // indexOf returns a qsizetype, which is cast to int for selectRow; b sits in the middle for both
  // sort orders.
  grid->selectRow(static_cast<int>(w.names().indexOf(QStringLiteral("b.png"))));
  const qint64 current = w.panel->currentFileID();
  QStringList orders;
  for (int i = 0; i < 2; ++i) {
    click(TSearchResultModel::kName);
    EXPECT_EQ(header->sortIndicatorSection(), TSearchResultModel::kName);
    // The test does not assume which direction the first click gives; it checks the rows against
    // whatever order the header indicator shows.
    EXPECT_EQ(w.names(), header->sortIndicatorOrder() == Qt::AscendingOrder ? up : down);
    EXPECT_EQ(w.panel->currentFileID(), current) << "the current file follows the sort";
    orders << w.names().join(u',');
  }
  EXPECT_NE(orders.at(0), orders.at(1)) << "the second click turns the order round";

  const QStringList chosen = w.names();
  w.search([&] { pressReturn(text); });
  // The new text search is run with the sort left as the last click set it, and it must arrive in
  // that order.
  EXPECT_EQ(w.names(), chosen) << "a new search keeps the sort";

  // The ranked search sorts by its score too.
  auto* tree = w.child<TKeywordTreeView>("dbgSearch");
  w.child<QComboBox>("cmbSearchMethod")->setCurrentIndex(0);
  for (const char* name : {"Sun", "Sea"})
    tree->selectionModel()->select(tree->keywordModel()->indexOfName(QString::fromLatin1(name)),
                                   QItemSelectionModel::Select);
  w.search([&] { w.child<QPushButton>("btnSearch")->click(); });
  ASSERT_EQ(w.names().size(), 2);
  // The ranked results are b with score 2 and c with score 1, so an ascending sort on the score
  // column puts c first.
  click(TSearchResultModel::kScore);
  const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
  EXPECT_EQ(w.names(), ascending ? (QStringList{"c.png", "b.png"}) : (QStringList{"b.png", "c.png"}));
}
