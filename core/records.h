// The records that the catalogue and the composition pass around.
// Texts are Windows-1252 bytes; lengths are millimetres.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorna {

// One height ("corpo") of a typeface.
struct TRecCorpi {
    double dCorpo = 0;        // the height as a number, informational
    int32_t iAltezzaMM = 0;   // height in mm used for row heights and approach scaling
    std::string sCorpo;       // "2", "2.5", ...: outline sub-folder and stock key
};

// One style of a typeface, from Vorna.ini.
struct TRecStile {
    std::string sFontStile;  // system font face the editor shows the style in
    std::string sStile;      // display name, also the stock's style key
    std::string sDirStile;   // style folder relative to the program folder, with trailing separator
};

// One kerning pair of a style.
struct TRecStrette {
    int32_t iStile = 0;           // style index within the typeface
    std::string sCoppia;          // the two characters
    double dAvvicinamento = 0;    // approach in mm at the typeface's first height
};

// The settings of a slab: the line-spacing and typeface modes, the layout
// type, the dimension mode, the dimensions, the margins and the fixed date
// width. The data module holds the current ones; a layout file and
// DEFAULT.SET store them.
struct SlabSettings {
    int32_t iInterlinea = 0;        // 0 automatic line spacing, other values manual
    int32_t iCarattere = 0;         // typeface propagation mode
    int32_t iTipoLastra = 0;        // layout type: the layout's number less one (see LayoutCount)
    int32_t iDimensioniLastra = 0;  // slab dimension mode
    int32_t iAltezza = 0;
    int32_t iLarghezza = 0;
    int32_t iBSup = 0;
    int32_t iBInf = 0;
    int32_t iBLat = 0;
    int32_t iLargDate = 0;

    SlabSettings& Slab() { return *this; }
    const SlabSettings& Slab() const { return *this; }
    bool operator==(const SlabSettings&) const = default;
};

// DEFAULT.SET: the slab settings a new slab starts from.
struct TRecDefault : SlabSettings {
    // Line 1 as text reads as true ("True" or a nonzero number): the
    // line-spacing fields are enabled.
    bool bInterlineaAbilitata = false;
};

// One inscription row (or half-row) as the editor's controls show it and a
// layout file stores it; measured by its gauge (MeasureRow) and, as the
// layout shows it (LayoutDescription::LineAsShown), the row of a print record.
struct InscriptionRow {
    std::string text;         // as typed (upper case), untrimmed
    int32_t font = 0;         // typeface position; -1 when none is chosen
    int32_t style = 0;        // style position; -1 when none is chosen
    int32_t height = 0;       // height position; -1 when none is chosen
    int32_t spacing = 0;      // spacing between characters, mm
    int32_t alignment = 0;    // 0 left, 1 centre, 2 right
    std::string prefix;       // prefix text, for lines that have one
    int32_t prefixHeight = 0; // height position of the prefix
    int32_t prefixGap = 0;    // gap between prefix and text, mm
    std::string lineSpacing = "0";  // the text of the line's row-spacing edit

    bool operator==(const InscriptionRow&) const = default;
};

// One line record of the print lists (the data module's lstRighe): a line of
// the active layout as the editor shows it (LayoutDescription::LineAsShown),
// the width its row's gauge shows and the line spacing the composition goes
// down by. A line without a prefix has none (and prefix height and gap 0).
struct PrintLine {
    InscriptionRow row;
    int32_t width = 0;    // whole mm; the right half-line carries that of the whole split row
    int32_t lineGap = 0;  // mm: the row-spacing edit it carries, or the automatic line spacing
};

// One date to print (birth first, then death).
struct TRecDateStampa {
    std::string sData;
    int32_t iFont = 0;
    int32_t iStile = 0;
    int32_t iCorpo = 0;
    int32_t iInterspazio = 0;
    int32_t iIntLinea = 0;
};

// One row of spacing controls.
struct TRecInterlinea {
    int32_t iIntLinea = 0;
    int32_t iInterspazio = 0;
    bool bPresente = false;
};

// The print list measures from the template's origin, kTemplateOffsetX mm
// left of the side margin and kTemplateOffsetY mm above the top margin: an
// entry stands on the slab at x = dX + iBLat - kTemplateOffsetX and
// y = dY + iBSup - kTemplateOffsetY.
inline constexpr int32_t kTemplateOffsetX = 10;
inline constexpr int32_t kTemplateOffsetY = 5;

// Where a text of the slab stands: a line record (its text or its prefix)
// or one of the two dates.
struct SlabPlace {
    enum class Part { Line, Prefix, Birth, Death };
    Part part = Part::Line;
    size_t line = 0;  // the line record, for Line and Prefix
    bool operator==(const SlabPlace&) const = default;
};

// One placed character.
struct TRecStampa {
    // The outline file, relative to the program directory as the
    // configuration names it: style folder + height + "\" + code + ".STA".
    // Empty once the print job has finished the entry.
    std::string sFileSagoma;
    double dX = 0;
    double dY = 0;
    double dLarghezza = 0;
    double dAltezza = 0;
    int32_t iTipo = 1;
};

}  // namespace vorna
