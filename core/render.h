// Drawing outline files on a canvas at true size, and the print job that
// prints the composed slab at 1:1 as a placing template tiled over pages.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "config.h"
#include "outline.h"
#include "paging.h"
#include "printlists.h"
#include "records.h"
#include "text.h"

namespace vorna {

class TGestMessaggi;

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

    static DeviceTransform Printer(const PrinterScale& scale, double pixelsPerMM);
    static DeviceTransform Screen(double pixelsPerMM);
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

// Follows a print job sheet by sheet, and may draw on it.
class SheetObserver {
public:
    virtual ~SheetObserver() = default;
    // A sheet is complete; it is still the job's current page.
    virtual void SheetDone(PrintJob& job, const DeviceTransform& t, const PrintedSheet& sheet) = 0;
    // After the last sheet, before the document ends: may add pages.
    virtual void JobDone(PrintJob& job, const DeviceTransform& t) = 0;
};

// What the placing template is made from: the characters of the print
// list (lstStampa), placed on the slab by its side and top borders (iBLat,
// iBSup), and the printer's scale factors that stretch the drawing.
struct TemplateInput {
    const SlabSettings& slab;
    const PrintLists& lists;
    PrinterScale scale;
};

// The sheets the print list takes on the paper of `paper`, laid out as
// PageTemplate says with the overlap of `choice`: the template's origin
// (the print list's 0, 0) starts the grid. Throws IoError, in the
// operator's language, when the paper has no printable area or the overlap
// does not fit it. Planning stops past `limit` sheets.
TemplatePaging PlanPrintList(const TemplateInput& input, const PrintJob& paper, const SheetChoice& choice = {},
                             size_t limit = static_cast<size_t>(-1));

// Prints the print list at 1:1 as PlanPrintList lays it out: each printed
// sheet with its registration mark, its pieces (their outline files read
// from `programDirectory`), its trim line and its 1:1 ruler, captioned in
// the language of `messages`; with `choice.only`, only those sheets, each
// drawn as in the whole template. A character too tall for any band is left
// out and reported to `warn` with its outline file; every other character
// is printed. When an outline file cannot be read, or a chosen sheet does
// not exist, the job is aborted and IoError says why. An observer follows
// the sheets as they are printed.
void RenderPrintList(const TGestMessaggi& messages, const TemplateInput& input,
                     const std::filesystem::path& programDirectory, PrintJob& job,
                     const std::function<void(const Utf8Text&)>& warn = {}, SheetObserver* observer = nullptr,
                     const SheetChoice& choice = {});

// The 1:1 ruler in its box (sheet mm): a scale of kRulerLengthMM with a
// tick every millimetre, longer ones every 5 and 10, and its caption.
void DrawRuler(Canvas& canvas, const DeviceTransform& t, const PrintedSheet::Box& box, const std::string& caption);

// A dashed vertical line at sheet x `x`, from top to bottom of a sheet
// `height` mm high.
void DrawTrimLine(Canvas& canvas, const DeviceTransform& t, double x, double height);

// Draws the first two entries of the print list (lstStampa) at true size,
// 10 mm from the canvas's left and top edges (the kerning-pair view), their
// outline files read from `programDirectory`.
void RenderPairView(const PrintLists& lists, const std::filesystem::path& programDirectory, Canvas& canvas);

}  // namespace vorna
