#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "layoutfile.h"
#include "fixture.h"
#include "numbers.h"
#include "outline.h"
#include "slabcheck.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ProgramDir;
using test::WriteFile;

// A program directory whose styles have a picture for every character
// used here (the composition only tests that they exist).
class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"Romano/Classico/", "Romano/Lapidario/", "Mirage/Bastone/"})
            for (unsigned char c : std::string(" *+-.ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
                WriteFile(p.Path() / (std::string(dir) + std::to_string(c) + ".WMF"), "");
        dm.LoadTypefaceCatalogue();
        dm.Slab().iLarghezza = 800;
        dm.Slab().iAltezza = 600;
        dm.Slab().iBLat = 25;
        dm.Slab().iBSup = 20;
        dm.Slab().iBInf = 20;
        dm.Slab().iInterlinea = 1;  // manual spacing unless a test says otherwise
    }

    static InscriptionRow Line(const std::string& text, int32_t height = 2, const std::string& lineSpacing = "0",
                           int32_t alignment = 0) {
        InscriptionRow l;
        l.text = text;
        l.height = height;
        l.spacing = 6;
        l.alignment = alignment;
        l.lineSpacing = lineSpacing;
        return l;
    }

    Layout MakeLayout(int32_t type, std::vector<InscriptionRow> lines, const std::string& birth = "",
                      const std::string& death = "") {
        Layout layout;
        layout.iTipoLastra = type;
        layout.lines = std::move(lines);
        // Every date row of the layout holds the same dates.
        const size_t pairs = FindLayoutType(type) ? FindLayoutType(type)->DatesRows().size() : 1;
        for (size_t pair = 0; pair < std::max<size_t>(pairs, 1); ++pair) {
            LayoutDates& dates = layout.Dates(pair);
            dates.birth = birth;
            dates.death = death;
            dates.height = 2;
            dates.spacing = 4;
            dates.lineSpacing = "10";
        }
        dm.Slab().iTipoLastra = type;
        return layout;
    }

    // Entries of the print list placed for the characters of `text`, in order.
    std::vector<TRecStampa> Placed(size_t from, size_t count) {
        return std::vector<TRecStampa>(dm.Print().lstStampa.begin() + static_cast<ptrdiff_t>(from),
                                       dm.Print().lstStampa.begin() + static_cast<ptrdiff_t>(from + count));
    }

    double Adv(unsigned char c, int32_t height = 2) const { return dm.Catalogue().CharAdvance(0, 0, height, c); }

    // The module's print records from a layout, as the editor fills them.
    void Build(const Layout& layout) { BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout); }

    ProgramDir p;
    TdmVorna dm{p.Path()};
    Composer composer{dm.Composition()};
};

TEST(PrintDateText, DropsTheLeadingZerosOfMonthAndDay) {
    const std::pair<const char*, const char*> cases[] = {{"05-03-1950", "5-3-1950"}, {"01-01-2000", "1-1-2000"},
                                                         {"10-12-1999", "10-12-1999"}, {"15-10-1950", "15-10-1950"},
                                                         {"", ""}};
    for (auto [shown, printed] : cases) EXPECT_EQ(PrintDateText(shown), printed) << shown;
}

TEST_F(ComposeTest, PlacesCharactersInPageCoordinates) {
    Build(MakeLayout(3, {Line("AV"), Line(""), Line(""), Line(""), Line("")}));
    composer.ComposeLayout();
    ASSERT_EQ(dm.Print().lstStampa.size(), 2u);
    const TRecStampa& a = dm.Print().lstStampa[0];
    // The margin corner (25, 20) of the slab lands at page point (10, 5).
    EXPECT_EQ(a.dX, 10);
    EXPECT_EQ(a.dY, 5);
    EXPECT_EQ(a.dLarghezza, 29.18);
    EXPECT_EQ(a.dAltezza, 32);
    EXPECT_EQ(a.sFileSagoma, "Romano\\Classico\\3\\65.STA");
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[1].dX, 10 + 29.18 + 6);
}

TEST_F(ComposeTest, ShowsEveryPlacedCharacterThroughTheDisplay) {
    Build(MakeLayout(3, {Line("AB"), Line(""), Line(""), Line(""), Line("")}));
    std::vector<std::string> pictures;
    std::vector<std::string> outlines;
    composer.ComposeLayout([&](const fs::path& picture, const std::string& outline, double x, double top, double a,
                               double h) {
        pictures.push_back(picture.filename().string());
        outlines.push_back(outline);
        EXPECT_EQ(top, 20);
        EXPECT_EQ(h, 32);
        EXPECT_GE(x, 25);
        EXPECT_GT(a, 0);
    });
    EXPECT_EQ(pictures, (std::vector<std::string>{"65.WMF", "66.WMF"}));
    EXPECT_EQ(outlines, (std::vector<std::string>{"Romano\\Classico\\3\\65.STA", "Romano\\Classico\\3\\66.STA"}));
}

TEST_F(ComposeTest, AnEmptyLineTakesBackTheGapBeforeIt) {
    // Layout 1: line 0, gap R1, line 1 (empty), gap R0, the dates.
    Build(
        MakeLayout(0, {Line("MARIO", 2, "20"), Line("", 2, "15"), Line("PACE", 2, "25")}, "12-05-1931", "03-11-2019"));
    composer.ComposeLayout();
    // Line 0 ends at 20 + 32 = 52; the birth date starts 20 mm below it.
    const TRecStampa& star = dm.Print().lstStampa[5];
    EXPECT_EQ(star.sFileSagoma, "Romano\\Classico\\3\\42.STA");
    EXPECT_EQ(star.dY + dm.Slab().iBSup - 5, 72);
}

TEST_F(ComposeTest, TheSecondHalfLineSharesTheTopRow) {
    Layout layout = MakeLayout(1, {Line("ANNA"), Line("MARIA"), Line(""), Line("")});
    layout.halfLineGap = "30";
    dm.Print().dIntRighe = 30;
    Build(layout);
    // Row width as its gauge shows it: 128 + 154 + the gap of 30.
    EXPECT_EQ(dm.Print().lstRighe[0].width, 312);
    EXPECT_EQ(dm.Print().lstRighe[1].width, 312);
    composer.ComposeLayout();
    ASSERT_EQ(dm.Print().lstStampa.size(), 9u);
    const double offX = dm.Slab().iBLat - 10;
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[0].dX + offX, 400 - 156);            // centred on the row width
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[4].dX + offX, 400 - 156 + 30 + 128);  // after ANNA (127.78 -> 128) and the gap
    EXPECT_EQ(dm.Print().lstStampa[4].dY, dm.Print().lstStampa[0].dY);
}

TEST_F(ComposeTest, PrefixesKeepTheirOwnHeightOnTheLinesBaseline) {
    dm.Catalogue().lstStrette1 = {{0, "DI", 1.0}, {0, "IA", 5.0}};
    InscriptionRow line = Line("ANNI");
    line.prefix = "DI";
    line.prefixHeight = 1;  // 2.5: 27 mm
    line.prefixGap = 20;
    Build(MakeLayout(3, {line, Line(""), Line(""), Line(""), Line("")}));
    composer.ComposeLayout();
    ASSERT_EQ(dm.Print().lstStampa.size(), 6u);
    const TRecStampa& d = dm.Print().lstStampa[0];
    EXPECT_EQ(d.sFileSagoma, "Romano\\Classico\\2.5\\68.STA");
    EXPECT_EQ(d.dAltezza, 27);
    EXPECT_EQ(d.dY + d.dAltezza, dm.Print().lstStampa[2].dY + dm.Print().lstStampa[2].dAltezza);  // one baseline
    const double di = 1.0 * 27 / 22;
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[1].dX, d.dX + Adv('D', 1) + 6 - di);
    // No approach between the prefix and the text, only the gap.
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[2].dX, dm.Print().lstStampa[1].dX + Adv('I', 1) + 20);
    EXPECT_EQ(dm.Print().lstStampa[2].sFileSagoma, "Romano\\Classico\\3\\65.STA");
}

TEST_F(ComposeTest, ALineEndsAtACharacterWithoutPicture) {
    fs::remove(p.Path() / "Romano/Classico/82.WMF");  // R
    Build(MakeLayout(3, {Line("MARIO"), Line(""), Line(""), Line(""), Line("")}));
    composer.ComposeLayout();
    EXPECT_EQ(dm.Print().lstStampa.size(), 2u);  // M and A
}

TEST_F(ComposeTest, DatesLineUpInColumns) {
    Build(MakeLayout(0, {Line(""), Line(""), Line("")}, "05-03-1920", "12-11-2001"));
    composer.ComposeLayout();
    EXPECT_EQ(composer.sModoDate, "N");
    ASSERT_EQ(dm.Print().lstStampa.size(), 9u + 11u);  // * 5 - 3 - 1920 and + 12 - 11 - 2001
    const auto& birth = composer.lstDateBlocco[0];
    const auto& death = composer.lstDateBlocco[1];
    EXPECT_EQ(birth.sGiorno, "5");
    EXPECT_EQ(death.sMese, "11");
    const double day12 = RoundHalfEven(Adv('1')) + RoundHalfEven(Adv('2')) + 4;
    EXPECT_EQ(birth.dColGiorno, day12);
    EXPECT_EQ(death.dColGiorno, day12);
    // The day 5 is right-aligned in the day column, the month 3 centred in the month column.
    const TRecStampa& five = dm.Print().lstStampa[1];
    const TRecStampa& twelve = dm.Print().lstStampa[10];
    EXPECT_DOUBLE_EQ(five.dX - twelve.dX, day12 - RoundHalfEven(Adv('5')));
    const TRecStampa& three = dm.Print().lstStampa[3];
    const TRecStampa& eleven = dm.Print().lstStampa[13];
    EXPECT_DOUBLE_EQ(three.dX - eleven.dX, (death.dColMese - RoundHalfEven(Adv('3'))) / 2);
    // The years are left-aligned.
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[5].dX, dm.Print().lstStampa[16].dX);
}

TEST_F(ComposeTest, AFixedDateWidthSpreadsTheExtraOverFiveGaps) {
    Build(MakeLayout(0, {Line(""), Line(""), Line("")}, "05-03-1920", "12-11-2001"));
    composer.ComposeLayout();
    const double natural = composer.dLargDate;
    EXPECT_EQ(composer.dExtraDate, 0);

    dm.Slab().iLargDate = static_cast<int32_t>(natural) + 11;
    composer.ComposeLayout();
    EXPECT_EQ(composer.dLargDate, static_cast<int32_t>(natural) + 11);
    EXPECT_DOUBLE_EQ(composer.dExtraDate, (static_cast<int32_t>(natural) + 11 - natural) / 5);

    std::vector<std::string> messages;
    dm.Slab().iLargDate = static_cast<int32_t>(natural) - 1;
    composer.ComposeLayout({}, [&](const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(messages, std::vector<std::string>{"E - LARGFISSA"});
    EXPECT_EQ(composer.dExtraDate, 0);
    EXPECT_EQ(composer.dLargDate, natural);

    dm.Slab().iLargDate = 0;  // no fixed width: no extra gaps left over
    composer.ComposeLayout();
    EXPECT_EQ(composer.dExtraDate, 0);
}

TEST_F(ComposeTest, Layout3PutsBothDatesOnOneRowAroundTheCentre) {
    const double sep = Adv(' ') + Adv('-') + Adv(' ');
    Build(MakeLayout(2, {Line(""), Line(""), Line("")}, "05-03-1920", "12-11-2001"));
    composer.ComposeLayout();
    ASSERT_EQ(dm.Print().lstStampa.size(), 8u + 10u);  // no symbols in layout 3
    const double offX = dm.Slab().iBLat - 10;
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[8].dX + offX, 400 + sep / 2);
    EXPECT_EQ(dm.Print().lstStampa[0].dY, dm.Print().lstStampa[8].dY);

    // An empty birth date: nothing for it, the whole death date from sep / 2
    // right of the centre.
    Build(MakeLayout(2, {Line(""), Line(""), Line("")}, "", "12-11-2001"));
    composer.ComposeLayout();
    EXPECT_EQ(composer.sModoDate, "S");
    ASSERT_EQ(dm.Print().lstStampa.size(), 10u);
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[0].dX + offX, 400 + sep / 2);
}

// Layout 5: each name with its dates side by side on the row under it.
// Heights of index 2 are 32 mm; the top margin is 20 mm.
TEST_F(ComposeTest, Layout5PutsTheDatesOfEachNameUnderItAroundTheCentre) {
    const double sep = Adv(' ') + Adv('-') + Adv(' ');
    Layout layout = MakeLayout(4, {Line(""), Line("AB", 2, "20", 1), Line("CD", 2, "30", 1), Line("", 2, "25")},
                               "05-03-1920", "12-11-2001");
    layout.Dates(1).birth = "01-02-1930";
    layout.Dates(1).lineSpacing = "12";
    Build(layout);
    ASSERT_EQ(dm.Print().lstDate.size(), 4u);
    composer.ComposeLayout();
    const ComposedSlab& slab = composer.Slab();
    auto first = [&](SlabPlace::Part part, size_t index) {
        for (const PlacedPiece& piece : slab.pieces)
            if (piece.place == SlabPlace{part, index}) return piece;
        ADD_FAILURE() << "nothing placed for " << static_cast<int>(part) << " " << index;
        return PlacedPiece{};
    };
    auto count = [&](SlabPlace::Part part, size_t index) {
        return std::count_if(slab.pieces.begin(), slab.pieces.end(),
                             [&](const PlacedPiece& piece) { return piece.place == SlabPlace{part, index}; });
    };
    using Part = SlabPlace::Part;
    // The empty first line gives back the 20 mm below it: the first name at the margin.
    EXPECT_EQ(first(Part::Line, 1).top, 20);
    EXPECT_DOUBLE_EQ(first(Part::Line, 1).x, 400 - dm.Print().lstRighe[1].width / 2.0);
    // Its dates 10 mm below it (20 + 32 + 10), side by side, without symbols.
    EXPECT_EQ(first(Part::Birth, 0).top, 62);
    EXPECT_EQ(first(Part::Death, 0).top, 62);
    EXPECT_DOUBLE_EQ(first(Part::Death, 0).x, 400 + sep / 2);
    EXPECT_EQ(count(Part::Birth, 0), 8);   // 5-3-1920
    EXPECT_EQ(count(Part::Death, 0), 10);  // 12-11-2001
    // The second name 30 mm below the dates (62 + 32 + 30), its own dates 12 mm below it.
    EXPECT_EQ(first(Part::Line, 2).top, 124);
    EXPECT_DOUBLE_EQ(first(Part::Line, 2).x, 400 - dm.Print().lstRighe[2].width / 2.0);
    EXPECT_EQ(first(Part::Birth, 1).top, 168);
    EXPECT_DOUBLE_EQ(first(Part::Death, 1).x, 400 + sep / 2);
    EXPECT_EQ(count(Part::Birth, 1), 8);  // 1-2-1930
    EXPECT_EQ(composer.lstDateBlocco.size(), 4u);
    EXPECT_EQ(composer.lstDateBlocco[2].sGiorno, "1");

    // Automatic line spacing: 560 mm between the margins, less the two
    // names and one row of dates for each (2 x 32 + 2 x 32), over five gaps.
    dm.Slab().iInterlinea = 0;
    Build(layout);
    EXPECT_EQ(dm.Print().lstRighe[1].lineGap, 86);  // (560 - 128) / 5 = 86.4
    for (const TRecDateStampa& d : dm.Print().lstDate) EXPECT_EQ(d.iIntLinea, 86);
}

TEST_F(ComposeTest, BuildsTheRecordsOfEachLayout) {
    struct Case {
        int32_t type;
        size_t lines, dates, rows;
        std::vector<int32_t> alignments;
    };
    const Case cases[] = {
        {0, 3, 2, 4, {1, 1, 1}},
        {1, 4, 2, 4, {2, 0, 1, 1}},
        {2, 3, 2, 3, {1, 1, 1}},
        {3, 5, 0, 5, {1, 1, 1, 1, 1}},
        {4, 4, 4, 6, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<InscriptionRow> lines;
        for (size_t i = 0; i < c.lines; ++i) lines.push_back(Line("RIGA", 2, std::to_string(10 + i), 1));
        dm.Slab().iInterlinea = 0;
        Build(MakeLayout(c.type, lines, "01-01-1900", "02-02-2000"));
        EXPECT_EQ(dm.Print().lstRighe.size(), c.lines) << c.type;
        EXPECT_EQ(dm.Print().lstDate.size(), c.dates) << c.type;
        EXPECT_EQ(dm.Print().lstInterlinee.size(), c.rows) << c.type;
        std::vector<int32_t> alignments;
        for (const auto& r : dm.Print().lstRighe) alignments.push_back(r.row.alignment);
        EXPECT_EQ(alignments, c.alignments) << c.type;
        // Automatic spacing: every gap holds the same computed value.
        const int32_t gap = dm.Print().lstRighe[0].lineGap;
        for (const auto& r : dm.Print().lstRighe) EXPECT_EQ(r.lineGap, gap) << c.type;
        for (const auto& d : dm.Print().lstDate) EXPECT_EQ(d.iIntLinea, gap) << c.type;
        if (c.dates) {
            EXPECT_EQ(dm.Print().lstDate[0].sData, "1-1-1900");
        }
    }
    EXPECT_EQ(dm.Print().lstInterlinee.back().iIntLinea, 0);  // the last row of layout 4

    // Manual spacing keeps the edits' values; layout 4 takes line 2's gap for line 1.
    dm.Slab().iInterlinea = 1;
    Build(MakeLayout(3, {Line("A", 2, "7"), Line("B", 2, "11"), Line("C", 2, "x"), Line(""), Line("")}));
    EXPECT_EQ(dm.Print().lstRighe[0].lineGap, 11);
    EXPECT_EQ(dm.Print().lstRighe[1].lineGap, 11);
    EXPECT_EQ(dm.Print().lstRighe[2].lineGap, 0);  // not a number
    EXPECT_EQ(dm.Print().lstRighe[0].row.prefixHeight, 0);
    EXPECT_EQ(dm.Print().lstRighe[0].row.prefixGap, 0);
}

// A line reaches the print records as the layout file keeps it: a layout
// whose every line holds values of its own in every field (a prefix where
// the row has none, an alignment where the layout fixes it, a row spacing
// where the line carries no edit) gives the same row both ways, and the
// file, read back, the same lines again.
TEST_F(ComposeTest, ThePrintRecordsAndTheLayoutFileShowEveryLineAlike) {
    for (int32_t type = 0; type < LayoutCount(); ++type) {
        SCOPED_TRACE("layout type " + std::to_string(type));
        const LayoutDescription& desc = *FindLayoutType(type);
        std::vector<InscriptionRow> lines;
        for (int32_t i = 0; i < static_cast<int32_t>(desc.lines.size()); ++i) {
            InscriptionRow l = Line("RIGA" + std::to_string(i), i % 3, std::to_string(20 + i), 2 - i % 3);
            l.font = i % 2, l.style = (i + 1) % 2, l.spacing = 3 + i;
            l.prefix = "DI" + std::to_string(i), l.prefixHeight = 1 + i % 2, l.prefixGap = 7 + i;
            lines.push_back(l);
        }
        const Layout layout = MakeLayout(type, lines, "01-01-1900", "02-02-2000");
        Build(layout);
        Layout read;
        Utf8Text error;
        ASSERT_TRUE(ParseLayoutFile(FormatLayoutFile(layout), read, error)) << error;
        ASSERT_EQ(dm.Print().lstRighe.size(), desc.lines.size());
        ASSERT_EQ(read.lines.size(), desc.lines.size());
        for (size_t i = 0; i < desc.lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(dm.Print().lstRighe[i].row, read.lines[i]);
            EXPECT_EQ(read.lines[i], desc.LineAsShown(layout.lines, i));
            // The rule itself: choices from the choices line, a prefix only on a row with one.
            const InscriptionRow& choices = lines[desc.ChoicesLine(i)];
            EXPECT_EQ(read.lines[i].text, lines[i].text);
            EXPECT_EQ(read.lines[i].font, choices.font);
            EXPECT_EQ(read.lines[i].spacing, choices.spacing);
            EXPECT_EQ(read.lines[i].prefix, desc.LineHasPrefix(i) ? lines[i].prefix : "");
        }
        ParseLayoutFile(FormatLayoutFile(read), read, error);
        for (size_t i = 0; i < desc.lines.size(); ++i) EXPECT_EQ(read.lines[i], dm.Print().lstRighe[i].row) << "line " << i;
    }
}

// The preview's spacing rows map back to the print records exactly as
// BuildPrintLists maps the editor's edits forward: changing a row in the
// preview gives the records that the same change in the editor gives.
TEST_F(ComposeTest, ThePreviewPutsEverySpacingBackWhereThePrintListsTookItFrom) {
    for (int32_t type = 0; type < LayoutCount(); ++type) {
        SCOPED_TRACE("layout type " + std::to_string(type));
        const LayoutDescription& desc = *FindLayoutType(type);
        std::vector<InscriptionRow> lines;
        for (size_t i = 0; i < desc.lines.size(); ++i) {
            InscriptionRow l = Line(i == 0 ? "" : "AB", 2, std::to_string(10 + desc.lines[i].lineSpacing));
            l.spacing = static_cast<int32_t>(1 + i);
            if (desc.LineHasPrefix(i)) l.prefix = "C", l.prefixHeight = 1, l.prefixGap = 3;
            lines.push_back(l);
        }
        const Layout editor = MakeLayout(type, lines, "01-01-1900", "02-02-2000");
        Build(editor);
        const std::vector<PrintLine> lines0 = dm.Print().lstRighe;
        const std::vector<TRecDateStampa> dates0 = dm.Print().lstDate;
        ASSERT_FALSE(dm.Print().lstInterlinee.empty());

        // The spacing rows as the preview shows them change nothing.
        std::vector<SpacingRowValues> shown;
        for (const TRecInterlinea& e : dm.Print().lstInterlinee) shown.push_back({e.iInterspazio, e.iIntLinea});
        RespacePrintLists(dm.Print(), dm.Slab().iTipoLastra, composer, shown);
        for (size_t i = 0; i < lines0.size(); ++i) {
            EXPECT_EQ(dm.Print().lstRighe[i].lineGap, lines0[i].lineGap) << "line " << i;
            EXPECT_EQ(dm.Print().lstRighe[i].row.spacing, lines0[i].row.spacing) << "line " << i;
        }

        // Each row changed in the preview, then the same change in the editor.
        size_t s = 0;
        for (size_t r = 0; r < desc.rows.size(); ++r) {
            const RowDescription& row = desc.rows[r];
            if (!row.previewSpacing) continue;
            SCOPED_TRACE("spacing row " + std::to_string(s));
            Build(editor);
            std::vector<SpacingRowValues> changed = shown;
            changed[s] = {50, row.previewGap ? 70 : 0};
            RespacePrintLists(dm.Print(), dm.Slab().iTipoLastra, composer, changed);
            const std::vector<PrintLine> back = dm.Print().lstRighe;
            const std::vector<TRecDateStampa> backDates = dm.Print().lstDate;

            Layout forward = editor;
            if (row.kind == RowDescription::Kind::Dates)
                forward.Dates(static_cast<size_t>(desc.DatesPair(static_cast<int>(r)))).spacing = 50;
            for (size_t i = 0; i < desc.lines.size(); ++i) {
                if (desc.lines[i].row == static_cast<int>(r)) forward.lines[i].spacing = 50;
                if (row.previewGap && desc.lines[i].lineSpacing == row.previewGap) forward.lines[i].lineSpacing = "70";
            }
            for (size_t pair = 0; pair < desc.DatesRows().size(); ++pair)
                if (row.previewGap && desc.DatesLineSpacing(pair) == row.previewGap) forward.Dates(pair).lineSpacing = "70";
            Build(forward);
            for (size_t i = 0; i < back.size(); ++i) {
                EXPECT_EQ(back[i].lineGap, dm.Print().lstRighe[i].lineGap) << "line " << i;
                EXPECT_EQ(back[i].row.spacing, dm.Print().lstRighe[i].row.spacing) << "line " << i;
                EXPECT_EQ(back[i].width, dm.Print().lstRighe[i].width) << "line " << i;
            }
            for (size_t d = 0; d < backDates.size(); ++d) {
                EXPECT_EQ(backDates[d].iIntLinea, dm.Print().lstDate[d].iIntLinea) << "date " << d;
                EXPECT_EQ(backDates[d].iInterspazio, dm.Print().lstDate[d].iInterspazio) << "date " << d;
            }
            ++s;
        }
        EXPECT_EQ(s, dm.Print().lstInterlinee.size());
    }
}

// An empty first line gives back the gap below it, also after that gap was
// changed in the preview: the next line stands at the top margin.
TEST_F(ComposeTest, AGapChangedInThePreviewIsTakenBackByAnEmptyLineAboveIt) {
    for (int32_t type : {2, 3}) {
        SCOPED_TRACE("layout type " + std::to_string(type));
        std::vector<InscriptionRow> lines(static_cast<size_t>(LayoutLineCount(type)), Line("", 2, "10"));
        lines[1] = Line("AB", 2, "10");
        Build(MakeLayout(type, lines));
        std::vector<SpacingRowValues> values;
        for (const TRecInterlinea& e : dm.Print().lstInterlinee) values.push_back({e.iInterspazio, e.iIntLinea});
        values[0].gap = 30;  // the gap between lines 1 and 2
        RespacePrintLists(dm.Print(), dm.Slab().iTipoLastra, composer, values);
        composer.ComposeLayout();
        ASSERT_FALSE(dm.Print().lstStampa.empty());
        EXPECT_DOUBLE_EQ(dm.Print().lstStampa.front().dY + dm.Slab().iBSup - 5, dm.Slab().iBSup);
    }
}

TEST_F(ComposeTest, PositionsAreSummedLeftToRightToTheLastDigit) {
    // S (20.409) and Z (23.156) at height "3" put the A of SFORZA, spacing 7,
    // on 185.325 mm: x + a first, then the spacing, gives 185.32500000000002
    // and a DXF coordinate of 185.33; adding a and the spacing first would
    // give 185.32499999999999 and 185.32.
    const std::string word = "SFORZA";
    for (unsigned char c : word) {
        Outline box;
        OutlineEntity e;
        e.polyline.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
        box.entities = {e};
        fs::create_directories(p.Path() / "Romano/Classico/3");
        WriteOutlineFile(p.Path() / ("Romano/Classico/3/" + std::to_string(c) + ".STA"), box);
    }
    InscriptionRow text = Line(word);
    InscriptionRow prefix = Line("A");
    prefix.prefix = word;
    prefix.prefixHeight = 2;
    prefix.prefixGap = 20;
    for (const InscriptionRow& first : {text, prefix}) {
        SCOPED_TRACE(first.prefix.empty() ? "line text" : "prefix");
        InscriptionRow row = first;
        row.spacing = 7;
        Build(MakeLayout(3, {row, Line(""), Line(""), Line(""), Line("")}));
        composer.ComposeLayout();
        ASSERT_GE(dm.Print().lstStampa.size(), 6u);
        double x = dm.Slab().iBLat;  // left-aligned
        for (size_t i = 0; i < 5; ++i) x = x + Adv(static_cast<unsigned char>(word[i])) + 7;
        EXPECT_EQ(dm.Print().lstStampa[5].dX, x - composer.dOffX);
        EXPECT_EQ(FormatFixed(dm.Print().lstStampa[5].dX + dm.Slab().iBLat - 10, 2), "185.33");
        EXPECT_NE(FormatDxf(dm.ProgramDirectory(), composer.Slab()).find("\r\n185.33\r\n"), std::string::npos);
    }
}

TEST_F(ComposeTest, ALineWithTextButNoHeightCannotBeComposed) {
    Build(MakeLayout(3, {Line("ROSSI", -1), Line(""), Line(""), Line(""), Line("")}));
    EXPECT_THROW(composer.ComposeLayout(), CompositionError);
    Layout shortLayout = MakeLayout(3, {Line("A")});
    EXPECT_THROW(Build(shortLayout), CompositionError);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// --- the composed slab, its code and its fit ---

class SlabTest : public ComposeTest {
protected:
    ComposedSlab Compose(const Layout& layout) {
        dm.Slab() = layout;
        Build(layout);
        return ComposeSlab(dm.Composition());
    }
    Layout Slab(const std::string& text, int32_t height = 2) {
        Layout layout = MakeLayout(3, {Line(text, height, "10"), Line("SECONDA", 2, "10"), Line(""), Line(""), Line("")});
        layout.Slab() = dm.Slab();
        layout.iTipoLastra = 3;
        return layout;
    }
    std::vector<std::string> Fit(const ComposedSlab& slab) {
        std::vector<std::string> out;
        for (const FitProblem& p : CheckFit(dm.Print(), slab))
            out.push_back(FitProblemText(dm.Messaggi, dm.Slab().iTipoLastra, p));
        return out;
    }
};

TEST_F(SlabTest, TheCodeFollowsEveryPieceDimensionAndMarginAndNothingElse) {
    const Layout base = Slab("ROSSI");
    const std::string code = SlabCode(Compose(base));
    ASSERT_EQ(code.size(), 9u);
    EXPECT_EQ(code[4], '-');
    for (size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(code[i]))) << code;
    for (char c : code) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << code;

    // The same slab, composed again, in another locale, or read back from its file.
    EXPECT_EQ(SlabCode(Compose(base)), code);
    WriteLayoutFile(p.Path() / "Rossi.LAP", base);
    Layout reread;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(p.Path() / "Rossi.LAP", reread, error)) << error;
    EXPECT_EQ(SlabCode(Compose(reread)), code);
    {
        test::LocaleScope comma("it_IT.UTF-8");
        ASSERT_TRUE(comma.Ok());
        EXPECT_EQ(SlabCode(Compose(base)), code);
    }

    struct Change {
        const char* what;
        std::function<void(Layout&)> apply;
    };
    const Change changes[] = {
        {"one letter", [](Layout& l) { l.lines[0].text = "ROSSO"; }},
        {"a spacing", [](Layout& l) { l.lines[0].spacing = 7; }},
        {"a line spacing", [](Layout& l) { l.lines[1].lineSpacing = "11"; }},
        {"an alignment", [](Layout& l) { l.lines[0].alignment = 1; }},
        {"a height", [](Layout& l) { l.lines[0].height = 3; }},
        {"the top margin", [](Layout& l) { l.iBSup += 1; }},
        {"the bottom margin", [](Layout& l) { l.iBInf += 1; }},
        {"the side margins", [](Layout& l) { l.iBLat += 1; }},
        {"the width", [](Layout& l) { l.iLarghezza += 1; }},
        {"the height", [](Layout& l) { l.iAltezza += 1; }},
    };
    std::set<std::string> seen{code};
    for (const Change& c : changes) {
        Layout changed = base;
        c.apply(changed);
        const std::string other = SlabCode(Compose(changed));
        EXPECT_NE(other, code) << c.what;
        EXPECT_TRUE(seen.insert(other).second) << c.what << " gives the code of another change";
    }
}

TEST_F(SlabTest, ThePrintListTheDrawingAndTheStockReadTheOneComposedSlab) {
    const ComposedSlab slab = Compose(Slab("ROSSI"));
    // The print list the template prints is the slab's pieces, in order, in template coordinates.
    const std::vector<TRecStampa> list = slab.PrintList();
    ASSERT_EQ(list.size(), slab.pieces.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].sFileSagoma, slab.pieces[i].outline);
        EXPECT_DOUBLE_EQ(list[i].dX + dm.Slab().iBLat - kTemplateOffsetX, slab.pieces[i].x);
        EXPECT_DOUBLE_EQ(list[i].dY + dm.Slab().iBSup - kTemplateOffsetY, slab.pieces[i].top);
    }
    // The drawing for the cutting machine carries the slab's code.
    for (const PlacedPiece& piece : slab.pieces)
        WriteFile(dm.Locate(piece.outline), "0\r\nCIRCLE\r\n10\r\n1\r\n20\r\n1\r\n40\r\n1\r\n0\r\nEOF\r\n");
    const std::string dxf = FormatDxf(dm.ProgramDirectory(), slab);
    EXPECT_EQ(dxf.rfind("  999\r\nVorna Brisko " + SlabCode(slab) + "\r\n", 0), 0u) << dxf.substr(0, 60);
    size_t holes = 0;
    for (size_t at = dxf.find("CIRCLE"); at != std::string::npos; at = dxf.find("CIRCLE", at + 1)) ++holes;
    EXPECT_EQ(holes, slab.pieces.size());
    EXPECT_EQ(slab.pieces.front().place, (SlabPlace{SlabPlace::Part::Line, 0}));
    EXPECT_EQ(slab.pieces.back().place, (SlabPlace{SlabPlace::Part::Line, 1}));
}

TEST_F(SlabTest, RowsBeyondTheMarginsAreNamedWithHowFarTheyGo) {
    // 800 mm wide with 25 mm margins: 750 mm between them.
    const ComposedSlab fits = Compose(Slab("ROSSI"));
    EXPECT_TRUE(Fit(fits).empty());

    Layout wide = Slab("GIOVANNI ROSSI 1920 1995 GIOVANNI ROSSI");
    const ComposedSlab tooWide = Compose(wide);
    double right = 0;
    for (const PlacedPiece& p : tooWide.pieces)
        if (p.place.line == 0) right = std::max(right, p.x + p.width);
    ASSERT_GT(right, 775);
    const std::vector<FitProblem> problems = CheckFit(dm.Print(), tooWide);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, FitProblem::Kind::TooWide);
    EXPECT_EQ(problems[0].place, (SlabPlace{SlabPlace::Part::Line, 0}));
    EXPECT_NEAR(problems[0].by, right - 775, 1e-9);

    // Centred, it passes both margins by half as much.
    wide.lines[0].alignment = 1;
    const std::vector<FitProblem> centred = CheckFit(dm.Print(), Compose(wide));
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_NEAR(centred[0].by, (right - 25 - 750) / 2, 1.0);
}

TEST_F(SlabTest, RowsBelowTheBottomMarginAreNamedInBothLineSpacingModes) {
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode ? "manual" : "automatic");
        dm.Slab().iInterlinea = mode;
        dm.Slab().iAltezza = 120;  // two rows of height "5" and their gap do not fit 80 mm
        Layout tall = Slab("ROSSI", 5);
        tall.lines[1].height = 5;
        tall.lines[1].lineSpacing = "40";
        const ComposedSlab slab = Compose(tall);
        const std::vector<FitProblem> problems = CheckFit(dm.Print(), slab);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.back().kind, FitProblem::Kind::PastBottom);
        EXPECT_EQ(problems.back().place, (SlabPlace{SlabPlace::Part::Line, 1}));
        double bottom = 0;
        for (const PlacedPiece& p : slab.pieces) bottom = std::max(bottom, p.top + p.height);
        EXPECT_NEAR(problems.back().by, bottom - (120 - 20), 1e-9);
    }
}

TEST_F(SlabTest, AHalfLineIsMeasuredAgainstItsHalf) {
    // Layout 2: the top row holds two half-lines, 30 mm apart.
    Layout layout = MakeLayout(1, {Line("ANNA"), Line("MARIO"), Line(""), Line("")});
    layout.Slab() = dm.Slab();
    layout.iTipoLastra = 1;
    layout.halfLineGap = "30";
    EXPECT_TRUE(CheckFit(dm.Print(), Compose(layout)).empty());
    layout.lines[1].text = "MARIO BATTISTA";
    const std::vector<FitProblem> problems = CheckFit(dm.Print(), Compose(layout));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, FitProblem::Kind::HalfTooWide);
    EXPECT_EQ(problems[0].place, (SlabPlace{SlabPlace::Part::Line, 1}));
}

TEST(TakeSpacingRows, PutsThePreviewsValuesWhereThePrintListsTookThem) {
    for (int type = 0; type < LayoutCount(); ++type) {
        SCOPED_TRACE(type + 1);
        const LayoutDescription& desc = *FindLayoutType(type);
        Layout layout;
        layout.iTipoLastra = type;
        layout.iInterlinea = 1;
        layout.lines.resize(desc.lines.size());
        std::vector<SpacingRowValues> values;
        for (const RowDescription& row : desc.rows)
            if (row.previewSpacing) values.push_back({static_cast<int32_t>(10 + values.size()), static_cast<int32_t>(40 + values.size())});
        TakeSpacingRows(layout, values);
        // Every row's choices line carries its spacing; every gap edit its value.
        size_t next = 0;
        for (size_t r = 0; r < desc.rows.size(); ++r) {
            const RowDescription& row = desc.rows[r];
            if (!row.previewSpacing) continue;
            const SpacingRowValues& v = values[next++];
            if (row.kind == RowDescription::Kind::Dates) {
                EXPECT_EQ(layout.Dates(static_cast<size_t>(desc.DatesPair(static_cast<int>(r)))).spacing, v.spacing);
            }
            for (size_t i = 0; i < desc.lines.size(); ++i) {
                if (desc.lines[i].row == static_cast<int>(r) && desc.ChoicesLine(i) == i) {
                    EXPECT_EQ(layout.lines[i].spacing, v.spacing) << "line " << i;
                }
            }
            for (size_t i = 0; i < desc.lines.size(); ++i) {
                if (row.previewGap && desc.lines[i].lineSpacing == row.previewGap) {
                    EXPECT_EQ(layout.lines[i].lineSpacing, std::to_string(v.gap)) << "line " << i;
                }
            }
        }
        // Automatic line spacing: the gaps are the slab's, the file keeps its own.
        Layout automatic = layout;
        automatic.iInterlinea = 0;
        for (auto& l : automatic.lines) l.lineSpacing = "6";
        TakeSpacingRows(automatic, values);
        for (const InscriptionRow& l : automatic.lines) EXPECT_EQ(l.lineSpacing, "6");
    }
}

}  // namespace
}  // namespace vorna
