// Drawing outline files on a canvas at true size, and the print job that
// prints the composed slab at 1:1 as a placing template tiled over pages.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "outline.h"

namespace vorna {

class TdmVorna;

// Millimetres to device pixels. On a printer both axes take the printer's
// pixels per millimetre times the calibrated scale factor of that axis; on
// a screen only the pixels per millimetre. Products are rounded to the
// nearest pixel, halves to even.
struct DeviceTransform {
    double pixelsPerMM = 1;
    double scaleX = 1;
    double scaleY = 1;

    int X(double mm) const;
    int Y(double mm) const;

    static DeviceTransform Printer(const TdmVorna& dm);
    static DeviceTransform Screen(const TdmVorna& dm);
    // The transform of the module's current output (printer or screen).
    static DeviceTransform Current(const TdmVorna& dm);
};

// Draws an outline with its origin (the left end of its baseline) at
// (x0, y0) in the canvas's millimetre space, y downward.
void DrawOutline(const Outline& outline, Canvas& canvas, const DeviceTransform& t, double x0, double y0);
// Reads and draws an outline file; throws IoError naming the file when it
// cannot be read.
void DrawOutlineFile(const std::filesystem::path& file, Canvas& canvas, const DeviceTransform& t, double x0,
                     double y0);

// The registration mark centred at page point (markX, markY) mm, labelled
// with the slab coordinates offsetX + markX and offsetY + markY.
void DrawRegistrationMark(Canvas& canvas, const DeviceTransform& t, double markX, double markY, double offsetX,
                          double offsetY);

// A sheet of a print job, told to a SheetObserver when it is complete.
struct PrintedSheet {
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;  // mm
    };
    int page = 0;    // 1-based, in the order the sheets are printed
    int band = 0;    // 1-based, top to bottom
    int column = 0;  // 1-based, left to right within the band
    // The slab coordinates of the sheet's top-left corner (of its printable
    // area), and its size in mm.
    double slabX = 0, slabY = 0;
    double width = 0, height = 0;
    bool mark = false;  // the band's first sheet carries the registration mark
    // The boxes of the pieces drawn on the sheet, in sheet mm.
    std::vector<Box> pieces;
};

// Follows a print job sheet by sheet, and may draw on it.
class SheetObserver {
public:
    virtual ~SheetObserver() = default;
    // A sheet is complete; it is still the job's current page.
    virtual void SheetDone(PrintJob& job, const DeviceTransform& t, const PrintedSheet& sheet) = 0;
    // After the last sheet, before the document ends: may add pages.
    virtual void JobDone(PrintJob& job, const DeviceTransform& t) = 0;
};

// Prints the module's print list (lstStampa) at 1:1: a band of pages per
// stretch of the slab's height, each band starting with a registration
// mark, the pages of a band continuing to the right. The list is consumed.
// A character too tall for any band is left out and reported to `warn`
// with its outline file; every other character is printed. When an outline
// file cannot be read the job is aborted and IoError names the file.
// An observer follows the sheets as they are printed.
void RenderPrintList(TdmVorna& dm, PrintJob& job, const std::function<void(const std::string&)>& warn = {},
                     SheetObserver* observer = nullptr);

// Draws the first two entries of the print list at true size, 10 mm from
// the canvas's left and top edges (the kerning-pair view).
void RenderPairView(TdmVorna& dm, Canvas& canvas);

}  // namespace vorna
