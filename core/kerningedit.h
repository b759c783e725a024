// Editing the kerning pairs of a style: the approach stored for a pair, the
// two pieces of a pair placed for drawing at true size, and saving a pair
// into its typeface's pair list and its style's kerning file.
//
// Typefaces and styles are 0-based positions in the typeface and style
// lists of the configuration (VornaConfig).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorna {

class TypefaceCatalogue;
class VornaConfig;
struct PrintLists;

// The folder the pair view takes the outlines from: the style folder, the
// name of the typeface's first height and "\". The first typeface uses "2"
// in the standard edition, "2.5" in the customised one and, for any other
// edition value, the style folder itself; every other typeface uses "2.5".
std::string PairOutlineFolder(const VornaConfig& config, int32_t typeface, int32_t style);

// The approach stored for a pair of a style: the first entry of the
// typeface's pair list with that style and pair. Nothing for a pair that
// is not stored and for typefaces without a pair list (the third and
// later ones).
std::optional<double> StoredApproach(const TypefaceCatalogue& catalogue, int32_t typeface, int32_t style,
                                     const std::string& pair);

// Empties the print list (lstStampa) and puts the two pieces of a pair in
// it at true size: the first at 0, the second after the first's advance,
// moved back by the approach. A pair of one character has the code 0 as its
// second. The outlines are those of PairOutlineFolder, the advances and the
// height the catalogue's.
void FillPairPrintList(PrintLists& lists, const VornaConfig& config, const TypefaceCatalogue& catalogue,
                       int32_t typeface, int32_t style, const std::string& pair, double approach);

enum class PairSaveResult {
    Saved,       // the list changed and the kerning file was written
    NoPairList,  // a typeface without a pair list: nothing changed
    NotAPair,    // not two characters: nothing changed
};

// Saves a pair of a style with its approach. A stored pair takes the new
// approach in place, or is removed when the approach is 0; a new pair is
// appended, with approach 0 too. Then the style's kerning file is written
// with every pair of that style in list order (`kerningFile`, see
// TdmVorna::KerningFile). Throws IoError when the file cannot be written;
// the pair list and the file then stay as they were.
PairSaveResult SavePair(TypefaceCatalogue& catalogue, const std::filesystem::path& kerningFile, int32_t typeface,
                        int32_t style, const std::string& pair, double approach);

}  // namespace vorna
