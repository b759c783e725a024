/*
 * Keeps a layout's values and a print job's sheet count within the limits of slablimits.h.
 * BoundLayout clamps every length and row-spacing text and cuts every text, in the lines, the main
 * date block and each extra one. CountPrintSheets plans the print list to count its sheets, and
 * CheckPrintSheets throws the "FogliKO" message when that count passes kMaxPrintSheets.
 */
#include "slablimits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "canvas.h"
#include "files.h"
#include "layout.h"
#include "messages.h"
#include "numbers.h"
#include "render.h"
#include "text.h"

namespace vorna {

namespace {

// For example, -5 becomes 0 and 120000 becomes 99999, both returning true.
bool BoundLength(int32_t& value) {
    const int32_t bounded = std::clamp<int32_t>(value, 0, kMaxLengthMM);
    const bool changed = bounded != value;
    value = bounded;
    return changed;
}

// A length kept as the text of its edit: only a number out of bounds changes.
bool BoundLengthText(std::string& text) {
    int32_t value;
    // A text that is no number is left as typed.
    if (!ParseInt(text, value)) return false;
    if (!BoundLength(value)) return false;
    // Rewritten only when out of bounds, so "007" keeps its own spelling.
    text = std::to_string(value);
    return true;
}

bool BoundText(std::string& text) {
    if (text.size() <= kMaxTextLength) return false;
    text.resize(kMaxTextLength);
    return true;
}

}  // namespace

bool BoundLayout(Layout& layout) {
    bool changed = false;
    // `changed |=` never short-circuits, so every field is bounded even after an earlier change.
    for (int32_t* v : {&layout.iAltezza, &layout.iLarghezza, &layout.iBSup, &layout.iBInf, &layout.iBLat,
                       &layout.iLargDate})
        changed |= BoundLength(*v);
    for (InscriptionRow& line : layout.lines) {
        changed |= BoundLength(line.spacing);
        changed |= BoundLength(line.prefixGap);
        changed |= BoundLengthText(line.lineSpacing);
        changed |= BoundText(line.text);
        changed |= BoundText(line.prefix);
    }
    std::vector<LayoutDates*> dates{&layout.dates};
    for (LayoutDates& more : layout.moreDates) dates.push_back(&more);
    for (LayoutDates* d : dates) {
        changed |= BoundLength(d->spacing);
        changed |= BoundLengthText(d->lineSpacing);
        changed |= BoundText(d->birth);
        changed |= BoundText(d->death);
    }
    changed |= BoundLengthText(layout.halfLineGap);
    return changed;
}

int CountPrintSheets(const TemplateInput& input, const PrintJob& paper, int limit, const SheetChoice& choice) {
    if (choice.only.empty()) {
        // A negative limit is passed to the planner as 0.
        const TemplatePaging paging = PlanPrintList(input, paper, choice, static_cast<size_t>(std::max(limit, 0)));
        return static_cast<int>(paging.sheets.size());
    }
    // The chosen sheets are numbered as in the whole template.
    const TemplatePaging paging = PlanPrintList(input, paper, choice);
    // With limit 2000 and 2500 chosen sheets this gives 2001.
    return std::min(limit + 1, static_cast<int>(ChosenSheets(paging.sheets, choice.only).size()));
}

void CheckPrintSheets(const TGestMessaggi& messages, const TemplateInput& input, const PrintJob& paper,
                      const SheetChoice& choice) {
    // The limit is kMaxPrintSheets itself, so the count exceeds it only when it comes back as
    // limit + 1.
    if (CountPrintSheets(input, paper, kMaxPrintSheets, choice) > kMaxPrintSheets)
        throw IoError(Cp1252ToUtf8(messages.Lookup("FogliKO")));
}

}  // namespace vorna
