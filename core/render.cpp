/*
 * Turns millimetre geometry into device pixels and paints it: character outlines, registration
 * marks, rulers and trim lines, for the printed template and for the screen. PlanPrintList
 * converts the paper's printable area into template millimetres and hands the print list's pieces
 * to PageTemplate. RenderPrintList draws the chosen sheets of that plan one page at a time. The
 * print job is ended only on success and aborted on any exception. RenderPairView draws at most
 * the first two entries of the list on a screen canvas.
 */
#include "render.h"

#include <algorithm>
#include <cmath>

#include "files.h"
#include "messages.h"
#include "numbers.h"

namespace vorna {

// Millimetres times pixels per mm times the calibration factor, then rounded by DevicePixels; the
// screen transform has factors of 1.
int DeviceTransform::X(double mm) const { return DevicePixels(mm * pixelsPerMM * scaleX); }
int DeviceTransform::Y(double mm) const { return DevicePixels(mm * pixelsPerMM * scaleY); }

DeviceTransform DeviceTransform::Printer(const PrinterScale& scale, double pixelsPerMM) {
    return {pixelsPerMM, scale.x, scale.y};
}
DeviceTransform DeviceTransform::Screen(double pixelsPerMM) { return {pixelsPerMM, 1, 1}; }

// Outline coordinates grow upwards and the page's grow downwards, so y is subtracted from y0. (x0,
// y0) is therefore the outline's lower-left origin on the page.
void DrawOutline(const Outline& outline, Canvas& canvas, const DeviceTransform& t, double x0, double y0) {
    for (const OutlineEntity& e : outline.entities) {
        switch (e.kind) {
            case OutlineEntity::Kind::Polyline: {
                const auto& v = e.polyline.vertices;
                // Each segment is drawn on its own, so a polyline with fewer than two vertices
                // draws nothing.
                for (size_t i = 1; i < v.size(); ++i) {
                    canvas.MoveTo(t.X(x0 + v[i - 1].x), t.Y(y0 - v[i - 1].y));
                    canvas.LineTo(t.X(x0 + v[i].x), t.Y(y0 - v[i].y));
                }
                break;
            }
            case OutlineEntity::Kind::Circle: {
                const double cx = x0 + e.circle.centre.x, cy = y0 - e.circle.centre.y, r = e.circle.radius;
                // The circle is drawn as the ellipse of its bounding square.
                canvas.Ellipse(t.X(cx - r), t.Y(cy - r), t.X(cx + r), t.Y(cy + r));
                break;
            }
            case OutlineEntity::Kind::Line:
                canvas.MoveTo(t.X(x0 + e.line.from.x), t.Y(y0 - e.line.from.y));
                canvas.LineTo(t.X(x0 + e.line.to.x), t.Y(y0 - e.line.to.y));
                break;
        }
    }
}

void DrawOutlineFile(const std::filesystem::path& file, Canvas& canvas, const DeviceTransform& t, double x0,
                     double y0) {
    DrawOutline(ReadOutlineFile(file), canvas, t, x0, y0);
}

void DrawRegistrationMark(Canvas& canvas, const DeviceTransform& t, double markX, double markY, double offsetX,
                          double offsetY) {
    // A circle of radius 2.5 mm, with arms running from 4.5 mm before the mark to 12.5 mm past it.
    canvas.Ellipse(t.X(markX - 2.5), t.Y(markY - 2.5), t.X(markX + 2.5), t.Y(markY + 2.5));
    canvas.MoveTo(t.X(markX - 4.5), t.Y(markY));
    canvas.LineTo(t.X(markX + 12.5), t.Y(markY));
    canvas.MoveTo(t.X(markX), t.Y(markY - 4.5));
    canvas.LineTo(t.X(markX), t.Y(markY + 12.5));

    // Below the vertical arm, centred on it: the slab x of the mark.
    const std::string labelX = FormatLocaleReal(offsetX + markX);
    // Worked in unrounded device pixels, so half the text width can be subtracted before a single
    // rounding.
    const double centre = markX * t.pixelsPerMM * t.scaleX - canvas.TextWidth(labelX) / 2.0;
    canvas.TextOut(DevicePixels(centre), t.Y(markY + 13.5), labelX);
    // Above the horizontal arm, right of the circle: the slab y of the mark.
    const std::string labelY = FormatLocaleReal(offsetY + markY);
    // The text height is in pixels and comes off the arm's device y, so the label's bottom sits on
    // the arm.
    canvas.TextOut(t.X(markX + 4.5), t.Y(markY) - canvas.TextHeight(labelY), labelY);
}

namespace {

// A text of the sheets (Windows-1252) from the language file, or `english`
// when the file lacks it.
std::string SheetText(const TGestMessaggi& messages, const char* key, const char* english) {
    // A missing key falls back to the English text.
    return messages.Find(key).value_or(english);
}

}  // namespace

TemplatePaging PlanPrintList(const TemplateInput& input, const PrintJob& paper, const SheetChoice& choice,
                             size_t limit) {
    // The sheet in the template's millimetres: the calibration factors
    // stretch the drawing, so a factor above 1 leaves less of the template
    // on the paper, and nothing may run past its edge.
    auto fit = [](double mm, double factor) { return factor > 0 ? mm / factor : mm; };
    // For example, 200 mm of paper at a factor of 1.02 gives about 196.08 template mm. A factor of
    // zero or less leaves the width unscaled.
    const double pw = fit(paper.PrintableWidthMM(), input.scale.x), ph = fit(paper.PrintableHeightMM(), input.scale.y);
    // Bands step down the page by its height: a page without a printable
    // width or height would never finish the slab.
    if (!(pw >= 1) || !(ph > kBandTopMM))
        throw IoError(OperatorText("AreaStampaKO", "The printer has no printable area (%1 x %2 mm): nothing was printed.",
                                   {Utf8Text(FormatFixed(pw, 0)), Utf8Text(FormatFixed(ph, 0))}));
    // At most half the sheet width, rounded down: 196.08 mm allows 98 mm, unless kMaxOverlapMM is
    // smaller.
    const double most = std::min(kMaxOverlapMM, std::floor(pw / 2));
    if (!(choice.overlap >= 0) || !(choice.overlap <= most))
        throw IoError(OperatorText("SovrapposizioneKO", "The overlap of the sheets must be from 0 to %1 mm.",
                                   {Utf8Text(FormatFixed(most, 0))}));
    PagingInput in;
    in.sheetWidth = pw, in.sheetHeight = ph, in.overlap = choice.overlap;
    // The template's origin in slab mm, as records.h defines it: a side margin of 30 gives 20.
    in.originX = input.slab.iBLat - kTemplateOffsetX;
    in.originY = input.slab.iBSup - kTemplateOffsetY;
    for (const TRecStampa& e : input.lists.lstStampa)
        if (!e.sFileSagoma.empty()) in.pieces.push_back({in.originX + e.dX, in.originY + e.dY, e.dLarghezza, e.dAltezza});
    return PageTemplate(in, limit);
}

void DrawRuler(Canvas& canvas, const DeviceTransform& t, const PrintedSheet::Box& box, const std::string& caption) {
    // The scale starts 1 mm inside the box and stands on its bottom edge.
    const double x0 = box.x + 1, base = box.y + box.height;
    // Each stroke is a line of its own, drawn as a polyline of two points.
    auto stroke = [&](double x1, double y1, double x2, double y2) {
        canvas.Polyline({{t.X(x1), t.Y(y1)}, {t.X(x2), t.Y(y2)}});
    };
    stroke(x0, base, x0 + kRulerLengthMM, base);
    for (int mm = 0; mm <= static_cast<int>(kRulerLengthMM); ++mm) {
        // The tick is 4 mm long every 10 mm (including mm 0), 3 mm long every 5 mm, and 1.5 mm
        // otherwise.
        const double length = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 3 : 1.5;
        stroke(x0 + mm, base, x0 + mm, base - length);
    }
    // The caption goes at the box's top, 6 mm right of the scale's start.
    canvas.TextOut(t.X(x0 + 6), t.Y(box.y), caption);
}

void DrawTrimLine(Canvas& canvas, const DeviceTransform& t, double x, double height) {
    constexpr double dash = 3, gap = 2;
    // Dashes are 3 mm long with 2 mm gaps, and the last dash is cut at the height. A height of 12
    // gives dashes at 0–3, 5–8 and 10–12.
    for (double y = 0; y < height; y += dash + gap)
        canvas.Polyline({{t.X(x), t.Y(y)}, {t.X(x), t.Y(std::min(y + dash, height))}});
}

void RenderPrintList(const TGestMessaggi& messages, const TemplateInput& input,
                     const std::filesystem::path& programDirectory, PrintJob& job,
                     const std::function<void(const Utf8Text&)>& warn, SheetObserver* observer,
                     const SheetChoice& choice) {
    const auto& list = input.lists.lstStampa;
    job.BeginDocument();
    try {
        const DeviceTransform t = DeviceTransform::Printer(input.scale, job.PixelsPerMM());
        const TemplatePaging paging = PlanPrintList(input, job, choice);
        // This must use the same filter as PlanPrintList, because the planner's piece indices are
        // mapped back to list entries through it.
        std::vector<size_t> entry;  // the list entry of each piece planned
        for (size_t k = 0; k < list.size(); ++k)
            if (!list[k].sFileSagoma.empty()) entry.push_back(k);
        int missing = 0;
        const std::vector<PrintedSheet> sheets = ChosenSheets(paging.sheets, choice.only, &missing);
        // A request for a sheet that does not exist stops the job before anything is drawn, and
        // the job is aborted.
        if (missing)
            throw IoError(OperatorText("FoglioInesistente", "The template has %1 sheets: there is no sheet %2. Nothing was printed.",
                                       {Utf8Text::Number(paging.sheets.size()), Utf8Text::Number(missing)}));
        for (size_t k : paging.leftOut) {
            const TRecStampa& e = list[entry[k]];
            if (warn)
                warn("The character " + DisplayName(OutlinePath(programDirectory, e.sFileSagoma)) + " is " +
                     Utf8Text(FormatFixed(e.dAltezza, 1)) + " mm tall and cannot fit the printable height of " +
                     Utf8Text(FormatFixed(sheets.empty() ? job.PrintableHeightMM() : sheets.front().height, 0)) +
                     " mm: it was left out.");
        }
        const std::string ruler = SheetText(messages, "RighelloFoglio", "50 mm = 1:1");
        OutlineCache outlines(programDirectory);
        for (size_t i = 0; i < sheets.size(); ++i) {
            const PrintedSheet& sheet = sheets[i];
            // The document's first page is already open, so only later sheets start a new page.
            if (i > 0) job.NewPage();
            DrawRegistrationMark(job, t, sheet.markX, sheet.markY, sheet.slabX, sheet.slabY);
            for (size_t p = 0; p < sheet.pieces.size(); ++p) {
                const PrintedSheet::Box& b = sheet.pieces[p];
                // b.y + b.height is the box's bottom edge, which is where the outline's origin
                // lies.
                DrawOutline(outlines.Get(list[entry[sheet.pieceIndex[p]]].sFileSagoma), job, t, b.x, b.y + b.height);
            }
            if (sheet.trimX) DrawTrimLine(job, t, *sheet.trimX, sheet.height);
            DrawRuler(job, t, sheet.ruler, ruler);
            // The observer sees each sheet after it is drawn, and then the job once all sheets are
            // done.
            if (observer) observer->SheetDone(job, t, sheet);
        }
        if (observer) observer->JobDone(job, t);
    } catch (...) {
        // The job is aborted and the exception passes on; EndDocument runs only after every sheet
        // is drawn.
        job.Abort();
        throw;
    }
    job.EndDocument();
}

void RenderPairView(const PrintLists& lists, const std::filesystem::path& programDirectory, Canvas& canvas) {
    const DeviceTransform t = DeviceTransform::Screen(canvas.PixelsPerMM());
    for (size_t i = 0; i < 2 && i < lists.lstStampa.size(); ++i) {
        const TRecStampa& e = lists.lstStampa[i];
        // Each character is drawn 10 mm in from the canvas corner, with its origin at the bottom
        // of its placed box.
        DrawOutline(ReadCharacterOutline(programDirectory, e.sFileSagoma), canvas, t, e.dX + 10,
                    e.dY + 10 + e.dAltezza);
    }
}

}  // namespace vorna
