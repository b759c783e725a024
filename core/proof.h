// The proof of a slab for the family: one A4 page with the slab drawn to a
// standard scale, its pieces as they will be placed, the slab's and the
// margins' dimensions and the workshop's heading. The page is laid out here
// in millimetres; the drawing layer paints it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace vorna {

class TdmVorna;

// The smallest scale 1:n of the series 1, 2, 5, 10, 20, 50, ... with n at
// least `ratio` (at least 1).
int StandardScale(double ratio);

// A text of the language with "%1", "%2", ... replaced by the arguments.
std::string FillIn(std::string text, const std::vector<std::string>& arguments);

// The date in the form of the language's "FormatoData" ("%d/%m/%Y": day,
// month and year with two, two and four digits).
std::string FormatDate(const TdmVorna& dm, int year, int month, int day);

// A piece as the composition placed it: slab mm.
struct ProofPiece {
    std::filesystem::path picture;
    std::string outline;  // as the print list names it
    double x = 0, top = 0, width = 0, height = 0;
};

struct ProofLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // page mm
    double width = 0.2;                      // mm
};

struct ProofText {
    enum class Align { Left, Centre, Right };
    double x = 0, y = 0;  // page mm of the anchor: the baseline's left end, centre or right end
    double points = 9;    // font size
    bool bold = false;
    Align align = Align::Left;
    bool vertical = false;  // turned a quarter to the left, to read from below
    std::string text;       // Windows-1252
};

struct ProofPage {
    double width = 297, height = 210;  // mm, A4 landscape or portrait
    int scale = 1;                     // 1:scale
    // The slab and its margin rectangle on the page, mm.
    double slabLeft = 0, slabTop = 0, slabWidth = 0, slabHeight = 0;
    double marginLeft = 0, marginTop = 0, marginWidth = 0, marginHeight = 0;
    std::vector<ProofLine> lines;  // rules, dimension and extension lines, ticks
    std::vector<ProofText> texts;
    std::vector<ProofPiece> pieces;

    // Slab mm to page mm.
    double X(double slabX) const { return slabLeft + slabX / scale; }
    double Y(double slabY) const { return slabTop + slabY / scale; }
};

// Lays out the proof of the module's slab (dimensions and margins) with the
// pieces placed by its composition and the date of the day (as FormatDate
// gives it). Landscape for a slab at least as wide as tall. Throws
// IoError with "DimGenKO" for a slab smaller than 1 mm.
ProofPage LayoutProof(const TdmVorna& dm, std::vector<ProofPiece> pieces, const std::string& date);

}  // namespace vorna
