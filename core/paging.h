// How a placing template is laid over sheets of paper: which sheets are
// printed, where each one lies on the slab, which pieces it carries and
// where its registration mark, its trim line and its ruler go. The print
// job, the sheet count and the assembly map only draw what this gives.
//
// The sheets stand in bands down the slab. A band starts just above its
// highest piece and holds every piece that fits its height whole; pieces
// are never cut by a band's bottom edge. Across, the sheets of every band
// stand on one grid of columns, a sheet width apart less the overlap,
// reaching left and right as far as the pieces do (also beyond the slab's
// edges): a piece is drawn whole on every sheet it touches, and a sheet
// that touches no piece is not printed. The printed sheets are numbered
// 1, 2, ... band by band, left to right.
//
// Every printed sheet carries a registration mark near its top-left corner,
// labelled with the slab coordinates of its centre, so that each sheet can
// be placed on the slab by itself and any two sheets against each other.
// With an overlap, a sheet whose left neighbour in the band is printed
// repeats the neighbour's last `overlap` millimetres and carries a dashed
// trim line where the neighbour's edge lies: the neighbour is laid over it
// up to that line, and the strip between is the glue strip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorna {

// A sheet of a placing template, in millimetres, y downward.
struct PrintedSheet {
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };
    int page = 0;     // 1-based, in the order the sheets are printed
    int band = 0;     // 1-based, top to bottom
    int column = 0;   // 1-based among the band's printed sheets, left to right
    int gridColumn = 0;  // the column of the grid (0 starts at the origin; may be negative)
    // The slab coordinates of the sheet's top-left corner (of its printable
    // area), and its size.
    double slabX = 0, slabY = 0;
    double width = 0, height = 0;
    // The registration mark's centre, in sheet mm; its numbers are the
    // slab coordinates slabX + markX and slabY + markY.
    double markX = 0, markY = 0;
    // The boxes of the pieces drawn on the sheet, in sheet mm, and the
    // position of each in the list of pieces planned.
    std::vector<Box> pieces;
    std::vector<size_t> pieceIndex;
    // The dashed trim line's distance from the sheet's left edge; none
    // without an overlap or a printed left neighbour.
    std::optional<double> trimX;
    // Where the 1:1 ruler goes (its scale and its caption), in sheet mm.
    Box ruler;
};

// Which sheets of a template are printed, and how they overlap.
struct SheetChoice {
    // The strip two neighbouring sheets of a band repeat, in mm.
    double overlap = 0;
    // The numbers of the sheets to print, as in the whole template, in
    // increasing order; empty for every sheet.
    std::vector<int> only;
};

// The widest overlap there is (a sheet narrower than twice it allows half
// its width at most).
constexpr double kMaxOverlapMM = 50;

struct PagingInput {
    // The pieces' boxes on the slab (mm, top-left corner, y downward).
    std::vector<PrintedSheet::Box> pieces;
    // The printable area of a sheet (mm).
    double sheetWidth = 0, sheetHeight = 0;
    double overlap = 0;
    // The slab point where the grid's column 0 and the first band start
    // when the pieces allow it.
    double originX = 0, originY = 0;
};

struct TemplatePaging {
    std::vector<PrintedSheet> sheets;
    // The positions of the pieces taller than a band can hold: on no sheet.
    std::vector<size_t> leftOut;
    // Planning stopped past the limit asked: `sheets` holds limit + 1.
    bool cut = false;
};

// The room above a band's highest piece, and the registration mark's
// centre from the sheet's corner.
constexpr double kBandTopMM = 5;
constexpr double kMarkInsetMM = 5;
// The ruler: its length and the box it takes with its caption.
constexpr double kRulerLengthMM = 50;
constexpr double kRulerBoxWidthMM = 52, kRulerBoxHeightMM = 9;

// Lays the pieces over sheets. The sheet must be at least 1 mm wide and
// taller than kBandTopMM, and the overlap from 0 to half the sheet's width
// at most (the caller checks both). Stops after `limit` + 1 sheets.
TemplatePaging PageTemplate(const PagingInput& input, size_t limit = static_cast<size_t>(-1));

// Where a box of width x height mm goes on a sheet: inside its printable
// area, 1 mm clear of every piece and of the registration mark with its
// numbers, and of `also`; the places in `preferred` first (top-left
// corners), then as low and as far right as it can. Nothing when there is
// no room.
std::optional<PrintedSheet::Box> PlaceOnSheet(const PrintedSheet& sheet, double width, double height,
                                              const std::vector<PrintedSheet::Box>& also = {},
                                              const std::vector<PrintedSheet::Box>& preferred = {});

// Reads a choice of sheets as an operator writes it: numbers and ranges
// separated by commas ("2,5-7"), blanks allowed. The numbers in increasing
// order, each once; nothing for an empty text. False when the text is not
// such a list (a number below 1, a range backwards).
bool ParseSheetList(const std::string& text, std::vector<int>& numbers);

// The sheets of `sheets` whose numbers are in `only` (all for an empty
// one); the first number that no sheet has, when there is one.
std::vector<PrintedSheet> ChosenSheets(const std::vector<PrintedSheet>& sheets, const std::vector<int>& only,
                                       int* missing = nullptr);

}  // namespace vorna
