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

// The style folder of a typeface's style as Vorna.ini names it ("DirStile"
// s of section "TipoFont" t, with typeface t and style s counted from 0
// here), relative to the program directory.
std::string StyleFolder(const TdmVorna& dm, int32_t typeface, int32_t style);

}  // namespace vorna
