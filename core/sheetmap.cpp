/*
 * Labels each sheet of a tiled placing template and, when chosen, adds a final assembly-map page.
 * PrintTemplate first checks that the sheets can be printed, then plans every sheet and builds a
 * SheetMap from that plan and a copy of the print list. RenderPrintList then calls SheetDone after
 * each sheet and JobDone after the last one. SheetDone measures the label, places it with
 * PlaceSheetLabel and records the result in labels_. JobDone draws the slab at a reduced scale
 * using the same plan, so labels and map agree.
 */
#include "sheetmap.h"

#include <algorithm>
#include <string>

#include "compose.h"
#include "messages.h"
#include "printlists.h"
#include "proof.h"
#include "slablimits.h"

namespace vorna {

std::vector<PrintedSheet> PlanPrintSheets(const TemplateInput& input, const PrintJob& paper,
                                          const SheetChoice& choice) {
    // Only the sheets are kept; no limit is passed, so PlanPrintList plans the whole template.
    return PlanPrintList(input, paper, choice).sheets;
}

std::optional<PrintedSheet::Box> PlaceSheetLabel(const PrintedSheet& sheet, double width, double height) {
    std::vector<PrintedSheet::Box> also = {sheet.ruler};
    // The trim line counts as a 1 mm wide strip centred on trimX over the full sheet height, so a
    // label never touches it.
    if (sheet.trimX) also.push_back({*sheet.trimX - 0.5, 0, 1, sheet.height});
    return PlaceOnSheet(sheet, width, height, also);
}

SheetMap::SheetMap(const TGestMessaggi& messages, const SlabSettings& slab, std::vector<PrintedSheet> plan,
                   std::vector<TRecStampa> composed, bool mapChosen, bool wholeTemplate, std::string code)
    : messages_(messages),
      slab_(slab),
      plan_(std::move(plan)),
      composed_(std::move(composed)),
      mapChosen_(mapChosen),
      wholeTemplate_(wholeTemplate),
      code_(std::move(code)) {}

std::string SheetMap::LabelText(const PrintedSheet& sheet) const {
    // Columns are counted over the whole plan, not just the sheets being printed, so a reprinted
    // sheet carries the same numbers it has in the whole template.
    const auto columns = std::count_if(plan_.begin(), plan_.end(), [&](const PrintedSheet& s) { return s.band == sheet.band; });
    // The page total counts the map page when one is chosen: 6 sheets with the map read "of 7".
    const std::string label = FillIn(messages_.Lookup("EtichettaFoglio"),
                                     {std::to_string(sheet.band), std::to_string(sheet.column), std::to_string(columns),
                                      std::to_string(sheet.page), std::to_string(plan_.size() + (mapChosen_ ? 1 : 0))});
    // The slab's code: a sheet of another slab, or of the slab before a change, is seen at once.
    return code_.empty() ? label : label + "  " + code_;
}

void SheetMap::SheetDone(PrintJob& job, const DeviceTransform& t, const PrintedSheet& sheet) {
    const std::string text = LabelText(sheet);
    // Device pixels are divided by the same factors DeviceTransform multiplies by, giving sheet
    // mm: 300 px at 11.81 px/mm with scaleX 1 is about 25.4 mm.
    const double width = job.TextWidth(text) / (t.pixelsPerMM * t.scaleX);
    const double height = job.TextHeight(text) / (t.pixelsPerMM * t.scaleY);
    const std::optional<PrintedSheet::Box> place = PlaceSheetLabel(sheet, width, height);
    if (place) job.TextOut(t.X(place->x), t.Y(place->y), text);
    // An empty entry is pushed even when there is no room, so labels_ keeps one entry per printed
    // sheet, in print order.
    labels_.push_back(place);
}

void SheetMap::JobDone(PrintJob& job, const DeviceTransform& t) {
    if (plan_.empty() || !mapChosen_ || !wholeTemplate_) return;  // nothing to assemble, no map, or a reprint
    job.NewPage();
    const double pageW = job.PrintableWidthMM(), pageH = job.PrintableHeightMM();
    const double W = slab_.iLarghezza, H = slab_.iAltezza;
    // The extent starts as the slab rectangle and grows to take in sheets that reach past it,
    // including negative sheet offsets.
    double minX = 0, minY = 0, maxX = W, maxY = H;
    for (const PrintedSheet& s : plan_) {
        minX = std::min(minX, s.slabX), minY = std::min(minY, s.slabY);
        maxX = std::max(maxX, s.slabX + s.width), maxY = std::max(maxY, s.slabY + s.height);
    }
    // Margins are 10 mm at the sides and bottom; the 24 mm top leaves room for the title, legend
    // and code lines at 8, 13 and 18 mm.
    const double left = 10, top = 24, roomW = pageW - 20, roomH = pageH - top - 10;
    // The larger ratio is the reduction both directions need: an extent of 1200 x 800 mm in 190 x
    // 263 mm of room asks for 6.3, which StandardScale turns into the divisor n.
    const int n = StandardScale(std::max((maxX - minX) / roomW, (maxY - minY) / roomH));
    // ox centres the extent in the room and shifts by minX so the leftmost sheet lands on the
    // centred box's edge; oy puts minY at the top.
    const double ox = left + (roomW - (maxX - minX) / n) / 2 - minX / n, oy = top - minY / n;
    auto X = [&](double slabX) { return t.X(ox + slabX / n); };
    auto Y = [&](double slabY) { return t.Y(oy + slabY / n); };
    auto pen = [&](Rgb colour, double mm) { job.SetPen(colour, static_cast<int>(mm * t.pixelsPerMM + 0.5), true); };

    job.TextOut(t.X(10), t.Y(8),
                FillIn(messages_.Lookup("MappaTitolo"), {std::to_string(slab_.iLarghezza), std::to_string(slab_.iAltezza),
                                                   std::to_string(plan_.size()), std::to_string(n)}));
    job.TextOut(t.X(10), t.Y(13), messages_.Lookup("MappaLegenda"));
    if (!code_.empty()) job.TextOut(t.X(10), t.Y(18), FillIn(messages_.Lookup("CodiceLastra"), {code_}));

    // The pieces' boxes, then the slab, then the sheets over them.
    pen({150, 150, 150}, 0.1);
    job.SetBrush({205, 205, 205}, true);
    // Shifts each print record from the print list's coordinates into the slab's, by the side and
    // top borders less the template offsets.
    const double offX = slab_.iBLat - kTemplateOffsetX, offY = slab_.iBSup - kTemplateOffsetY;
    for (const TRecStampa& e : composed_)
        job.Rectangle(X(e.dX + offX), Y(e.dY + offY), X(e.dX + offX + e.dLarghezza), Y(e.dY + offY + e.dAltezza));
    job.SetBrush({255, 255, 255}, false);
    pen({0, 0, 0}, 0.5);
    job.Rectangle(X(0), Y(0), X(W), Y(H));
    pen({0, 70, 160}, 0.25);
    for (const PrintedSheet& s : plan_) job.Rectangle(X(s.slabX), Y(s.slabY), X(s.slabX + s.width), Y(s.slabY + s.height));
    for (const PrintedSheet& s : plan_) {
        const std::string number = std::to_string(s.page);
        const int cx = X(s.slabX + s.width / 2), cy = Y(s.slabY + s.height / 2);
        // The page number is centred on the sheet's centre using its extent in device pixels.
        job.TextOut(cx - job.TextWidth(number) / 2, cy - job.TextHeight(number) / 2, number);
    }
    // The registration marks, at least big enough to see.
    pen({0, 0, 0}, 0.2);
    for (const PrintedSheet& s : plan_) {
        const double cx = ox + (s.slabX + s.markX) / n, cy = oy + (s.slabY + s.markY) / n;
        // The mark radius is 2.5 mm reduced by n but never less than 1.2 mm; the arms reach 1.5 mm
        // past the circle, so at n = 10 the radius is 1.2 mm and each arm 2.7 mm.
        const double r = std::max(2.5 / n, 1.2), arm = r + 1.5;
        job.Ellipse(t.X(cx - r), t.Y(cy - r), t.X(cx + r), t.Y(cy + r));
        job.MoveTo(t.X(cx - arm), t.Y(cy));
        job.LineTo(t.X(cx + arm), t.Y(cy));
        job.MoveTo(t.X(cx), t.Y(cy - arm));
        job.LineTo(t.X(cx), t.Y(cy + arm));
    }
}

void PrintTemplate(const TGestMessaggi& messages, const TemplateInput& input,
                   const std::filesystem::path& programDirectory, PrintJob& job,
                   const std::function<void(const Utf8Text&)>& warn, const SheetChoice& choice, bool map,
                   const std::string& code) {
    // Checking first means a refused job leaves no pages behind.
    CheckPrintSheets(messages, input, job, choice);  // before anything is printed
    // The map is drawn only when no sheet subset was chosen. The print list is copied here because
    // the header says RenderPrintList's job consumes the list.
    SheetMap labels(messages, input.slab, PlanPrintSheets(input, job, choice), input.lists.lstStampa, map,
                    choice.only.empty(), code);
    RenderPrintList(messages, input, programDirectory, job, warn, &labels, choice);
}

void PrintSlabTemplate(const TGestMessaggi& messages, const ComposedSlab& slab, const PrinterScale& scale,
                       const std::filesystem::path& programDirectory, PrintJob& job,
                       const std::function<void(const Utf8Text&)>& warn, const SheetChoice& choice, bool map,
                       const std::string& code) {
    PrintLists lists;
    lists.lstStampa = slab.PrintList();  // the job works through its own copy of the pieces
    PrintTemplate(messages, TemplateInput{slab.settings, lists, scale}, programDirectory, job, warn, choice, map, code);
}

}  // namespace vorna
