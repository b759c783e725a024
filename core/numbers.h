// Numbers as the program reads, rounds and writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorna {

// A decimal integer as the program's files keep them (stock counters,
// defaults, layout files) and as the operator types it: digits with an
// optional "-" or "+" in front, blanks around them ignored. Leading zeros
// change nothing ("010" is ten). False for anything else ("0x10", "$A",
// "1.5", "1 2") and for a value outside 32 bits.
bool ParseInt(std::string_view text, int32_t& value);
int32_t IntOr(std::string_view text, int32_t fallback);

// An integer of Vorna.ini: decimal as ParseInt, or hexadecimal after "0x" or
// "0X" ("0x1F", "-0x10"). Nothing else marks hexadecimal ("$A" is no number).
bool ParseIniInt(std::string_view text, int32_t& value);

// The decimal separator of the C library's current locale ('.' when the
// locale's separator is not a single byte).
char LocaleDecimalSeparator();

// A real number as the operator types it and as Vorna.ini keeps it: a comma
// or a point as decimal separator, whatever the locale, so that a file
// written on an Italian system ("1,02") reads the same everywhere. A value
// holds one kind of separator only ("1,000.5" and "1.000,5" are no numbers);
// there are no thousands separators. Blanks around it are ignored.
bool ParseUserReal(std::string_view text, double& value);

// A number line of an outline file: the locale's decimal separator, and a
// point on every system; a comma on a point system is no number.
bool ParseLocaleReal(std::string_view text, double& value);
// The same with the separator given: a file's many numbers ask the locale once.
bool ParseLocaleReal(std::string_view text, char separator, double& value);

// A real number with "." as decimal separator, whatever the locale.
bool ParsePointReal(std::string_view text, double& value);

// General decimal form with up to 15 significant digits and the locale's
// decimal separator: 1 -> "1", 0.975 -> "0,975" on a comma system.
std::string FormatLocaleReal(double value);

// Fixed decimals with a point, whatever the locale: (12.5, 2) -> "12.50".
std::string FormatFixed(double value, int decimals);
// FormatFixed appended to `out`, for writers of large files.
void AppendFixed(std::string& out, double value, int decimals);
// FormatFixed written at `out`, which has room for kMaxFixedChars bytes;
// gives the end of what was written.
inline constexpr size_t kMaxFixedChars = 400;
char* WriteFixed(char* out, double value, int decimals);

// Nearest integer, a tie going to the even neighbour (4.5 -> 4, 9.5 -> 10).
double RoundHalfEven(double value);

// A device coordinate: RoundHalfEven, kept within +-2^28 pixels (kilometres
// at printer resolution) so that any value from a damaged file still draws;
// not a number gives 0.
int DevicePixels(double value);

// A width in whole millimetres: the fraction is dropped unless it is greater
// than 0.5 (120.5 -> 120, 120.51 -> 121).
int32_t WholeMillimetres(double value);

}  // namespace vorna
