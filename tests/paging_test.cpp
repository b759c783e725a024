// How a placing template is laid over sheets: which sheets are printed,
// where, with which pieces, marks, trim lines and rulers; the sheets an
// operator names for a reprint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "paging.h"

namespace vorna {
namespace {

using Box = PrintedSheet::Box;

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

PagingInput A4(std::vector<Box> pieces, double overlap = 0) {
    PagingInput in;
    in.pieces = std::move(pieces);
    in.sheetWidth = 210, in.sheetHeight = 297, in.overlap = overlap;
    in.originX = 40, in.originY = 55;  // side margin 50, top margin 60
    return in;
}

// Every piece lies whole within the sheets that carry it: across, the
// sheets' spans cover it without a gap; down, it is inside each sheet.
void ExpectEveryPieceWhole(const PagingInput& in, const TemplatePaging& paging) {
    for (size_t k = 0; k < in.pieces.size(); ++k) {
        if (std::count(paging.leftOut.begin(), paging.leftOut.end(), k)) continue;
        const Box& b = in.pieces[k];
        std::vector<std::pair<double, double>> spans;
        for (const PrintedSheet& s : paging.sheets)
            for (size_t p = 0; p < s.pieceIndex.size(); ++p)
                if (s.pieceIndex[p] == k) {
                    EXPECT_NEAR(s.pieces[p].x, b.x - s.slabX, 1e-9);
                    EXPECT_GE(s.pieces[p].y, 0) << "piece " << k;
                    EXPECT_LT(s.pieces[p].y + b.height, s.height) << "piece " << k;
                    spans.emplace_back(s.slabX, s.slabX + s.width);
                }
        ASSERT_FALSE(spans.empty()) << "piece " << k << " is on no sheet";
        std::sort(spans.begin(), spans.end());
        EXPECT_LE(spans.front().first, b.x) << "piece " << k;
        double reach = spans.front().second;
        for (const auto& [from, to] : spans) {
            EXPECT_LE(from, reach) << "a gap under piece " << k;
            reach = std::max(reach, to);
        }
        EXPECT_GE(reach, b.x + b.width) << "piece " << k;
    }
}

TEST(Paging, ASparseLargeSlabPrintsOnlyTheSheetsWithPiecesAndAFullOneEverySheet) {
    // 3000 x 2000 mm with one family's name in its middle: 12 letters of
    // 80 x 120 mm.
    std::vector<Box> name;
    for (int i = 0; i < 12; ++i) name.push_back({1000 + i * 90.0, 940, 80, 120});
    const PagingInput sparse = A4(name);
    const TemplatePaging few = PageTemplate(sparse);
    // 1000..2070 mm across 210 mm sheets starting at 40 mm: columns 4 to 9.
    ASSERT_EQ(few.sheets.size(), 6u);
    for (const PrintedSheet& s : few.sheets) {
        EXPECT_FALSE(s.pieces.empty()) << "sheet " << s.page;
        EXPECT_EQ(s.band, 1);
    }
    EXPECT_EQ(few.sheets.front().gridColumn, 4);
    EXPECT_EQ(few.sheets.front().column, 1);
    ExpectEveryPieceWhole(sparse, few);

    // Pieces over the whole slab: every sheet of every band has some.
    std::vector<Box> full;
    for (double y = 60; y + 100 < 1940; y += 110)
        for (double x = 50; x + 60 < 2950; x += 65) full.push_back({x, y, 60, 100});
    const PagingInput all = A4(full);
    const TemplatePaging every = PageTemplate(all);
    std::map<int, std::set<int>> columns;
    for (const PrintedSheet& s : every.sheets) columns[s.band].insert(s.gridColumn);
    for (const auto& [band, used] : columns) {
        EXPECT_EQ(*used.begin(), 0) << "band " << band;
        EXPECT_EQ(static_cast<int>(used.size()), *used.rbegin() + 1) << "a sheet left out in band " << band;
    }
    ExpectEveryPieceWhole(all, every);
    // Numbered 1, 2, ... band by band, left to right.
    for (size_t i = 0; i < every.sheets.size(); ++i) EXPECT_EQ(every.sheets[i].page, static_cast<int>(i) + 1);
}

TEST(Paging, APieceBeyondTheSlabsEdgesIsPrintedWhole) {
    // A row wider than the slab, centred: its first letters stand left of
    // the side margin and of the slab itself, its last ones past the right
    // edge of an 800 mm slab; one piece above the top edge.
    const std::vector<Box> row = {{-35, 70, 30, 40}, {-2, 70, 30, 40}, {400, 70, 30, 40},
                                  {790, 70, 30, 40}, {300, -20, 30, 40}};
    const PagingInput in = A4(row);
    const TemplatePaging paging = PageTemplate(in);
    ExpectEveryPieceWhole(in, paging);
    EXPECT_LE(paging.sheets.front().slabX, -35);
    // Each sheet has its mark and its numbers at known slab coordinates.
    for (const PrintedSheet& s : paging.sheets) {
        EXPECT_EQ(s.markX, 5);
        EXPECT_EQ(s.markY, 5);
    }
}

TEST(Paging, AnOverlapRepeatsAStripOnTheSameSheetsAndMarksItsTrimLine) {
    std::vector<Box> row;
    for (int i = 0; i < 10; ++i) row.push_back({60 + i * 55.0, 70, 50, 80});
    const PagingInput plain = A4(row), glued = A4(row, 10);
    const TemplatePaging without = PageTemplate(plain), with = PageTemplate(glued);
    ExpectEveryPieceWhole(plain, without);
    ExpectEveryPieceWhole(glued, with);
    // 60..605 mm: three sheets butt-joined at 250 and 460 mm; with 10 mm of
    // overlap they start 200 mm apart and still three cover it.
    ASSERT_EQ(without.sheets.size(), 3u);
    ASSERT_EQ(with.sheets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(without.sheets[i].slabX, 40 + 210.0 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(with.sheets[i].slabX, 40 + 200.0 * static_cast<double>(i));
        EXPECT_FALSE(without.sheets[i].trimX.has_value());
        // The trim line where the left neighbour's edge lies.
        EXPECT_EQ(with.sheets[i].trimX.has_value(), i > 0);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(with.sheets[i].slabX + *with.sheets[i].trimX,
                             with.sheets[i - 1].slabX + with.sheets[i - 1].width);
        }
    }
    // The same pieces are printed, more of them twice.
    std::set<size_t> a, b;
    size_t drawnWithout = 0, drawnWith = 0;
    for (const PrintedSheet& s : without.sheets) a.insert(s.pieceIndex.begin(), s.pieceIndex.end()), drawnWithout += s.pieces.size();
    for (const PrintedSheet& s : with.sheets) b.insert(s.pieceIndex.begin(), s.pieceIndex.end()), drawnWith += s.pieces.size();
    EXPECT_EQ(a, b);
    EXPECT_GE(drawnWith, drawnWithout);
}

TEST(Paging, TheRulerGoesInAFreeCornerClearOfPiecesAndMark) {
    const struct {
        const char* what;
        std::vector<Box> pieces;  // slab mm; the sheet starts at 40, 55
        Box ruler;                // sheet mm
    } cases[] = {
        {"a free bottom edge", {{60, 70, 50, 80}}, {1, 297 - 1 - kRulerBoxHeightMM, kRulerBoxWidthMM, kRulerBoxHeightMM}},
        {"the bottom left taken",
         {{60, 70, 50, 80}, {41, 55 + 250, 60, 40}},
         {210 - 1 - kRulerBoxWidthMM, 297 - 1 - kRulerBoxHeightMM, kRulerBoxWidthMM, kRulerBoxHeightMM}},
        {"both bottom corners taken",
         {{60, 70, 50, 80}, {41, 55 + 250, 200, 40}},
         {210 - 1 - kRulerBoxWidthMM, 1, kRulerBoxWidthMM, kRulerBoxHeightMM}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TemplatePaging paging = PageTemplate(A4(c.pieces));
        ASSERT_EQ(paging.sheets.size(), 1u);
        const PrintedSheet& s = paging.sheets[0];
        EXPECT_DOUBLE_EQ(s.ruler.x, c.ruler.x);
        EXPECT_DOUBLE_EQ(s.ruler.y, c.ruler.y);
        for (const Box& p : s.pieces) EXPECT_FALSE(Overlap(p, s.ruler));
        EXPECT_FALSE(Overlap({0, 0, 20, 24}, s.ruler));
    }
}

TEST(Paging, ACharacterTallerThanABandIsLeftOutAndTheLimitStopsPlanning) {
    const TemplatePaging tall = PageTemplate(A4({{60, 70, 50, 80}, {200, 70, 50, 295}}));
    EXPECT_EQ(tall.leftOut, (std::vector<size_t>{1}));
    EXPECT_EQ(tall.sheets.size(), 1u);

    std::vector<Box> far;
    for (int i = 0; i < 100; ++i) far.push_back({60 + i * 1000.0, 70, 50, 80});
    const TemplatePaging cut = PageTemplate(A4(far), 10);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.sheets.size(), 11u);
}

TEST(SheetList, ReadsNumbersAndRangesAsAnOperatorWritesThem) {
    const struct {
        const char* text;
        bool ok;
        std::vector<int> numbers;
    } cases[] = {
        {"2,5-7", true, {2, 5, 6, 7}},
        {" 7 , 2 - 3 ,2", true, {2, 3, 7}},
        {"", true, {}},
        {"   ", true, {}},
        {"4", true, {4}},
        {"0", false, {}},
        {"3-1", false, {}},
        {"2,,3", false, {}},
        {"2,", false, {}},
        {"-3", false, {}},
        {"a", false, {}},
        {"2;3", false, {}},
        {"1-99999999", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> numbers = {99};
        EXPECT_EQ(ParseSheetList(c.text, numbers), c.ok);
        if (c.ok) {
            EXPECT_EQ(numbers, c.numbers);
        }
    }
    std::vector<PrintedSheet> sheets(5);
    for (int i = 0; i < 5; ++i) sheets[static_cast<size_t>(i)].page = i + 1;
    int missing = -1;
    const auto chosen = ChosenSheets(sheets, {2, 4}, &missing);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].page, 4);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(ChosenSheets(sheets, {2, 6, 9}, &missing).size(), 1u);
    EXPECT_EQ(missing, 6);
}

}  // namespace
}  // namespace vorna
