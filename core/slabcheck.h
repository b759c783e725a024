// Whether a slab can be made before anything is printed: every piece the
// composition would place is known (advance, picture, outline at its
// height), and the stock holds the pieces the slab takes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "outline.h"
#include "catalogue.h"
#include "dates.h"
#include "layout.h"
#include "stock.h"
#include "stockbook.h"

namespace vorna {

class TGestMessaggi;
class VornaConfig;
struct ComposedSlab;
struct PrintLists;

// Line and prefix texts in capitals, as the editor holds them.
void UpperCaseTexts(Layout& layout);

// One run of pieces the composition places: the characters in order, of one
// typeface, style and height.
struct SlabRun {
    SlabPlace place;
    int32_t font = 0;
    int32_t style = 0;
    int32_t height = 0;
    std::string characters;
};

// The runs of the print records (lstRighe, lstDate, filled from a layout of
// `layoutType`): every line text and prefix that is not empty, and the
// characters of the date block as the composition places them (symbols,
// day, hyphens, month, year, and the separator of layout 3).
std::vector<SlabRun> SlabRuns(const PrintLists& lists, int32_t layoutType);

// Whether files of the style folders exist, and whether an outline file is
// damaged, each asked once. The folders do not change while a slab is typed;
// a fresh cache sees them anew.
class PieceFiles {
public:
    // The files of the program directory `programDir`.
    explicit PieceFiles(const std::filesystem::path& programDir) : programDir_(programDir), outlines_(programDir) {}
    const std::filesystem::path& ProgramDirectory() const { return programDir_; }
    bool Exists(const std::string& relativeCp1252);
    // An outline file that exists but cannot be used (ReadOutlineFile refuses
    // it: unreadable, oversized, or a coordinate that is no sane number).
    bool Damaged(const std::string& relativeCp1252);
    // The outlines read to tell whether they were damaged, for the drawing
    // that follows the check: each file is read once.
    OutlineCache& Outlines() { return outlines_; }

private:
    // The file in the program directory, located once.
    const std::filesystem::path& Located(const std::string& relativeCp1252);

    std::filesystem::path programDir_;
    std::map<std::string, std::filesystem::path> located_;
    std::map<std::string, std::filesystem::path> folders_;
    std::map<std::string, bool> known_;
    std::map<std::string, bool> damaged_;
    OutlineCache outlines_;
};

enum class PieceFault {
    NoAdvance,  // the advance tables have no width for it
    NoPicture,  // no picture in the style folder
    NoOutline,  // no outline file at the height it is placed at
    DamagedOutline,  // its outline file is damaged (see PieceFiles::Damaged)
};

struct PieceProblem {
    SlabPlace place;
    unsigned char character = 0;
    PieceFault fault = PieceFault::NoAdvance;
    std::string file;    // the missing file as the configuration names it; empty for NoAdvance
    std::string height;  // the height name the piece is placed at
};

// Every character of the slab's runs (SlabRuns) that cannot be made, once
// per place, character and fault, in slab order: its advance in the
// catalogue, its picture and outline in the style folder the configuration
// names. A run whose height is not chosen is not looked at (the composition
// refuses it on its own).
std::vector<PieceProblem> CheckPieces(const std::vector<SlabRun>& runs, const TypefaceCatalogue& catalogue,
                                      const VornaConfig& config, PieceFiles& files);

// Takes out of a composed slab every piece whose outline file does not
// exist or is damaged, so that the print job and the DXF export go on
// without them.
// Returns the outline files left out, each once.
std::vector<std::string> LeaveOutMissingOutlines(ComposedSlab& slab, PieceFiles& files);

// --- fit ---

// The width between the side margins, in whole mm (0 when the margins take it all).
int32_t UsableWidth(const SlabSettings& slab);

// A text of the slab that does not fit between the margins.
struct FitProblem {
    enum class Kind {
        TooWide,      // its pieces stand beyond a side margin
        HalfTooWide,  // a half-line wider than its half of the usable width
        PastBottom,   // its pieces reach below the bottom margin
    };
    Kind kind = Kind::TooWide;
    SlabPlace place;  // a line (with its prefix) or a date
    double by = 0;    // mm beyond
};

// Every text of a composed slab that stands beyond the side margins, a
// half-line wider than half the usable width (less the gap between the
// halves, dIntRighe of `lists`), and every text reaching below the bottom
// margin, top to bottom.
std::vector<FitProblem> CheckFit(const PrintLists& lists, const ComposedSlab& slab);
// "riga 2: 32 mm oltre i margini laterali"; a date is named as the dates
// of `layoutType` are numbered (DateNumber).
std::string FitProblemText(const TGestMessaggi& messages, int32_t layoutType, const FitProblem& p);

// --- stock ---

// The pieces the slab takes from one stock row.
// A text of the slab whose typeface, style and height have no stock row.
struct StockRowMissing {
    SlabPlace place;
    std::string font, style, height;  // the key looked for
};

// What a composed slab takes from the stock: every piece placed on it (the
// date symbols too) draws on the stock row of its typeface, style and height,
// found by their whole names; only characters with a counter count. A text
// whose row does not exist is named once.
struct StockNeeds {
    std::vector<StockNeed> rows;  // in order of first use
    std::vector<StockRowMissing> missing;
};
StockNeeds ComputeStockNeeds(const TypefaceCatalogue& catalogue, const StockBook& stock, const ComposedSlab& slab);

struct StockShortage {
    size_t row = 0;
    int counter = 0;
    int32_t needed = 0;
    int32_t inStock = 0;
    int32_t Short() const { return needed - inStock; }
};

struct StockBelowMinimum {
    size_t row = 0;
    int counter = 0;
    int32_t needed = 0;
    int32_t inStock = 0;
    int32_t minimum = 0;
};

struct StockCheck {
    std::vector<StockShortage> shortages;
    std::vector<StockBelowMinimum> belowMinimum;  // counts left below their minimum (not short)
    std::vector<StockRowMissing> missing;
    bool AllThere() const { return shortages.empty() && missing.empty(); }
};
StockCheck CheckStock(const StockBook& stock, const StockNeeds& needs);

// --- a layout file as the editor and the command-line tool open it ---

struct OpenedLayout {
    Layout layout;            // texts in capitals, values within the slab's limits
    bool read = false;        // false: `error` tells why; `layout` holds what the file gave
    Utf8Text error;           // in the operator's language
    bool incomplete = false;  // the file ended early: what was missing is empty
    bool bounded = false;     // values no slab can have were brought within the limits
};
// Reads a layout file, puts its texts in capitals, as typed ones are, and
// brings its values within the slab's limits. The editor opens what it got
// and says what was brought within the limits; the command-line tool
// refuses such a file whole.
OpenedLayout OpenLayoutFile(const std::filesystem::path& file);

// --- the whole check of a layout ---

// Everything that stands between a layout and its slab: its dates, the
// pieces that cannot be made, the rows that do not fit, the stock, and why
// it cannot be composed at all.
struct SlabReport {
    std::vector<DateProblem> dates;
    std::vector<PieceProblem> pieces;
    std::vector<FitProblem> fit;
    StockCheck stock;
    std::string stockUnavailable;  // why the stock could not be looked at (Windows-1252)
    std::string composition;  // why the slab cannot be composed (Windows-1252); empty when it can
    bool composed = false;
    int32_t layoutType = 0;  // the type of the layout checked: it numbers the dates
    // Every line for the operator, dates first; empty when there is nothing
    // to say. Damaged outlines are named in `programDirectory`, stock rows as
    // `stock` holds them.
    std::vector<std::string> Lines(const TGestMessaggi& messages, const std::filesystem::path& programDirectory,
                                   const StockTable& stock) const;
};

// Checks a layout as the editor and the command-line tool check it: the
// layout is composed as its own slab, with the catalogue's heights and
// advances and the configuration's style folders, in the files' program
// directory, and its pieces are looked for in the stock. A date that is
// not a calendar date is named and left out of the rest. Nothing outside
// the report is changed.
SlabReport CheckSlab(const TypefaceCatalogue& catalogue, const VornaConfig& config, const TGestMessaggi& messages,
                     const StockBook& stock, Layout layout, PieceFiles& files);

// --- texts for the operator (Windows-1252, from the catalogue) ---

// A line, a prefix or a date of a slab of `layoutType`: "riga 2", "data di
// nascita 2" (the date numbered as DateNumber numbers it).
std::string SlabPlaceText(const TGestMessaggi& messages, int32_t layoutType, const SlabPlace& place);
// "riga 2: "À" (192) - manca la sagoma al corpo 5"; a damaged outline is
// told with its file, as found from the program directory.
std::string PieceProblemText(const TGestMessaggi& messages, int32_t layoutType,
                             const std::filesystem::path& programDirectory, const PieceProblem& p);
// "Romano Classico 5: "A" servono 4, in magazzino 2, mancano 2", the row
// named from `stock`.
std::string StockShortageText(const TGestMessaggi& messages, const StockTable& stock, const StockShortage& s);
std::string StockBelowMinimumText(const TGestMessaggi& messages, const StockTable& stock, const StockBelowMinimum& b);
std::string StockRowMissingText(const TGestMessaggi& messages, int32_t layoutType, const StockRowMissing& m);
// Every line of a stock check, shortages first; "ScortaOK" alone when the
// stock holds every piece and nothing falls below its minimum.
std::vector<std::string> StockCheckLines(const TGestMessaggi& messages, int32_t layoutType, const StockTable& stock,
                                         const StockCheck& check);

}  // namespace vorna
