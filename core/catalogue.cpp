/*
 * Reads and writes the catalogue files and answers the catalogue's lookups. A kerning file is a
 * run of fixed 16-byte little-endian records: two 16-bit code units in bytes 0–3, and the approach
 * as a double in bytes 8–15. Loading turns the units into code-page characters and drops pairs
 * whose approach fails SaneApproach; saving reverses this. TypefaceCatalogue keeps the per-slot
 * lists and a table of advances that BuildHeightTables fills. That call must follow any change to
 * the height lists before CharAdvance is asked. The lookups answer 0 or an empty value for indexes
 * outside the lists.
 */
#include "catalogue.h"

#include "advances.h"

#include "layout.h"

#include <cmath>
#include <cstring>
#include <system_error>

#include "files.h"
#include "numbers.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

std::string ReadExisting(const fs::path& file, size_t limit) {
    std::string content;
    Utf8Text error;
    // Any failure that ReadWholeFile reports, including one caused by the size limit, becomes an
    // IoError carrying the reader's message.
    if (!ReadWholeFile(file, content, &error, limit)) throw IoError(error);
    return content;
}

// The character of a 16-bit code unit, in the 8-bit code page.
char CharOfUnit(uint16_t unit) {
    // The unit is converted through UTF-16, so a stored 0x20AC comes back as the code page's €
    // byte. Only the first byte of the result is kept.
    const std::string s = Utf16ToCp1252(std::u16string(1, static_cast<char16_t>(unit)));
    return s[0];
}

}  // namespace

bool SaneApproach(double approach) { return std::isfinite(approach) && std::fabs(approach) <= kMaxApproachMM; }

std::vector<TRecStrette> LoadKerningFile(const fs::path& file, int32_t styleIndex, size_t* leftOut) {
    // The count is reset first, so it is 0 on every path, including the return for a missing file.
    if (leftOut) *leftOut = 0;
    std::error_code ec;
    // An error while checking existence leaves ec set and makes exists return false, so that case
    // also reads as no pairs.
    if (!fs::exists(file, ec)) return {};
    const std::string content = ReadExisting(file, kKerningFileLimit);
    std::vector<TRecStrette> pairs;
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    // The test off + 16 <= size ignores a trailing partial record: a 40-byte file yields two
    // records and skips the last 8 bytes.
    for (size_t off = 0; off + kKerningRecordSize <= content.size(); off += kKerningRecordSize) {
        const uint16_t first = bytes[off] | (bytes[off + 1] << 8);
        const uint16_t second = bytes[off + 2] | (bytes[off + 3] << 8);
        uint64_t bits = 0;
        // Bytes 8–15 are assembled low byte first whatever the host's byte order. memcpy then
        // moves the bits into the double without a type-punned pointer.
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | bytes[off + 8 + k];
        double approach;
        std::memcpy(&approach, &bits, sizeof approach);
        // NaN and the infinities fail, and so does any magnitude above kMaxApproachMM.
        if (!SaneApproach(approach)) {
            if (leftOut) ++*leftOut;
            continue;
        }
        // Bytes 4–7 of a record are not read.
        pairs.push_back({styleIndex, std::string{CharOfUnit(first), CharOfUnit(second)}, approach});
    }
    return pairs;
}

void SaveKerningFile(const fs::path& file, const std::vector<TRecStrette>& pairs) {
    // The buffer is zero-filled, so bytes 4–7 of every record stay 0. So do the second unit of a
    // pair that has only one character.
    std::string content(pairs.size() * kKerningRecordSize, '\0');
    for (size_t i = 0; i < pairs.size(); ++i) {
        auto* rec = reinterpret_cast<unsigned char*>(content.data() + i * kKerningRecordSize);
        // Each character is stored as its 16-bit code unit: € (0x80 in the
        // code page) is 0x20AC, not 0x0080.
        const std::u16string pair = Cp1252ToUtf16(pairs[i].sCoppia.substr(0, 2));
        for (size_t k = 0; k < pair.size(); ++k) {
            rec[2 * k] = static_cast<unsigned char>(pair[k] & 0xFF);
            rec[2 * k + 1] = static_cast<unsigned char>(pair[k] >> 8);
        }
        uint64_t bits;
        std::memcpy(&bits, &pairs[i].dAvvicinamento, sizeof bits);
        // The approach is written low byte first, the order LoadKerningFile reads.
        for (int k = 0; k < 8; ++k) rec[8 + k] = static_cast<unsigned char>(bits >> (8 * k));
    }
    WriteFileAtomically(file, content);
}

std::optional<TRecDefault> LoadDefaults(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    const std::vector<std::string> lines = SplitLines(ReadExisting(file, kDefaultsFileLimit));
    // Lines are numbered from 1, and a line past the end of the file reads as an empty string.
    auto line = [&](size_t n) { return n <= lines.size() ? Trim(lines[n - 1]) : std::string(); };
    TRecDefault d;
    for (int n = 1; n <= kSlabSettingsLines; ++n) ReadSlabSettingsLine(d, n, line(static_cast<size_t>(n)));
    d.bInterlineaAbilitata = d.iInterlinea != 0 || EqualsNoCase(line(1), "True");
    return d;
}

void SaveDefaults(const fs::path& file, const TRecDefault& d) {
    std::string content;
    // Every line, the last one included, ends with CR LF.
    for (const std::string& line : SlabSettingsText(d)) content += line + "\r\n";
    WriteFileAtomically(file, content);
}

// ---------------------------------------------------------------------------
// The typeface catalogue

namespace {

const std::vector<TRecCorpi> kNoHeights;
const std::vector<TRecStile> kNoStyles;

}  // namespace

void TypefaceCatalogue::BuildHeightTables(bool customised) {
    // Both height lists are rebuilt before the advances, because the loop below reads the new
    // lists through Corpi.
    lstCorpi1 = HeightList(0, customised);
    lstCorpi2 = HeightList(1, customised);
    for (int slot = 0; slot < 2; ++slot) {
        const auto& heights = Corpi(slot);
        // The advance table is resized to the list's length, so CharAdvance's bounds check matches
        // the height list. Each height gets all 256 byte codes, looked up by the height's name.
        advances_[slot].assign(heights.size(), {});
        for (size_t h = 0; h < heights.size(); ++h)
            for (int c = 0; c < 256; ++c)
                advances_[slot][h][c] = TableAdvance(slot, heights[h].sCorpo, static_cast<unsigned char>(c));
    }
}

int TypefaceCatalogue::SlotOf(const std::string& name) {
    if (name == "Romano") return 0;
    if (name == "Mirage" || name == "Esperia") return 1;
    return -1;
}

const std::vector<TRecCorpi>& TypefaceCatalogue::Corpi(int32_t typeface) const {
    // Only indexes 0 and 1 have lists; any other index, negative ones included, gets the shared
    // empty list.
    return typeface == 0 ? lstCorpi1 : typeface == 1 ? lstCorpi2 : kNoHeights;
}

const std::vector<TRecStile>& TypefaceCatalogue::Stili(int32_t typeface) const {
    return typeface == 0 ? lstStili1 : typeface == 1 ? lstStili2 : kNoStyles;
}

const std::vector<TRecCorpi>& TypefaceCatalogue::CorpiOrSecond(int32_t typeface) const {
    // Every index other than 0, negative ones included, falls to the second slot.
    return typeface == 0 ? lstCorpi1 : lstCorpi2;
}

std::vector<TRecStile>& TypefaceCatalogue::StiliOrSecond(int32_t typeface) {
    return typeface == 0 ? lstStili1 : lstStili2;
}
const std::vector<TRecStile>& TypefaceCatalogue::StiliOrSecond(int32_t typeface) const {
    return typeface == 0 ? lstStili1 : lstStili2;
}

std::vector<TRecStrette>& TypefaceCatalogue::StretteOrSecond(int32_t typeface) {
    return typeface == 0 ? lstStrette1 : lstStrette2;
}
const std::vector<TRecStrette>& TypefaceCatalogue::StretteOrSecond(int32_t typeface) const {
    return typeface == 0 ? lstStrette1 : lstStrette2;
}

int32_t TypefaceCatalogue::HeightMM(int32_t typeface, int32_t heightIndex) const {
    const auto& heights = Corpi(typeface);
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size()) return 0;
    return heights[static_cast<size_t>(heightIndex)].iAltezzaMM;
}

double TypefaceCatalogue::CharAdvance(int32_t typeface, int32_t /*style: all styles share the advances*/,
                                      int32_t heightIndex, unsigned char character) const {
    // The advance table exists only for the two slots, so any other index answers 0 before the
    // array is indexed.
    if (typeface != 0 && typeface != 1) return 0;
    const auto& columns = advances_[static_cast<size_t>(typeface)];
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= columns.size()) return 0;
    // character is an unsigned char, so it always lies within the 256 columns.
    return columns[static_cast<size_t>(heightIndex)][character];
}

double TypefaceCatalogue::PairApproach(int32_t typeface, int32_t style, int32_t heightIndex,
                                       const std::string& pair) const {
    if (typeface != 0 && typeface != 1) return 0;
    const auto& heights = Corpi(typeface);
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size()) return 0;
    // Only a pair of exactly two characters can match an entry; anything else has no approach.
    if (pair.size() != 2) return 0;
    // The whole list is walked: the last matching entry wins.
    const TRecStrette* match = nullptr;
    for (const TRecStrette& p : StretteOrSecond(typeface))
        if (p.iStile == style && p.sCoppia.size() == 2 && p.sCoppia[0] == pair[0] && p.sCoppia[1] == pair[1])
            match = &p;
    if (!match) return 0;
    // Stored approaches belong to the first height and are scaled by the height ratio: 2 mm
    // stored, a first height of 40 mm and an asked height of 60 mm give 3 mm. heights[0] exists
    // because heightIndex was checked against the same list.
    const double scale = static_cast<double>(heights[static_cast<size_t>(heightIndex)].iAltezzaMM) /
                         static_cast<double>(heights[0].iAltezzaMM);
    return match->dAvvicinamento * scale;
}

StockKey TypefaceCatalogue::StockKeyFor(int32_t typeface, int32_t style, int32_t heightIndex) const {
    StockKey key;
    // Every typeface index other than 0 takes the stock name "Mirage", whichever name SlotOf
    // mapped to slot 1.
    key.font = typeface == 0 ? "Romano" : "Mirage";
    const auto& styles = StiliOrSecond(typeface);
    const auto& heights = CorpiOrSecond(typeface);
    // A style or height index outside its list leaves that name empty instead of failing.
    if (style >= 0 && static_cast<size_t>(style) < styles.size()) key.style = styles[static_cast<size_t>(style)].sStile;
    if (heightIndex >= 0 && static_cast<size_t>(heightIndex) < heights.size())
        key.height = heights[static_cast<size_t>(heightIndex)].sCorpo;
    return key;
}

}  // namespace vorna
