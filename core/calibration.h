// The printer calibration square: a square of nominal 100 mm centred on the
// printable area, drawn through the printer's scale factors, for the
// operator to measure.
#pragma once

#include <optional>

#include "canvas.h"
#include "config.h"

namespace vorna {

class TGestMessaggi;

struct SquareEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SquareEdges&) const = default;
};

// The edges, in device pixels, of the square of nominal side 100 mm centred
// on a printable area of width x height pixels, with `pixelsPerMM` on both
// axes and the scale factors of each; rounded to the nearest pixel, halves
// to the even neighbour.
SquareEdges CalibrationSquare(int width, int height, double pixelsPerMM, double scaleX, double scaleY);

// The side of the calibration square, and the measures of it the
// operator may type: a measure further from the side than this is a
// misreading (centimetres, a missing digit), not a printer's error.
constexpr double kCalibrationSideMM = 100;
constexpr double kMinMeasuredSideMM = 80, kMaxMeasuredSideMM = 120;

// The factors that print the square at its side, when the square printed
// through `inForce` measured measuredX x measuredY mm: each factor times
// the side over its measure. Nothing when a measure lies outside
// kMinMeasuredSideMM..kMaxMeasuredSideMM.
std::optional<PrinterScale> CalibratedScale(const PrinterScale& inForce, double measuredX, double measuredY);

// Draws the calibration square on a printer page whose printable area is
// width x height pixels, with the canvas's pen and brush, at the canvas's
// horizontal pixels per millimetre through the scale factors `scale`.
// Below the square, the instruction to measure it (in the language of
// `messages`) and the factors it was printed through.
SquareEdges DrawCalibrationSquare(const TGestMessaggi& messages, const PrinterScale& scale, Canvas& canvas, int width,
                                  int height);

}  // namespace vorna
