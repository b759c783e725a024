/*
 * Converts between the Windows-1252 bytes the core holds and UTF-8 or UTF-16 text at the edges,
 * with a reversible form that escapes characters lacking a byte as "&#code;". It also trims,
 * upper-cases, compares and splits text, and breaks file content into lines. Single code points
 * pass through the private DecodeUtf8, AppendUtf8 and kHighTable helpers. Line reading goes
 * through LineCursor: its inline Next finds short line ends, and NextLong handles the rest.
 * ForEachLine drives a cursor for SplitTextLines, SplitLines and SplitLineViews.
 */
#include "text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace vorna {

std::ostream& operator<<(std::ostream& out, const Utf8Text& text) { return out << text.view(); }

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined bytes keep their value.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at s[i]; returns false for a malformed one.
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
    // On any failure `i` moves on by one byte only, so a caller writes one '?' per bad byte and
    // picks up again at the next byte. Example: "\xC3\xA9" gives cp = 0x03, then (0x03 << 6) |
    // 0x29 = 0xE9, and `i` moves by 2.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of `s` is
    // rejected here before any byte past the end is read.
    if (i + extra >= s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values above the Unicode range,
    // and surrogates, which UTF-8 may not carry.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

// Expects cp <= 0x10FFFF; the callers in this file pass only table values, byte values or codes
// already checked against that limit.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The same rule TrimView applies, so IsBlank agrees with Trim.
bool IsTrimmed(unsigned char c) { return c <= 0x20; }

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    // Bytes below 0x80 and from 0xA0 up equal their Latin-1 code points; only the 32 bytes of the
    // table differ.
    if (byte >= 0x80 && byte < 0xA0) return kHighTable[byte - 0x80];
    return byte;
}

bool UnicodeToCp1252(char32_t cp, unsigned char& byte) {
    // The inverse of Cp1252ToUnicode: direct ranges first, then a linear search of the 32 table
    // entries. A code point in 0x80..0x9F that is not in the table has no byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        if (kHighTable[k] == cp) {
            byte = static_cast<unsigned char>(0x80 + k);
            return true;
        }
    }
    return false;
}

Utf8Text Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    AppendCp1252AsUtf8(out, cp1252);
    return Utf8Text(std::move(out));
}

void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252) {
    // Runs of ASCII, most of any text, are the same bytes in UTF-8.
    for (size_t i = 0; i < cp1252.size();) {
        size_t run = i;
        while (run < cp1252.size() && static_cast<unsigned char>(cp1252[run]) < 0x80) ++run;
        out.append(cp1252.data() + i, run - i);
        // When the input ends in ASCII, the run reaches the end and there is no high byte left to
        // convert.
        if (run == cp1252.size()) break;
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(cp1252[run])));
        i = run + 1;
    }
}

bool Utf8ToCp1252Exact(std::string_view utf8, std::string& out) {
    // `out` is emptied first, so a reused buffer holds only this conversion. A '?' already in the
    // input does not clear `exact`; only a substituted one does.
    out.clear();
    out.reserve(utf8.size());
    bool exact = true;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        unsigned char b;
        if (DecodeUtf8(utf8, i, cp) && UnicodeToCp1252(cp, b)) {
            out += static_cast<char>(b);
        } else {
            out += '?';
            exact = false;
        }
    }
    return exact;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    Utf8ToCp1252Exact(utf8, out);
    return out;
}

std::string Utf8ToCp1252Reversible(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        // A literal "&#" is escaped so that the reverse conversion cannot take it for a code. For
        // example, "a&#b" becomes "a&#38;#b", and reading back decodes "&#38;" to '&' and copies
        // "#b".
        if (utf8.substr(i, 2) == "&#") {
            out += "&#38;#";
            i += 2;
            continue;
        }
        char32_t cp;
        unsigned char b;
        if (!DecodeUtf8(utf8, i, cp))
            out += '?';
        else if (UnicodeToCp1252(cp, b))
            out += static_cast<char>(b);
        else
            out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    }
    return out;
}

std::string Cp1252ReversibleToUtf8(std::string_view cp1252) {
    std::string out;
    size_t i = 0;
    while (i < cp1252.size()) {
        if (cp1252.substr(i, 2) == "&#") {
            size_t end = i + 2;
            uint32_t code = 0;
            // At most 8 digits are read (end < i + 10), so `code` cannot overflow uint32_t.
            while (end < cp1252.size() && end < i + 10 && cp1252[end] >= '0' && cp1252[end] <= '9')
                code = code * 10 + static_cast<uint32_t>(cp1252[end++] - '0');
            // The escape needs at least one digit, a ';', a nonzero code and a valid non-surrogate
            // code point. Otherwise the '&' falls through and is converted as an ordinary byte.
            if (end > i + 2 && end < cp1252.size() && cp1252[end] == ';' && code > 0 && code <= 0x10FFFF &&
                (code < 0xD800 || code > 0xDFFF)) {
                AppendUtf8(out, static_cast<char32_t>(code));
                i = end + 1;
                continue;
            }
        }
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(cp1252[i])));
        ++i;
    }
    return out;
}

std::string Utf16ToCp1252(const std::u16string& units) {
    // Sized to one byte per unit as an upper bound: a surrogate pair consumes two units but writes
    // one byte, and the resize below cuts off what is left.
    std::string out(units.size(), '\0');
    size_t n = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp < 0x80) {  // most of them
            out[n++] = static_cast<char>(cp);
            continue;
        }
        // Only a high surrogate directly followed by a low one is combined. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which has no byte and becomes '?'. A
        // lone surrogate also becomes '?'.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        unsigned char b;
        out[n++] = UnicodeToCp1252(cp, b) ? static_cast<char>(b) : '?';
    }
    out.resize(n);
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view cp1252) {
    std::u16string out;
    out.reserve(cp1252.size());
    // Every Windows-1252 code point is below 0x10000, so each byte maps to exactly one UTF-16
    // unit.
    for (char c : cp1252) out += static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

bool IsBlank(std::string_view s) {
    for (char c : s)
        if (!IsTrimmed(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

std::string UpperCp1252(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') {
            ch = static_cast<char>(c - 32);
        } else if (c >= 0xE0 && c != 0xF7 && c != 0xFF) {
            ch = static_cast<char>(c - 32);  // à..þ -> À..Þ, except ÷
        } else if (c == 0x9A || c == 0x9C || c == 0x9E) {
            ch = static_cast<char>(c - 16);  // š œ ž -> Š Œ Ž
        } else if (c == 0xFF) {
            ch = static_cast<char>(0x9F);  // ÿ -> Ÿ
        }
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Upper-casing only a to z keeps the lengths equal, so different sizes can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

void SplitFieldViews(std::string_view separator, std::string_view text, std::vector<std::string_view>& fields) {
    fields.clear();
    std::string_view rest = TrimView(text);
    // An empty separator cannot split anything, so the whole trimmed text becomes the single
    // piece.
    if (rest.empty() || rest == separator || separator.empty()) {
        fields.push_back(separator.empty() ? rest : std::string_view());
        return;
    }
    size_t pos;
    // Every piece is trimmed and the rest is re-trimmed after each separator. With "," and "a ,
    // b," the pieces are "a", "b" and a trailing "".
    while ((pos = rest.find(separator)) != std::string_view::npos) {
        fields.push_back(TrimView(rest.substr(0, pos)));
        rest = TrimView(rest.substr(pos + separator.size()));
    }
    fields.push_back(rest);
}

std::vector<std::string> SplitFields(std::string_view separator, std::string_view text) {
    std::vector<std::string_view> views;
    SplitFieldViews(separator, text, views);
    return {views.begin(), views.end()};
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // The search resumes after each replacement, so inserted text is never scanned again and
    // matches do not overlap. For example, "aaa" with "aa" replaced by "b" gives "ba".
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0, pos;
    while ((pos = text.find(from, start)) != std::string_view::npos) {
        out.append(text.substr(start, pos - start));
        out.append(to);
        start = pos + from.size();
    }
    out.append(text.substr(start));
    return out;
}

LineCursor::LineCursor(std::string_view content) : content_(content) {
    // The mark is taken off the content itself, so every later offset, start_ included, counts
    // from the first real byte.
    if (content_.starts_with(kByteOrderMark)) {
        mark_ = content_.substr(0, kByteOrderMark.size());
        content_.remove_prefix(kByteOrderMark.size());
    }
}

// Reached when no line end lies within 32 bytes of start_. A CR is searched for only before the
// first LF, because the earliest end decides the line. A CR found there ends the line, taking the
// LF along when it follows directly.
bool LineCursor::NextLong(std::string_view& text, std::string_view& ending) {
    // The next LF is looked for first, then a CR before it, both many bytes at a time.
    const size_t size = content_.size();
    const char* const data = content_.data();
    auto find = [&](char c, size_t from, size_t to) {
        const void* found = std::memchr(data + from, c, to - from);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - data) : to;
    };
    const size_t lf = find('\n', start_, size);
    const size_t cr = find('\r', start_, lf);
    if (cr < lf) {
        const size_t length = cr + 1 == lf ? 2 : 1;  // CR LF, or a CR alone
        text = content_.substr(start_, cr - start_);
        ending = content_.substr(cr, length);
        start_ = cr + length;
    } else if (lf < size) {
        text = content_.substr(start_, lf - start_);
        ending = content_.substr(lf, 1);
        start_ = lf + 1;
    } else {
        text = content_.substr(start_);
        ending = std::string_view();
        start_ = size;
    }
    // Next calls this only while start_ < size, so there is always a line to return.
    return true;
}

namespace {

// Calls `each(text, ending)` for every line of `content` after its
// byte-order mark, if any, which goes to `mark` when asked for.
template <typename Each>
void ForEachLine(std::string_view content, std::string* mark, Each each) {
    LineCursor lines(content);
    // The cursor strips the mark in its constructor, so the mark can be read before the first
    // line.
    if (mark) *mark = lines.Mark();
    std::string_view text, ending;
    while (lines.Next(text, ending)) each(text, ending);
}

}  // namespace

std::vector<TextLine> SplitTextLines(std::string_view content, std::string* mark) {
    std::vector<TextLine> lines;
    ForEachLine(content, mark, [&](std::string_view text, std::string_view ending) {
        // The text and ending are copied, so the result does not depend on `content` staying
        // alive.
        lines.push_back({std::string(text), std::string(ending)});
    });
    return lines;
}

std::vector<std::string_view> SplitLineViews(std::string_view content) {
    std::vector<std::string_view> lines;
    ForEachLine(content, nullptr, [&](std::string_view text, std::string_view) { lines.push_back(text); });
    return lines;
}

std::vector<std::string> SplitLines(std::string_view content) {
    std::vector<std::string> lines;
    ForEachLine(content, nullptr, [&](std::string_view text, std::string_view) { lines.emplace_back(text); });
    return lines;
}

}  // namespace vorna
