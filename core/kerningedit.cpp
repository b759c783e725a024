/*
 * Works on the pair lists of the first two typefaces held by the catalogue. It looks up a stored
 * approach, lays the two outlines of a pair into the print list, and saves a pair by changing the
 * list and then writing the style's kerning file. A failed write puts the list back, so the list
 * and the file stay in step.
 */
#include "kerningedit.h"

#include <vector>

#include "catalogue.h"
#include "config.h"
#include "printlists.h"
#include "records.h"

namespace vorna {

namespace {

// Only typefaces 0 and 1 have a pair list; StoredApproach and SavePair check this before touching
// the catalogue's list.
bool HasPairList(int32_t typeface) { return typeface == 0 || typeface == 1; }

bool SamePair(const TRecStrette& entry, int32_t style, const std::string& pair) {
    return entry.iStile == style && entry.sCoppia == pair;
}

// The pair's character at a position as an 8-bit code; 0 past its end.
unsigned char CodeAt(const std::string& pair, size_t i) {
    return i < pair.size() ? static_cast<unsigned char>(pair[i]) : 0;
}

}  // namespace

std::string PairOutlineFolder(const VornaConfig& config, int32_t typeface, int32_t style) {
    // An empty PairViewHeight leaves the folder as the style folder itself; a value such as 2.5
    // makes it the style folder followed by 2.5 and a backslash.
    const std::string height = typeface == 0 ? config.PairViewHeight() : "2.5";
    std::string folder = config.StyleFolder(typeface, style);
    if (!height.empty()) folder += height + "\\";
    return folder;
}

std::optional<double> StoredApproach(const TypefaceCatalogue& catalogue, int32_t typeface, int32_t style,
                                     const std::string& pair) {
    if (!HasPairList(typeface)) return std::nullopt;
    for (const TRecStrette& entry : catalogue.StretteOrSecond(typeface))
        if (SamePair(entry, style, pair)) return entry.dAvvicinamento;
    return std::nullopt;
}

void FillPairPrintList(PrintLists& lists, const VornaConfig& config, const TypefaceCatalogue& catalogue,
                       int32_t typeface, int32_t style, const std::string& pair, double approach) {
    lists.lstStampa.clear();
    const std::string folder = PairOutlineFolder(config, typeface, style);
    const auto& heights = catalogue.CorpiOrSecond(typeface);
    // Both pieces take the height of the typeface's first height entry, or 0 when it has none.
    const int32_t height = heights.empty() ? 0 : heights.front().iAltezzaMM;
    const unsigned char c1 = CodeAt(pair, 0), c2 = CodeAt(pair, 1);
    const double w1 = catalogue.CharAdvance(typeface, style, 0, c1);

    TRecStampa first;
    // Outline files are named by the decimal code of the character, so A becomes 65.STA.
    first.sFileSagoma = folder + std::to_string(c1) + ".STA";
    first.dLarghezza = w1;
    first.dAltezza = height;
    first.iTipo = 1;
    lists.lstStampa.push_back(first);

    TRecStampa second;
    second.sFileSagoma = folder + std::to_string(c2) + ".STA";
    // The approach pulls the second piece back: an advance of 30 and an approach of 4 put it at
    // 26.
    second.dX = w1 - approach;
    second.dLarghezza = catalogue.CharAdvance(typeface, style, 0, c2);
    second.dAltezza = height;
    second.iTipo = 1;
    lists.lstStampa.push_back(second);
}

PairSaveResult SavePair(TypefaceCatalogue& catalogue, const std::filesystem::path& kerningFile, int32_t typeface,
                        int32_t style, const std::string& pair, double approach) {
    if (!HasPairList(typeface)) return PairSaveResult::NoPairList;
    if (pair.size() != 2) return PairSaveResult::NotAPair;

    std::vector<TRecStrette>& list = catalogue.StretteOrSecond(typeface);
    const std::vector<TRecStrette> before = list;
    auto found = list.begin();
    while (found != list.end() && !SamePair(*found, style, pair)) ++found;
    // Only the first matching entry is touched. A missing pair is appended even with approach 0,
    // while a found one is updated, or erased when the approach is 0.
    if (found == list.end())
        list.push_back({style, pair, approach});
    else if (approach != 0)
        found->dAvvicinamento = approach;
    else
        list.erase(found);

    // The file holds only this style's pairs, in list order, so it is rebuilt from the whole list
    // after the change.
    std::vector<TRecStrette> ofStyle;
    for (const TRecStrette& entry : list)
        if (entry.iStile == style) ofStyle.push_back(entry);
    try {
        SaveKerningFile(kerningFile, ofStyle);
    } catch (...) {
        list = before;  // what is measured stays what the file holds
        throw;
    }
    return PairSaveResult::Saved;
}

}  // namespace vorna
