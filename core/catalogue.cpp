#include "catalogue.h"

#include "layout.h"

#include <cmath>
#include <cstring>
#include <system_error>

#include "datamodule.h"
#include "files.h"
#include "numbers.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

std::string ReadExisting(const fs::path& file, size_t limit) {
    std::string content, error;
    if (!ReadWholeFile(file, content, &error, limit)) throw IoError(error);
    return content;
}

// The character of a 16-bit code unit, in the 8-bit code page.
char CharOfUnit(uint16_t unit) {
    const std::string s = Utf16ToCp1252(std::u16string(1, static_cast<char16_t>(unit)));
    return s[0];
}

}  // namespace

bool SaneApproach(double approach) { return std::isfinite(approach) && std::fabs(approach) <= kMaxApproachMM; }

std::vector<TRecStrette> LoadKerningFile(const fs::path& file, int32_t styleIndex, size_t* leftOut) {
    if (leftOut) *leftOut = 0;
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    const std::string content = ReadExisting(file, kKerningFileLimit);
    std::vector<TRecStrette> pairs;
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    for (size_t off = 0; off + kKerningRecordSize <= content.size(); off += kKerningRecordSize) {
        const uint16_t first = bytes[off] | (bytes[off + 1] << 8);
        const uint16_t second = bytes[off + 2] | (bytes[off + 3] << 8);
        uint64_t bits = 0;
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | bytes[off + 8 + k];
        double approach;
        std::memcpy(&approach, &bits, sizeof approach);
        if (!SaneApproach(approach)) {
            if (leftOut) ++*leftOut;
            continue;
        }
        pairs.push_back({styleIndex, std::string{CharOfUnit(first), CharOfUnit(second)}, approach});
    }
    return pairs;
}

void SaveKerningFile(const fs::path& file, const std::vector<TRecStrette>& pairs) {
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
        for (int k = 0; k < 8; ++k) rec[8 + k] = static_cast<unsigned char>(bits >> (8 * k));
    }
    WriteFileAtomically(file, content);
}

std::optional<TRecDefault> LoadDefaults(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    const std::vector<std::string> lines = SplitLines(ReadExisting(file, kDefaultsFileLimit));
    auto line = [&](size_t n) { return n <= lines.size() ? Trim(lines[n - 1]) : std::string(); };
    TRecDefault d;
    for (int n = 1; n <= kSlabSettingsLines; ++n) ReadSlabSettingsLine(d, n, line(static_cast<size_t>(n)));
    d.bInterlineaAbilitata = d.iInterlinea != 0 || EqualsNoCase(line(1), "True");
    return d;
}

void SaveDefaults(const fs::path& file, const TRecDefault& d) {
    std::string content;
    for (const std::string& line : SlabSettingsText(d)) content += line + "\r\n";
    WriteFileAtomically(file, content);
}

std::string StyleFolder(const TdmVorna& dm, int32_t typeface, int32_t style) {
    return dm.Config().StyleFolder(typeface, style);
}

}  // namespace vorna
