#include "calibration.h"

#include "datamodule.h"
#include "numbers.h"

namespace vorna {

namespace {

constexpr double kHalfSideMM = 50;

int Rounded(double value) { return DevicePixels(value); }

}  // namespace

SquareEdges CalibrationSquare(int width, int height, double pixelsPerMM, double scaleX, double scaleY) {
    const double cx = width / 2.0, cy = height / 2.0;
    const double hx = kHalfSideMM * pixelsPerMM * scaleX, hy = kHalfSideMM * pixelsPerMM * scaleY;
    return {Rounded(cx - hx), Rounded(cy - hy), Rounded(cx + hx), Rounded(cy + hy)};
}

SquareEdges DrawCalibrationSquare(TdmVorna& dm, Canvas& canvas, int width, int height) {
    dm.SetPixMMStampante(canvas.PixelsPerInchX() / 25.4);
    const SquareEdges e = CalibrationSquare(width, height, dm.dPixMMStampante, dm.dFattScalaX, dm.dFattScalaY);
    canvas.Rectangle(e.left, e.top, e.right, e.bottom);
    return e;
}

}  // namespace vorna
