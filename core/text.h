// Text helpers of the core.
//
// Every text the core holds is a std::string of Windows-1252 bytes, as the
// program's files are. Conversion to and from UTF-8 happens only at the
// edges (command line, windows, file names).
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorna {

// A text in UTF-8: what the operator reads (messages, file names for
// messages) and what comes from outside in UTF-8 (the command line, the
// windows). Its own type keeps it apart from the core's Windows-1252
// std::strings: one is never taken for the other without a conversion
// (Cp1252ToUtf8, Utf8ToCp1252) or an explicit Utf8Text(...) / str() where
// bytes are known to be UTF-8. Literals of the source are UTF-8 and may be
// appended.
class Utf8Text {
public:
    Utf8Text() = default;
    explicit Utf8Text(std::string utf8) : text_(std::move(utf8)) {}
    explicit Utf8Text(std::string_view utf8) : text_(utf8) {}
    explicit Utf8Text(const char* utf8) : text_(utf8) {}

    // A whole number's decimal digits: ASCII, hence UTF-8 as they are.
    template <std::integral T>
    static Utf8Text Number(T n) {
        return Utf8Text(std::to_string(n));
    }

    const std::string& str() const& { return text_; }
    std::string str() && { return std::move(text_); }
    std::string_view view() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }

    Utf8Text& operator+=(const Utf8Text& more) {
        text_ += more.text_;
        return *this;
    }
    template <size_t N>
    Utf8Text& operator+=(const char (&literal)[N]) {
        text_ += literal;
        return *this;
    }
    friend Utf8Text operator+(Utf8Text a, const Utf8Text& b) { return a += b; }
    template <size_t N>
    friend Utf8Text operator+(Utf8Text a, const char (&literal)[N]) {
        return a += literal;
    }
    template <size_t N>
    friend Utf8Text operator+(const char (&literal)[N], const Utf8Text& b) {
        return Utf8Text(literal) += b;
    }

    friend bool operator==(const Utf8Text&, const Utf8Text&) = default;
    friend auto operator<=>(const Utf8Text&, const Utf8Text&) = default;

private:
    std::string text_;
};

// Writes the UTF-8 bytes as they are (a terminal, a log, a test's message).
std::ostream& operator<<(std::ostream& out, const Utf8Text& text);

// Windows-1252 byte -> Unicode code point. The five undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
char32_t Cp1252ToUnicode(unsigned char byte);

// Unicode code point -> Windows-1252 byte; false when the code point has no
// byte in the code page.
bool UnicodeToCp1252(char32_t cp, unsigned char& byte);

Utf8Text Cp1252ToUtf8(std::string_view cp1252);
// Cp1252ToUtf8 appended to `out`.
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);

// Characters without a Windows-1252 byte become '?'. Malformed UTF-8 bytes
// are taken one by one as '?' as well.
std::string Utf8ToCp1252(std::string_view utf8);
inline std::string Utf8ToCp1252(const Utf8Text& utf8) { return Utf8ToCp1252(utf8.view()); }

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
inline std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}
bool IsBlank(std::string_view s);  // Trim(s) is empty

// Upper-cases a to z only; every other byte stays.
std::string UpperAscii(std::string_view s);
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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

// The same lines one at a time, for a reader that goes through them once.
class LineCursor {
public:
    explicit LineCursor(std::string_view content);
    // The next line's text and ending; false past the last line.
    bool Next(std::string_view& text, std::string_view& ending);
    bool Next(std::string_view& text) {
        std::string_view ending;
        return Next(text, ending);
    }
    // The byte-order mark the content began with, or nothing.
    std::string_view Mark() const { return mark_; }

private:
    // Next for a line longer than a few words.
    [[gnu::noinline]] bool NextLong(std::string_view& text, std::string_view& ending);

    std::string_view content_;
    std::string_view mark_;
    size_t start_ = 0;
};

inline bool LineCursor::Next(std::string_view& text, std::string_view& ending) {
    const size_t size = content_.size();
    if (start_ >= size) return false;
    const char* const data = content_.data();
    // A short line's end is found here, eight bytes at a time; a long
    // line's by NextLong.
    const size_t near = std::min(size, start_ + 32);
    size_t at = start_;
    bool found = false;
    if constexpr (std::endian::native == std::endian::little) {
        // A byte that is LF or CR becomes 0 when xored with it, and the
        // lowest 0 byte of a word is found by a borrow (bytes above it may
        // be found falsely, never below).
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        auto zeros = [](uint64_t word, unsigned char byte) {
            const uint64_t x = word ^ (kOnes * byte);
            return (x - kOnes) & ~x & kHigh;
        };
        for (; at + 8 <= near; at += 8) {
            uint64_t word;
            std::memcpy(&word, data + at, 8);
            if (const uint64_t ends = zeros(word, '\n') | zeros(word, '\r')) {
                at += static_cast<size_t>(std::countr_zero(ends)) / 8;
                found = true;
                break;
            }
        }
    }
    if (!found)
        while (at < near && data[at] != '\n' && data[at] != '\r') ++at;
    if (at == near) return NextLong(text, ending);
    const size_t length = data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1;  // CR LF, or LF or CR alone
    text = std::string_view(data + start_, at - start_);
    ending = std::string_view(data + at, length);
    start_ = at + length;
    return true;
}

}  // namespace vorna
