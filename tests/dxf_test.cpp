/*
 * Checks that FormatDxf turns a composed slab into DXF text made of a comment with the slab code,
 * the slab border as four PANEL lines, each placed piece's outline file moved onto the slab, and
 * an ENDSEC/EOF close. Outline entities come out on CONTOUR layers, and each circle becomes a HOLE
 * circle followed by a POINT on the layer CenterLayer names. WriteDxfFile must leave an existing
 * file untouched when an outline cannot be read, and must write large drawings byte for byte as
 * FormatDxf gives them. Every fixture test starts from a 600 by 400 slab and writes outline files
 * into a temporary program directory.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "fixture.h"
#include "outline.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::LocaleScope;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// The border for the fixture's 600 by 400 size runs from (0,0) up to (0,400), across to (600,400),
// down to (600,0) and back, so the sizes set in SetUp must match these numbers.
const std::vector<std::string> kPanel600x400 = {
    "  0", "SECTION", "  2", "ENTITIES",
    "  0", "LINE", "  8", "PANEL", "  10", "0.0", "  20", "0.0", "  30", "0.0", "  11", "0.0", "  21", "400.00", "  31", "0.0",
    "  0", "LINE", "  8", "PANEL", "  10", "0.0", "  20", "400.00", "  30", "0.0", "  11", "600.00", "  21", "400.00", "  31", "0.0",
    "  0", "LINE", "  8", "PANEL", "  10", "600.00", "  20", "400.00", "  30", "0.0", "  11", "600.00", "  21", "0.0", "  31", "0.0",
    "  0", "LINE", "  8", "PANEL", "  10", "600.00", "  20", "0.0", "  30", "0.0", "  11", "0.0", "  21", "0.0", "  31", "0.0",
};
const std::vector<std::string> kEnd = {"  0", "ENDSEC", "  0", "EOF"};

// The drawing of a slab: its code in a comment, the panel, then `parts`.
std::string Expected(const ComposedSlab& slab, std::vector<std::vector<std::string>> parts) {
    // Group 999 carries a DXF comment, and the slab code comes from SlabCode, so the expectation
    // follows whatever the settings make of it.
    std::vector<std::string> lines = {"  999", "Vorna Brisko " + SlabCode(slab)};
    lines.insert(lines.end(), kPanel600x400.begin(), kPanel600x400.end());
    for (auto& p : parts) lines.insert(lines.end(), p.begin(), p.end());
    lines.insert(lines.end(), kEnd.begin(), kEnd.end());
    // Every expected drawing is compared as CR LF joined text.
    return CrLf(lines);
}

class DxfTest : public ::testing::Test {
protected:
    void SetUp() override {
        slab.settings.iLarghezza = 600;
        slab.settings.iAltezza = 400;
        slab.settings.iBLat = 25;
        slab.settings.iBSup = 20;
    }
    // One character whose box has its top-left corner at slab point (60, 30)
    // and is 27 mm tall: its outline origin is at (60, 343).
    void AddCharacter(const std::string& outline) {
        // The file lives under S/3 in the program directory while the piece names it with
        // backslashes, so the export has to resolve that relative name against the directory
        // passed to it.
        WriteFile(p.Path() / "S/3/65.STA", outline);
        Add("S\\3\\65.STA");
    }
    void Add(const std::string& outline) {
        PlacedPiece piece;
        piece.character = 'A';
        piece.heightName = "3";
        piece.outline = outline;
        // These values give the origin in the comment above: y is the slab height minus top minus
        // height, 400 - 30 - 27 = 343, and x stays 60.
        piece.x = 60, piece.top = 30, piece.width = 24.31, piece.height = 27;
        piece.templateX = 60 - 15, piece.templateY = 30 - 15;
        slab.pieces.push_back(piece);
    }
    ProgramDir p;
    TdmVorna dm{p.Path()};
    ComposedSlab slab;
};

TEST_F(DxfTest, AnEmptyPrintListGivesTheSlabAlone) {
    EXPECT_EQ(FormatDxf(dm.ProgramDirectory(), slab), Expected(slab, {}));
}

TEST_F(DxfTest, PlacesContoursAndHolesOnTheSlab) {
    // The Italian locale writes decimals with a comma, so this shows the writer does not format
    // numbers through the locale; the assert stops the test where that locale is missing.
    LocaleScope comma("it_IT.UTF-8");  // numbers still take a point
    ASSERT_TRUE(comma.Ok());
    AddCharacter(CrLf({"  0", "POLYLINE", "  8", "0", " 66", "1", " 70", "1",
                       "  0", "VERTEX", "  8", "0", " 10", "0", " 20", "0", " 30", "0",
                       "  0", "VERTEX", "  8", "0", " 10", "12.5", " 20", "-1.004", " 30", "0",
                       "  0", "SEQEND",
                       "  0", "CIRCLE", "  8", "0", " 10", "3", " 20", "4", " 30", "0", " 40", "1.5",
                       "  0", "LINE", "  8", "0", " 10", "1", " 20", "1", " 30", "0", " 11", "2", " 21", "2", " 31", "0",
                       "  0", "EOF"}));
    // Each point is moved by the origin (60, 343): vertex (12.5, -1.004) becomes 72.50 and
    // 341.996, rounded to two decimals as 342.00, and the circle at (3, 4) lands at (63, 347) with
    // radius 1.5 giving CENTER15. The input's layer 0 and group order give way to the writer's own
    // layers and order.
    EXPECT_EQ(FormatDxf(dm.ProgramDirectory(), slab),
              Expected(slab, {{"  0", "POLYLINE", "  8", "CONTOUR", "  66", "1", "  10", "0.0", "  20", "0.0", "  30", "0.0", "  70", "1",
                         "  0", "VERTEX", "  8", "CONTOUR", "  10", "60.00", "  20", "343.00", "  30", "0.0",
                         "  0", "VERTEX", "  8", "CONTOUR", "  10", "72.50", "  20", "342.00", "  30", "0.0",
                         "  0", "SEQEND",
                         "  0", "CIRCLE", "  8 ", "HOLE", "  10", "63.00", "  20", "347.00", "  30", "0.0", "  40", "1.50",
                         "  0", "POINT", "  8", "CENTER15", "  10", "63.00", "  20", "347.00", "  30", "0.0",
                         "  0", "LINE", "  8", "CONTOUR", "  10", "61.00", "  20", "344.00", "  30", "0.0", "  11", "62.00",
                         "  21", "345.00", "  31", "0.0"}}));
}

TEST_F(DxfTest, PolylinesAreAlwaysClosedWithSeqend) {
    // The writer emits this header for each polyline, with a zero base point and closed flag 70 =
    // 1.
    const std::vector<std::string> header = {"  0", "POLYLINE", "  8", "CONTOUR", "  66", "1", "  10", "0.0",
                                             "  20", "0.0", "  30", "0.0", "  70", "1"};
    // A header followed by SEQEND: nothing else of that outline is exported.
    AddCharacter(CrLf({"POLYLINE", "SEQEND", "CIRCLE", "8", "0", "10", "1", "20", "1", "30", "0", "40", "1"}));
    std::vector<std::string> empty = header;
    empty.insert(empty.end(), {"  0", "SEQEND"});
    EXPECT_EQ(FormatDxf(dm.ProgramDirectory(), slab), Expected(slab, {empty}));

    // The file ends after the last vertex: the polyline still gets its SEQEND.
    slab.pieces.clear();
    AddCharacter(CrLf({"POLYLINE", "VERTEX", "8", "0", "10", "1", "20", "2"}));
    std::vector<std::string> open = header;
    // The lone vertex (1, 2) moves to (61, 345), and the writer adds the z value 0.0 and the
    // SEQEND that the input lacks.
    open.insert(open.end(), {"  0", "VERTEX", "  8", "CONTOUR", "  10", "61.00", "  20", "345.00", "  30", "0.0", "  0", "SEQEND"});
    EXPECT_EQ(FormatDxf(dm.ProgramDirectory(), slab), Expected(slab, {open}));
}

// The cases fix rounding toward zero, a limit of plus or minus 10^18 for huge radii, and 0 for
// NaN.
TEST(CenterLayer, TakesTheIntegerPartOfTenTimesTheRadius) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "CENTER25"}, {1.5, "CENTER15"}, {1.2, "CENTER11"}, {1.0, "CENTER10"}, {0.5, "CENTER5"}, {0, "CENTER0"},
        // Radii of a damaged file still give a name.
        {5.55556e+82, "CENTER1000000000000000000"}, {-1e300, "CENTER-1000000000000000000"}, {NAN, "CENTER0"}};
    for (auto [radius, layer] : cases) EXPECT_EQ(CenterLayer(radius), layer) << radius;
}

// Outline 66.STA is never written, so the export must throw IoError naming that file and leave
// old.dxf as it was.
TEST_F(DxfTest, AFailedExportLeavesNoHalfWrittenDrawing) {
    WriteFile(p.Path() / "old.dxf", "previous drawing");
    Add("S\\3\\66.STA");
    try {
        WriteDxfFile(dm.ProgramDirectory(), slab, p.Path() / "old.dxf");
        FAIL() << "the export must fail";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("66.STA"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(p.Path() / "old.dxf"), "previous drawing");

    slab.pieces.clear();
    // An empty path neither throws nor creates a file, and the next call shows that a real path
    // still writes.
    WriteDxfFile(dm.ProgramDirectory(), slab, "");  // no name: nothing written
    WriteDxfFile(dm.ProgramDirectory(), slab, p.Path() / "new.dxf");
    EXPECT_EQ(ReadFile(p.Path() / "new.dxf"), Expected(slab, {}));
}

// A drawing of megabytes goes to its file a part at a time: the file holds
// the drawing as the text of it reads, byte for byte.
TEST_F(DxfTest, ALargeDrawingIsWrittenAsItsTextReads) {
    std::vector<std::string> outline = {"0", "POLYLINE", "8", "0", "66", "1", "70", "1"};
    // 200 vertices per outline and 401 pieces, the first plus 400 copies each shifted 0.37 mm
    // further, push the text past the size checked below.
    for (int v = 0; v < 200; ++v)
        for (const std::string& line : {std::string("0"), std::string("VERTEX"), std::string("8"), std::string("0"),
                                        std::string("10"), std::to_string(v * 0.123), std::string("20"),
                                        std::to_string(27 - v * 0.071)})
            outline.push_back(line);
    outline.insert(outline.end(), {"0", "SEQEND", "0", "EOF"});
    AddCharacter(CrLf(outline));
    for (int n = 0; n < 400; ++n) {
        PlacedPiece piece = slab.pieces.front();
        piece.x += n * 0.37;
        slab.pieces.push_back(piece);
    }
    const std::string text = FormatDxf(dm.ProgramDirectory(), slab);
    // size_t{3} << 20 is 3 MiB, 3 * 1048576 bytes.
    ASSERT_GT(text.size(), size_t{3} << 20) << "larger than the parts it is written in";
    WriteDxfFile(dm.ProgramDirectory(), slab, p.Path() / "large.dxf");
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of text.
    EXPECT_TRUE(ReadFile(p.Path() / "large.dxf") == text);
}

}  // namespace
}  // namespace vorna
