// The printer calibration square: a square of nominal 100 mm centred on the
// printable area, drawn through the printer's scale factors, for the
// operator to measure.
#pragma once

#include "canvas.h"

namespace vorna {

class TdmVorna;

struct SquareEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SquareEdges&) const = default;
};

// The edges, in device pixels, of the square of nominal side 100 mm centred
// on a printable area of width x height pixels, with `pixelsPerMM` on both
// axes and the scale factors of each; rounded to the nearest pixel, halves
// to the even neighbour.
SquareEdges CalibrationSquare(int width, int height, double pixelsPerMM, double scaleX, double scaleY);

// Draws the calibration square on a printer page whose printable area is
// width x height pixels, with the canvas's pen and brush. Sets the module's
// printer pixels per millimetre from the canvas's horizontal resolution and
// uses the module's scale factors.
SquareEdges DrawCalibrationSquare(TdmVorna& dm, Canvas& canvas, int width, int height);

}  // namespace vorna
