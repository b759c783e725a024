// The main window driven as the operator drives it: typing into the
// inscription edits, choosing from the lists, pressing the layout and
// action buttons, with the dialogs answered by a scripted prompter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "compose.h"
#include "datamodule.h"
#include "window_fixture.h"
#include "layoutfile.h"
#include "mainwindow.h"
#include "measure.h"
#include "previewwindow.h"
#include "prompter.h"
#include "stock.h"
#include "qttext.h"
#include "settingswindow.h"
#include "slablimits.h"
#include "widgets.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Click;
using test::CopyDemoProgram;
using test::CrLf;
using test::Find;
using test::Q;
using test::Select;
using test::Type;
using test::ReadFile;
using test::Reveal;
using test::TempDir;
using test::WriteFile;

// Forwards to Name with a control stem, its number and its layout. The tests use its results
// interchangeably with names spelled out in full, such as "cbFont" + "1L1".
QString N(const char* stem, int number, int layout) { return Name(stem, number, layout); }

// Turns an edit's horizontal alignment into the code the print records hold: 0 for left, 1 for
// centre, 2 for right. The mask drops the vertical flags. Centre is tested before right, and any
// other flag reads as 0.
int AlignmentCode(const QLineEdit* edit) {
    const Qt::Alignment a = edit->alignment() & Qt::AlignHorizontal_Mask;
    return (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : 0;
}

// What a control shows, as one text: the entry chosen in a list, the value
// of a number edit, the text of an edit, the date of a date field.
std::string Shown(QWidget& window, const QString& name) {
    // A name with no child gives null, and qobject_cast of null is null, so a missing control
    // falls through every branch to the throw below.
    QObject* c = window.findChild<QObject*>(name);
    if (auto* list = qobject_cast<QComboBox*>(c)) return std::to_string(list->currentIndex());
    if (auto* spin = qobject_cast<QSpinBox*>(c)) return std::to_string(spin->value());
    // The date field is tested before the plain edit, so a date field reports its date text and
    // never the edit's raw text.
    if (auto* date = qobject_cast<DateEdit*>(c)) return date->DateText().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(c)) return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(c)) return label->text().toStdString();
    // Checkable tool buttons, such as the layout and alignment buttons, read as "pressed" or
    // "released". Tests compare them with these words.
    if (auto* button = qobject_cast<QToolButton*>(c)) return button->isChecked() ? "pressed" : "released";
    throw std::runtime_error("the window has no control " + name.toStdString());
}

// std::stoi throws on a text that holds no number, such as an empty gauge label. A list gives its
// entry index and a spin box its value.
int Number(QWidget& window, const QString& name) { return std::stoi(Shown(window, name)); }

// Every value a layout page shows, by control name.
std::map<std::string, std::string> Snapshot(QWidget& page) {
    // Keyed by object name, so the snapshots of two windows compare control by control whatever
    // order the children were made in.
    std::map<std::string, std::string> s;
    // Unnamed children and Qt's own "qt_" parts, such as the edit inside a spin box, would add
    // entries no layout file carries.
    auto named = [](QObject* o) { return !o->objectName().isEmpty() && !o->objectName().startsWith("qt_"); };
    for (auto* e : page.findChildren<QLineEdit*>()) {
        if (!named(e)) continue;
        // A plain edit records its text, its alignment code and whether it is disabled. An edit
        // turned off by the line-spacing mode therefore differs from one left on.
        if (auto* date = qobject_cast<DateEdit*>(e))
            s[e->objectName().toStdString()] = "date " + date->DateText().toStdString();
        else
            s[e->objectName().toStdString()] = e->text().toStdString() + " align " +
                                               std::to_string(AlignmentCode(e)) + (e->isEnabled() ? "" : " disabled");
    }
    // Lists are taken whether named or not. Each records its index and every entry, so a list
    // refilled with another typeface's entries differs even at the same index.
    for (auto* c : page.findChildren<QComboBox*>()) {
        std::string entries;
        for (int i = 0; i < c->count(); ++i) entries += " " + c->itemText(i).toStdString();
        s[c->objectName().toStdString()] = std::to_string(c->currentIndex()) + " of" + entries;
    }
    for (auto* b : page.findChildren<QSpinBox*>()) s[b->objectName().toStdString()] = std::to_string(b->value());
    // Only the gauge labels, whose names start with "Label", hold the measured widths. Captions
    // are left out.
    for (auto* l : page.findChildren<QLabel*>())
        if (l->objectName().startsWith("Label")) s[l->objectName().toStdString()] = l->text().toStdString();
    // Only checkable named buttons count, so the page's alignment choices are compared while plain
    // push buttons are not.
    for (auto* b : page.findChildren<QToolButton*>())
        if (b->isCheckable() && named(b)) s[b->objectName().toStdString()] = b->isChecked() ? "pressed" : "released";
    return s;
}

// The composition lists of a data module, one record a line.
std::string PrintLists(const TdmVorna& dm) {
    // Writes each record of the four composition lists as one text line, in a fixed order. Two
    // data modules then compare with a single string equality, and any differing field or order
    // shows in the failure.
    std::ostringstream s;
    // One line per inscription row: the row's choices plus the measured width and the line gap
    // taken for it.
    for (const PrintLine& l : dm.Print().lstRighe) {
        const InscriptionRow& r = l.row;
        s << "line '" << r.text << "' " << r.font << "/" << r.style << "/" << r.height << " sp " << r.spacing
          << " al " << r.alignment << " pre '" << r.prefix << "' " << r.prefixHeight << " w " << l.width << " gap "
          << r.prefixGap << " ls " << l.lineGap << "\n";
    }
    // Each date row gives two records, birth then death, each with its own typeface, style,
    // height, spacing and line gap.
    for (const TRecDateStampa& d : dm.Print().lstDate)
        s << "date '" << d.sData << "' " << d.iFont << "/" << d.iStile << "/" << d.iCorpo << " sp " << d.iInterspazio
          << " ls " << d.iIntLinea << "\n";
    for (const TRecInterlinea& i : dm.Print().lstInterlinee)
        s << "spacing " << i.iIntLinea << " " << i.iInterspazio << " " << i.bPresente << "\n";
    // The placed pieces exist only after a composition has run. Before that this part of the text
    // is empty.
    for (const TRecStampa& p : dm.Print().lstStampa)
        s << "placed " << p.sFileSagoma << " " << p.dX << " " << p.dY << " " << p.dLarghezza << " " << p.dAltezza
          << "\n";
    return s.str();
}

// Twelve words in capitals, so the edits' upper-casing leaves them as typed. FillLayout deals them
// to the text edits in name order and starts over after the twelfth: the 13th edit gets "ANNA
// MARIA" again.
const char* const kWords[] = {"ANNA MARIA", "ROSSI", "RIP", "CARA MAMMA", "DI", "IN MEMORIA", "NONNA", "LUCIA",
                              "VIVE", "AMATA", "SEMPRE", "PAPA"};

// The main-window fixture with every file dialog scripted, plus helpers that set the defaults,
// read controls and fill a layout.
class WindowTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A file dialog the test did not prepare through prompter.files now fails the test. Every
        // click on btApri or btSalva must push a name first.
        prompter.failUnscriptedFiles = true;
    }

    // DEFAULT.SET: line-spacing mode, propagation mode, layout type, slab
    // 600 x 800 with margins 60, 60, 50.
    void WriteDefaults(const std::string& interlinea, int carattere, int tipoLastra) {
        // Twelve lines in the defaults file's order: mode, propagation, a 0, the zero-based layout
        // type, a 0, height 600, width 800, top 60, bottom 60, side 50, an empty line and a 0. The
        // defaults test reads the last line back as iLargDate.
        WriteFile(dir / "DEFAULT.SET", CrLf({interlinea, std::to_string(carattere), "0", std::to_string(tipoLastra), "0",
                                             "600", "800", "60", "60", "50", "", "0"}));
    }

    std::string Value(const QString& name) { return Shown(*window, name); }
    // Layouts count from 1 in the caption keys, "TLastra1" for the first. The text is converted
    // from the language file's CP1252.
    QString LayoutCaption(int k) { return FromCp1252(dm->Lookup("TLastra" + std::to_string(k))); }

    // The width the gauge of a row should show, measured by the core from
    // what the row's controls hold.
    int32_t Expected(const QString& text, const QString& lists, const QString& corpo) {
        // Text and height lists are named apart because some rows number them differently: row 4
        // of layout 2 takes its choices from "4L2" but its heights from "5L2".
        InscriptionRow m;
        // The row holds its text in CP1252, so the edit's text is converted before it is measured.
        m.text = ToCp1252(Get<QLineEdit>(text)->text());
        m.spacing = Get<QSpinBox>("edInterspazio" + lists)->value();
        m.font = Get<QComboBox>("cbFont" + lists)->currentIndex();
        m.style = Get<QComboBox>("cbStile" + lists)->currentIndex();
        m.height = Get<QComboBox>("cbCorpo" + corpo)->currentIndex();
        // No prefix is set, so the expected width is that of the main text alone.
        return MeasureRow(dm->Catalogue(), m);
    }

    // Fills every control of layout k as an operator would: a typeface of
    // its own on row 2, a height on every list, spacings, gaps, line
    // spacings, alignments, then the texts and the dates.
    void FillLayout(int k) {
        // Every lookup goes through findChild and skips what is missing, so this one routine fills
        // pages of any shape.
        QWidget* page = Get("tsL" + QString::number(k));
        // The typeface is chosen before the heights. A typeface change refills the lists that
        // follow it (the style count changes with it below), and a refill would undo heights
        // picked earlier.
        Select(Get<QComboBox>(N("cbFont", 2, k)), 1);
        // Height list m gets entry (m + 1) modulo its count: list 1 gets entry 2, and on a list of
        // four entries list 3 wraps to 0.
        for (int m = 1; m <= 10; ++m)
            if (auto* heights = page->findChild<QComboBox*>(N("cbCorpo", m, k)))
                Select(heights, (m + 1) % heights->count());
        // Row n gets spacing 4 + n, gap 11 + n and line spacing 20 + n, so row 1 holds 5, 12 and
        // 21 and row 6 holds 10, 17 and 26. Distinct values show which control fed which record.
        for (int n = 1; n <= 6; ++n) {
            if (auto* spacing = page->findChild<QSpinBox*>(N("edInterspazio", n, k)))
                Type(spacing, QString::number(4 + n));
            if (auto* gap = page->findChild<QSpinBox*>(N("edIntRighe", n, k))) Type(gap, QString::number(11 + n));
            if (auto* lineSpacing = page->findChild<QLineEdit*>(N("edIntLinea", n, k)))
                Type(lineSpacing, QString::number(20 + n));
            // Rows 1 and 4 are centred and rows 2 and 5 right-aligned. Rows 3 and 6 keep left, so
            // all three codes occur on a page with enough rows.
            if (n % 3 == 1)
                if (auto* b = page->findChild<QToolButton*>(QString("bt%1CenterL%2").arg(n).arg(k))) Click(b);
            if (n % 3 == 2)
                if (auto* b = page->findChild<QToolButton*>(QString("bt%1RightL%2").arg(n).arg(k))) Click(b);
        }
        QStringList texts;
        for (auto* e : page->findChildren<UpperLineEdit*>()) texts << e->objectName();
        // Sorting makes the word each edit gets the same on every run, whatever order findChildren
        // returns.
        texts.sort();
        for (int i = 0; i < texts.size(); ++i) Type(Get(texts[i]), kWords[i % std::size(kWords)]);
        // Birth fields get 05-03-1950 and every other date field 10-12-2020, typed as bare digits
        // the way an operator types them.
        for (DateEdit* date : page->findChildren<DateEdit*>())
            Type(date, date->objectName().startsWith("dtpNato") ? "05031950" : "10122020");
    }
};

// ---------------------------------------------------------------------------
// Gauges

TEST_F(WindowTest, TypingShowsTheWidthTheCoreMeasures) {
    // Opened on the demo program's own defaults file, so the slab sizes are the demo's.
    Open();
    Type(Get("edScritta1L1"), "ANNA MARIA");
    // The width expected is taken from the core with the same choices the row's controls hold.
    const int32_t width = Expected("edScritta1L1", "1L1", "1L1");
    ASSERT_GT(width, 0);
    EXPECT_EQ(Value("Label1L1"), std::to_string(width));
    // The bar's value is the width itself, not a share of the usable width.
    EXPECT_EQ(Get<QProgressBar>("ScrollBar1L1")->value(), width);
    // Full at the width between the slab's side margins.
    EXPECT_EQ(Get<QProgressBar>("ScrollBar1L1")->maximum(),
              Get<QSpinBox>("edLarghezza")->value() - 2 * Get<QSpinBox>("edBLat")->value());
    // A row nobody has typed into shows no number at all, which tells that typing measured only
    // its own row.
    EXPECT_EQ(Value("Label2L1"), "") << "another row was measured";
}

TEST_F(WindowTest, TypedLowerCaseTurnsIntoCapitalsWhereverTheCursorIs) {
    Open();
    // Lower-case typing is turned into capitals.
    auto* edit = Get<QLineEdit>("edScritta1L1");
    Type(edit, "ana maria");
    // Home and two steps right put the cursor after "AN". The inserted "n" must turn into "N" and
    // leave the cursor at 3, not at the end of the text.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClicks(edit, "n");
    EXPECT_EQ(edit->text(), "ANNA MARIA");
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(Value("Label1L1"), std::to_string(Expected("edScritta1L1", "1L1", "1L1")));
}

// Both rows are measured against 800 mm of usable width.
TEST_F(WindowTest, AWidthBeyondTheSlabsUsableWidthTurnsTheNumberRedAndFillsTheBar) {
    struct Case {
        const char* text;
        const char* spacing;
        int width;
        bool red;
    };
    // With eleven M at spacing 47 the width is exactly 800, at the limit and not red. Nine letters
    // at spacing 69 make 801, one millimetre over.
    const Case cases[] = {{"MMMMMMMMMMM", "47", 800, false}, {"MMMMMMMMI", "69", 801, true}};
    Open();
    // 900 mm wide with side margins of 50 mm: 800 mm for the rows.
    Get<QSpinBox>("edLarghezza")->setValue(900);
    Get<QSpinBox>("edBLat")->setValue(50);
    // The label's colour before any overflow, kept to check that it comes back.
    const QColor normal = Get<QLabel>("Label1L1")->palette().color(QPalette::WindowText);
    ASSERT_NE(normal, QColor(Qt::red));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(Get("edScritta1L1"), c.text);
        Type(Get("edInterspazio1L1"), c.spacing);  // the spacing re-measures the row
        // Guards the widths in the table: if the demo typefaces change, this fails here and not in
        // the colour check.
        ASSERT_EQ(Expected("edScritta1L1", "1L1", "1L1"), c.width) << "the demo catalogue changed";
        EXPECT_EQ(Value("Label1L1"), std::to_string(c.width));
        EXPECT_EQ(Get<QLabel>("Label1L1")->palette().color(QPalette::WindowText), c.red ? QColor(Qt::red) : normal);
        // Capped at the maximum: the 801 mm row still fills the bar and does not overflow it.
        EXPECT_EQ(Get<QProgressBar>("ScrollBar1L1")->value(), 800);
        EXPECT_EQ(Get<QProgressBar>("ScrollBar1L1")->maximum(), 800);
    }
    // Narrower margins leave room for the 801 mm row: the gauge follows at once.
    Get<QSpinBox>("edBLat")->setValue(40);
    // 900 − 2 × 40 = 820, so the 801 mm row now fits. Colour and maximum change without retyping
    // the row.
    EXPECT_EQ(Get<QLabel>("Label1L1")->palette().color(QPalette::WindowText), normal);
    EXPECT_EQ(Get<QProgressBar>("ScrollBar1L1")->maximum(), 820);
    // And the row that does not fit is named under it.
    Get<QSpinBox>("edBLat")->setValue(60);
    // 900 − 2 × 60 = 780: the 801 mm row is 21 mm over, and the text under the row says it lies
    // past the side margins.
    EXPECT_TRUE(Get<QLabel>("lbPezzi1L1")->text().contains("mm oltre i margini laterali"))
        << Get<QLabel>("lbPezzi1L1")->text().toStdString();
}

TEST_F(WindowTest, ChoicesOfRowOneMeasureEveryRowTheyReach) {
    Open();
    Type(Get("edScritta1L1"), "ANNA");
    Type(Get("edScritta2L1"), "ANNA");
    Type(Get("edScritta4L1"), "VIVE");
    // Rows 1 and 2 hold the same word with the same choices, so they measure the same before any
    // change.
    const std::string before = Value("Label2L1");
    ASSERT_EQ(Value("Label1L1"), before);

    // Each row's number must equal what the core measures from that row's own controls after every
    // change.
    auto measuredTrue = [&](const char* what) {
        EXPECT_EQ(Value("Label1L1"), std::to_string(Expected("edScritta1L1", "1L1", "1L1"))) << what;
        EXPECT_EQ(Value("Label2L1"), std::to_string(Expected("edScritta2L1", "2L1", "2L1"))) << what;
        EXPECT_EQ(Value("Label4L1"), std::to_string(Expected("edScritta4L1", "4L1", "4L1"))) << what;
    };
    // Row 1's height is copied to row 2, and the copy must trigger a new measurement of row 2, not
    // just change the list.
    Select(Get<QComboBox>("cbCorpo1L1"), 5);
    EXPECT_EQ(Value("cbCorpo2L1"), "5") << "the height is copied";
    EXPECT_NE(Value("Label2L1"), before) << "a copied height measures its row";
    measuredTrue("height");
    Select(Get<QComboBox>("cbStile1L1"), 1);
    measuredTrue("style");
    Select(Get<QComboBox>("cbFont1L1"), 1);
    measuredTrue("typeface");
    // A spacing typed on row 2 re-measures row 2 with row 1's copied choices still in force.
    Type(Get("edInterspazio2L1"), "12");
    measuredTrue("spacing");
}

// ---------------------------------------------------------------------------
// The first row's choices and the other rows

TEST_F(WindowTest, FirstRowChoicesReachTheOtherRowsByLayoutAndMode) {
    enum Pick { Typeface, Style, Height };
    struct Case {
        int layout;
        int carattere;
        Pick pick;
        bool copied;
    };
    // With propagation mode 0, every choice of row 1 reaches the other rows. With mode 1, layouts
    // 1, 2 and 5 copy nothing, while layouts 3 and 4 copy style and height but not the typeface.
    const Case cases[] = {
        {1, 0, Typeface, true}, {1, 0, Style, true},  {1, 0, Height, true},  {1, 1, Typeface, false},
        {1, 1, Style, false},   {1, 1, Height, false}, {2, 1, Style, false},  {3, 0, Typeface, true},
        {3, 1, Typeface, false}, {3, 1, Style, true},  {3, 1, Height, true},  {4, 0, Typeface, true},
        {4, 1, Typeface, false}, {4, 1, Style, true},  {4, 1, Height, true},  {5, 0, Typeface, true},
        {5, 0, Style, true},    {5, 0, Height, true},  {5, 1, Style, false},  {5, 1, Height, false},
    };
    // The last list number of each layout, and an edit of a row other than the first.
    const int lists[] = {4, 4, 4, 5, 6};
    // The last height list of layouts 1 to 5: layout 4 has ten, one for each text and one for each
    // prefix of its five rows.
    const int heights[] = {4, 5, 5, 10, 7};
    // One edit per layout off the first row. Its font family shows which style reached it.
    const char* const otherEdit[] = {"edScritta4L1", "edScritta4L2", "edPreRiga1L3", "edPreRiga5L4", "edScritta4L5"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", iCarattere " << c.carattere << ", pick "
                                        << c.pick);
        // Each case opens a fresh window with its own defaults: the mode comes from DEFAULT.SET at
        // start-up.
        WriteDefaults("0", c.carattere, c.layout - 1);
        Open();
        const int k = c.layout;
        // The demo catalogue must hold two styles for typeface 0 and one for typeface 1. The style
        // counts and fonts checked below rest on that.
        const auto& romano = dm->Catalogue().Stili(0);
        const auto& mirage = dm->Catalogue().Stili(1);
        ASSERT_EQ(romano.size(), 2u);
        ASSERT_EQ(mirage.size(), 1u);
        auto* other = Get<QLineEdit>(otherEdit[k - 1]);
        switch (c.pick) {
            case Typeface:
                Select(Get<QComboBox>(N("cbFont", 1, k)), 1);
                for (int n = 2; n <= lists[k - 1]; ++n) {
                    EXPECT_EQ(Value(N("cbFont", n, k)), c.copied ? "1" : "0") << n;
                    // A copied typeface 1 refills each style list with its single style. Otherwise
                    // the list keeps typeface 0's two.
                    EXPECT_EQ(Get<QComboBox>(N("cbStile", n, k))->count(), c.copied ? 1 : 2) << n;
                }
                // The edit shows the first style's font of the typeface that reached its row.
                EXPECT_EQ(other->font().family().toStdString(),
                          (c.copied ? mirage : romano).front().sFontStile);
                break;
            case Style:
                Select(Get<QComboBox>(N("cbStile", 1, k)), 1);
                for (int n = 2; n <= lists[k - 1]; ++n)
                    EXPECT_EQ(Value(N("cbStile", n, k)), c.copied ? "1" : "0") << n;
                // Style 1 of typeface 0 when the style was copied, style 0 otherwise. Typeface 0
                // stays in both cases.
                EXPECT_EQ(other->font().family().toStdString(), romano[c.copied ? 1 : 0].sFontStile);
                break;
            case Height:
                Select(Get<QComboBox>(N("cbCorpo", 1, k)), 4);
                for (int m = 2; m <= heights[k - 1]; ++m)
                    EXPECT_EQ(Value(N("cbCorpo", m, k)), c.copied ? "4" : "1") << m;
                break;
        }
        // No case may raise an error box.
        EXPECT_TRUE(prompter.Errors().empty());
    }
}

TEST_F(WindowTest, AStyleFromRowOneRefillsThePrefixHeightsOutsideLayoutTwoOnly) {
    // Row 2 of layout 2: text heights cbCorpo2L2, prefix heights cbCorpo3L2;
    // row 3 of layout 3: text heights cbCorpo3L3, prefix heights cbCorpo4L3.
    const struct {
        int layout;
        const char* textHeights;
        const char* prefixHeights;
        bool prefixRefilled;
    } cases[] = {{2, "cbCorpo2L2", "cbCorpo3L2", false}, {3, "cbCorpo3L3", "cbCorpo4L3", true}};
    // Both text and prefix heights are set to entry 3 first, so a refill shows as a fall back to
    // 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        WriteDefaults("0", 0, c.layout - 1);
        Open();
        Select(Get<QComboBox>(c.textHeights), 3);
        Select(Get<QComboBox>(c.prefixHeights), 3);
        Select(Get<QComboBox>(N("cbStile", 1, c.layout)), 1);
        // A style change from row 1 resets the text heights on both layouts.
        EXPECT_EQ(Get<QComboBox>(c.textHeights)->currentIndex(), 0);
        // Only on layout 3 are the prefix heights refilled too. On layout 2 they keep entry 3.
        EXPECT_EQ(Get<QComboBox>(c.prefixHeights)->currentIndex(), c.prefixRefilled ? 0 : 3);
    }
}

// ---------------------------------------------------------------------------
// Clearing, defaults, layout selection

TEST_F(WindowTest, DiscardingResetsEveryRowOfEveryLayoutAndKeepsTheSpacings) {
    // The samples fill every layout, so the clearing is checked on pages that hold something.
    Open();
    // Every layout gets text, dates and choices from the sample layouts;
    // layout 1, shown last, also the second typeface.
    for (const char* sample : {"Bianchi.LAP", "Esposito.LAP", "Famiglia Ricci.LAP", "Coniugi.LAP", "Rossi.LAP"}) {
        // Each open needs a scripted name, since unscripted dialogs fail the test.
        prompter.files.push_back(Q(dir / sample));
        Click(Get("btApri"));
    }
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    // Row 1's typeface is copied on, so row 2 of layout 1 ends on typeface 1, as checked below.
    Select(Get<QComboBox>("cbFont1L1"), 1);
    Type(Get("edInterspazio2L1"), "9");
    Click(Get("bt2RightL1"));
    ASSERT_NE(Value("edScritta1L2"), "");
    ASSERT_NE(Value("dtpNatoL3"), "");
    ASSERT_NE(Value("edPreRiga4L4"), "");
    ASSERT_NE(Value("dtpMorto2L5"), "");
    ASSERT_EQ(Value("cbFont2L1"), "1");

    std::map<std::string, std::string> kept;
    // The line spacings, spacings and gaps, plus the three alignment buttons of each row.
    // Discarding must leave all of these as they were.
    const QRegularExpression keptNames("^(edIntLinea|edInterspazio|edIntRighe)\\dL\\d$|^bt\\d(Left|Center|Right)L\\d$");
    for (QObject* o : window->findChildren<QObject*>(keptNames))
        kept[o->objectName().toStdString()] = Shown(*window, o->objectName());
    // 97 controls in all. A page that gains or loses one of these controls fails here, before the
    // comparison.
    ASSERT_EQ(kept.size(), 20u + 23u + 9u + 3u * 15u);

    // Discarding clears the texts and dates and resets the lists.
    Click(Get("btScarta"));

    // After the reset every text edit shows the first style's font of typeface 0.
    const std::string face = dm->Catalogue().Stili(0).front().sFontStile;
    const auto fonts = window->findChildren<QComboBox*>(QRegularExpression("^cbFont\\d+L\\d$"));
    const auto styles = window->findChildren<QComboBox*>(QRegularExpression("^cbStile\\d+L\\d$"));
    const auto heights = window->findChildren<QComboBox*>(QRegularExpression("^cbCorpo\\d+L\\d$"));
    ASSERT_EQ(fonts.size(), 23);
    ASSERT_EQ(styles.size(), 23);
    // The counts of all the lists on all five pages.
    ASSERT_EQ(heights.size(), 31);
    for (QComboBox* list : fonts) EXPECT_EQ(list->currentIndex(), 0) << list->objectName().toStdString();
    for (QComboBox* list : styles) {
        EXPECT_EQ(list->currentIndex(), 0) << list->objectName().toStdString();
        // Two entries means each style list was refilled for typeface 0, including row 2 of layout
        // 1, which had typeface 1.
        EXPECT_EQ(list->count(), 2) << list->objectName().toStdString();
    }
    // Heights go back to entry 1, the same starting entry the propagation test sees.
    for (QComboBox* list : heights) EXPECT_EQ(list->currentIndex(), 1) << list->objectName().toStdString();
    for (UpperLineEdit* e : window->findChildren<UpperLineEdit*>()) {
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
        EXPECT_EQ(e->font().family().toStdString(), face) << e->objectName().toStdString();
    }
    const auto dates = window->findChildren<DateEdit*>();
    ASSERT_EQ(dates.size(), 10);
    for (DateEdit* d : dates) {
        EXPECT_EQ(d->DateText(), "") << d->objectName().toStdString();
        EXPECT_EQ(d->displayText(), "") << d->objectName().toStdString();
        // An empty date field shows nothing but its placeholder.
        EXPECT_EQ(d->placeholderText(), "gg-mm-aaaa") << d->objectName().toStdString();
    }
    // After discarding, each layout's first gauge shows 0, not the empty label of a window just
    // opened.
    for (const char* label : {"Label1L1", "Label1L2", "Label1L3", "Label1L4", "Label1L5"})
        EXPECT_EQ(Value(label), "0") << label;
    // The values recorded before discarding must come back unchanged.
    for (const auto& [name, value] : kept) EXPECT_EQ(Shown(*window, QString::fromStdString(name)), value) << name;
}

TEST_F(WindowTest, DefaultsFileSetsLayoutDimensionsAndLineSpacingMode) {
    struct Case {
        const char* interlinea;
        int tipoLastra;
        bool enabled;
        int32_t iInterlinea;
    };
    // "True" is not a decimal number, so iInterlinea reads 0 and the label says automatic, yet the
    // line-spacing edits stay enabled; "0" disables them. Type 7 names no layout, so the page
    // shown stays.
    const Case cases[] = {{"1", 2, true, 1}, {"True", 3, true, 0}, {"0", 1, false, 0}, {"1", 7, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interlinea << " layout type " << c.tipoLastra);
        // Each case in a window of its own: the pages shown later are
        // built later, and take the mode all the same.
        WriteDefaults("1", 0, 0);
        Open();
        Type(Get("edScritta1L1"), "ROSSI");
        const int pageBefore = Get<QStackedWidget>("pcLayout")->currentIndex();
        // A different defaults file written after opening: discarding reads it again, so every
        // value below comes from this text.
        WriteFile(dir / "DEFAULT.SET", CrLf({c.interlinea, "1", "0", std::to_string(c.tipoLastra), "2", "500", "700",
                                             "40", "30", "20", "", "90"}));
        Click(Get("btScarta"));

        EXPECT_EQ(dm->Slab().iInterlinea, c.iInterlinea);
        EXPECT_EQ(dm->Slab().iCarattere, 1);
        EXPECT_EQ(dm->Slab().iTipoLastra, c.tipoLastra);
        EXPECT_EQ(dm->Slab().iDimensioniLastra, 2);
        EXPECT_EQ(dm->Slab().iLargDate, 90);
        // The mode label follows iInterlinea: "IntMan" for manual, "intAutomatica" for automatic.
        EXPECT_EQ(Get<QLabel>("lbInterlinea")->text(), Text(c.iInterlinea != 0 ? "IntMan" : "intAutomatica"));
        const int32_t module[] = {dm->Slab().iAltezza, dm->Slab().iLarghezza, dm->Slab().iBSup, dm->Slab().iBInf,
                                  dm->Slab().iBLat};
        const char* const edits[] = {"edAltezza", "edLarghezza", "edBSup", "edBInf", "edBLat"};
        const int32_t values[] = {500, 700, 40, 30, 20};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(module[i], values[i]) << edits[i];
            EXPECT_EQ(Number(*window, edits[i]), values[i]) << edits[i];
        }
        // Only a type within the layout count moves the page and presses a button. Type 7 leaves
        // the page that was shown and every button released.
        const bool known = c.tipoLastra >= 0 && c.tipoLastra < LayoutCount();
        EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), known ? c.tipoLastra : pageBefore);
        if (known) {
            EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), LayoutCaption(c.tipoLastra + 1));
        }
        for (int k = 1; k <= LayoutCount(); ++k)
            EXPECT_EQ(Value(QString("bt%1").arg(k)), known && k == c.tipoLastra + 1 ? "pressed" : "released") << k;
        EXPECT_EQ(Value("edScritta1L1"), "");

        // Shows each page so it gets built. The 20 line-spacing edits and their up-down controls
        // must take the mode too, even those built after the discard.
        ShowEveryPage();
        const auto spacings = window->findChildren<QLineEdit*>(QRegularExpression("^edIntLinea\\dL\\d$"));
        const auto upDowns = window->findChildren<UpDown*>(QRegularExpression("^UpDownIntLinea\\dL\\d$"));
        ASSERT_EQ(spacings.size(), 20);
        ASSERT_EQ(upDowns.size(), 20);
        for (QLineEdit* e : spacings) EXPECT_EQ(e->isEnabled(), c.enabled) << e->objectName().toStdString();
        for (UpDown* u : upDowns) EXPECT_EQ(u->isEnabled(), c.enabled) << u->objectName().toStdString();
    }
}

TEST_F(WindowTest, WithoutDefaultsFileDiscardingOnlyClears) {
    // Without a defaults file, discarding has nothing to reset from.
    fs::remove(dir / "DEFAULT.SET");
    Open();
    Click(Get("bt3"));
    Type(Get("edAltezza"), "1234");
    Type(Get("edScritta1L3"), "ROSSI");
    // Set on the data module directly, to see that discarding leaves it alone.
    dm->Slab().iInterlinea = 1;
    Click(Get("btScarta"));
    EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), 2);
    EXPECT_EQ(Value("bt3"), "pressed");
    EXPECT_EQ(dm->Slab().iTipoLastra, 2);
    // Layout, mode and height all stay; only the text is cleared, and no error appears.
    EXPECT_EQ(dm->Slab().iInterlinea, 1);
    EXPECT_EQ(Number(*window, "edAltezza"), 1234);
    EXPECT_EQ(dm->Slab().iAltezza, 1234);
    EXPECT_EQ(Value("edScritta1L3"), "");
    EXPECT_TRUE(prompter.Errors().empty());
}

TEST_F(WindowTest, LayoutButtonsShowTheirLayoutAndEmptyAllOthers) {
    Open();
    const char* const firstText[] = {"edScritta1L1", "edScritta1L2", "edScritta1L3", "edPreRiga1L4", "edPreRiga1L5"};
    // Layout 3 comes twice, so a layout's button is also pressed when that layout was the one last
    // chosen.
    for (int k : {2, 4, 1, 5, 3, 3}) {
        SCOPED_TRACE(k);
        // Some text on the layout shown, and on another one read from a file.
        prompter.files.push_back(Q(dir / "Famiglia Ricci.LAP"));
        Click(Get("btApri"));
        // The file fills layout 4, so layout 4 holds text before every click, whichever page is
        // shown.
        ASSERT_NE(Value("edScritta1L4"), "");
        Click(Get(QString("bt%1").arg(k)));

        EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), k - 1);
        EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), LayoutCaption(k));
        EXPECT_EQ(dm->Slab().iTipoLastra, k - 1);
        EXPECT_EQ(Value(QString("bt%1").arg(k)), "pressed");
        for (UpperLineEdit* e : window->findChildren<UpperLineEdit*>())
            EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
        for (DateEdit* d : window->findChildren<DateEdit*>()) EXPECT_EQ(d->DateText(), "");
        // The focus goes to the page's first text. On layouts 4 and 5 that is a prefix edit.
        EXPECT_EQ(window->focusWidget(), Get(firstText[k - 1]));

        // Some text on the page shown, for the next click to clear.
        Type(Get(firstText[k - 1]), "ROSSI");
    }
    EXPECT_TRUE(prompter.Errors().empty());
}

TEST_F(WindowTest, WithoutAKeptPlaceTheWindowOpensAsTallAsItsTallestPageNeedsWithinTheScreen) {
    // The program's layouts, and a short first page beside a page of rows
    // taller than the screen.
    std::vector<LayoutDescription> shortAndTall(2);
    // A one-row page beside a ten-row page whose rows are taller than a screen, so the screen
    // limit is reached.
    shortAndTall[0].caption = "TLastra1";
    shortAndTall[0].rows.push_back({.lists = 1, .text = 1, .corpo = 1, .gauge = 1});
    shortAndTall[1].caption = "TLastra2";
    for (int n = 1; n <= 10; ++n)
        shortAndTall[1].rows.push_back({.lists = n, .text = n, .corpo = n, .intLinea = n, .gauge = n});
    for (const std::vector<LayoutDescription>& layouts : {ProgramLayouts(), shortAndTall}) {
        SCOPED_TRACE(layouts.size());
        // The layout descriptions are swapped only while `replaced` lives. The window is reset
        // inside the loop, before they come back.
        LayoutsReplaced replaced(layouts);
        dm = std::make_unique<TdmVorna>(dir);
        // With no kept place, the window's height is computed, not restored.
        ASSERT_FALSE(dm->Config().MainWindowPlace());
        window = std::make_unique<TfrVorna>(*dm);
        // Read right after construction, before FormCreate and before showing.
        const int height = window->height();
        // Every page as it was when the window was sized: built, with its
        // lists still empty and its captions not yet in the language.
        for (int k = 1; k <= LayoutCount(); ++k) {
            // Each page is built by asking for the current layout with that type set.
            dm->Slab().iTipoLastra = k - 1;
            window->CurrentLayout();  // a page is built to be read
        }
        // The tallest page's row content decides the height.
        int rows = 0;
        for (int k = 1; k <= LayoutCount(); ++k)
            rows = std::max(rows, Get<QScrollArea>(QString("ScrollBoxL%1").arg(k))->widget()->sizeHint().height());
        // Everything around the pages: the central widget's hint minus the pages' own hint.
        const int around =
            window->centralWidget()->sizeHint().height() - Get<QStackedWidget>("pcLayout")->sizeHint().height();
        const int screen = QGuiApplication::primaryScreen()->availableGeometry().height();
        // At least 769, at most the screen's usable height. For example, rows of 600 and 150
        // around give 774. The tall made-up page is cut to the screen.
        EXPECT_EQ(height, std::min(std::max(769, rows + around + 24), screen));
        window.reset();
    }
}

// ---------------------------------------------------------------------------
// Layout files

class LayoutFileWindowTest : public WindowTest, public ::testing::WithParamInterface<int> {
protected:
    // The slab the window composes (the print lists take the half-line gap
    // from the layout).
    std::string ComposedByWindow(TfrVorna& w) {
        // Order matters: composing reads the lists that BuildPrintLists filled from the controls,
        // and PrintLists then shows the placed pieces too.
        w.BuildPrintLists();
        Composer(dm->Composition()).ComposeLayout();
        return PrintLists(*dm);
    }
};

TEST_P(LayoutFileWindowTest, SavedLayoutReopensAsItWasAndComposesTheSame) {
    // Runs once for each of the five layouts.
    const int k = GetParam();
    // Manual line spacing enables the edIntLinea edits, so FillLayout can type into them.
    WriteDefaults("1", 0, k - 1);  // manual line spacing: its edits take typing
    TfrVorna& first = Open();
    FillLayout(k);
    Type(Get("edAltezza"), "750");
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();

    const fs::path file = tmp / "Lastra Bianchi.lap";
    prompter.files.push_back(Q(file));
    Click(Get("btSalva"));
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    ASSERT_TRUE(fs::is_regular_file(file));
    // The save dialog must start in the program directory, even though the file is saved
    // elsewhere.
    EXPECT_TRUE(fs::equivalent(fs::path(prompter.directory.toStdString()), dir)) << "the dialog starts elsewhere";
    // The caption gains " - " and the file's name without its extension.
    EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), LayoutCaption(k) + " - Lastra Bianchi");
    // The page as saved, to compare after reopening in a new window.
    const auto saved = Snapshot(*Get("tsL" + QString::number(k)));
    const std::string printed = ComposedByWindow(first);
    ASSERT_FALSE(dm->Print().lstStampa.empty());

    // The saved file composed without any window.
    TdmVorna reader(dir);
    // A data module with no window: scale factors and catalogue are loaded by hand, because
    // measuring the rows needs the catalogue.
    reader.ReadScaleFactors();
    reader.LoadTypefaceCatalogue();
    Layout layout;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(file, layout, error)) << error;
    // The slab and the print lists both come from the file alone. Matching text proves the file
    // carries everything the composition uses.
    reader.Slab() = layout;
    BuildPrintLists(reader.Print(), reader.Slab(), reader.Catalogue(), layout);
    Composer(reader.Composition()).ComposeLayout();
    EXPECT_EQ(PrintLists(reader), printed);

    // The file opened in a fresh start of the program, shown on another layout.
    WriteDefaults("0", 1, k % LayoutCount());
    // A fresh start with automatic mode, propagation mode 1 and another layout's page; k %
    // LayoutCount() is the next layout, zero-based, so layout 5 wraps to layout 1.
    Open();
    prompter.files.push_back(Q(file));
    Click(Get("btApri"));
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    // Opening switches to the file's layout, whatever page the defaults showed.
    EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), k - 1);
    EXPECT_EQ(Value(QString("bt%1").arg(k)), "pressed");
    EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), LayoutCaption(k) + " - Lastra Bianchi");
    EXPECT_EQ(Snapshot(*Get("tsL" + QString::number(k))), saved);
    EXPECT_EQ(Number(*window, "edAltezza"), 750);
    EXPECT_EQ(dm->Slab().iAltezza, 750);
    // Mode and propagation come from the file, not from the defaults just written.
    EXPECT_EQ(dm->Slab().iInterlinea, 1);
    EXPECT_EQ(dm->Slab().iCarattere, 0);
    EXPECT_EQ(ComposedByWindow(*window), printed);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, LayoutFileWindowTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(WindowTest, OlderFileWithCombinedTypefaceAndStyleOpens) {
    // A second typeface with three styles, so that the combined value 7
    // (typeface 1, style 2) names one.
    std::string ini = ReadFile(dir / "Vorna.ini");
    // Searched after the second typeface's section header, so the first "NStili=1" of another
    // typeface is left alone.
    const size_t at = ini.find("NStili=1", ini.find("[TipoFont2]"));
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, 8, "NStili=3");
    // The two added styles, each with its own font; the third is the one row 2 must show.
    ini += CrLf({"Stile2=Stretto", "FontStile2=DejaVu Sans Condensed", "DirStile2=Mirage\\Bastone\\",
                 "Stile3=Largo", "FontStile3=DejaVu Sans Mono", "DirStile3=Mirage\\Bastone\\"});
    WriteFile(dir / "Vorna.ini", ini);
    const fs::path file = tmp / "VECCHIO.LAP";
    // The header, then three lines of nine fields each, then the dates with their typeface, style,
    // height and spacing values and line gaps.
    WriteFile(file, CrLf({"1", "0", "0", "0", "0", "600", "800", "60", "60", "50", "", "0",    // header
                          "ROSSI", "1", "2", "6", "1", "", "0", "0", "12",                      // line 1
                          "MARIO", "7", "3", "8", "2", "", "0", "0", "14",                      // line 2
                          "RIP", "0", "4", "5", "0", "", "0", "0", "16",                        // line 3
                          "05-03-1950", "6", "2", "7", "10-12-2020", "6", "2", "9", "18", "0"}));  // dates
    // Defaults point at layout 4; the file's own type must win.
    WriteDefaults("0", 0, 3);
    Open();
    prompter.files.push_back(Q(file));
    Click(Get("btApri"));
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();

    // The combined values 1, 7 and 0 read back as the typeface and style pairs listed here: (0,
    // 1), (1, 2) and (0, 0).
    const std::pair<const char*, const char*> expected[] = {
        {"edScritta1L1", "ROSSI"},  {"cbFont1L1", "0"},       {"cbStile1L1", "1"},        {"cbCorpo1L1", "2"},
        {"edInterspazio1L1", "6"},  {"bt1CenterL1", "pressed"}, {"edIntLinea3L1", "12"},
        {"edScritta2L1", "MARIO"},  {"cbFont2L1", "1"},       {"cbStile2L1", "2"},        {"cbCorpo2L1", "3"},
        {"edInterspazio2L1", "8"},  {"bt2RightL1", "pressed"}, {"edIntLinea2L1", "14"},
        {"edScritta4L1", "RIP"},    {"cbFont4L1", "0"},       {"cbStile4L1", "0"},        {"cbCorpo4L1", "4"},
        {"edInterspazio4L1", "5"},  {"bt4LeftL1", "pressed"}, {"edIntLinea5L1", "16"},
        {"dtpNatoL1", "05-03-1950"}, {"dtpMortoL1", "10-12-2020"}, {"cbFont3L1", "1"},   {"cbStile3L1", "1"},
        {"cbCorpo3L1", "2"},        {"edInterspazio3L1", "9"}, {"edIntLinea4L1", "18"},
        {"edAltezza", "600"},       {"edLarghezza", "800"},   {"edBLat", "50"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Value(name), value) << name;
    // Typeface 1 now has three styles.
    EXPECT_EQ(Get<QComboBox>("cbStile2L1")->count(), 3);
    EXPECT_EQ(Get<QComboBox>("cbCorpo2L1")->count(), 4) << "the heights of the second typeface";
    // Style 2 of typeface 1 gives the edit that style's font.
    EXPECT_EQ(Get<QLineEdit>("edScritta2L1")->font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), 0);
    // The file's first line sets manual mode, so its line-spacing edits are enabled.
    EXPECT_EQ(dm->Slab().iInterlinea, 1);
    EXPECT_TRUE(Get("edIntLinea2L1")->isEnabled());
    EXPECT_EQ(Value("Label2L1"), std::to_string(Expected("edScritta2L1", "2L1", "2L1")));
}

// ---------------------------------------------------------------------------
// Print lists

struct PrintRow {
    // Where one print record's values come from: edit names and suffixes such as "2L1".
    QString text;
    QString lists;  // number and layout of the typeface, style and spacing controls
    QString corpo;  // number and layout of the height list
    QString gauge;
    QString lineSpacing;
    // A value of 0 or more is the alignment the record must hold whatever the edit shows.
    int alignment;  // -1: the alignment of the text edit
    // When there is no prefix, the record must hold an empty prefix and zero prefix height and
    // gap.
    QString prefix = {};  // empty: the row has no prefix
    QString prefixCorpo = {};
    QString gap = {};
};
struct PrintDates {
    QString lists;  // number and layout of the typeface, style and spacing controls
    QString corpo;
    QString lineSpacing;
};
struct PrintCase {
    std::vector<PrintRow> rows;
    std::vector<PrintDates> dates;  // one per date row
    // How many spacing records the layout produces.
    size_t spacings;                // rows of spacing controls
};

// The expected sources of each print record for one layout.
PrintCase PrintCaseOf(int layout) {
    switch (layout) {
        case 1:
            return {{{"edScritta1L1", "1L1", "1L1", "Label1L1", "edIntLinea3L1", -1},
                     {"edScritta2L1", "2L1", "2L1", "Label2L1", "edIntLinea2L1", -1},
                     {"edScritta4L1", "4L1", "4L1", "Label4L1", "edIntLinea5L1", -1}},
                    {{"3L1", "3L1", "edIntLinea4L1"}},
                    4};
        case 2:
            // Layout 2's first two edits share row 1's lists and gauge, and take fixed alignments
            // 2 and 0.
            return {{{"edScritta1L2", "1L2", "1L2", "Label1L2", "edIntLinea3L2", 2},
                     {"edScritta2L2", "1L2", "1L2", "Label1L2", "edIntLinea2L2", 0},
                     {"edScritta3L2", "2L2", "2L2", "Label2L2", "edIntLinea2L2", 1, "edPreRiga1L2", "3L2",
                      "edIntRighe2L2"},
                     {"edScritta4L2", "4L2", "5L2", "Label4L2", "edIntLinea5L2", 1}},
                    {{"3L2", "4L2", "edIntLinea4L2"}},
                    4};
        case 3:
            return {{{"edScritta1L3", "1L3", "1L3", "Label1L3", "edIntLinea2L3", -1},
                     {"edScritta2L3", "2L3", "2L3", "Label2L3", "edIntLinea2L3", -1},
                     {"edScritta3L3", "3L3", "3L3", "Label3L3", "edIntLinea3L3", -1, "edPreRiga1L3", "4L3",
                      "edIntRighe1L3"}},
                    {{"4L3", "5L3", "edIntLinea4L3"}},
                    3};
        case 5:
            return {{{"edScritta1L5", "1L5", "1L5", "Label1L5", "edIntLinea2L5", -1, "edPreRiga1L5", "2L5",
                      "edIntRighe1L5"},
                     {"edScritta2L5", "2L5", "3L5", "Label2L5", "edIntLinea2L5", -1},
                     {"edScritta3L5", "4L5", "5L5", "Label3L5", "edIntLinea4L5", -1},
                     {"edScritta4L5", "6L5", "7L5", "Label4L5", "edIntLinea6L5", -1}},
                    {{"3L5", "4L5", "edIntLinea3L5"}, {"5L5", "6L5", "edIntLinea5L5"}},
                    6};
        // Layout 4: five rows, each with a prefix and no dates. Row n takes lists nL4, text
        // heights (2n − 1)L4 and prefix heights (2n)L4. Row 3, for example, uses 3L4, 5L4 and 6L4.
        default: {
            PrintCase c;
            c.spacings = 5;
            // Row 1's line spacing comes from edIntLinea2, as on the other layouts.
            for (int n = 1; n <= 5; ++n)
                c.rows.push_back({N("edScritta", n, 4), QString("%1L4").arg(n), QString("%1L4").arg(2 * n - 1),
                                  N("Label", n, 4), N("edIntLinea", n == 1 ? 2 : n, 4), -1, N("edPreRiga", n, 4),
                                  QString("%1L4").arg(2 * n), N("edIntRighe", n, 4)});
            return c;
        }
    }
}

class PrintListWindowTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(PrintListWindowTest, RecordsComeFromTheirControls) {
    const int k = GetParam();
    const PrintCase c = PrintCaseOf(k);
    // Manual mode, so the records take the line spacings typed into the edits.
    WriteDefaults("1", 0, k - 1);  // manual: the line spacings are the edits'
    Open();
    FillLayout(k);
    // Builds the records straight from the filled controls, with no preview.
    window->BuildPrintLists();

    ASSERT_EQ(dm->Print().lstRighe.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        const PrintRow& row = c.rows[i];
        const PrintLine& line = dm->Print().lstRighe[i];
        const InscriptionRow& r = line.row;
        const QString& lists = row.lists;
        EXPECT_EQ(r.text, Value(row.text));
        EXPECT_EQ(r.font, Number(*window, "cbFont" + lists));
        EXPECT_EQ(r.style, Number(*window, "cbStile" + lists));
        EXPECT_EQ(r.height, Number(*window, "cbCorpo" + row.corpo));
        EXPECT_EQ(r.spacing, Number(*window, "edInterspazio" + lists));
        // A fixed alignment from the table, or else the code of the edit's own alignment.
        EXPECT_EQ(r.alignment, row.alignment >= 0 ? row.alignment : AlignmentCode(Get<QLineEdit>(row.text)));
        EXPECT_EQ(line.width, Number(*window, row.gauge));
        EXPECT_GT(line.width, 0);
        // The record's line gap is the spacing edit's value, proving manual mode reached the
        // record.
        EXPECT_EQ(line.lineGap, Number(*window, row.lineSpacing));
        const bool prefix = !row.prefix.isEmpty();
        EXPECT_EQ(r.prefix, prefix ? Value(row.prefix) : "");
        EXPECT_EQ(r.prefixHeight, prefix ? Number(*window, "cbCorpo" + row.prefixCorpo) : 0);
        EXPECT_EQ(r.prefixGap, prefix ? Number(*window, row.gap) : 0);
    }
    // Each date row's two records from its own controls.
    ASSERT_EQ(dm->Print().lstDate.size(), 2 * c.dates.size());
    // Birth and death records of a date row both take that row's choices.
    for (size_t pair = 0; pair < c.dates.size(); ++pair) {
        SCOPED_TRACE(testing::Message() << "date row " << pair);
        const PrintDates& dates = c.dates[pair];
        for (const TRecDateStampa* d : {&dm->Print().lstDate[2 * pair], &dm->Print().lstDate[2 * pair + 1]}) {
            EXPECT_EQ(d->iFont, Number(*window, "cbFont" + dates.lists));
            EXPECT_EQ(d->iStile, Number(*window, "cbStile" + dates.lists));
            EXPECT_EQ(d->iCorpo, Number(*window, "cbCorpo" + dates.corpo));
            EXPECT_EQ(d->iInterspazio, Number(*window, "edInterspazio" + dates.lists));
            EXPECT_EQ(d->iIntLinea, Number(*window, dates.lineSpacing));
        }
        // Day and month lose their leading zeros in print.
        EXPECT_EQ(dm->Print().lstDate[2 * pair].sData, "5-3-1950");
        EXPECT_EQ(dm->Print().lstDate[2 * pair + 1].sData, "10-12-2020");
    }

    // One row of spacing controls per row of the page, the dates of layout 3 left out.
    ASSERT_EQ(dm->Print().lstInterlinee.size(), c.spacings);
    for (size_t i = 0; i < c.spacings; ++i) {
        SCOPED_TRACE(testing::Message() << "spacing row " << i);
        const int n = static_cast<int>(i);
        // Record i takes its spacing from edInterspazio i + 1 and its line gap from edIntLinea i +
        // 2. On layout 5, for example, record 2 reads edIntLinea4L5, and record 5, the last, holds
        // 0.
        const TRecInterlinea& s = dm->Print().lstInterlinee[i];
        // The last row of layouts 4 and 5 has no line spacing under it.
        EXPECT_EQ(s.iIntLinea, k >= 4 && i + 1 == c.spacings ? 0 : Number(*window, N("edIntLinea", n + 2, k)));
        EXPECT_EQ(s.iInterspazio, Number(*window, N("edInterspazio", n + 1, k)));
        EXPECT_TRUE(s.bPresente);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, PrintListWindowTest, ::testing::Values(1, 2, 3, 4, 5));

// Every control the description of layout k names is on its page of the
// main window, and every spacing row it gives the preview on the preview's page.
void ExpectControlsOfTheDescription(QWidget& window, QWidget& preview, int k) {
    // Maps each numbered field of a row description to its control stem. A field set to 0 means
    // the row has no such control.
    SCOPED_TRACE(testing::Message() << "layout " << k);
    auto expect = [&](QWidget* page, const QString& name) {
        EXPECT_NE(page->findChild<QWidget*>(name), nullptr) << name.toStdString();
    };
    QWidget* page = window.findChild<QWidget*>("tsL" + QString::number(k));
    QWidget* previewPage = preview.findChild<QWidget*>("TabSheet" + QString::number(k));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(previewPage, nullptr);
    EXPECT_NE(window.findChild<QToolButton*>("bt" + QString::number(k)), nullptr) << "the layout's button";
    const std::pair<const char*, int RowDescription::*> numbered[] = {
        {"cbFont", &RowDescription::lists},        {"cbStile", &RowDescription::lists},
        {"edInterspazio", &RowDescription::lists}, {"cbCorpo", &RowDescription::corpo},
        {"cbCorpo", &RowDescription::corpoPrefix}, {"edScritta", &RowDescription::text},
        {"edScritta", &RowDescription::text2},     {"edPreRiga", &RowDescription::preRiga},
        {"edIntRighe", &RowDescription::intRighe}, {"edIntLinea", &RowDescription::intLinea},
        {"edIntLinea", &RowDescription::intLineaDeath}, {"pn", &RowDescription::gauge}};
    // Two date fields per date row; the page must hold exactly that many.
    size_t dates = 0;
    for (const RowDescription& row : DescribeLayout(k).rows) {
        // The member pointers read each field of the row in turn.
        for (auto [stem, number] : numbered)
            if (row.*number) expect(page, N(stem, row.*number, k));
        if (row.align)
            for (const char* side : {"Left", "Center", "Right"})
                expect(page, QString("bt%1%2L%3").arg(row.align).arg(side).arg(k));
        // Date fields are named by DateName, not N.
        if (row.kind == RowDescription::Kind::Dates) {
            for (const char* date : {"dtpNato", "dtpMorto"}) expect(page, DateName(date, row.dateNumber, k));
            dates += 2;
        }
        // The preview page is named "TabSheet" plus the layout number.
        if (row.previewSpacing) expect(previewPage, N("edInterspazio", row.lists, k));
        if (row.previewGap) expect(previewPage, N("edIntLinea", row.previewGap, k));
    }
    EXPECT_EQ(static_cast<size_t>(page->findChildren<DateEdit*>().size()), dates);
    // Each file line must point at a row the description has.
    for (const FileLine& line : DescribeLayout(k).lines)
        EXPECT_LT(static_cast<size_t>(line.row), DescribeLayout(k).rows.size());
}

TEST_F(WindowTest, EveryControlTheLayoutDescriptionNamesIsOnItsPage) {
    Open();
    // The preview window is made once and checked for every layout.
    TfrAnteprima preview(*dm, window.get());
    for (int k = 1; k <= LayoutCount(); ++k) {
        // The click builds the page before its controls are looked for.
        Click(Get(QString("bt%1").arg(k)));
        ExpectControlsOfTheDescription(*window, preview, k);
    }
    EXPECT_EQ(Get<QStackedWidget>("pcLayout")->count(), LayoutCount());
}

// A layout added to the description is all a new layout takes: the main
// window builds its page and its button, its rows are saved, opened,
// recorded for printing and composed, the preview has its spacing page and
// the settings window offers it, without a line elsewhere. This one is made
// up: a line, dates on two rows, a line with prefix, dates side by side.
TEST_F(WindowTest, ALayoutMadeUpInTheDescriptionGetsItsPageButtonFileRecordsAndSlab) {
    using Kind = RowDescription::Kind;
    using Step = ComposeStep::Kind;
    // The made-up layout goes after the program's own, as number k.
    std::vector<LayoutDescription> layouts = ProgramLayouts();
    const int k = static_cast<int>(layouts.size()) + 1;
    // It reuses the caption key "TLastra1", so it has a text in the language file. The last date
    // row is left off the preview's spacing page.
    layouts.push_back(
        {.caption = "TLastra1",
         .rows = {{.lists = 1, .text = 1, .corpo = 1, .align = 1, .gauge = 1, .previewGap = 2},
                  {.kind = Kind::Dates, .lists = 2, .corpo = 2, .intLinea = 2, .intLineaDeath = 3, .dateNumber = 1,
                   .previewGap = 3},
                  {.kind = Kind::PrefixLine, .lists = 3, .text = 2, .corpo = 3, .corpoPrefix = 4, .preRiga = 1,
                   .intRighe = 1, .intLinea = 4, .align = 2, .gauge = 2, .previewGap = 5},
                  {.kind = Kind::Dates, .lists = 4, .corpo = 5, .intLinea = 5, .sideBySide = true, .dateNumber = 2,
                   .previewSpacing = false}},
         .lines = {{.row = 0, .lineSpacing = 2}, {.row = 2, .lineSpacing = 4}},
         .composition = {{Step::Line, 0}, {Step::LineGap, 0}, {Step::Dates, 0}, {Step::Date, 0}, {Step::DateGap, 0},
                         {Step::Date, 1}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::DateGap, 2}, {Step::Dates, 1},
                         {Step::DateLeft, 2}, {Step::DateRight, 3}}});
    {
        LayoutsReplaced replaced(layouts);
        // Starts on the made-up layout in manual mode.
        WriteDefaults("1", 0, k - 1);
        Open();
        EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), k - 1);
        EXPECT_EQ(Value(QString("bt%1").arg(k)), "pressed");
        {
            // The preview lives only inside this block.
            TfrAnteprima preview(*dm, window.get());
            ExpectControlsOfTheDescription(*window, preview, k);
        }
        // FillLayout works here too, since it looks controls up by name.
        FillLayout(k);
        // Overwrites the second date row's birth, so the two date rows differ.
        Type(Get(DateName("dtpNato", 2, k)), "01021960");
        ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();

        // Saved and opened again as it was.
        const Layout shown = window->CurrentLayout();
        // Dates(0) keeps the birth FillLayout typed.
        EXPECT_EQ(shown.Dates(1).birth, "01-02-1960");
        EXPECT_EQ(shown.Dates(0).birth, "05-03-1950");
        const fs::path file = tmp / "Inventata.LAP";
        prompter.files.push_back(Q(file));
        Click(Get("btSalva"));
        Layout read;
        Utf8Text error;
        ASSERT_TRUE(ReadLayoutFile(file, read, error)) << error;
        EXPECT_EQ(read, shown);
        // Another page first, so opening the file must bring page k back.
        Click(Get("bt1"));
        prompter.files.push_back(Q(file));
        Click(Get("btApri"));
        // The page reopened must give the same layout as the one saved.
        EXPECT_EQ(window->CurrentLayout(), shown);

        // Recorded and composed: both date rows, each with its own choices.
        window->BuildPrintLists();
        // Two text records for rows 0 and 2. Four date records: two for each date row.
        ASSERT_EQ(dm->Print().lstRighe.size(), 2u);
        ASSERT_EQ(dm->Print().lstDate.size(), 4u);
        // Record 2 is the second row's birth, printed without leading zeros.
        EXPECT_EQ(dm->Print().lstDate[2].sData, "1-2-1960");
        EXPECT_EQ(dm->Print().lstDate[2].iCorpo, Number(*window, N("cbCorpo", 5, k)));
        EXPECT_EQ(dm->Print().lstDate[0].iCorpo, Number(*window, N("cbCorpo", 2, k)));
        EXPECT_EQ(dm->Print().lstDate[1].iIntLinea, Number(*window, N("edIntLinea", 3, k)));
        // Three spacing records for the four rows.
        EXPECT_EQ(dm->Print().lstInterlinee.size(), 3u);
        // The whole slab is composed to check the placement of the date rows.
        const ComposedSlab slab = ComposeSlab(dm->Composition());
        // The top of the piece placed for a date row's birth or death. If nothing was placed
        // there, the test fails and 0 is returned.
        auto top = [&](SlabPlace::Part part, size_t pair) {
            for (const PlacedPiece& p : slab.pieces)
                if (p.place == SlabPlace{part, pair}) return p.top;
            ADD_FAILURE() << "nothing placed for date row " << pair;
            return 0.0;
        };
        // Two-row dates: birth above death, and death above the next date row.
        EXPECT_LT(top(SlabPlace::Part::Birth, 0), top(SlabPlace::Part::Death, 0)) << "on two rows";
        EXPECT_LT(top(SlabPlace::Part::Death, 0), top(SlabPlace::Part::Birth, 1));
        // Side-by-side dates share a top.
        EXPECT_EQ(top(SlabPlace::Part::Birth, 1), top(SlabPlace::Part::Death, 1)) << "side by side";

        // Shows layout 1's caption, since the made-up layout reuses its key.
        EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), LayoutCaption(1) + " - Inventata");
        {
            // The settings window offers it.
            TfrImposta settings(*dm, window.get());
            settings.show();
            // One radio button for each layout, the made-up one included.
            EXPECT_EQ(settings.findChild<QGroupBox*>("rgTipoLastraAttuale")->findChildren<QRadioButton*>().size(), k);
        }
        // The window is destroyed before the real descriptions come back.
        window.reset();  // its rows point into the descriptions replaced
    }
    // The layout count is restored once `replaced` is gone.
    EXPECT_EQ(LayoutCount(), k - 1);
}

TEST_F(WindowTest, PrintedDateDropsTheLeadingZerosOfDayAndMonth) {
    // An empty date prints as an empty text.
    const std::pair<const char*, const char*> cases[] = {{"05031950", "5-3-1950"},     {"01012000", "1-1-2000"},
                                                         {"10121999", "10-12-1999"},   {"15101950", "15-10-1950"},
                                                         {"", ""}};
    Open();
    Type(Get("edScritta1L1"), "ROSSI");
    for (const auto& [typed, printed] : cases) {
        SCOPED_TRACE(typed);
        // Each case types over the previous date.
        Type(Get("dtpNatoL1"), typed);
        window->BuildPrintLists();
        ASSERT_EQ(dm->Print().lstDate.size(), 2u);
        EXPECT_EQ(dm->Print().lstDate[0].sData, printed);
        // The death record exists even with an empty field; its text is just empty.
        EXPECT_EQ(dm->Print().lstDate[1].sData, "") << "the death date was left empty";
    }
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(WindowTest, FileErrorInAnActionIsShownAndTheWindowGoesOn) {
    // A folder bearing a layout file's name: it can be neither written over nor read as a file.
    const fs::path busy = tmp / "Occupato.LAP";
    WriteFile(busy / "dentro.txt", "x");
    // One failed save, then one failed open, each in a fresh window.
    for (const char* action : {"btSalva", "btApri"}) {
        SCOPED_TRACE(action);
        // Errors from the previous round are forgotten, so each round counts its own.
        prompter.Forget(test::FakePrompter::kErrors);
        Open();
        Type(Get("edScritta1L1"), "ROSSI");
        const QString caption = Get<QGroupBox>("gbLayout")->title();
        prompter.files.push_back(Q(busy));
        Click(Get(action));
        // One error box, and the window's caption, text and folder stay as they were.
        EXPECT_EQ(prompter.Errors().size(), 1u);
        EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), caption);
        EXPECT_EQ(Value("edScritta1L1"), "ROSSI");
        EXPECT_TRUE(fs::is_directory(busy));

        // The window keeps working: typing still measures, and a save to a real file adds no
        // error.
        Type(Get("edScritta1L1"), "ANNA");
        EXPECT_EQ(Value("Label1L1"), std::to_string(Expected("edScritta1L1", "1L1", "1L1")));
        prompter.files.push_back(Q(tmp / "Buono.LAP"));
        Click(Get("btSalva"));
        EXPECT_EQ(prompter.Errors().size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(tmp / "Buono.LAP"));
    }
}

TEST_F(WindowTest, ADiskThatFillsUpWhileSavingKeepsTheOldLayoutAndSaysSo) {
    Open();
    const fs::path file = tmp / "Rossi.LAP";
    // The old file's content must survive a save that fails.
    WriteFile(file, "the layout saved yesterday\r\n");
    Type(Get("edScritta1L1"), "ROSSI MARIO");
    prompter.files.push_back(Q(file));
    {
        // The disk runs full only while `full` lives; the save happens inside that scope.
        test::DiskFullAfter full(20);
        ASSERT_TRUE(full.Ok());
        Click(Get("btSalva"));
    }
    ASSERT_EQ(prompter.Errors().size(), 1u);
    // The error names the file.
    EXPECT_TRUE(prompter.Errors().front().contains("Rossi.LAP")) << prompter.Errors().front().toStdString();
    EXPECT_EQ(ReadFile(file), "the layout saved yesterday\r\n");
    // No file whose name starts with "Rossi.LAP." may be left in the folder after the failure.
    for (const auto& entry : fs::directory_iterator(tmp.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("Rossi.LAP.")) << "a leftover: " << entry.path();
}

TEST_F(WindowTest, ALayoutFileWithValuesNoSlabCanHaveOpensWithinTheLimitsAndSaysSo) {
    WriteDefaults("0", 0, 0);
    Open();
    const fs::path file = tmp / "OSTILE.LAP";
    // Far past a text's length, within a layout file's size.
    const std::string longLine(100000, 'M');
    // Extreme values: the largest and smallest 32-bit integers, negative margins and spacings, and
    // a 100000-character text.
    WriteFile(file, CrLf({"1|1", "0", "0", "0", "0", "2147483647", "-2147483648", "60", "60", "-5", "", "0",  // header
                          longLine, "0", "0", "2", "2147483647", "1", "", "0", "0", "0",                   // line 1
                          "MARIO", "0", "0", "2", "6", "1", "", "0", "0", "2147483647",                      // line 2
                          "RIP", "0", "0", "2", "-7", "1", "", "0", "0", "16",                               // line 3
                          "05-03-1950", "0", "0", "2", "6", "10-12-2020", "0", "0", "2", "6", "18", "0"}));  // dates
    prompter.files.push_back(Q(file));
    Click(Get("btApri"));
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    // One box tells that values were brought within the limits; it is neither an error nor an "E -
    // " text.
    ASSERT_EQ(prompter.Told().size(), 1u);
    EXPECT_EQ(prompter.Told().front(), FromCp1252(dm->Lookup("FuoriLimiti")));
    EXPECT_FALSE(prompter.Told().front().startsWith("E - "));

    // Values past a limit are cut to it: height and line spacing to 99999, negatives to 0, the
    // long text to kMaxTextLength.
    const std::pair<const char*, std::string> expected[] = {
        {"edAltezza", "99999"},      {"edLarghezza", "0"},   {"edBLat", "0"},
        {"edScritta1L1", std::string(kMaxTextLength, 'M')}, {"edIntLinea2L1", "99999"},
        {"edInterspazio4L1", "0"},   {"edScritta2L1", "MARIO"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Value(name), value) << name;
    EXPECT_EQ(dm->Slab().iAltezza, kMaxLengthMM);
    EXPECT_EQ(dm->Slab().iBLat, 0);

    // A file larger than any layout is refused, naming the limit.
    WriteFile(file, std::string(kLayoutFileLimit + 1, 'M'));
    // One byte over kLayoutFileLimit is refused before it is read.
    prompter.files.push_back(Q(file));
    Click(Get("btApri"));
    ASSERT_EQ(prompter.Errors().size(), 1u);
    // The error names the limit.
    EXPECT_TRUE(prompter.Errors().front().contains("256 KB")) << prompter.Errors().front().toStdString();
    // The refused file leaves the open slab untouched.
    EXPECT_EQ(Value("edScritta2L1"), "MARIO");  // the slab open stays as it was
    prompter.Forget(test::FakePrompter::kErrors);

    // A file within the limits opens without a word.
    prompter.Forget(test::FakePrompter::kTold);
    // A sample file within every limit says nothing.
    prompter.files.push_back(Q(dir / "Rossi.LAP"));
    Click(Get("btApri"));
    EXPECT_TRUE(prompter.Told().empty());
    EXPECT_TRUE(prompter.Errors().empty());
}

TEST_F(WindowTest, ALayoutOfAnUnknownTypeLeavesThePageAndItsTypeAsTheyWere) {
    // Opened on layout 3.
    WriteDefaults("0", 0, 2);
    Open();
    ASSERT_EQ(dm->Slab().iTipoLastra, 2);
    const fs::path file = tmp / "STRANO.LAP";
    // Type 7 names no layout, so the file is refused.
    WriteFile(file, CrLf({"0|1", "0", "0", "7", "0", "600", "800", "60", "60", "50", "", "0"}));
    prompter.files.push_back(Q(file));
    Click(Get("btApri"));
    // One error box; the page and iTipoLastra keep layout 3.
    EXPECT_EQ(prompter.Errors().size(), 1u);
    EXPECT_EQ(dm->Slab().iTipoLastra, 2);
    EXPECT_EQ(Get<QStackedWidget>("pcLayout")->currentIndex(), 2);

    // Saving goes on with the layout shown.
    prompter.Forget(test::FakePrompter::kErrors);
    // After the error, saving still uses the page shown.
    Type(Get("edScritta1L3"), "ROSSI");
    prompter.files.push_back(Q(tmp / "Rossi.LAP"));
    Click(Get("btSalva"));
    EXPECT_TRUE(prompter.Errors().empty());
    Layout saved;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(tmp / "Rossi.LAP", saved, error)) << error;
    // The saved file keeps the shown type, 2, not the refused 7.
    EXPECT_EQ(saved.iTipoLastra, 2);
}

TEST_F(WindowTest, UnreadableKerningFileIsShownAndTheTypefacesStayListed) {
    struct Case {
        const char* style;
        QStringList typefaces;
    };
    // The typefaces each list must still hold after the kerning file of a given style cannot be
    // read.
    const Case cases[] = {{"Mirage/Bastone", {"Romano", "Mirage"}}, {"Romano/Classico", {"Romano"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // A fresh copy for each case, so the damage from the previous case is gone.
        fs::remove_all(dir);
        CopyDemoProgram(dir);
        const fs::path kerning = dir / c.style / "STRETTE.VRN";
        fs::remove(kerning);
        // A folder in place of the kerning file makes reading it fail.
        WriteFile(kerning / "dentro.txt", "x");
        prompter.Forget(test::FakePrompter::kErrors);
        Open();
        // One error box at start-up.
        EXPECT_EQ(prompter.Errors().size(), 1u);
        // Every page is built, so all 23 typeface lists exist.
        ShowEveryPage();
        const auto fonts = window->findChildren<QComboBox*>(QRegularExpression("^cbFont\\d+L\\d$"));
        ASSERT_EQ(fonts.size(), 23);
        for (QComboBox* list : fonts) {
            QStringList names;
            for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
            EXPECT_EQ(names, c.typefaces) << list->objectName().toStdString();
        }
        EXPECT_TRUE(window->isVisible());
    }
}


// ---------------------------------------------------------------------------
// Dates, pieces and stock checked while composing

TEST_F(WindowTest, ADateTypedIntoAnEmptyFieldStartsAtTheDayWhereverItWasClicked) {
    Open();
    // The date field on layout 1.
    auto* field = Get<DateEdit>("dtpNatoL1");
    Reveal(field);
    const int width = field->width();
    // Clicks near the left, at a third, in the middle and near the right.
    for (int x : {3, width / 3, width / 2, width - 30}) {
        // Empties the field before each click.
        field->SetDateText({});
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, field->height() / 2));
        QTest::keyClicks(field, "05031950");
        // The digits fill day, month and year in order, wherever the click fell.
        EXPECT_EQ(field->DateText(), "05-03-1950") << "clicked at " << x;
        EXPECT_FALSE(field->IsWrong());
    }
    // Backspace takes the last digit back, as in any date field; a field
    // left incomplete is marked as soon as the focus goes.
    QTest::keyClick(field, Qt::Key_Backspace);
    // The last digit's place becomes a blank.
    EXPECT_EQ(field->DateText(), "05-03-195 ");
    EXPECT_FALSE(field->IsWrong()) << "still being typed";
    // Moving the focus away marks the incomplete date.
    Click(Get("edScritta1L1"));
    EXPECT_TRUE(field->IsWrong());
    EXPECT_FALSE(field->toolTip().isEmpty());
    // An impossible date is marked at once.
    field->SetDateText({});
    // Clicking in the middle of the empty field.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(width / 2, field->height() / 2));
    // 31 April is marked while the focus is still in the field.
    QTest::keyClicks(field, "31041950");
    EXPECT_TRUE(field->IsWrong());
}

TEST_F(WindowTest, DatesThatAreNotCalendarDatesAreRefusedBeforePreviewAndSave) {
    Open();
    Type(Get("edScritta1L1"), "ROSSI");
    struct Case {
        const char* birth;
        const char* death;
        const char* key;  // the message that names the problem
    };
    // Impossible birth; a death date not complete; death before birth. Each is named by its own
    // message key.
    const Case cases[] = {{"31041950", "", "DataNato"}, {"05031950", "290219", "DataMorto"},
                          {"12112001", "05031950", "DataPrima"}};
    for (const Case& c : cases) {
        Type(Get("dtpNatoL1"), c.birth);
        Type(Get("dtpMortoL1"), c.death);
        // Both the preview and the save must stop at the message.
        for (auto action : {&TfrVorna::AnteprimaExecute, &TfrVorna::SaveProject}) {
            prompter.Forget(test::FakePrompter::kTold);
            (window.get()->*action)();  // a preview or a file dialog would fail the test
            // Exactly one box, naming the problem.
            ASSERT_EQ(prompter.Told().size(), 1u) << c.birth << " " << c.death;
            EXPECT_TRUE(prompter.Told()[0].contains(FromCp1252(dm->Lookup(c.key)))) << prompter.Told()[0].toStdString();
        }
    }
}

TEST_F(WindowTest, ALayoutFileEntersInCapitalsAndItsImpossibleDatesAreLeftEmpty) {
    Open();
    // The current layout is used as a template for a file.
    Layout layout = window->CurrentLayout();
    layout.lines[0].text = "mario rossi";
    // 31 April is impossible; the death date is valid.
    layout.dates.birth = "31-04-1950";
    layout.dates.death = "03-11-2019";
    const fs::path file = tmp / "lower.LAP";
    WriteLayoutFile(file, layout);
    prompter.Forget(test::FakePrompter::kTold);
    // Opening must not throw.
    ASSERT_NO_THROW(window->OpenProjectFrom(Q(file)));
    EXPECT_EQ(Value("edScritta1L1"), "MARIO ROSSI");
    EXPECT_EQ(Value("Label1L1"), std::to_string(Expected("edScritta1L1", "1L1", "1L1")));
    // The capitals are measured; more than 200 shows a real width was taken.
    EXPECT_GT(Number(*window, "Label1L1"), 200);
    // The impossible birth date is left empty.
    EXPECT_EQ(Value("dtpNatoL1"), "");
    EXPECT_EQ(Value("dtpMortoL1"), "03-11-2019");
    // One box, naming the date and the DataNato message.
    ASSERT_EQ(prompter.Told().size(), 1u);
    EXPECT_TRUE(prompter.Told()[0].contains("31-04-1950"));
    EXPECT_TRUE(prompter.Told()[0].contains(FromCp1252(dm->Lookup("DataNato"))));
}

TEST_F(WindowTest, APieceThatCannotBeMadeIsNamedOnItsRowAndBeforeThePreview) {
    // The outline of B at the height rows start with is missing.
    Open();
    // The height folder name is the text of row 2's height list.
    const std::string height = Get<QComboBox>("cbCorpo2L1")->currentText().toStdString();
    // The window is closed before the file goes, and the program is started again without it.
    window.reset();
    // "66.STA" is the outline of B at that height.
    fs::remove(dir / "Romano/Classico" / height / "66.STA");
    Open();
    auto* pieces = Get<QLabel>("lbPezzi2L1");
    // Hidden while the row is empty, yet it has an accessible name.
    EXPECT_TRUE(pieces->isHidden());
    EXPECT_FALSE(pieces->accessibleName().isEmpty());
    Type(Get("edScritta2L1"), "ABBA");
    EXPECT_FALSE(pieces->isHidden());
    // Names the letter and its code.
    EXPECT_TRUE(pieces->text().contains("\"B\" (66)")) << pieces->text().toStdString();
    // B twice, but named once.
    EXPECT_EQ(pieces->text().count('\n'), 0) << "named once";
    EXPECT_TRUE(Get<QLabel>("lbPezzi1L1")->isHidden());
    prompter.Forget(test::FakePrompter::kTold);
    // The preview must name the missing piece first.
    window->AnteprimaExecute();  // the operator goes back
    ASSERT_EQ(prompter.Told().size(), 1u);
    EXPECT_TRUE(prompter.Told()[0].contains("\"B\" (66)"));
    // Without B the label hides again.
    Type(Get("edScritta2L1"), "AA");
    EXPECT_TRUE(pieces->isHidden());
}

TEST_F(WindowTest, TheStockOfTheSlabIsShownWhileTyping) {
    Open();
    auto* stock = Get<QLabel>("lbScorta");
    EXPECT_FALSE(stock->accessibleName().isEmpty());
    // A single A is in stock.
    Type(Get("edScritta1L1"), "A");
    EXPECT_EQ(stock->text(), FromCp1252(dm->Lookup("ScortaOK")));
    // The row of the first line's height holds no A.
    const StockKey key = dm->Catalogue().StockKeyFor(0, 0, Get<QComboBox>("cbCorpo1L1")->currentIndex());
    // The stock row for typeface 0, style 0 and row 1's height.
    const size_t row = *dm->Stock().Table().Locate(key.font, key.style, key.height);
    // The counter that holds A.
    const int a = StockCounterFor('A');
    // Only one A is left in that row.
    dm->Stock().SetCount(row, a, 1);
    // ANNA needs two A: one is missing.
    Type(Get("edScritta1L1"), "ANNA");
    EXPECT_TRUE(stock->text().startsWith(FromCp1252(dm->Lookup("ScortaManca")))) << stock->text().toStdString();
    // The text says how many are missing: 1.
    EXPECT_TRUE(stock->text().contains(FromCp1252(dm->Lookup("Mancano")) + " 1")) << stock->text().toStdString();
    // Back to one A: nothing is missing.
    Type(Get("edScritta1L1"), "A");
    EXPECT_FALSE(stock->text().contains(FromCp1252(dm->Lookup("Mancano"))));
}

}  // namespace
}  // namespace vorna
