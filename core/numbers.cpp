#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "text.h"

namespace vorna {

namespace {

// Digits in `base` after an optional sign, nothing else; within 32 bits.
bool ParseSigned(std::string_view s, int base, bool negative, int32_t& value) {
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    int64_t magnitude = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, magnitude, base);
    if (ec != std::errc() || ptr != end || magnitude < 0) return false;
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Removes a leading sign; true when it was "-".
bool TakeSign(std::string_view& s) {
    if (s.empty() || (s[0] != '+' && s[0] != '-')) return false;
    const bool negative = s[0] == '-';
    s.remove_prefix(1);
    return negative;
}

}  // namespace

bool ParseInt(std::string_view text, int32_t& value) {
    std::string_view s = TrimView(text);
    const bool negative = TakeSign(s);
    return ParseSigned(s, 10, negative, value);
}

bool ParseIniInt(std::string_view text, int32_t& value) {
    std::string_view s = TrimView(text);
    const bool negative = TakeSign(s);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ParseSigned(s.substr(2), 16, negative, value);
    return ParseSigned(s, 10, negative, value);
}

int32_t IntOr(std::string_view text, int32_t fallback) {
    int32_t v;
    return ParseInt(text, v) ? v : fallback;
}

char LocaleDecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    if (lc && lc->decimal_point && lc->decimal_point[0] && !lc->decimal_point[1]) return lc->decimal_point[0];
    return '.';
}

namespace {

// "-12.345": digits with a point between them, fifteen digits at most. The
// digits make an integer below 2^53 and the point a power of ten that a
// double holds exactly, so their quotient is the correctly rounded value,
// as std::from_chars gives it.
bool ParsePlainDecimal(std::string_view s, double& value) {
    static constexpr double kPowers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    // The whole part, then the decimals after a point that follows a digit;
    // too many digits are counted, not trusted.
    uint64_t digits = 0;
    auto scan = [&] {
        const char* const from = p;
        for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - 48u) <= 9; ++p) digits = digits * 10 + d;
        return static_cast<size_t>(p - from);
    };
    const size_t whole = scan();
    size_t decimals = 0;
    bool point = false;
    if (whole > 0 && p < end && *p == '.') {
        ++p;
        point = true;
        decimals = scan();
    }
    if (p != end || whole + decimals == 0 || whole + decimals > 15 || (point && decimals == 0)) return false;
    const double v = static_cast<double>(digits) / kPowers[decimals];
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool ParsePointReal(std::string_view text, double& value) {
    std::string_view s = TrimView(text);
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    if (s.empty()) return false;
    if (ParsePlainDecimal(s, value)) return true;
    const char* end = s.data() + s.size();
    double v;
    auto [ptr, ec] = std::from_chars(s.data(), end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseUserReal(std::string_view text, double& value) {
    const bool comma = text.find(',') != std::string_view::npos;
    if (comma && text.find('.') != std::string_view::npos) return false;
    return ParsePointReal(comma ? ReplaceAll(text, ",", ".") : std::string(text), value);
}

bool ParseLocaleReal(std::string_view text, double& value) {
    return ParseLocaleReal(text, LocaleDecimalSeparator(), value);
}

bool ParseLocaleReal(std::string_view text, char sep, double& value) {
    if (sep == '.' || text.find(sep) == std::string_view::npos) return ParsePointReal(text, value);
    // With a comma system "12,5" and "12.5" both mean twelve and a half.
    if (text.find('.') != std::string_view::npos) return false;
    return ParsePointReal(ReplaceAll(text, std::string(1, sep), "."), value);
}

std::string FormatLocaleReal(double value) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    std::string s(buf, ptr);
    const char sep = LocaleDecimalSeparator();
    if (sep != '.') s = ReplaceAll(s, ".", std::string(1, sep));
    return s;
}

namespace {

// Writes |value| rounded to `decimals` places the way std::to_chars does,
// without its general machinery, when the rounding is plain: the value
// scaled by the power of ten is below 10^12 (its rounding error is then
// below 10^-4) and its fraction is not within 10^-3 of a half. Otherwise
// null, and nothing is written.
template <int decimals>
char* WriteFixedQuickly(char* out, double value) {
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (!std::isfinite(value)) return nullptr;
    const double scaled = std::fabs(value) * kPowers[decimals];
    if (!(scaled < 1e12)) return nullptr;
    uint64_t n = static_cast<uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(n);
    if (std::fabs(fraction - 0.5) <= 1e-3) return nullptr;
    if (fraction > 0.5) ++n;
    const bool negative = value < 0 && n != 0;
    static constexpr uint64_t kTens[] = {1,         10,         100,         1000,         10000,
                                         100000,    1000000,    10000000,    100000000,    1000000000,
                                         10000000000, 100000000000, 1000000000000};
    uint64_t whole = n / kTens[decimals];
    uint64_t part = n - whole * kTens[decimals];
    // Written straight into `out`, each part backwards from its own end,
    // two digits at a time.
    int wholeDigits = 1;
    while (wholeDigits < 12 && whole >= kTens[wholeDigits]) ++wholeDigits;
    if (negative) *out++ = '-';
    char* p = out + wholeDigits;
    while (whole >= 100) {
        const uint64_t pair = whole % 100;
        whole /= 100;
        p -= 2;
        std::memcpy(p, kPairs + 2 * pair, 2);
    }
    if (whole >= 10) {
        std::memcpy(p - 2, kPairs + 2 * whole, 2);
    } else {
        p[-1] = static_cast<char>('0' + whole);
    }
    out += wholeDigits;
    if constexpr (decimals == 0) {
        return out;
    } else {
        *out++ = '.';
        p = out + decimals;
        for (int left = decimals; left >= 2; left -= 2) {
            const uint64_t pair = part % 100;
            part /= 100;
            p -= 2;
            std::memcpy(p, kPairs + 2 * pair, 2);
        }
        if constexpr (decimals % 2 != 0) p[-1] = static_cast<char>('0' + part);
        return out + decimals;
    }
}

}  // namespace

char* WriteFixed(char* out, double value, int decimals) {
    char* end = nullptr;
    switch (decimals) {
        case 0: end = WriteFixedQuickly<0>(out, value); break;
        case 1: end = WriteFixedQuickly<1>(out, value); break;
        case 2: end = WriteFixedQuickly<2>(out, value); break;
        case 3: end = WriteFixedQuickly<3>(out, value); break;
        case 4: end = WriteFixedQuickly<4>(out, value); break;
        case 5: end = WriteFixedQuickly<5>(out, value); break;
        case 6: end = WriteFixedQuickly<6>(out, value); break;
        default: break;
    }
    if (end) return end;
    auto [ptr, ec] = std::to_chars(out, out + kMaxFixedChars, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        *out = '0';
        return out + 1;
    }
    // A small negative value that rounds to zero is written without its sign.
    const std::string_view s(out, static_cast<size_t>(ptr - out));
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos) {
        std::memmove(out, out + 1, s.size() - 1);
        return ptr - 1;
    }
    return ptr;
}

void AppendFixed(std::string& out, double value, int decimals) {
    char buf[kMaxFixedChars];
    out.append(buf, static_cast<size_t>(WriteFixed(buf, value, decimals) - buf));
}

std::string FormatFixed(double value, int decimals) {
    std::string s;
    AppendFixed(s, value, decimals);
    return s;
}

double RoundHalfEven(double value) {
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

int DevicePixels(double value) {
    constexpr double kLimit = 1 << 28;
    if (std::isnan(value)) return 0;
    return static_cast<int>(RoundHalfEven(std::clamp(value, -kLimit, kLimit)));
}

int32_t WholeMillimetres(double value) {
    const double f = std::trunc(value);
    const double w = (value - f > 0.5) ? f + 1 : f;
    if (w >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (w <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(w);
}

}  // namespace vorna
