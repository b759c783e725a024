// Printing and exporting go on past a piece without an outline and leave
// whole files.
#include <gtest/gtest.h>

#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "fixture.h"
#include "layoutfile.h"
#include "pdfjob.h"
#include "slabcheck.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

TEST(MissingOutline, PrintAndDxfGoOnWithoutThePieceAndLeaveCompleteFiles) {
    TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    dm.ReadScaleFactors();
    dm.LoadTypefaceCatalogue();
    Layout layout;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP", layout, error)) << error;
    // À of Romano Classico has a picture, and an outline only at height "5".
    layout.lines[1].text = "PAP\xC0 GIOVANNI";
    layout.lines[1].height = 2;
    dm.Slab() = layout;
    BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);

    PieceFiles files(dm.ProgramDirectory());
    const std::vector<PieceProblem> problems =
        CheckPieces(SlabRuns(dm.Print(), dm.Slab().iTipoLastra), dm.Catalogue(), dm.Config(), files);
    ASSERT_EQ(problems.size(), 2u);  // no outline at "3", and no advance there either
    for (const PieceProblem& p : problems) EXPECT_EQ(p.character, 0xC0);

    test::TempDir out;
    for (int pass = 0; pass < 2; ++pass) {
        ComposedSlab slab = ComposeSlab(dm.Composition());
        const size_t placed = slab.pieces.size();
        EXPECT_EQ(LeaveOutMissingOutlines(slab, files), std::vector<std::string>{"Romano\\Classico\\3\\192.STA"});
        EXPECT_EQ(slab.pieces.size(), placed - 1);
        if (pass == 0) {
            WriteDxfFile(slab, out / "t.dxf", files.Outlines());  // the outlines the check read
            const std::string dxf = test::ReadFile(out / "t.dxf");
            EXPECT_EQ(dxf.substr(dxf.size() - 5), "EOF\r\n") << "the drawing is closed";
            EXPECT_NE(dxf.find("POLYLINE"), std::string::npos);
        } else {
            PrintPdfTemplate(dm.Messaggi, slab, dm.Scale(), dm.ProgramDirectory(), out / "t.pdf", Paper::A4, {});
            EXPECT_TRUE(fs::exists(out / "t.pdf"));
            EXPECT_FALSE(fs::exists(out / "t.pdf.partial"));
            const std::string pdf = test::ReadFile(out / "t.pdf");
            EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vorna
