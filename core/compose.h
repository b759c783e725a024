// From a layout to placed characters: the print records of the active
// layout, and the slab composition that places every character in
// millimetres and fills the print list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "layout.h"
#include "printlists.h"
#include "records.h"
#include "text.h"

namespace vorna {

class TGestMessaggi;
class TypefaceCatalogue;
class VornaConfig;

// A layout that cannot be composed (a line with text but no height chosen,
// records missing for the layout type); the message is for the operator.
class CompositionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit CompositionError(const Utf8Text& message) : std::runtime_error(message.str()) {}
};

// The date as recorded for printing: "dd-MM-yyyy" without the leading
// zeros of month and day (05-03-1950 -> 5-3-1950).
std::string PrintDateText(const std::string& shown);

// Fills lstRighe, lstDate and lstInterlinee of the lists from the layout
// (its layout type is the slab's iTipoLastra), with every row's width
// measured by the catalogue as its gauge shows it, and the lists' gap
// between half-lines (dIntRighe) from the layout's (10 mm for a layout
// without half-lines), then applies the slab's automatic line spacing.
void BuildPrintLists(PrintLists& lists, const SlabSettings& slab, const TypefaceCatalogue& catalogue,
                     const Layout& layout);

// The automatic gap between rows of the slab, written into every line and
// date record of the lists; -1 (and the records left alone) when line
// spacing is manual. Rows take their heights from the catalogue.
int32_t AutoLineSpacing(PrintLists& lists, const SlabSettings& slab, const TypefaceCatalogue& catalogue);


// One piece of a composed slab: which piece it is, what it belongs to and
// where it stands.
struct PlacedPiece {
    unsigned char character = 0;
    int32_t font = 0;
    int32_t style = 0;
    int32_t heightIndex = 0;
    std::string heightName;  // as the stock and the outline folders name the height ("3.5")
    SlabPlace place;         // the text of the slab it belongs to
    std::string outline;     // the outline file as the configuration names it
    std::filesystem::path picture;
    // Slab mm: left edge, top, advance and height.
    double x = 0, top = 0, width = 0, height = 0;
    // The same left edge and top in the print list's template coordinates
    // (see TRecStampa), as the composition computed them.
    double templateX = 0, templateY = 0;
};

// A composed slab: its settings (layout type, dimensions, margins) and every
// piece in place. The template, the DXF drawing, the proof, the preview, the
// checks and the stock taking all read this one value.
struct ComposedSlab {
    SlabSettings settings;
    std::vector<PlacedPiece> pieces;

    // The print list of the pieces, in template coordinates.
    std::vector<TRecStampa> PrintList() const;

    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    // Slab mm of the slab and every piece together (a piece may stand
    // beyond the slab's edge).
    Box Extent() const;
};

// A short code of the slab ("7F3A-19C2"): every piece's character, typeface,
// style, height and position to 0.01 mm, the dimensions and the margins. The
// same slab gives the same code on every machine; any change of these gives
// another.
std::string SlabCode(const ComposedSlab& slab);

// What a slab is composed from: its settings and its print records
// (lstRighe, lstDate), the catalogue that gives the heights and advances,
// the configuration that names the style folders, the messages the
// operator is told, and the program folder the pictures lie in. A
// composition fills the lists' print list (lstStampa).
struct CompositionInput {
    const SlabSettings& slab;
    PrintLists& lists;
    const TypefaceCatalogue& catalogue;
    const VornaConfig& config;
    const TGestMessaggi& messages;
    const std::filesystem::path& programDirectory;
};

// Composes the print records into a slab; the texts of information
// messages go to `inform`. Throws as ComposeLayout.
ComposedSlab ComposeSlab(const CompositionInput& input, const std::function<void(const std::string&)>& inform = {});

class Composer;

// One spacing row of the preview as the operator left it: the spacing
// between the row's characters and the line-spacing edit shown under it.
struct SpacingRowValues {
    int32_t spacing = 0;
    int32_t gap = 0;
};

// Puts the preview's spacing rows (one per entry of lstInterlinee) back
// into the print records of a layout of `layoutType`, each value where
// BuildPrintLists took it from, and measures every line again.
void RespacePrintLists(PrintLists& lists, int32_t layoutType, const Composer& composer,
                       const std::vector<SpacingRowValues>& values);

// The inverse: puts the preview's spacing rows into a layout's lines and
// dates, each value into the control BuildPrintLists took it from, so that
// the layout holds what was composed. With automatic line spacing the gaps
// are the slab's, not the operator's, and stay as they were.
void TakeSpacingRows(Layout& layout, const std::vector<SpacingRowValues>& values);

// One date of the date block; both are measured together so that their
// columns line up.
struct TRecDate {
    std::string sSimbolo;
    double dColSimbolo = 0;
    double dSimbolo = 0;
    std::string sGiorno;
    double dColGiorno = 0;
    double dGiorno = 0;
    std::string sMese;
    double dColMese = 0;
    double dMese = 0;
    std::string sAnno;
    double dColAnno = 0;
    double dAnno = 0;
};

enum class DatePlace { Centre, LeftOfCentre, RightOfCentre };

// The composition of the active layout, with the state the preview keeps
// between compositions.
class Composer {
public:
    // Receives every placed character: its picture file, its outline file
    // (as the print list names it), left edge and top in slab mm, advance
    // and height.
    using Display = std::function<void(const std::filesystem::path& picture, const std::string& outline, double x,
                                       double top, double advance, double height)>;
    // Receives the texts of information messages ("LargFissa").
    using Inform = std::function<void(const std::string& text)>;

    explicit Composer(const CompositionInput& input) : in_(input) {}

    // Composes the slab anew from lstRighe and lstDate (and refills the
    // input's print list with it). Throws CompositionError for a layout it
    // cannot compose and IoError when the picture of a prefix or date
    // character is missing.
    void ComposeLayout(const Display& display = {}, const Inform& inform = {});
    // The slab of the last composition.
    const ComposedSlab& Slab() const { return slab_; }
    // The same, taken out of the composer (which then holds none).
    ComposedSlab TakeSlab() { return std::exchange(slab_, {}); }

    double ComposeLine(size_t k, double y);
    // Measures the two dates of date row `pair` together.
    void ComposeDateBlock(size_t pair = 0);
    double ComposeDate(DatePlace place, size_t k, double y);
    // What the width of a line record takes in: its text only; its text and
    // prefix (with the gap between them); or, for the left half-line of a
    // layout with half-lines, the whole row (both half-lines and the gap
    // between them) when either half-line has a text.
    enum class WidthOf { TextOnly, WithPrefix, WholeRow };
    // The width of a line record's row in whole mm, as the preview aligns it.
    int32_t LineWidth(const InscriptionRow& row, WidthOf what) const;

    double dOffX = 0;
    double dOffY = 0;
    std::vector<TRecDate> lstDateBlocco;
    std::string sModoDate;
    double dLargDate = 0;
    double dExtraDate = 0;

private:
    struct Height {
        int32_t font = 0, style = 0, index = 0;
        std::string name;        // the height's name
        double h = 0;
        std::string styleDir;    // style folder, relative to the program folder
        std::string outlineDir;  // style folder + height + "\"
    };
    // The height of a row's choice; CompositionError with the message `key`
    // (number `line` in it) when none is chosen.
    Height HeightOf(int32_t font, int32_t style, int32_t heightIndex, const char* key, const char* english,
                    size_t line) const;
    // A character's picture file, and whether it is there. A slab repeats
    // its characters: each file is looked for once per composition.
    struct Picture {
        std::filesystem::path file;
        bool exists = false;
    };
    const Picture& PictureOf(const std::string& styleDir, unsigned char c);
    void Place(unsigned char c, double x, double top, double advance, const Height& height, bool pictureChecked);
    double Advance(int32_t font, int32_t style, int32_t height, unsigned char c) const;
    double PartWidth(const TRecDateStampa& d, const std::string& text) const;
    const PrintLine& Line(size_t k) const;
    const TRecDateStampa& Date(size_t k) const;

    CompositionInput in_;
    ComposedSlab slab_;
    SlabPlace place_;  // of the pieces being placed
    Display display_;
    Inform inform_;
    // The pictures of a style folder: the folder located once, each
    // character's picture looked for in it once.
    struct PictureFolder {
        std::filesystem::path located;
        std::map<unsigned char, Picture> pictures;
    };
    // By the style folder as the configuration gives it.
    std::map<std::string, PictureFolder, std::less<>> pictures_;
};

}  // namespace vorna
