#include "slablimits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "canvas.h"
#include "datamodule.h"
#include "files.h"
#include "layout.h"
#include "numbers.h"
#include "render.h"
#include "text.h"

namespace vorna {

namespace {

bool BoundLength(int32_t& value) {
    const int32_t bounded = std::clamp<int32_t>(value, 0, kMaxLengthMM);
    const bool changed = bounded != value;
    value = bounded;
    return changed;
}

// A length kept as the text of its edit: only a number out of bounds changes.
bool BoundLengthText(std::string& text) {
    int32_t value;
    if (!ParseInt(text, value)) return false;
    if (!BoundLength(value)) return false;
    text = std::to_string(value);
    return true;
}

bool BoundText(std::string& text) {
    if (text.size() <= kMaxTextLength) return false;
    text.resize(kMaxTextLength);
    return true;
}

// A print job that only counts its sheets.
class SheetCounter : public BlankPrintJob {
public:
    struct Enough {};

    SheetCounter(const PrintJob& paper, int limit) : paper_(paper), limit_(limit) {}
    int Sheets() const { return sheets_; }

    void BeginDocument() override { sheets_ = 1; }
    void NewPage() override {
        if (++sheets_ > limit_) throw Enough{};
    }
    int PrintableWidthMM() const override { return paper_.PrintableWidthMM(); }
    int PrintableHeightMM() const override { return paper_.PrintableHeightMM(); }
    double PixelsPerInchX() const override { return paper_.PixelsPerInchX(); }

private:
    const PrintJob& paper_;
    int limit_;
    int sheets_ = 0;
};

}  // namespace

bool BoundLayout(Layout& layout) {
    bool changed = false;
    for (int32_t* v : {&layout.iAltezza, &layout.iLarghezza, &layout.iBSup, &layout.iBInf, &layout.iBLat,
                       &layout.iLargDate})
        changed |= BoundLength(*v);
    for (LayoutLine& line : layout.lines) {
        changed |= BoundLength(line.spacing);
        changed |= BoundLength(line.prefixGap);
        changed |= BoundLengthText(line.lineSpacing);
        changed |= BoundText(line.text);
        changed |= BoundText(line.prefix);
    }
    changed |= BoundLength(layout.dates.spacing);
    changed |= BoundLengthText(layout.dates.lineSpacing);
    changed |= BoundText(layout.dates.birth);
    changed |= BoundText(layout.dates.death);
    changed |= BoundLengthText(layout.halfLineGap);
    return changed;
}

int CountPrintSheets(TdmVorna& dm, const PrintJob& paper, int limit, SheetObserver* observer) {
    // The print job consumes the list and sets the printer's resolution:
    // both are put back, whatever happens.
    struct Keep {
        TdmVorna& dm;
        std::vector<TRecStampa> list = dm.lstStampa;
        double pixels = dm.dPixMMStampante;
        ~Keep() {
            dm.lstStampa = std::move(list);
            dm.dPixMMStampante = pixels;
        }
    } keep{dm};
    SheetCounter counter(paper, limit);
    try {
        RenderPrintList(dm, counter, {}, observer);
    } catch (const SheetCounter::Enough&) {
    }
    return counter.Sheets();
}

void CheckPrintSheets(TdmVorna& dm, const PrintJob& paper) {
    if (CountPrintSheets(dm, paper) > kMaxPrintSheets) throw IoError(Cp1252ToUtf8(dm.Lookup("FogliKO")));
}

}  // namespace vorna
