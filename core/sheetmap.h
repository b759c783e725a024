// Sheets that say where they go: a label on every sheet of a tiled placing
// template (its band, its place in the band and its page), never over a
// piece, a registration mark or the ruler, and, when chosen, one more page
// at the end, the assembly map: the slab to scale with the sheets in place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records.h"
#include "render.h"

namespace vorna {

class TGestMessaggi;
struct ComposedSlab;

// Every sheet of the template the print list takes on the paper of `paper`
// with the overlap of `choice`, as the print job would print them. Throws
// IoError as the print job would.
std::vector<PrintedSheet> PlanPrintSheets(const TemplateInput& input, const PrintJob& paper,
                                          const SheetChoice& choice = {});

// Where a label of width x height mm goes on a sheet: inside its printable
// area, clear of every piece's box, of the registration mark with its
// numbers, of the ruler and of the trim line, as low and as far right as it
// can. Nothing when there is no room.
std::optional<PrintedSheet::Box> PlaceSheetLabel(const PrintedSheet& sheet, double width, double height);

// Labels the sheets of a print job and ends it with the assembly map.
class SheetMap : public SheetObserver {
public:
    // `plan` as PlanPrintSheets gives it (every sheet of the template),
    // `composed` the print list before the job consumed it. Every sheet is
    // labelled; `mapChosen` adds the map page (counted in the labels' pages)
    // after the last sheet, unless `wholeTemplate` is false (a reprint of
    // some sheets: labelled as in the whole template, no map).
    // `code` is the slab's code, printed beside every label and on the map.
    // The texts come from `messages`; the map draws the slab of `slab` (its
    // size, and its borders that place the pieces).
    SheetMap(const TGestMessaggi& messages, const SlabSettings& slab, std::vector<PrintedSheet> plan,
             std::vector<TRecStampa> composed, bool mapChosen = true, bool wholeTemplate = true, std::string code = {});

    void SheetDone(PrintJob& job, const DeviceTransform& t, const PrintedSheet& sheet) override;
    void JobDone(PrintJob& job, const DeviceTransform& t) override;

    // The label of a sheet, Windows-1252: the one place a sheet's label
    // text is made.
    std::string LabelText(const PrintedSheet& sheet) const;
    // The labels drawn, per printed sheet (sheet mm; nothing for a sheet without room).
    const std::vector<std::optional<PrintedSheet::Box>>& Labels() const { return labels_; }

private:
    const TGestMessaggi& messages_;
    SlabSettings slab_;
    std::vector<PrintedSheet> plan_;
    std::vector<TRecStampa> composed_;
    std::vector<std::optional<PrintedSheet::Box>> labels_;
    bool mapChosen_;
    bool wholeTemplate_;
    std::string code_;
};

// Prints the template as the operator gets it: refused (IoError,
// CheckPrintSheets) before anything is printed when its sheets cannot be;
// else the print list as RenderPrintList does with `choice`, every sheet
// labelled, and with `map` the assembly map after the last sheet when every
// sheet is printed.
// `code`, the slab's code, is printed beside every sheet's label and on the map.
void PrintTemplate(const TGestMessaggi& messages, const TemplateInput& input,
                   const std::filesystem::path& programDirectory, PrintJob& job,
                   const std::function<void(const Utf8Text&)>& warn, const SheetChoice& choice, bool map,
                   const std::string& code = {});

// Prints the placing template of a composed slab through `job`, as the
// window and the command line print it: its pieces at its settings through
// the printer's `scale`, as PrintTemplate prints them, with `code` beside
// every sheet's label and on the map.
void PrintSlabTemplate(const TGestMessaggi& messages, const ComposedSlab& slab, const PrinterScale& scale,
                       const std::filesystem::path& programDirectory, PrintJob& job,
                       const std::function<void(const Utf8Text&)>& warn, const SheetChoice& choice, bool map,
                       const std::string& code);

}  // namespace vorna
