// Text helpers of the core.
//
// Every text the core holds is a std::string of Windows-1252 bytes, as the
// program's files are. Conversion to and from UTF-8 happens only at the
// edges (command line, windows, file names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// Windows-1252 byte -> Unicode code point. The five undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
char32_t Cp1252ToUnicode(unsigned char byte);

// Unicode code point -> Windows-1252 byte; false when the code point has no
// byte in the code page.
bool UnicodeToCp1252(char32_t cp, unsigned char& byte);

std::string Cp1252ToUtf8(std::string_view cp1252);
// Cp1252ToUtf8 appended to `out`.
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);

// Characters without a Windows-1252 byte become '?'. Malformed UTF-8 bytes
// are taken one by one as '?' as well.
std::string Utf8ToCp1252(std::string_view utf8);

// Same as Utf8ToCp1252, but reports whether every character had a byte.
bool Utf8ToCp1252Exact(std::string_view utf8, std::string& out);

// A name (a file's, UTF-8) in the code page so that it reads back whole: a
// character without a byte is written "&#<decimal code>;", and "&#" of the
// name itself "&#38;#". Malformed UTF-8 bytes become '?'.
std::string Utf8ToCp1252Reversible(std::string_view utf8);
// The name back as UTF-8: Cp1252ToUtf8 with every "&#<code>;" replaced by
// its character.
std::string Cp1252ReversibleToUtf8(std::string_view cp1252);

// UTF-16 code units (already decoded from their bytes) -> Windows-1252.
std::string Utf16ToCp1252(const std::u16string& units);
std::u16string Cp1252ToUtf16(std::string_view cp1252);

// Removes leading and trailing blanks and control characters (every byte
// up to and including the space).
std::string Trim(std::string_view s);
// Trim without a copy: a view into `s`.
std::string_view TrimView(std::string_view s);
bool IsBlank(std::string_view s);  // Trim(s) is empty

// Upper-cases a to z only; every other byte stays.
std::string UpperAscii(std::string_view s);
char UpperAscii(char c);

// Upper-cases a text as the inscription edits do: a to z and the accented
// small letters of Windows-1252 (à -> À, ò -> Ò, ...).
std::string UpperCp1252(std::string_view s);

bool EqualsNoCase(std::string_view a, std::string_view b);  // ASCII rule

// Splits at a separator into trimmed pieces. A blank text, or a text that is
// the separator alone, gives one empty piece; a trailing separator gives a
// trailing empty piece.
std::vector<std::string> SplitFields(std::string_view separator, std::string_view text);
// SplitFields as views into `text`, into `fields` (emptied first): for
// readers of large files, which reuse one vector for every line.
void SplitFieldViews(std::string_view separator, std::string_view text, std::vector<std::string_view>& fields);

// Every occurrence of `from` replaced by `to`, case-sensitive; an empty
// `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The UTF-8 byte-order mark that some editors put at the start of a file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line of a text file and the bytes that end it: "\r\n", "\n", "\r", or
// nothing for a last line without an ending.
struct TextLine {
    std::string text;
    std::string ending;
};

// The one reader of the lines of every text file of the program (Vorna.ini,
// DEFAULT.SET, Scorta.maz, layout and outline files, language sources).
// CR LF, bare LF and bare CR all end a line. A last line without an ending is
// kept; a final line ending adds no empty line. A byte-order mark at the
// start is no part of the first line: it goes to `mark` when asked for, so
// that mark + every text and ending gives the content back byte for byte.
std::vector<TextLine> SplitTextLines(std::string_view content, std::string* mark = nullptr);

// The texts of SplitTextLines, without their endings.
std::vector<std::string> SplitLines(std::string_view content);
// The same, as views into `content`: for readers of large files, which
// must keep `content` while they use them.
std::vector<std::string_view> SplitLineViews(std::string_view content);

}  // namespace vorna
