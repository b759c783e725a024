// The printer calibration square: centred on the printable area, 100 mm
// through the scale factors, on the printer's resolution.
#include <gtest/gtest.h>

#include "calibration.h"
#include "config.h"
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
    dm.Scale().x = 1.02;
    dm.Scale().y = 0.98;
    SquareCanvas canvas;
    canvas.ppi = 600;
    const SquareEdges e = DrawCalibrationSquare(dm.Messaggi, dm.Scale(), canvas, 4960, 7016);
    ASSERT_EQ(canvas.rectangles.size(), 1u);
    EXPECT_EQ(canvas.rectangles[0], e);
    EXPECT_EQ(e, (SquareEdges{1275, 2351, 3685, 4665}));
}

TEST(CalibrationTest, TheMeasuredSquareGivesFactorsThatPrintItAtItsSide) {
    // A printer that prints 0.98 of the width and 1.01 of the height asked.
    const double printerX = 0.98, printerY = 1.01;
    const struct {
        PrinterScale inForce;
        double measuredX, measuredY;
    } cases[] = {
        {{1, 1}, 98, 101},
        // Already corrected once, but badly: the printed square tells again.
        {{1.01, 0.995}, 98.98, 100.495},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measuredX << " x " << c.measuredY);
        const std::optional<PrinterScale> scale = CalibratedScale(c.inForce, c.measuredX, c.measuredY);
        ASSERT_TRUE(scale.has_value());
        EXPECT_DOUBLE_EQ(scale->x, c.inForce.x * 100 / c.measuredX);
        EXPECT_DOUBLE_EQ(scale->y, c.inForce.y * 100 / c.measuredY);
        // Printed again through them at 600 dpi, the square measures 100 mm.
        const double ppmm = 600 / 25.4;
        const SquareEdges e = CalibrationSquare(4960, 7016, ppmm, scale->x, scale->y);
        if (c.measuredX == 98) {
            EXPECT_DOUBLE_EQ(scale->x, 100.0 / 98);
            EXPECT_DOUBLE_EQ(scale->y, 100.0 / 101);
        }
        EXPECT_NEAR((e.right - e.left) / ppmm * printerX, 100, 0.1);
        EXPECT_NEAR((e.bottom - e.top) / ppmm * printerY, 100, 0.1);
    }
    // Measures that are misreadings, not a printer's error.
    for (auto [x, y] : {std::pair{9.8, 100.0}, {100.0, 0.0}, {100.0, -100.0}, {980.0, 1010.0}, {79.9, 100.0}})
        EXPECT_FALSE(CalibratedScale({1, 1}, x, y).has_value()) << x << " x " << y;
}

TEST(CalibrationTest, EachPrinterKeepsItsOwnFactorsAndFallsBackToTheGeneralPair) {
    ProgramDir p;
    VornaConfig config(p.Path() / "Vorna.ini");
    config.SetScaleFactors({1.01, 0.99});
    EXPECT_FALSE(config.HasPrinterScale("Ufficio"));
    EXPECT_DOUBLE_EQ(config.ScaleFactors("Ufficio").x, 1.01);
    EXPECT_DOUBLE_EQ(config.ScaleFactors("").y, 0.99);
    config.SetScaleFactors("Ufficio", {1.02, 0.98});
    config.SetScaleFactors("Laboratorio [piano terra]", {0.97, 1.03});
    // Read back from the file, as the next start of the program does.
    const VornaConfig again(p.Path() / "Vorna.ini");
    EXPECT_DOUBLE_EQ(again.ScaleFactors("Ufficio").x, 1.02);
    EXPECT_DOUBLE_EQ(again.ScaleFactors("Ufficio").y, 0.98);
    EXPECT_DOUBLE_EQ(again.ScaleFactors("Laboratorio [piano terra]").y, 1.03);
    EXPECT_DOUBLE_EQ(again.ScaleFactors("Magazzino").x, 1.01);
    EXPECT_DOUBLE_EQ(again.ScaleFactors().x, 1.01);  // the general pair is untouched
    TdmVorna dm{p.Path()};
    dm.ReadScaleFactors("Ufficio");
    EXPECT_DOUBLE_EQ(dm.Scale().x, 1.02);
    dm.ReadScaleFactors();
    EXPECT_DOUBLE_EQ(dm.Scale().x, 1.01);
}

TEST(CalibrationTest, ThePrintedSquareSaysWhatToDoInTheOperatorsLanguage) {
    ProgramDir p{ProgramDir::DefaultIni(), {{"IstruzioniQuadrato", "Misurare il quadrato: deve essere di 100 mm."}}};
    TdmVorna dm{p.Path()};
    SquareCanvas canvas;
    canvas.ppi = 600;
    DrawCalibrationSquare(dm.Messaggi, dm.Scale(), canvas, 4960, 7016);
    ASSERT_GE(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].text, "Misurare il quadrato: deve essere di 100 mm.");
    EXPECT_GT(canvas.texts[0].y, 4689);  // below the square
}

}  // namespace
}  // namespace vorna
