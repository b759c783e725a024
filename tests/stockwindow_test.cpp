// The stock window driven as the operator drives it: cells typed
// into, rows left, the toolbar's actions with their questions answered by
// the test, rows deleted; and the stock report rendered to PDF and read
// back with pdftotext.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <sstream>

#include "datamodule.h"
#include "pdf_pages.h"
#include "pgserver.h"
#include "window_fixture.h"
#include "mainwindow.h"
#include "prompter.h"
#include "qttext.h"
#include "reportengine.h"
#include "reportpreview.h"
#include "stock.h"
#include "stockreport.h"
#include "stockwindow.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::FakePrompter;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Counter indices of the characters the tests use.
constexpr int kA = 15, kB = 16, kC = 17, kD = 18, kE = 19;

// A line of the stock file; counters not given are `fill`.
std::string StockLine(const std::string& font, const std::string& style, const std::string& height,
                      const std::map<int, std::string>& counters = {}, const std::string& fill = "1") {
    // Each line has the three name fields followed by one field per counter, so with 42 counters
    // it has 45 `|`-separated fields, which is why cutting the last field below leaves 44.
    std::string line = font + "|" + style + "|" + height;
    for (int k = 0; k < kStockCounters; ++k) {
        const auto it = counters.find(k);
        // A value given in `counters` goes into the line exactly as written. This is how the
        // fixture writes an empty field or a field that is not a number into the file.
        line += "|" + (it == counters.end() ? fill : it->second);
    }
    return line;
}

// The demo's language file and a Vorna.ini whose report template is the
// demo's, in `dir`.
void MakeProgram(const fs::path& dir, const std::vector<std::string>& stock, const std::string& stampaMag,
                 const std::string& icona = "", const std::vector<std::string>& moreIni = {}) {
    // `fs::copy_file` with default options throws when the target already exists. That is why each
    // test that needs another program builds it in a fresh subdirectory such as "other", "four" or
    // "long".
    fs::create_directories(dir);
    fs::copy_file(fs::path(VORNA_DEMO_PROGRAM_DIR) / "VORNA.ITA", dir / "VORNA.ITA");
    fs::copy_file(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Magazzino.fr3", dir / "Magazzino.fr3");
    fs::copy_file(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Ordine.fr3", dir / "Ordine.fr3");
    // `StampaMag` is the folder of the report templates and `ICONA` the logo file. `moreIni` is
    // appended after the `[Font]` section, so callers can add whole sections of their own.
    WriteFile(dir / "Vorna.ini", CrLf({"[Vorna]", "dbMessaggi=VORNA.ITA", "Personalizzazione=0",
                                       "StampaMag=" + stampaMag, "ICONA=" + icona, "[MESSAGE]",
                                       "MDIVB=Vorna Brisko", "LBVB=Marmi Esempio", "[Font]", "NFont=2",
                                       "TipoFont1=Romano", "TipoFont2=Mirage"}) +
                                     CrLf(moreIni));
    // The stock file is written with CRLF line ends. The tests compare the file with
    // `CrLf(Stock())` to prove that an action wrote nothing.
    WriteFile(dir / "Scorta.maz", CrLf(stock));
}

// Page 0 is used below to read the whole document and pages 1 to 4 to read single pages; the third
// argument is always passed as true.
std::string PdfText(const fs::path& pdf, int page = 0) { return test::PdfText(pdf, page, true); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Each search resumes after the end of the previous match, so matches never overlap: "aaaa"
    // counted for "aa" gives 2, not 3.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Each test gets its own program directory, a fake prompter whose `answers` are given to the
// questions in the order they are asked and whose `shown` records every message, the data module
// and the open stock window.
class StockWindowTest : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path dir = tmp / "program";
    FakePrompter prompter;
    std::unique_ptr<TdmVorna> dm;
    // `window` is declared after `dm`, so on destruction the window goes first; the window is
    // built on `*dm` and must not outlive it.
    std::unique_ptr<TfrMagazzino> window;
    // This is the name the fixture uses to find the minimum row among the loaded rows.
    std::string qtaMin;

    // Minimums: 5 for A, 0 for B, empty for C, not a number for D, 1 for the rest.
    std::vector<std::string> Stock() {
        // Six lines in all: the minimum row first, then four Romano Classico heights and one
        // Mirage row, giving the six grid rows the tests count on.
        return {StockLine("QtaMin", "", "", {{kA, "5"}, {kB, "0"}, {kC, ""}, {kD, "x"}}),
                StockLine("Romano", "Classico", "2", {{kA, "4"}}),
                StockLine("Romano", "Classico", "2.5", {{kA, "5"}}),
                StockLine("Romano", "Classico", "3", {{kA, "6"}}),
                StockLine("Romano", "Classico", "3.5", {{kA, ""}, {kB, "-1"}, {kC, "0"}, {kD, "0"}}),
                StockLine("Mirage", "Bastone", "2", {{kA, "7"}})};
    }

    void SetUp() override {
        // A trailing separator makes `StampaMag` name the program folder itself, where
        // `MakeProgram` copied the templates.
        MakeProgram(dir, Stock(), dir.string() + "/");
        Open();
    }

    void TearDown() override { window.reset(); }

    // Reloads everything from the files on disk, so a test can rewrite a file and call this to see
    // it read afresh.
    void Open() {
        // The window must be destroyed before `dm` is replaced, because it refers to the old data
        // module.
        window.reset();
        dm = std::make_unique<TdmVorna>(dir);
        qtaMin = dm->Lookup("QtaMin");
        window = std::make_unique<TfrMagazzino>(*dm, nullptr);
        window->show();
        // An active, exposed window is needed so that simulated keys reach the grid and `grab()`
        // returns painted pixels.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->Grid()->setFocus();
    }

    // A linear search of the data module's table that returns -1 when no row matches. The tests
    // treat the table index as the grid row and use -1 to prove a row is gone.
    int RowOf(const std::string& font, const std::string& style, const std::string& height) const {
        for (size_t i = 0; i < dm->Stock().Table().Size(); ++i) {
            const StockRow& r = dm->Stock().Table().Row(i);
            if (r.sFont == font && r.sStile == style && r.sCorpo == height) return static_cast<int>(i);
        }
        return -1;
    }
    int MinRow() const { return RowOf(qtaMin, "", ""); }
    QModelIndex Cell(int row, int counter) const {
        // Counter `k` sits `kFirstCounterColumn` columns to the right of the first column, so
        // `Cell(r, kA)` is the column of character A.
        return window->Model()->index(row, StockTableModel::kFirstCounterColumn + counter);
    }
    QModelIndex TextCell(int row, int column) const { return window->Model()->index(row, column); }
    // The delegate returns an invalid colour for a cell that keeps the grid's own look, as the
    // text columns of ordinary rows do.
    QColor Colour(const QModelIndex& index) const { return window->Delegate()->CellColour(index); }

    // The colour painted in the cell's corner, away from its text and grid lines.
    QColor Painted(const QModelIndex& index) const {
        QTableView* grid = window->Grid();
        // Scrolling first keeps the cell inside the viewport. Otherwise its visual rect could fall
        // outside the grabbed image.
        grid->scrollTo(index);
        const QImage image = grid->viewport()->grab().toImage();
        const QRect r = grid->visualRect(index);
        // Sampling 3 pixels in from the top-left corner stays clear of both the grid lines and the
        // cell's text.
        return image.pixelColor(r.left() + 3, r.top() + 3);
    }

    // Types into a cell as the operator does: the cell focused, the keys typed, Enter.
    void Type(const QModelIndex& index, const QString& keys) {
        StockGrid* grid = window->Grid();
        grid->setFocus();
        grid->setCurrentIndex(index);
        // Only the first key goes to the grid, where it opens the editor. The remaining keys go to
        // the editor that then has focus, and Return commits the value.
        QTest::keyClicks(grid, keys.left(1));
        QWidget* editor = QApplication::focusWidget();
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after this failure.
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "typing opens the cell's editor";
        if (keys.size() > 1) QTest::keyClicks(editor, keys.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // The kinds of the messages shown so far, in the order shown, for example "plain-question"
    // then "error".
    std::vector<std::string> Kinds() const {
        std::vector<std::string> k;
        for (const auto& s : prompter.shown) k.push_back(s.kind);
        return k;
    }
    // Lookups are read as cp1252 text, so they are converted before being compared with what the
    // widgets show.
    QString Text(const char* key) const { return FromCp1252(dm->Lookup(key)); }
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(StockWindowTest, ShowsTheStockTableWithTheCaptionsOfThePart) {
    EXPECT_EQ(window->windowTitle(), Text("Magazzino"));
    EXPECT_FALSE(window->bModificato);
    StockTableModel* m = window->Model();
    // Six rows: the minimum row and the five stock lines of `Stock()`.
    ASSERT_EQ(m->rowCount(), 6);
    // 46 columns are the font, style and height columns, the hidden column checked next, and 42
    // counter columns.
    EXPECT_EQ(m->columnCount(), 46);
    EXPECT_TRUE(window->Grid()->isColumnHidden(StockTableModel::kColumnInc));
    EXPECT_EQ(m->headerData(StockTableModel::kColumnFont, Qt::Horizontal).toString(), Text("Car"));
    EXPECT_EQ(m->headerData(StockTableModel::kColumnStyle, Qt::Horizontal).toString(), Text("Stile"));
    EXPECT_EQ(m->headerData(StockTableModel::kColumnHeight, Qt::Horizontal).toString(), Text("Corpo"));
    EXPECT_EQ(m->headerData(StockTableModel::kFirstCounterColumn, Qt::Horizontal).toString(), ",");
    EXPECT_EQ(m->headerData(StockTableModel::kFirstCounterColumn + kA, Qt::Horizontal).toString(), "A");
    EXPECT_EQ(m->headerData(StockTableModel::kColumnCount - 1, Qt::Horizontal).toString(), QString::fromUtf8("ò"));
    EXPECT_EQ(window->Grid()->columnWidth(StockTableModel::kColumnFont), 144);
    EXPECT_EQ(window->Grid()->columnWidth(StockTableModel::kColumnHeight), 60);
    EXPECT_EQ(window->Grid()->columnWidth(StockTableModel::kFirstCounterColumn + kA), 50);
    EXPECT_EQ(window->Grid()->font().family(), "Arial");
    EXPECT_EQ(window->Grid()->font().pixelSize(), 13);
    EXPECT_TRUE(window->Grid()->horizontalHeader()->font().bold());
    // Text columns are read only; counts can be edited.
    EXPECT_FALSE(m->flags(TextCell(0, StockTableModel::kColumnStyle)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(Cell(0, kA)) & Qt::ItemIsEditable);
    // An empty field of the stock file is read as 0.
    EXPECT_EQ(m->data(Cell(RowOf("Romano", "Classico", "3.5"), kA), Qt::DisplayRole).toString(), "0");
    // The actions' captions.
    const std::pair<const char*, const char*> actions[] = {
        {"acAzzera", "Annulla"}, {"acSalva", "Salva"}, {"acStampa", "Stampa"}, {"acEsci", "Esci"}};
    // Each toolbar action is found by its object name, and its caption must be the language file's
    // text for the paired key.
    for (auto [name, key] : actions) {
        auto* a = window->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), Text(key));
    }
    // The four navigation buttons only have to exist here; what they do is checked in
    // `NavigationBarMovesTheFocusedRow`.
    for (const char* name : {"btFirst", "btPrior", "btNext", "btLast"})
        EXPECT_NE(window->findChild<QToolButton*>(name), nullptr) << name;
}

// ---------------------------------------------------------------------------
// The colouring rule

TEST_F(StockWindowTest, MinimumRowIsYellowAndCountsBelowTheirMinimumRed) {
    const QColor yellow(255, 255, 0), red(255, 0, 0), white(255, 255, 255);
    // `MinRow()` returns -1 when no row has the minimum's name, and the loop below would then
    // index a missing row.
    const int min = MinRow();
    ASSERT_GE(min, 0);
    // The loop starts at column 1, so column 0 is not checked. Every other column of the minimum
    // row, text and counters alike, must be yellow.
    for (int c = 1; c < StockTableModel::kColumnCount; ++c)
        EXPECT_EQ(Colour(TextCell(min, c)), yellow) << "column " << c;

    EXPECT_EQ(Colour(Cell(RowOf("Romano", "Classico", "2"), kA)), red);      // 4 < 5
    EXPECT_EQ(Colour(Cell(RowOf("Romano", "Classico", "2.5"), kA)), white);  // 5 = 5
    EXPECT_EQ(Colour(Cell(RowOf("Romano", "Classico", "3"), kA)), white);    // 6 > 5
    const int r35 = RowOf("Romano", "Classico", "3.5");
    EXPECT_EQ(Colour(Cell(r35, kA)), red);    // an empty field of the file is read as 0
    EXPECT_EQ(Colour(Cell(r35, kB)), red);    // -1 below a minimum of 0
    EXPECT_EQ(Colour(Cell(r35, kC)), white);  // an empty minimum is 0
    EXPECT_EQ(Colour(Cell(r35, kD)), white);  // a minimum that is not a number is 0
    // The text columns of the other rows keep the grid's look.
    EXPECT_FALSE(Colour(TextCell(r35, StockTableModel::kColumnStyle)).isValid());

    // And so they are painted.
    EXPECT_EQ(Painted(Cell(RowOf("Romano", "Classico", "2"), kA)), red);
    EXPECT_EQ(Painted(Cell(RowOf("Romano", "Classico", "3"), kA)), white);
    EXPECT_EQ(Painted(TextCell(min, StockTableModel::kColumnStyle)), yellow);
    EXPECT_EQ(Painted(Cell(min, kA)), yellow);
}

TEST_F(StockWindowTest, WithoutAMinimumRowNoCountIsRed) {
    // This stock has no minimum row and an empty `StampaMag`, and it goes into a new directory
    // because the fixture's directory already holds the copied files.
    MakeProgram(tmp / "other", {StockLine("Romano", "Classico", "2", {{kA, "0"}})}, "");
    dir = tmp / "other";
    Open();
    // Without a minimum row, the minimums stay at their default value, so no count can fall below
    // them.
    EXPECT_EQ(dm->Stock().Minimums(), StockMinimums{});
    EXPECT_EQ(Colour(Cell(0, kA)), QColor(255, 255, 255));
}

TEST_F(StockWindowTest, AMinimumTypedInTheMinimumRowColoursItsColumnAtOnce) {
    const int min = MinRow();
    const QModelIndex five = Cell(RowOf("Romano", "Classico", "2.5"), kA);
    const QModelIndex six = Cell(RowOf("Romano", "Classico", "3"), kA);
    EXPECT_EQ(Colour(six), QColor(255, 255, 255));
    // Typing 7 into A of the minimum row raises A's minimum. The "2.5" row (5) and the "3" row (6)
    // are now below it and turn red, while the "2" row was red already.
    Type(Cell(min, kA), "7");
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(min)).Count(kA), 7);
    EXPECT_TRUE(window->bModificato);
    // Enter went to the next cell of the same row, and the column already
    // reads the new minimum; the other columns keep theirs.
    EXPECT_EQ(window->Grid()->currentIndex(), Cell(min, kB));
    EXPECT_EQ(dm->Stock().Minimum(kA), 7);
    // C's minimum stays 0 because the minimum row's C field was empty in the file.
    EXPECT_EQ(dm->Stock().Minimum(kC), 0);  // the file's empty field
    EXPECT_EQ(Colour(five), QColor(255, 0, 0));
    EXPECT_EQ(Colour(six), QColor(255, 0, 0));
    EXPECT_EQ(Painted(six), QColor(255, 0, 0));
    // Dropping the window's changes brings the old minimum back.
    prompter.answers = {false};
    window->findChild<QAction*>("acEsci")->trigger();
    EXPECT_EQ(dm->Stock().Minimum(kA), 5);
}

TEST_F(StockWindowTest, ClearingACountLeavesItEmptyAndItCountsAsZero) {
    const int r = RowOf("Romano", "Classico", "3");
    StockGrid* grid = window->Grid();
    grid->setCurrentIndex(Cell(r, kA));
    // F2 opens the editor without typing into it, so the old text is there to be selected and
    // erased.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    // An erased cell is stored as no value at all rather than 0. It shows empty but still counts
    // as 0, so it is red against A's minimum of 5.
    EXPECT_FALSE(dm->Stock().Table().Row(static_cast<size_t>(r)).counters[kA].has_value());
    EXPECT_EQ(window->Model()->data(Cell(r, kA)).toString(), "");
    EXPECT_TRUE(window->bModificato);
    EXPECT_EQ(Colour(Cell(r, kA)), QColor(255, 0, 0));
    // Letters are not counts.
    grid->setCurrentIndex(Cell(r, kB));
    QTest::keyClicks(grid, "x");
    // Whether typing "x" opens an editor or not, the count must stay at the file's 1.
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kB), 1);
}

// ---------------------------------------------------------------------------
// Keyboard

TEST_F(StockWindowTest, EnterMovesToTheNextCellAndTypingSearchesATextColumn) {
    StockGrid* grid = window->Grid();
    const int r = RowOf("Romano", "Classico", "2");
    grid->setCurrentIndex(Cell(r, kA));
    // Return with no editor open only moves to the next counter, and it does not mark the window
    // changed.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), Cell(r, kB));
    EXPECT_FALSE(window->bModificato);

    grid->setCurrentIndex(TextCell(0, StockTableModel::kColumnHeight));
    // The heights are 2, 2.5, 3 and 3.5. "3" alone would match the "3" row, and "3." matches only
    // the "3.5" row, so typing in a text column searches that column by prefix.
    QTest::keyClicks(grid, "3.");
    EXPECT_EQ(grid->currentIndex().row(), RowOf("Romano", "Classico", "3.5"));
    EXPECT_FALSE(window->bModificato);
}

TEST_F(StockWindowTest, NavigationBarMovesTheFocusedRow) {
    StockGrid* grid = window->Grid();
    // The table has six rows, so the last is row 5. Prior then goes to 4 and First to 0, where
    // Prior is disabled.
    window->findChild<QToolButton*>("btLast")->click();
    EXPECT_EQ(grid->currentIndex().row(), 5);
    window->findChild<QToolButton*>("btPrior")->click();
    EXPECT_EQ(grid->currentIndex().row(), 4);
    window->findChild<QToolButton*>("btFirst")->click();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_FALSE(window->findChild<QToolButton*>("btPrior")->isEnabled());
    window->findChild<QToolButton*>("btNext")->click();
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

// ---------------------------------------------------------------------------
// Reset, save, exit

// Every row's names and counts, to compare tables.
std::vector<std::string> Contents(const StockTable& table) {
    std::vector<std::string> rows;
    for (const StockRow& r : table.Rows()) {
        std::string row = r.sFont + "|" + r.sStile + "|" + r.sCorpo;
        // An empty counter is written as "-", so an empty field and a 0 compare as different.
        for (const auto& c : r.counters) row += "|" + (c ? std::to_string(*c) : std::string("-"));
        rows.push_back(row);
    }
    return rows;
}

TEST_F(StockWindowTest, ResetAsksAndNoChangesNothing) {
    const auto before = Contents(dm->Stock().Table());
    // The answer is no, so the reset must leave every row as it was and the window unchanged.
    prompter.answers = {false};
    window->findChild<QAction*>("acAzzera")->trigger();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"question"});
    EXPECT_EQ(prompter.shown[0].text, Text("AzzeraDomanda"));
    EXPECT_EQ(Contents(dm->Stock().Table()), before);
    EXPECT_FALSE(window->bModificato);
}

// A reset sets every counter of every row to 0, the minimum row's included. So all minimums become
// the default, nothing is red, and the file stays untouched until a save.
TEST_F(StockWindowTest, ResetMakesEveryCountZeroAndMarksTheWindowChanged) {
    const auto minimums = dm->Stock().Minimums();
    prompter.answers = {true};
    window->findChild<QAction*>("acAzzera")->trigger();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"question"});
    for (const StockRow& r : dm->Stock().Table().Rows())
        for (int k = 0; k < kStockCounters; ++k) EXPECT_EQ(r.counters[k], std::optional<int32_t>(0));
    EXPECT_TRUE(window->bModificato);
    // The minimum row is reset with the rest: no count is below its minimum.
    EXPECT_NE(minimums, StockMinimums{});
    EXPECT_EQ(dm->Stock().Minimums(), StockMinimums{});
    EXPECT_EQ(Colour(Cell(RowOf("Romano", "Classico", "3"), kA)), QColor(255, 255, 255));
    // The file is not written.
    EXPECT_EQ(ReadFile(dir / "Scorta.maz"), CrLf(Stock()));
}

TEST_F(StockWindowTest, SaveAnsweredYesWritesTheStockFile) {
    const int r = RowOf("Romano", "Classico", "3");
    // 42 overwrites the "3" row's A, which was 6.
    Type(Cell(r, kA), "42");
    ASSERT_TRUE(window->bModificato);
    prompter.answers = {true};
    window->findChild<QAction*>("acSalva")->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u);
    // The save question is a "plain-question", a different kind from the "question" used by reset
    // and delete.
    EXPECT_EQ(prompter.shown[0].kind, "plain-question");  // titled "Vorna Brisko"
    EXPECT_EQ(prompter.shown[0].text, Text("DatMag"));
    EXPECT_FALSE(window->bModificato);
    // The whole saved line, with its CRLF end, must be in the file, so every other counter of the
    // row must keep the fill value 1.
    EXPECT_NE(ReadFile(dir / "Scorta.maz").find(StockLine("Romano", "Classico", "3", {{kA, "42"}}) + "\r\n"),
              std::string::npos);
    // Reopened, the saved count is there.
    Open();
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(RowOf("Romano", "Classico", "3"))).Count(kA), 42);
}

TEST_F(StockWindowTest, SaveAnsweredNoWritesNothingAndKeepsTheWindowChanged) {
    Type(Cell(RowOf("Romano", "Classico", "3"), kA), "42");
    prompter.answers = {false};
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"plain-question"});
    EXPECT_TRUE(window->bModificato);
    EXPECT_EQ(ReadFile(dir / "Scorta.maz"), CrLf(Stock()));

    // Not changed: No leaves it unchanged as well.
    Open();
    prompter.shown.clear();
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_FALSE(window->bModificato);
}

TEST_F(StockWindowTest, SavingAnEditNotYetEnteredSavesIt) {
    const int r = RowOf("Romano", "Classico", "3");
    StockGrid* grid = window->Grid();
    grid->setCurrentIndex(Cell(r, kA));
    // "9" opens the editor and "1" is typed into it without Return. The save must commit the open
    // editor's 91 before it writes.
    QTest::keyClicks(grid, "9");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "1");  // 91, the editor still open
    prompter.answers = {true};
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kA), 91);
    EXPECT_NE(ReadFile(dir / "Scorta.maz").find(StockLine("Romano", "Classico", "3", {{kA, "91"}})),
              std::string::npos);
}

TEST_F(StockWindowTest, SaveErrorIsShownAndTheWindowStaysChanged) {
    Type(Cell(RowOf("Romano", "Classico", "3"), kA), "8");
    ::chmod((dir / "Scorta.maz").c_str(), 0444);  // read-only: not to be written over
    prompter.answers = {true};
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"plain-question", "error"}));
    // The message and its reason, in the operator's language.
    EXPECT_EQ(prompter.shown.back().text,
              Text("ScritturaKO").replace("%1", QString::fromStdString((dir / "Scorta.maz").string())) + ": " +
                  Text("ErrSolaLettura"));
    EXPECT_TRUE(window->bModificato);
    EXPECT_EQ(ReadFile(dir / "Scorta.maz"), CrLf(Stock()));
}

// Another copy of the program on the same program directory sets a count by
// hand and saves.
void SetByHand(const fs::path& dir, const std::string& height, int counter, int32_t value) {
    TdmVorna other(dir);
    for (size_t i = 0; i < other.Stock().Table().Size(); ++i) {
        const StockRow& r = other.Stock().Table().Row(i);
        if (r.bMinimum || r.sFont != "Romano" || r.sCorpo != height) continue;
        other.Stock().SetCount(i, counter, value);
    }
    other.Stock().Save();
}

TEST_F(StockWindowTest, SaveKeepsWhatAnotherCopySavedAndAsksOnlyAboutTheSameCountSetByHand) {
    Type(Cell(RowOf("Romano", "Classico", "3"), kA), "42");
    // Another count changed elsewhere: both are kept, nothing asked.
    SetByHand(dir, "2", kB, 99);
    prompter.answers = {true};  // save: yes
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"plain-question"});
    EXPECT_FALSE(window->bModificato);
    // After the merged save, the window shows the value the other copy wrote.
    EXPECT_EQ(window->Model()->data(Cell(RowOf("Romano", "Classico", "2"), kB)).toString(), "99")
        << "the window shows the other copy's count";
    EXPECT_NE(ReadFile(dir / "Scorta.maz").find(StockLine("Romano", "Classico", "3", {{kA, "42"}})), std::string::npos);

    // The count typed here was set by hand there as well: whose stands is asked.
    Type(Cell(RowOf("Romano", "Classico", "3"), kA), "43");
    // Now both copies changed A of the "3" row, this window to 43 and the other to 7, so the save
    // asks whose value stands.
    SetByHand(dir, "3", kA, 7);
    const std::string theirs = ReadFile(dir / "Scorta.maz");
    prompter.shown.clear();
    // Yes to saving and no to overwriting leaves the other copy's file exactly as it was, and the
    // window keeps its change for a later save.
    prompter.answers = {true, false};  // save: yes; overwrite: no
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"plain-question", "question"}));
    EXPECT_EQ(prompter.shown.back().text, Text("ScortaCambiata"));
    EXPECT_EQ(ReadFile(dir / "Scorta.maz"), theirs);
    EXPECT_TRUE(window->bModificato);

    prompter.shown.clear();
    // Yes to both writes 43 over the other copy's 7 and clears the changed state.
    prompter.answers = {true, true};
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"plain-question", "question"}));
    EXPECT_FALSE(window->bModificato);
    EXPECT_NE(ReadFile(dir / "Scorta.maz").find(StockLine("Romano", "Classico", "3", {{kA, "43"}})),
              std::string::npos);

    // Saved again with nobody else in between: no question.
    prompter.shown.clear();
    prompter.answers = {true};
    window->findChild<QAction*>("acSalva")->trigger();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"plain-question"});
}

TEST_F(StockWindowTest, AnotherCopysTakingShowsWithinASecondOrTwo) {
    {
        TdmVorna other(dir);
        std::vector<StockNeed> needs;
        for (size_t i = 0; i < other.Stock().Table().Size(); ++i) {
            const StockRow& r = other.Stock().Table().Row(i);
            if (r.bMinimum || r.sFont != "Romano" || r.sCorpo != "3") continue;
            StockNeed& need = needs.emplace_back();
            need.row = i;
            // The "3" row holds 6 of A, so the need is 6 - 4 = 2 pieces, leaving 4.
            need.count[kA] = r.Count(kA) - 4;
        }
        other.Stock().Take(needs, "Rossi.LAP");
        other.Stock().Save();
    }
    // The window must pick up the other copy's saved file by itself, within the 3000 ms this check
    // waits.
    QTRY_COMPARE_WITH_TIMEOUT(window->Model()->data(Cell(RowOf("Romano", "Classico", "3"), kA)).toString(),
                              QString("4"), 3000);
    EXPECT_FALSE(window->bModificato);
    // Put back from this window: onto the counts as they are.
    ASSERT_EQ(dm->Stock().LastTaking().size(), 1u);
    // Putting the taking back from this window adds the 2 pieces onto the 4 now shown, which gives
    // the 6 checked in the file.
    dm->Stock().UndoLastTaking();
    dm->Stock().Save();
    EXPECT_NE(ReadFile(dir / "Scorta.maz").find(StockLine("Romano", "Classico", "3", {{kA, "6"}})), std::string::npos);
}

TEST_F(StockWindowTest, DamagedLinesAreToldAtStartAndTheFirstSaveKeepsTheOldFile) {
    std::vector<std::string> stock = Stock();
    std::string cut = StockLine("Romano", "Lapidario", "5");
    // Erasing from the last `|` drops the last counter, so this line has 44 fields instead of 45.
    cut.erase(cut.rfind('|'));  // 44 fields
    stock.insert(stock.begin() + 2, cut);
    WriteFile(dir / "Scorta.maz", CrLf(stock));
    Open();
    {
        // The main window's `FormCreate` reports the damaged lines. The block destroys the main
        // window again before the stock window is used.
        TfrVorna main(*dm);
        main.FormCreate();
    }
    ASSERT_EQ(Kinds(), std::vector<std::string>{"warning"});
    const QString told = prompter.shown[0].text;
    EXPECT_TRUE(told.startsWith(Text("ScortaRigheKO"))) << told.toStdString();
    EXPECT_TRUE(told.contains(Text("Riga") + " 3: Romano Lapidario 5")) << told.toStdString();
    EXPECT_TRUE(told.endsWith(Text("ScortaRigheCopia"))) << told.toStdString();

    prompter.shown.clear();
    window->Grid()->setFocus();
    Type(Cell(RowOf("Romano", "Classico", "3"), kA), "42");
    prompter.answers = {true};
    window->findChild<QAction*>("acSalva")->trigger();
    ASSERT_EQ(Kinds(), (std::vector<std::string>{"plain-question", "information"}));
    EXPECT_TRUE(prompter.shown[1].text.startsWith(Text("ScortaCopia")));
    // `section('\n', 1)` takes the text after the first line break, which must be the name of the
    // copy made of the old file.
    const QString copyName = prompter.shown[1].text.section('\n', 1);
    ASSERT_TRUE(copyName.startsWith("Scorta_")) << copyName.toStdString();
    // The copy holds the file exactly as it was before the save, damaged line included.
    EXPECT_EQ(ReadFile(dir / copyName.toStdString()), CrLf(stock));
}

TEST_F(StockWindowTest, ExitWithoutChangesClosesWithoutAQuestion) {
    // With nothing changed, Exit closes the window straight away and shows no message.
    window->findChild<QAction*>("acEsci")->trigger();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(StockWindowTest, ExitAfterAnEditAsksAndYesKeepsTheWindowOpen) {
    const int r = RowOf("Romano", "Classico", "3");
    Type(Cell(r, kA), "12");
    // Yes to Exit's question about unsaved changes keeps the window open so the operator can still
    // save.
    prompter.answers = {true};
    window->findChild<QAction*>("acEsci")->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "plain-question");
    EXPECT_EQ(prompter.shown[0].text, Text("ModNoSalvate"));
    EXPECT_TRUE(window->isVisible());

    // No closes it without saving, and the edit is dropped from memory too.
    prompter.answers = {false};
    window->findChild<QAction*>("acEsci")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kA), 12);
    EXPECT_FALSE(dm->Stock().Changed());
    // Closing with no drops the edit from the data module as well: the count, the changed flag and
    // the pending movements all return to the saved state.
    EXPECT_TRUE(dm->Stock().Movements().empty());
    EXPECT_EQ(ReadFile(dir / "Scorta.maz"), CrLf(Stock()));
}

TEST_F(StockWindowTest, LeavingAResetWithoutSavingPutsTheStockBackAndTheMainWindowAsksNothing) {
    const auto before = Contents(dm->Stock().Table());
    const auto minimums = dm->Stock().Minimums();
    // The first answer confirms the reset and the second refuses to stay and save, so Exit closes
    // the window and the reset is undone.
    prompter.answers = {true, false};  // reset: yes; stay to save: no
    window->findChild<QAction*>("acAzzera")->trigger();
    window->findChild<QAction*>("acEsci")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Contents(dm->Stock().Table()), before);
    EXPECT_EQ(dm->Stock().Minimums(), minimums);
    EXPECT_FALSE(dm->Stock().Changed());
}

TEST_F(StockWindowTest, LeavingWithoutSavingAfterASaveKeepsWhatWasSaved) {
    const int r = RowOf("Romano", "Classico", "3");
    Type(Cell(r, kA), "12");
    prompter.answers = {true};  // save: yes
    window->findChild<QAction*>("acSalva")->trigger();
    Type(Cell(r, kA), "13");
    prompter.answers = {false};
    window->findChild<QAction*>("acEsci")->trigger();
    // Dropping changes goes back to the last save, which held 12, not to the file as it was when
    // the window opened.
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kA), 12);
}

TEST_F(StockWindowTest, ClosingByTheTitleBarAsksNothing) {
    Type(Cell(RowOf("Romano", "Classico", "3"), kA), "12");
    // `close()` stands for the title bar's close button. Unlike Exit, it asks nothing even though
    // there is an unsaved edit.
    window->close();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(window->isVisible());
}

// ---------------------------------------------------------------------------
// Deleting rows

TEST_F(StockWindowTest, DeletingRowsAsksTheGridsQuestionAndDoesNotMarkTheWindowChanged) {
    StockGrid* grid = window->Grid();
    const int r2 = RowOf("Romano", "Classico", "2");
    const int r25 = RowOf("Romano", "Classico", "2.5");
    grid->setCurrentIndex(TextCell(r2, StockTableModel::kColumnStyle));
    // The current row "2" and the extra selected row "2.5" together make two rows, so the plural
    // question is asked.
    grid->selectionModel()->select(TextCell(r25, StockTableModel::kColumnStyle),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    prompter.answers = {false};
    // Ctrl+Delete and a plain Delete both ask to delete the rows. The first is answered no and the
    // second yes.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Kinds(), std::vector<std::string>{"question"});
    EXPECT_EQ(prompter.shown[0].text, Text("CancRighe"));
    EXPECT_EQ(dm->Stock().Table().Size(), 6u);

    prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(dm->Stock().Table().Size(), 4u);
    EXPECT_EQ(RowOf("Romano", "Classico", "2"), -1);
    EXPECT_EQ(RowOf("Romano", "Classico", "2.5"), -1);
    EXPECT_NE(RowOf("Romano", "Classico", "3"), -1);
    EXPECT_EQ(window->Model()->rowCount(), 4);
    // Deleting does not set the window's changed flag, so Exit afterwards asks nothing, yet the
    // rows stay gone from the data module.
    EXPECT_FALSE(window->bModificato);

    // Exit closes without the question; the rows are gone from the data module.
    prompter.shown.clear();
    window->findChild<QAction*>("acEsci")->trigger();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dm->Stock().Table().Size(), 4u);
}

TEST_F(StockWindowTest, DeletingTheFocusedRowAsksForOneRow) {
    StockGrid* grid = window->Grid();
    grid->selectionModel()->clearSelection();
    // `NoUpdate` moves the current index without selecting anything, so only the focused row is
    // deleted and the singular question is asked.
    grid->selectionModel()->setCurrentIndex(TextCell(RowOf("Mirage", "Bastone", "2"), StockTableModel::kColumnStyle),
                                            QItemSelectionModel::NoUpdate);
    prompter.answers = {true};
    window->DeleteSelectedRows();
    EXPECT_EQ(prompter.shown.at(0).text, Text("CancRiga"));
    EXPECT_EQ(RowOf("Mirage", "Bastone", "2"), -1);
    EXPECT_EQ(dm->Stock().Table().Size(), 5u);
}

// ---------------------------------------------------------------------------
// The report

// ---------------------------------------------------------------------------
// The last taking put back, and the movements of a row

TEST_F(StockWindowTest, TheLastTakingIsShownAndPutBackOnYes) {
    // The journal holds one edit and one taking of two lines that share a time and a layout, all
    // three on the "3" row. Those two lines are the last taking.
    WriteFile(dir / "MovimentiScorta.csv",
              CrLf({"time,kind,typeface,style,height,character,change,count after,layout",
                    "2026-12-10 09:00:00,edited,Romano,Classico,3,B,1,1,manual",
                    "2026-12-11 17:45:12,taken,Romano,Classico,3,A,-2,6,Rossi.LAP",
                    "2026-12-11 17:45:12,taken,Romano,Classico,3,B,-1,1,Rossi.LAP"}));
    Open();
    const int r = RowOf("Romano", "Classico", "3");
    window->Grid()->setCurrentIndex(Cell(r, kA));
    // The pane shows the row's movements, newest first.
    QTableWidget* pane = window->Movements();
    ASSERT_EQ(pane->rowCount(), 3);
    EXPECT_EQ(pane->item(0, 0)->text(), "2026-12-11 17:45:12");
    EXPECT_EQ(pane->item(0, 1)->text(), Text("MovPrelievo"));
    EXPECT_EQ(pane->item(0, 2)->text(), "B");
    EXPECT_EQ(pane->item(0, 3)->text(), "-1");
    EXPECT_EQ(pane->item(0, 5)->text(), "Rossi.LAP");
    EXPECT_EQ(pane->item(2, 5)->text(), Text("MovManuale"));

    prompter.answers = {false};
    window->findChild<QAction*>("acRimetti")->trigger();
    ASSERT_EQ(Kinds(), std::vector<std::string>{"question"});
    const QString asked = prompter.shown[0].text;
    EXPECT_TRUE(asked.startsWith(Text("RimettiDomanda"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains("2026-12-11 17:45:12  Rossi.LAP")) << asked.toStdString();
    // The question lists each row of the taking once, with the pieces taken per character.
    EXPECT_TRUE(asked.contains(QString::fromUtf8("\nRomano Classico 3: A \u00D72, B \u00D71"))) << asked.toStdString();
    // Answering no changes nothing, so A is still 6.
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kA), 6);
    EXPECT_FALSE(window->bModificato);

    prompter.shown.clear();
    prompter.answers = {true};
    window->findChild<QAction*>("acRimetti")->trigger();
    // Yes puts back 2 of A (6 + 2 = 8) and 1 of B (1 + 1 = 2). It marks the window changed and
    // adds two movements to the pane, the newest being B's +1, giving a count of 2.
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kA), 8);
    EXPECT_EQ(dm->Stock().Table().Row(static_cast<size_t>(r)).Count(kB), 2);
    EXPECT_TRUE(window->bModificato);
    ASSERT_EQ(pane->rowCount(), 5);
    EXPECT_EQ(pane->item(0, 1)->text(), Text("MovRimesso"));
    EXPECT_EQ(pane->item(0, 3)->text(), "+1");
    EXPECT_EQ(pane->item(0, 4)->text(), "2");

    // Only once.
    prompter.shown.clear();
    window->findChild<QAction*>("acRimetti")->trigger();
    // A taking can be put back once. A second try finds nothing and only informs the operator.
    ASSERT_EQ(Kinds(), std::vector<std::string>{"information"});
    EXPECT_EQ(prompter.shown[0].text, Text("NienteDaRimettere"));

    // Saved, the journal holds the putting back.
    prompter.answers = {true};
    window->findChild<QAction*>("acSalva")->trigger();
    // The putting back is written to the journal only when the stock is saved.
    EXPECT_NE(ReadFile(dir / "MovimentiScorta.csv").find("undone,Romano,Classico,3,A,2,8,Rossi.LAP"), std::string::npos);
}

TEST_F(StockWindowTest, TheMovementsPaneCanBeHiddenAndEditsShowInIt) {
    QTableWidget* pane = window->Movements();
    ASSERT_TRUE(pane->isVisible());
    const int r = RowOf("Romano", "Classico", "2");
    // Typing 9 over the "2" row's 4 is an edit with a change of +5.
    Type(Cell(r, kA), "9");
    window->Grid()->setCurrentIndex(Cell(r, kA));
    ASSERT_EQ(pane->rowCount(), 1);
    EXPECT_EQ(pane->item(0, 1)->text(), Text("MovModifica"));
    EXPECT_EQ(pane->item(0, 3)->text(), "+5");

    auto* shown = window->findChild<QAction*>("acMovimenti");
    // The action is checkable. Hiding the pane unchecks it, and showing it again keeps the rows it
    // had.
    shown->trigger();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(shown->isChecked());
    shown->trigger();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->rowCount(), 1);
}

// The report tests replace the window's preview with a hook that stores each prepared report,
// which is then written to PDF and read as text.
class StockReportTest : public StockWindowTest {
protected:
    std::vector<report::PreparedReport> shownReports;

    void SetUp() override {
        StockWindowTest::SetUp();
        // `Open()` builds a new window, so each test that reopens must set this hook again.
        window->onShowReport = [this](const report::PreparedReport& r) { shownReports.push_back(r); };
    }

    fs::path Pdf(const report::PreparedReport& r, const std::string& name = "report.pdf") {
        const fs::path pdf = tmp / name;
        report::WritePdf(r, QString::fromStdString(pdf.string()));
        return pdf;
    }
};

TEST_F(StockReportTest, TheOrderListShowsWhatIsBelowItsMinimumWithTheReserve) {
    // A second `[Vorna]` section is appended with a reserve of 2 for the order list.
    WriteFile(dir / "Vorna.ini", ReadFile(dir / "Vorna.ini") + "[Vorna]\r\nRiservaOrdine=2\r\n");
    Open();
    window->onShowReport = [this](const report::PreparedReport& r) { shownReports.push_back(r); };
    window->findChild<QAction*>("acOrdine")->trigger();
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_EQ(shownReports.size(), 1u);
    const std::string text = PdfText(Pdf(shownReports[0], "order.pdf"));
    EXPECT_NE(text.find("Vorna Brisko"), std::string::npos) << text;
    EXPECT_NE(text.find("Marmi Esempio"), std::string::npos) << text;
    EXPECT_NE(text.find(Text("OrdineTitolo").toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find(Text("DaOrdinare").toStdString()), std::string::npos) << text;
    // A 4 of 5 on "2"; A empty (0) of 5 and B -1 of 0 on "3.5": each to the minimum and 2 more.
    auto words = [](const std::string& line) {
        std::vector<std::string> w;
        std::istringstream in(line);
        for (std::string word; in >> word;) w.push_back(word);
        return w;
    };
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (words(line).size() >= 4 && (words(line).back() == "3" || words(line).back() == "7")) lines.push_back(words(line));
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0], (std::vector<std::string>{"Romano", "Classico", "2", "A", "4", "5", "3"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{"Romano", "Classico", "3.5", "A", "0", "5", "7"}));
    EXPECT_EQ(lines[2], (std::vector<std::string>{"B", "-1", "0", "3"}));  // the same row: its names once

    // Without its template the operator is told.
    fs::remove(dir / "Ordine.fr3");
    window->findChild<QAction*>("acOrdine")->trigger();
    ASSERT_EQ(Kinds(), std::vector<std::string>{"information"});
    EXPECT_TRUE(prompter.shown[0].text.startsWith(Text("NoStampaOrdine")));
}

TEST_F(StockReportTest, ShowsEveryRowUnderTheHeaderWithoutTheTypeface) {
    window->findChild<QAction*>("acStampa")->trigger();
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_EQ(shownReports.size(), 1u);
    const fs::path pdf = Pdf(shownReports[0]);
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Vorna Brisko"), std::string::npos) << text;   // MDIVB
    EXPECT_NE(text.find("Marmi Esempio"), std::string::npos) << text;  // LBVB
    EXPECT_NE(text.find(Text("Car").toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find(Text("Corpo").toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find(QDate::currentDate().toString("yyyy").toStdString()), std::string::npos) << text;
    // The 42 characters of the header, in counter order.
    std::string header;
    // The header lists the counter characters in order, converted from cp1252 to UTF-8.
    for (char c : StockCounterChars()) header += Cp1252ToUtf8(std::string(1, c)).str() + " ";
    // Spaces are removed from both texts because pdftotext's spacing between cells is not fixed.
    std::string squeezed;
    for (char c : text)
        if (c != ' ') squeezed += c;
    std::string wanted;
    for (char c : header)
        if (c != ' ') wanted += c;
    EXPECT_NE(squeezed.find(wanted), std::string::npos) << text;
    EXPECT_NE(squeezed.find("1/1"), std::string::npos) << text;  // page 1 of 1
    // Four style rows and the minimum row; no typeface column.
    EXPECT_EQ(Count(text, "Classico"), 4u) << text;
    EXPECT_EQ(Count(text, "Bastone"), 1u) << text;
    EXPECT_EQ(Count(text, "Romano"), 0u) << text;
    EXPECT_EQ(Count(text, "Mirage"), 0u) << text;
    EXPECT_EQ(Count(text, Text("QtaMin").toStdString()), 1u) << "the minimum row is named: " << text;
    // The counts of a row, right after its style and height.
    EXPECT_NE(squeezed.find("Classico2.5" + std::string(15, '1') + "5"), std::string::npos) << text;
}

TEST_F(StockReportTest, ThreeTypefaceRowsAndTheMinimumRowMakeFourDataRows) {
    // A minimum row with every minimum 2 and three rows of three typefaces.
    MakeProgram(tmp / "four",
                {StockLine("QtaMin", "", "", {}, "2"), StockLine("Romano", "Classico", "2"),
                 StockLine("Romano", "Lapidario", "3"), StockLine("Mirage", "Bastone", "4")},
                (tmp / "four").string() + "/");
    dir = tmp / "four";
    Open();
    const report::PreparedReport r = PrepareStockReport(dm->Messaggi, dm->Config(), dm->Stock().Table());
    ASSERT_EQ(r.PageCount(), 1);
    int dataMemos = 0;
    for (const auto& placed : r.pages[0].objects)
        if (placed.object->name.compare("mStile", Qt::CaseInsensitive) == 0) ++dataMemos;
    EXPECT_EQ(dataMemos, 4);
    const std::string text = PdfText(Pdf(r));
    for (const char* s : {"Classico", "Lapidario", "Bastone"}) EXPECT_EQ(Count(text, s), 1u) << s;
}

// The texts of the objects named `object` on a page of a prepared report.
std::vector<QString> Placed(const report::PreparedReport& r, size_t page, const QString& object) {
    std::vector<QString> texts;
    for (const report::PlacedObject& p : r.pages[page].objects)
        if (p.object->name == object) texts.push_back(p.text);
    return texts;
}

TEST_F(StockReportTest, TheDateOfBothReportsReadsInTheOperatorsLanguage) {
    // Both reports are prepared for a fixed moment, so the date text to expect is known for each
    // language.
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 0));
    fs::copy_file(fs::path(VORNA_DEMO_PROGRAM_DIR) / "VORNA.DEU", dir / "VORNA.DEU");
    const std::pair<const char*, const char*> languages[] = {{"VORNA.ITA", "13/12/2026"}, {"VORNA.DEU", "13.12.2026"}};
    for (const auto& [file, date] : languages) {
        SCOPED_TRACE(file);
        // The language file is swapped in place, and both reports are prepared with the same data
        // module.
        dm->Messaggi.Close();
        ASSERT_TRUE(dm->Messaggi.Open(dir / file));
        for (const report::PreparedReport& r :
             {PrepareStockReport(dm->Messaggi, dm->Config(), dm->Stock().Table(), when),
              PrepareOrderReport(dm->Messaggi, dm->Config(), dm->Stock(), when)}) {
            std::vector<QString> shown;
            for (const report::PlacedObject& p : r.pages[0].objects)
                if (p.object->text.contains("[Date]")) shown.push_back(p.text);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], date);
        }
    }
}

TEST_F(StockReportTest, AGroupOfTheOrderListContinuedOnANewPageIsNamedAgain) {
    // Two rows with every count below its minimum: 84 lines over three pages.
    MakeProgram(tmp / "order",
                {StockLine("QtaMin", "", "", {}, "9"), StockLine("Romano", "Classico", "5", {}, "1"),
                 StockLine("Romano", "Lapidario", "5", {}, "2")},
                (tmp / "order").string() + "/");
    dir = tmp / "order";
    Open();
    const report::PreparedReport r = PrepareOrderReport(dm->Messaggi, dm->Config(), dm->Stock());
    ASSERT_GE(r.PageCount(), 3);
    int named = 0;
    for (size_t page = 0; page < static_cast<size_t>(r.PageCount()); ++page) {
        const std::vector<QString> styles = Placed(r, page, "mStile"), heights = Placed(r, page, "mCorpo");
        ASSERT_FALSE(styles.empty());
        // A page that begins in the middle of a row's group must still show that group's style at
        // its top.
        EXPECT_FALSE(styles.front().isEmpty()) << "page " << page + 1 << " starts without its group";
        EXPECT_EQ(heights.front(), "5");
        for (const QString& s : styles) named += !s.isEmpty();
    }
    // Named at the top of each page and where the second row starts, nowhere else.
    EXPECT_EQ(named, r.PageCount() + 1);
}

TEST_F(StockReportTest, ALongStockRunsOverAsManyPagesAsItNeeds) {
    // 30 rows fit under the header of a page: 100 rows make four pages.
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back(StockLine("Romano", "S" + std::to_string(1000 + i), "2", {}, std::to_string(i % 10)));
    MakeProgram(tmp / "long", lines, (tmp / "long").string() + "/");
    dir = tmp / "long";
    Open();
    const report::PreparedReport r = PrepareStockReport(dm->Messaggi, dm->Config(), dm->Stock().Table());
    const fs::path pdf = Pdf(r);
    ASSERT_EQ(test::PdfPageCount(pdf), 4);
    for (int page = 1; page <= 4; ++page) {
        const std::string text = PdfText(pdf, page);
        std::string squeezed;
        for (char c : text)
            if (c != ' ') squeezed += c;
        EXPECT_NE(squeezed.find(std::to_string(page) + "/4"), std::string::npos) << text;
        EXPECT_NE(text.find("Vorna Brisko"), std::string::npos) << "the header on every page";
        EXPECT_NE(text.find("Marmi Esempio"), std::string::npos) << "the footer on every page";
        const size_t rows = page < 4 ? 30 : 10;
        // All style names run from S1000 to S1099 and so begin with "S10", so counting "S10"
        // counts the rows on a page.
        EXPECT_EQ(Count(text, "S10"), rows) << "page " << page;
    }
    const std::string all = PdfText(pdf);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Count(all, "S" + std::to_string(1000 + i)), 1u) << i;
}

TEST_F(StockReportTest, AMissingTemplateIsToldAndNothingIsPrinted) {
    // `StampaMag` names a folder that does not exist, so the stock template cannot be found.
    MakeProgram(tmp / "none", Stock(), (tmp / "nowhere").string() + "/");
    dir = tmp / "none";
    Open();
    window->onShowReport = [this](const report::PreparedReport& r) { shownReports.push_back(r); };
    window->findChild<QAction*>("acStampa")->trigger();
    EXPECT_TRUE(shownReports.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "information");
    EXPECT_TRUE(prompter.shown[0].text.startsWith(Text("NoStampaMag"))) << prompter.shown[0].text.toStdString();
    // The message includes the path it looked for.
    EXPECT_TRUE(prompter.shown[0].text.contains("nowhere/Magazzino.fr3"));
}

TEST_F(StockReportTest, AnUnreadableTemplateIsReportedAsAnError) {
    // A template cut off in the middle of its markup cannot be read, which is shown as an error
    // and not as a missing template.
    WriteFile(dir / "Magazzino.fr3", "<report format=\"1\"><page><band kind=\"data\"><memo>");
    window->findChild<QAction*>("acStampa")->trigger();
    EXPECT_TRUE(shownReports.empty());
    EXPECT_EQ(Kinds(), std::vector<std::string>{"error"});
}

TEST_F(StockReportTest, TheTemplateIsStampaMagFollowedByItsName) {
    // A folder with a trailing separator: that folder's template.
    EXPECT_EQ(StockReportTemplateFile(dm->Config()), QString::fromStdString(dir.string()) + "/Magazzino.fr3");
    // Empty: the template in the current directory.
    MakeProgram(tmp / "cwd", Stock(), "");
    dir = tmp / "cwd";
    Open();
    window->onShowReport = [this](const report::PreparedReport& r) { shownReports.push_back(r); };
    EXPECT_EQ(StockReportTemplateFile(dm->Config()), "Magazzino.fr3");
    const QString before = QDir::currentPath();
    // The current directory is changed only for the print and restored right after, so later tests
    // are not affected.
    QDir::setCurrent(QString::fromStdString(dir.string()));
    window->findChild<QAction*>("acStampa")->trigger();
    QDir::setCurrent(before);
    EXPECT_EQ(shownReports.size(), 1u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(StockReportTest, TheLogoComesFromIconaWhenThatFileExists) {
    // The template's own picture.
    report::PreparedReport own = PrepareStockReport(dm->Messaggi, dm->Config(), dm->Stock().Table());
    // The test looks the logo up both as "LOGO" and as "logo".
    const report::Object* logo = own.source->Find("LOGO");
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->picture, nullptr);
    // The template's own logo is a vector picture. A PNG named in `ICONA` replaces it with a
    // raster picture.
    EXPECT_TRUE(logo->picture->IsVector());

    QImage png(40, 20, QImage::Format_RGB32);
    png.fill(Qt::blue);
    ASSERT_TRUE(png.save(QString::fromStdString((tmp / "ImgLogo.png").string())));
    MakeProgram(tmp / "logo", Stock(), (tmp / "logo").string() + "/", (tmp / "ImgLogo.png").string());
    dir = tmp / "logo";
    Open();
    report::PreparedReport withLogo = PrepareStockReport(dm->Messaggi, dm->Config(), dm->Stock().Table());
    ASSERT_NE(withLogo.source->Find("logo")->picture, nullptr);
    EXPECT_FALSE(withLogo.source->Find("logo")->picture->IsVector());

    // A missing file leaves the template's picture.
    MakeProgram(tmp / "nologo", Stock(), (tmp / "nologo").string() + "/", (tmp / "missing.png").string());
    dir = tmp / "nologo";
    Open();
    EXPECT_TRUE(PrepareStockReport(dm->Messaggi, dm->Config(), dm->Stock().Table())
                    .source->Find("logo")
                    ->picture->IsVector());
}

TEST_F(StockReportTest, PreviewSavesAPdf) {
    window->onShowReport = nullptr;  // the real preview
    const fs::path pdf = tmp / "preview.pdf";
    // The fake prompter supplies this file name when the preview asks where to save the PDF.
    prompter.files = {QString::fromStdString(pdf.string())};
    bool seen = false;
    // A zero timer fires once the preview's modal loop is running. It triggers the save-PDF action
    // and then rejects the dialog so that `trigger()` below returns.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        seen = true;
        if (QAction* save = preview->findChild<QAction*>(kSavePdfAction)) save->trigger();
        preview->reject();
    });
    window->findChild<QAction*>("acStampa")->trigger();
    // `seen` proves the timer found the preview dialog, so the PDF cannot have come from some
    // other path.
    EXPECT_TRUE(seen);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_NE(PdfText(pdf).find("Bastone"), std::string::npos);
}

TEST(StockMainWindow, MagazzinoOpensTheStockWindowModally) {
    FakePrompter prompter;
    test::DemoProgram program;
    {
        TdmVorna dm(program.Path());
        TfrVorna main(dm);
        main.FormCreate();
        main.show();
        int rows = -1;
        bool modal = false;
        // The stock window runs modally, so it is inspected and closed from a timer while the
        // modal loop is running.
        QTimer::singleShot(0, [&] {
            auto* stock = qobject_cast<TfrMagazzino*>(QApplication::activeModalWidget());
            if (!stock) return;
            modal = stock->isModal();
            rows = stock->Model()->rowCount();
            stock->findChild<QAction*>("acEsci")->trigger();
        });
        main.findChild<QAction*>("acMagazzino")->trigger();
        EXPECT_TRUE(modal);
        EXPECT_EQ(rows, static_cast<int>(dm.Stock().Table().Size()));
        EXPECT_GT(rows, 1);
        // Once the stock window has closed, it is destroyed and no longer a child of the main
        // window.
        EXPECT_EQ(main.findChild<TfrMagazzino*>(), nullptr) << "destroyed when closed";
    }
}

// Two workstations on one shared stock: what the bench takes and counts
// shows in the office's open stock window within a second or two, and the
// office's "Rimetti" puts the bench's taking back onto the counts as they
// are on the server.
TEST(StockWindowOnServer, AnotherSeatsTakingAndCountShowAndRimettiPutsBackOntoTheCountsAsTheyAre) {
    test::PrivateServer server;
    if (!server.Ok()) GTEST_SKIP() << "no private PostgreSQL server: " << server.Why();
    FakePrompter prompter;
    TempDir tmp;
    const std::vector<std::string> ini{"[Magazzino]", "Server=" + server.Connection()};
    // Both program directories name the same server under `[Magazzino]`, and their stock files are
    // empty, so the stock comes only from the server.
    MakeProgram(tmp / "office", {}, "", "", ini);
    MakeProgram(tmp / "bench", {}, "", "", ini);
    TdmVorna bench(tmp / "bench");
    // The bench writes the first content through the store, with a minimum row of 0 and 6 of A on
    // the "3" row.
    bench.OpenStockStore()->Change([](const StockState&, StockStore&) {
        StockWrite write;
        write.write = true;
        write.content = CrLf({StockLine("QtaMin", "", "", {}, "0"), StockLine("Romano", "Classico", "3", {{kA, "6"}})});
        return write;
    });
    bench.Stock().Load();
    TdmVorna office(tmp / "office");
    TfrMagazzino window(office, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The row is assumed to exist, since the optional returned by `Locate` is dereferenced without
    // a check.
    const size_t row = *office.Stock().Table().Locate("Romano", "Classico", "3");
    auto shown = [&](int k) {
        return window.Model()->data(window.Model()->index(static_cast<int>(row), StockTableModel::kFirstCounterColumn + k)).toString();
    };
    ASSERT_EQ(shown(kA), "6");

    auto take = [&](int32_t pieces) {
        StockNeed need;
        need.row = *bench.Stock().Table().Locate("Romano", "Classico", "3");
        need.count[kA] = pieces;
        bench.Stock().Take({need}, "Rossi.LAP");
        bench.Stock().Save();
    };
    take(2);
    bench.Stock().SetCount(*bench.Stock().Table().Locate("Romano", "Classico", "3"), kB, 9);
    bench.Stock().Save();
    // Both the bench's taking (6 - 2 = 4) and its hand-set count of B must reach the office window
    // within 3000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(shown(kA), QString("4"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(shown(kB), QString("9"), 3000);
    EXPECT_FALSE(window.bModificato);

    // The bench takes once more; the office puts that taking back.
    take(1);
    QTRY_COMPARE_WITH_TIMEOUT(shown(kA), QString("3"), 3000);
    prompter.answers = {true};
    window.findChild<QAction*>("acRimetti")->trigger();
    // The last taking was 1 piece, put back onto the 3 now on the server, which gives 4 and not
    // the 5 it would give on the window's earlier counts.
    EXPECT_EQ(shown(kA), "4");
    prompter.answers = {true};
    window.findChild<QAction*>("acSalva")->trigger();
    EXPECT_FALSE(window.bModificato);

    // The bench sees it, and the journal adds up to what the stock holds.
    bench.Stock().Refresh();
    const StockRow& r = bench.Stock().Table().Row(*bench.Stock().Table().Locate("Romano", "Classico", "3"));
    EXPECT_EQ(r.Count(kA), 4);
    EXPECT_EQ(r.Count(kB), 9);
    int64_t change = 0;
    // The A movements in the journal add up to -2 - 1 + 1 = -2, which matches A going from 6 to 4.
    for (const StockMovement& m : bench.OpenStockStore()->Journal())
        if (m.character == "A") change += m.change.value_or(0);
    EXPECT_EQ(change, -2);
    window.close();
}

}  // namespace
}  // namespace vorna
