// The printer calibration square: centred on the printable area, 100 mm
// through the scale factors, on the printer's resolution.
#include <gtest/gtest.h>

#include "calibration.h"
#include "datamodule.h"
#include "fixture.h"
#include "recording_canvas.h"

namespace vorna {
namespace {

using test::ProgramDir;

TEST(CalibrationTest, SquareEdgesOnThePrintableArea) {
    const struct {
        int width, height;
        double dpi, fx, fy;
        SquareEdges edges;
    } cases[] = {
        // A4 at 600 dpi: the square of the calibration sheet.
        {4960, 7016, 600, 1, 1, {1299, 2327, 3661, 4689}},
        {4960, 7016, 600, 1.02, 0.98, {1275, 2351, 3685, 4665}},
        // 100 px per mm on an odd width: -4499.5 and 5500.5 go to the even neighbour.
        {1001, 2000, 2540, 1, 1, {-4500, -4000, 5500, 6000}},
        // 10 px per mm and factor 1.01: 505 from the centre 1000.5 -> 495.5 and 1505.5, halves to even.
        {2001, 2001, 254, 1.01, 1.01, {496, 496, 1506, 1506}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalibrationSquare(c.width, c.height, c.dpi / 25.4, c.fx, c.fy), c.edges)
            << c.width << "x" << c.height << " at " << c.dpi << " dpi, " << c.fx << " / " << c.fy;
}

class SquareCanvas : public test::RecordingJob {
public:
    std::vector<SquareEdges> rectangles;
    void Rectangle(int l, int t, int r, int b) override { rectangles.push_back({l, t, r, b}); }
};

TEST(CalibrationTest, DrawnWithTheModulesFactorsAndTheCanvasResolution) {
    ProgramDir p;
    TdmVorna dm{p.Path()};
    dm.SetFattScalaX(1.02);
    dm.SetFattScalaY(0.98);
    SquareCanvas canvas;
    canvas.ppi = 600;
    const SquareEdges e = DrawCalibrationSquare(dm, canvas, 4960, 7016);
    EXPECT_DOUBLE_EQ(dm.dPixMMStampante, 600 / 25.4);
    ASSERT_EQ(canvas.rectangles.size(), 1u);
    EXPECT_EQ(canvas.rectangles[0], e);
    EXPECT_EQ(e, (SquareEdges{1275, 2351, 3685, 4665}));
}

}  // namespace
}  // namespace vorna
