// The catalogue files beside Vorna.ini: DEFAULT.SET and the kerning-pair
// files STRETTE.VRN of the styles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records.h"

namespace vorna {

class TdmVorna;

constexpr size_t kKerningRecordSize = 16;

// The pairs of one kerning file in file order, each with `styleIndex`; no
// pairs when the file does not exist. A trailing partial record is ignored.
// Throws IoError when the file exists but cannot be read.
std::vector<TRecStrette> LoadKerningFile(const std::filesystem::path& file, int32_t styleIndex);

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

// The style folder of a typeface's style as Vorna.ini names it ("DirStile"
// s of section "TipoFont" t, with typeface t and style s counted from 0
// here), relative to the program directory.
std::string StyleFolder(const TdmVorna& dm, int32_t typeface, int32_t style);

}  // namespace vorna
