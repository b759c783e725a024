/*
 * Works out and draws the printer calibration square, and turns the operator's measures of the
 * printed square into new scale factors. CalibrationSquare gives the square's edges in device
 * pixels. DrawCalibrationSquare takes the pixels per millimetre from the canvas, outlines those
 * edges and writes grey instruction lines centred below them. CalibratedScale rescales the factors
 * in force by side over measure, and refuses implausible measures.
 */
#include "calibration.h"

#include "messages.h"
#include "numbers.h"

namespace vorna {

namespace {

// The square reaches this far from the centre on each axis, half of kCalibrationSideMM.
constexpr double kHalfSideMM = 50;

int Rounded(double value) { return DevicePixels(value); }

}  // namespace

SquareEdges CalibrationSquare(int width, int height, double pixelsPerMM, double scaleX, double scaleY) {
    const double cx = width / 2.0, cy = height / 2.0;
    // At 600 pixels per inch (about 23.62 per mm) and scale 1.0, hx is 50 × 23.62 ≈ 1181.1. On a
    // 4960-pixel-wide area the left edge is then Rounded(2480 − 1181.1) = 1299.
    const double hx = kHalfSideMM * pixelsPerMM * scaleX, hy = kHalfSideMM * pixelsPerMM * scaleY;
    return {Rounded(cx - hx), Rounded(cy - hy), Rounded(cx + hx), Rounded(cy + hy)};
}

std::optional<PrinterScale> CalibratedScale(const PrinterScale& inForce, double measuredX, double measuredY) {
    auto plausible = [](double mm) { return mm >= kMinMeasuredSideMM && mm <= kMaxMeasuredSideMM; };
    if (!plausible(measuredX) || !plausible(measuredY)) return std::nullopt;
    // Worked example: at factor 1.0, a square measured 102 mm wide gives 1.0 × 100 / 102 ≈ 0.980,
    // so the next print comes out narrower. Both measures must pass the plausibility check, or
    // neither factor changes.
    return PrinterScale{inForce.x * kCalibrationSideMM / measuredX, inForce.y * kCalibrationSideMM / measuredY};
}

SquareEdges DrawCalibrationSquare(const TGestMessaggi& messages, const PrinterScale& scale, Canvas& canvas, int width,
                                  int height) {
    const double pixelsPerMM = canvas.PixelsPerMM();
    const SquareEdges e = CalibrationSquare(width, height, pixelsPerMM, scale.x, scale.y);
    canvas.Rectangle(e.left, e.top, e.right, e.bottom);
    // The instruction, centred below the square, then the factors in force.
    auto text = [&](const char* key, const char* english) { return messages.Find(key).value_or(english); };
    const std::string lines[] = {
        text("IstruzioniQuadrato", "Measure the square: it must be 100 mm wide and 100 mm high."),
        text("IstruzioniQuadrato2", "Type the measured width and height in the calibration window, then print it again."),
        "X " + FormatLocaleReal(scale.x) + "   Y " + FormatLocaleReal(scale.y)};
    // In grey: the square is the one black thing on the page.
    canvas.SetPen({150, 150, 150}, 1, true);
    // The first text line starts 8 mm below the square's bottom edge. Each later line starts one
    // and a half text heights below the one before.
    int y = e.bottom + DevicePixels(8 * pixelsPerMM);
    for (const std::string& line : lines) {
        canvas.TextOut((e.left + e.right) / 2 - canvas.TextWidth(line) / 2, y, line);
        y += canvas.TextHeight(line) * 3 / 2;
    }
    return e;
}

}  // namespace vorna
