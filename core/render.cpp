#include "render.h"

#include "datamodule.h"
#include "files.h"
#include "messages.h"
#include "numbers.h"

namespace vorna {

namespace {

// Height of the band margin: the first character of a band starts this far
// below the top edge of its page.
constexpr double kBandTop = 5;

}  // namespace

int DeviceTransform::X(double mm) const { return DevicePixels(mm * pixelsPerMM * scaleX); }
int DeviceTransform::Y(double mm) const { return DevicePixels(mm * pixelsPerMM * scaleY); }

DeviceTransform DeviceTransform::Printer(const TdmVorna& dm) { return {dm.dPixMMStampante, dm.dFattScalaX, dm.dFattScalaY}; }
DeviceTransform DeviceTransform::Screen(const TdmVorna& dm) { return {dm.dPixMMVideo, 1, 1}; }
DeviceTransform DeviceTransform::Current(const TdmVorna& dm) { return dm.bStampa ? Printer(dm) : Screen(dm); }

void DrawOutline(const Outline& outline, Canvas& canvas, const DeviceTransform& t, double x0, double y0) {
    for (const OutlineEntity& e : outline.entities) {
        switch (e.kind) {
            case OutlineEntity::Kind::Polyline: {
                const auto& v = e.polyline.vertices;
                for (size_t i = 1; i < v.size(); ++i) {
                    canvas.MoveTo(t.X(x0 + v[i - 1].x), t.Y(y0 - v[i - 1].y));
                    canvas.LineTo(t.X(x0 + v[i].x), t.Y(y0 - v[i].y));
                }
                break;
            }
            case OutlineEntity::Kind::Circle: {
                const double cx = x0 + e.circle.centre.x, cy = y0 - e.circle.centre.y, r = e.circle.radius;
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
    canvas.Ellipse(t.X(markX - 2.5), t.Y(markY - 2.5), t.X(markX + 2.5), t.Y(markY + 2.5));
    canvas.MoveTo(t.X(markX - 4.5), t.Y(markY));
    canvas.LineTo(t.X(markX + 12.5), t.Y(markY));
    canvas.MoveTo(t.X(markX), t.Y(markY - 4.5));
    canvas.LineTo(t.X(markX), t.Y(markY + 12.5));

    // Below the vertical arm, centred on it: the slab x of the mark.
    const std::string labelX = FormatLocaleReal(offsetX + markX);
    const double centre = markX * t.pixelsPerMM * t.scaleX - canvas.TextWidth(labelX) / 2.0;
    canvas.TextOut(DevicePixels(centre), t.Y(markY + 13.5), labelX);
    // Above the horizontal arm, right of the circle: the slab y of the mark.
    const std::string labelY = FormatLocaleReal(offsetY + markY);
    canvas.TextOut(t.X(markX + 4.5), t.Y(markY) - canvas.TextHeight(labelY), labelY);
}

void RenderPrintList(TdmVorna& dm, PrintJob& job, const std::function<void(const std::string&)>& warn,
                     SheetObserver* observer) {
    auto& list = dm.lstStampa;
    auto pending = [](const TRecStampa& e) { return !e.sFileSagoma.empty(); };

    job.BeginDocument();
    try {
        dm.SetPixMMStampante(job.PixelsPerInchX() / 25.4);
        const DeviceTransform t = DeviceTransform::Printer(dm);
        const double pw = job.PrintableWidthMM(), ph = job.PrintableHeightMM();
        // Bands step across and down the page by its size: a page without a
        // printable width or height would never finish the slab.
        if (!(pw >= 1) || !(ph > kBandTop))
            throw IoError(OperatorText("AreaStampaKO", "The printer has no printable area (%1 x %2 mm): nothing was printed.",
                                       {FormatFixed(pw, 0), FormatFixed(ph, 0)}));
        const double offX = dm.iBLat - kTemplateOffsetX;
        double offY = dm.iBSup - kTemplateOffsetY;
        bool firstPage = true;
        OutlineCache outlines;
        PrintedSheet sheet;  // the one being printed
        auto sheetDone = [&] {
            if (observer) observer->SheetDone(job, t, sheet);
        };

        for (;;) {
            // A band is placed by its highest pending piece, wherever the
            // list has it: a row's shorter prefix pieces come before its text
            // pieces but stand lower on the same baseline.
            size_t r = list.size();
            for (size_t k = 0; k < list.size(); ++k)
                if (pending(list[k]) && (r == list.size() || list[k].dY < list[r].dY)) r = k;
            if (r == list.size()) break;

            // Whole on the sheet as it stands: neither above its top edge nor
            // reaching its printable height.
            auto fits = [&](const TRecStampa& e) { return e.dY >= 0 && e.dY + e.dAltezza < ph; };
            // A character taller than a band can hold would never fit: leave it out.
            if (!fits(list[r]) && kBandTop + list[r].dAltezza >= ph) {
                if (warn)
                    warn("The character " + DisplayName(OutlinePath(dm, list[r].sFileSagoma)) + " is " +
                         FormatFixed(list[r].dAltezza, 1) + " mm tall and cannot fit the printable height of " +
                         FormatFixed(ph, 0) + " mm: it was left out.");
                list[r].sFileSagoma.clear();
                continue;
            }
            // Move the band until its highest piece fits the sheet: up a page
            // at a time while it lies beyond the sheet, then to the band's top
            // margin (down to it when the piece would start above the sheet).
            // Every other pending piece is as low or lower.
            while (!fits(list[r])) {
                const double shift = list[r].dY < ph ? list[r].dY - kBandTop : ph - kBandTop;
                for (TRecStampa& e : list)
                    if (pending(e)) e.dY -= shift;
                offY += shift;
            }

            if (!firstPage) {
                sheetDone();
                job.NewPage();
            }
            firstPage = false;
            DrawRegistrationMark(job, t, 5, 5, offX, offY);
            sheet = {sheet.page + 1, sheet.band + 1, 1, offX, offY, pw, ph, true, {}};

            for (;;) {  // the pages of the band, left to right
                bool handled = false;
                for (TRecStampa& e : list) {
                    if (!pending(e) || e.dY + e.dAltezza >= ph) continue;
                    handled = true;
                    if (e.dX < pw) {
                        DrawOutline(outlines.Get(dm, e.sFileSagoma), job, t, e.dX, e.dY + e.dAltezza);
                        sheet.pieces.push_back({e.dX, e.dY, e.dLarghezza, e.dAltezza});
                    }
                    if (e.dX + e.dLarghezza < pw)
                        e.sFileSagoma.clear();
                    else
                        e.dX -= pw;  // it goes on on the page to the right
                }
                bool more = false;
                for (const TRecStampa& e : list) more = more || (pending(e) && e.dY + e.dAltezza < ph);
                if (!handled || !more) break;
                sheetDone();
                job.NewPage();
                sheet = {sheet.page + 1, sheet.band, sheet.column + 1, sheet.slabX + pw, offY, pw, ph, false, {}};
            }
        }
        if (sheet.page > 0) sheetDone();
        if (observer) observer->JobDone(job, t);
    } catch (...) {
        job.Abort();
        throw;
    }
    job.EndDocument();
}

void RenderPairView(TdmVorna& dm, Canvas& canvas) {
    dm.SetPixMMVideo(canvas.PixelsPerInchX() / 25.4);
    const DeviceTransform t = DeviceTransform::Screen(dm);
    for (size_t i = 0; i < 2 && i < dm.lstStampa.size(); ++i) {
        const TRecStampa& e = dm.lstStampa[i];
        DrawOutline(ReadCharacterOutline(dm, e.sFileSagoma), canvas, t, e.dX + 10, e.dY + 10 + e.dAltezza);
    }
}

}  // namespace vorna
