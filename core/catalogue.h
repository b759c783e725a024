// The typeface catalogue the program measures and composes by, and the
// catalogue files beside Vorna.ini: DEFAULT.SET and the kerning-pair files
// STRETTE.VRN of the styles.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records.h"
#include "text.h"

namespace vorna {

constexpr size_t kKerningRecordSize = 16;
// An approach no pair of pieces can have: beyond it (or not a number at all)
// a pair is damaged and left out.
constexpr double kMaxApproachMM = 100;
// Every pair of two 16-bit characters once is far more than a style has.
constexpr size_t kKerningFileLimit = 1024 * 1024;
// DEFAULT.SET holds twelve short lines.
constexpr size_t kDefaultsFileLimit = 64 * 1024;

// Whether an approach read from a file can be used: a finite number within
// kMaxApproachMM either way.
bool SaneApproach(double approach);

// The pairs of one kerning file in file order, each with `styleIndex`; no
// pairs when the file does not exist. A trailing partial record is ignored;
// a pair whose approach is not sane is left out and counted in `leftOut`.
// Throws IoError when the file exists but cannot be read or is larger than
// kKerningFileLimit.
std::vector<TRecStrette> LoadKerningFile(const std::filesystem::path& file, int32_t styleIndex,
                                         size_t* leftOut = nullptr);

// Writes the pairs in the given order (16 bytes each); the old file is
// replaced only when the new one is complete. Throws IoError.
void SaveKerningFile(const std::filesystem::path& file, const std::vector<TRecStrette>& pairs);

// Reads DEFAULT.SET; nothing when the file does not exist. Missing lines and
// lines that are not decimal integers read as 0. Throws IoError when the
// file exists but cannot be read.
std::optional<TRecDefault> LoadDefaults(const std::filesystem::path& file);

// Writes the twelve lines with CR LF (line 3 "0", line 11 empty); the old
// file is replaced only when the new one is complete. Throws IoError.
void SaveDefaults(const std::filesystem::path& file, const TRecDefault& defaults);

// The stock row a piece draws on, by its three names.
struct StockKey {
    std::string font, style, height;
};

// The typeface catalogue: the heights, styles and kerning pairs of the two
// typeface slots, and the rules that read them (which slot a typeface
// index uses, a height in mm, a character's advance, a pair's approach, a
// piece's stock row).
class TypefaceCatalogue {
public:
    // --- the lists of the two slots ---
    std::vector<TRecCorpi> lstCorpi1, lstCorpi2;
    std::vector<TRecStile> lstStili1, lstStili2;
    std::vector<TRecStrette> lstStrette1, lstStrette2;
    // For every kerning file that held damaged pairs (left out when it was
    // read), the message that says so.
    std::vector<Utf8Text> lstStretteScartate;

    // The height lists of both slots (the customised table or the standard
    // one) and the advances read from them.
    void BuildHeightTables(bool customised);

    // The slot of a typeface name: 0 for "Romano", 1 for "Mirage" and
    // "Esperia", -1 for any other.
    static int SlotOf(const std::string& typefaceName);

    // The lists of a typeface index, by one of two rules. Corpi and Stili:
    // typeface 0 has the first slot's lists, 1 the second's, any other none
    // (empty lists). The ...OrSecond lists: typeface 0 has the first slot's,
    // every other the second's (the composition, the stock keys, the live
    // checks and the kerning pairs read a typeface beyond the two so).
    const std::vector<TRecCorpi>& Corpi(int32_t typeface) const;
    const std::vector<TRecStile>& Stili(int32_t typeface) const;
    const std::vector<TRecCorpi>& CorpiOrSecond(int32_t typeface) const;
    std::vector<TRecStile>& StiliOrSecond(int32_t typeface);
    const std::vector<TRecStile>& StiliOrSecond(int32_t typeface) const;
    std::vector<TRecStrette>& StretteOrSecond(int32_t typeface);
    const std::vector<TRecStrette>& StretteOrSecond(int32_t typeface) const;
    // The height in mm at a height index; 0 outside the list.
    int32_t HeightMM(int32_t typeface, int32_t heightIndex) const;

    double CharAdvance(int32_t typeface, int32_t style, int32_t heightIndex, unsigned char character) const;
    double PairApproach(int32_t typeface, int32_t style, int32_t heightIndex, const std::string& pair) const;

    // The stock row a piece draws on: the typeface's stock name and the
    // names of its style and height (empty outside their lists).
    StockKey StockKeyFor(int32_t typeface, int32_t style, int32_t heightIndex) const;

private:
    // Advance of every character code per slot and height index, filled from
    // the table by height name when the height lists are built.
    std::array<std::vector<std::array<double, 256>>, 2> advances_;
};

}  // namespace vorna
