/*
 * Pins down the program's number conversions. These are the rounding rules for display and device
 * coordinates, strict decimal and hexadecimal integer parsing, fixed-point formatting that ignores
 * the locale, point-decimal parsing checked bit for bit against std::from_chars, and reals read
 * and written with the locale's separator or with either separator. The locale tests switch the
 * process locale through LocaleScope and assert Ok() first, so a missing it_IT.UTF-8 or
 * en_US.UTF-8 fails plainly instead of running under the default locale. The two bulk tests draw
 * their inputs from a fixed seed, so any failure reproduces.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "numbers.h"
#include "text.h"

namespace vorna {
namespace {

using test::LocaleScope;

TEST(RoundHalfEven, SendsTiesToTheEvenNeighbour) {
    // Ties go to the even neighbour in both signs: 72.5 gives 72, 73.5 gives 74 and -2.5 gives -2.
    // Values off a tie round to the nearest, so 2.49 gives 2 and 29.56 gives 30.
    const std::pair<double, double> cases[] = {{4.5, 4},   {9.5, 10},  {0.5, 0},   {1.5, 2},   {29.18, 29},
                                               {29.56, 30}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {72.5, 72},
                                               {73.5, 74},  {2.49, 2}, {2.51, 3},  {0, 0}};
    for (auto [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(DevicePixels, RoundsLikeRoundHalfEvenWithinTheDevicesRange) {
    // 2^28 bounds the device range. 1e30 and +infinity clamp to it, -1.8e21 clamps to its
    // negative, and NaN maps to 0 instead of either end.
    constexpr int kLimit = 1 << 28;
    const std::pair<double, int> cases[] = {{4.5, 4},          {9.5, 10},       {-2.5, -2},     {1e30, kLimit},
                                            {-1.8e21, -kLimit}, {NAN, 0},        {INFINITY, kLimit}};
    for (auto [in, out] : cases) EXPECT_EQ(DevicePixels(in), out) << in;
}

TEST(WholeMillimetres, DropsAFractionOfExactlyOneHalf) {
    // Unlike RoundHalfEven, a fraction of exactly .5 goes down even from an odd whole: 523.5 gives
    // 523, not 524. Anything above .5 goes up, so 120.51 gives 121.
    const std::pair<double, int32_t> cases[] = {{120.5, 120}, {120.51, 121}, {523.5, 523}, {523.51, 524},
                                                {0, 0},       {59.09, 59},   {800, 800},   {0.4999, 0}};
    for (auto [in, out] : cases) EXPECT_EQ(WholeMillimetres(in), out) << in;
}

// Counters, defaults and layout numbers are decimal: nothing marks another
// base, and a leading zero is no octal mark.
TEST(ParseInt, ReadsSignedDecimalsOnly) {
    // Leading zeros stay decimal (010 is 10), blanks around the number are allowed, and the
    // accepted range is exactly that of int32_t.
    const std::pair<const char*, int32_t> good[] = {{"0", 0},     {"42", 42},   {"-7", -7},   {" 12 ", 12},
                                                    {"+3", 3},    {"-3", -3},   {"010", 10},  {"-0", 0},
                                                    {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}};
    for (auto [in, out] : good) {
        int32_t v = -1;
        EXPECT_TRUE(ParseInt(in, v)) << in;
        EXPECT_EQ(v, out) << in;
    }
    // 2147483648 is one past INT32_MAX and is refused instead of wrapping. A sign may appear once,
    // directly before the digits, and no base prefix or exponent is read. IntOr returns its
    // fallback for each of these texts.
    for (const char* bad : {"", " ", "abc", "12a", "1.5", "1,5", "2147483648", "--1", "+-1", "-+1", "+", "- 1",
                            "1 2", "0x10", "0X1F", "$A", "$ff", "0x", "1e3", "0b1"}) {
        int32_t v = 99;
        EXPECT_FALSE(ParseInt(bad, v)) << bad;
        EXPECT_EQ(IntOr(bad, -3), -3) << bad;
    }
}

// Vorna.ini alone also takes hexadecimal, marked by "0x".
TEST(ParseIniInt, ReadsDecimalsAndHexadecimalAfter0x) {
    // A sign goes before 0x, never after it. The hexadecimal form keeps the signed range, so
    // 0x7FFFFFFF is accepted and 0x80000000 is refused.
    const std::pair<const char*, int32_t> good[] = {{"42", 42},    {"-3", -3},   {"+3", 3},         {"010", 10},
                                                    {"0x10", 16},  {"0X1f", 31}, {" -0x10 ", -16},  {"0x7FFFFFFF", INT32_MAX}};
    for (auto [in, out] : good) {
        int32_t v = -1;
        EXPECT_TRUE(ParseIniInt(in, v)) << in;
        EXPECT_EQ(v, out) << in;
    }
    for (const char* bad : {"", "$A", "$ff", "0x", "0x1G", "0x-1", "0x+1", "0x80000000", "1.5", "x10"}) {
        int32_t v = 99;
        EXPECT_FALSE(ParseIniInt(bad, v)) << bad;
    }
}

TEST(FormatFixed, AlwaysUsesAPointAndRoundsToTheDecimalsAsked) {
    // The output keeps a point even under a locale whose decimal separator is a comma.
    LocaleScope comma("it_IT.UTF-8");
    ASSERT_TRUE(comma.Ok()) << "the comma locale it_IT.UTF-8 is missing; ./test.sh generates it";
    EXPECT_EQ(FormatFixed(12.5, 2), "12.50");
    EXPECT_EQ(FormatFixed(600, 2), "600.00");
    // A negative value that rounds to zero loses its sign, so -0.001 to two decimals gives 0.00.
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(-1.239, 2), "-1.24");
    EXPECT_EQ(FormatFixed(59.381818, 4), "59.3818");
}

// The drawing's numbers are written by a quick path where the rounding is
// plain; every value must come out as std::to_chars writes it: ties sent to
// the even digit, values just beside a tie, large and tiny values, zeros.
TEST(FormatFixed, WritesEveryValueAsTheStandardLibraryDoes) {
    // The reference is std::to_chars in fixed form with the asked decimals. Its leading minus is
    // removed when only zeros and the point follow, to match FormatFixed's unsigned zero.
    auto standard = [](double v, int decimals) {
        // 400 characters hold 1e300 written in full with six decimals.
        char buf[400];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        std::string s(buf, ptr);
        if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
        return s;
    };
    // The hand-picked values include exact binary ties such as 0.125 and 0.375, decimal ties such
    // as 2.675 and 1.005 that binary cannot hold exactly, the smallest subnormal, and values far
    // beyond the coordinate range.
    std::vector<double> values{0.0,     -0.0,      0.125,     0.375,    2.675,     1.005,     -1.005, 0.005,
                               -0.005,  0.0049999, 0.0050001, 99999.995, 1e10,     1e12 / 100, 123456789012.345,
                               -1e-300, 5e-324,    1e300,     -2.5,      0.5,       1.5,       9.999999999};
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> coordinate(-100000, 100000);
    for (int i = 0; i < 200000; ++i) {
        const double v = coordinate(random);
        values.push_back(v);
        // The same value cut to two and three decimals, and a hair beside it.
        for (double scale : {100.0, 1000.0}) {
            // For a cut at two or three decimals, cut + 0.5/scale lies at or next to the midpoint
            // before the next cut, and nextafter gives the double beside it on the side of zero.
            // This tests rounding right at a tie and right beside one. For example, at scale 100,
            // 12.3456 gives a cut of 12.35 and a tie of 12.355.
            const double cut = std::round(v * scale) / scale;
            values.push_back(cut);
            values.push_back(cut + 0.5 / scale);
            values.push_back(std::nextafter(cut + 0.5 / scale, 0.0));
        }
    }
    // Only the first ten mismatches are reported in detail, so a broken path cannot flood the log.
    // The final count covers them all.
    int wrong = 0;
    for (double v : values)
        for (int decimals : {0, 1, 2, 3, 4, 6})
            if (FormatFixed(v, decimals) != standard(v, decimals) && ++wrong <= 10)
                ADD_FAILURE() << v << " to " << decimals << ": " << FormatFixed(v, decimals) << " instead of "
                              << standard(v, decimals);
    EXPECT_EQ(wrong, 0);
}

// Outline files hold hundreds of thousands of numbers, read by a quick path
// where the digits allow it: every text must give the very double the
// standard library gives, or be refused as it refuses it.
TEST(ParsePointReal, ReadsEveryNumberAsTheStandardLibraryDoes) {
    // The fixed texts cover 9007199254740993, which no double holds and which must round as
    // from_chars rounds it. They also cover leading zeros, a bare point on either side, exponents,
    // malformed signs and surrounding blanks.
    std::vector<std::string> texts{"0",       "-0",        "12.5",       "-12.345",    "0.1",     "0.3",
                                   "5.",      ".5",        "-.5",        "1e3",        "1.5e-2",  "123456789012345",
                                   "1234567890123456", "0.000000000000001", "9007199254740993", "00012.50",
                                   "1..2",    "-",         "--1",        "1-",         "+7.25",   " 3.75 ",
                                   "99999.99", "-0.0001",  "1.7976931348623157", "4.9406564584124654"};
    std::mt19937_64 random(27);
    for (int i = 0; i < 100000; ++i) {
        // Each random text has up to eleven digits. A point is inserted 0 to 8 places from the end
        // when there are more digits than that, and about half the texts get a minus sign.
        const int decimals = static_cast<int>(random() % 9);
        std::string t = std::to_string(random() % 100000000000ull);
        if (decimals > 0 && static_cast<size_t>(decimals) < t.size()) t.insert(t.size() - static_cast<size_t>(decimals), ".");
        if (random() % 2) t.insert(0, "-");
        texts.push_back(t);
    }
    int wrong = 0;
    for (const std::string& t : texts) {
        // The reference drops surrounding blanks and one leading plus, since from_chars accepts
        // neither. A plus followed by a minus is kept, so +-1 stays refused.
        std::string_view s = TrimView(t);
        if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
        double expected = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), expected, std::chars_format::general);
        // The reference accepts only a non-empty text consumed to its end without error.
        const bool standard = !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
        double v = 0;
        const bool ours = ParsePointReal(t, v);
        // Comparing bytes makes 0 and -0 differ, though == calls them equal. The values are
        // compared only when both sides accept the text.
        const bool same = ours == standard && (!ours || std::memcmp(&v, &expected, sizeof v) == 0);
        if (!same && ++wrong <= 10) ADD_FAILURE() << "\"" << t << "\": " << ours << " " << v << " instead of " << standard << " " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

// Reals are written with the locale's separator; outline files are read with it.
struct LocaleCase {
    const char* locale;
    char separator;
    const char* written;  // FormatLocaleReal(0.975)
};

TEST(LocaleReal, FollowsTheDecimalSeparatorOfTheCurrentLocale) {
    // C and en_US write a point and it_IT writes a comma. Each written form must read back under
    // the locale that wrote it.
    const LocaleCase cases[] = {{"C", '.', "0.975"}, {"en_US.UTF-8", '.', "0.975"}, {"it_IT.UTF-8", ',', "0,975"}};
    for (const auto& c : cases) {
        LocaleScope scope(c.locale);
        ASSERT_TRUE(scope.Ok()) << "locale " << c.locale << " is missing; ./test.sh generates it";
        EXPECT_EQ(LocaleDecimalSeparator(), c.separator) << c.locale;
        EXPECT_EQ(FormatLocaleReal(0.975), c.written) << c.locale;
        // A whole value is written with no separator and no trailing zeros.
        EXPECT_EQ(FormatLocaleReal(1.0), "1") << c.locale;
        double v = 0;
        ASSERT_TRUE(ParseLocaleReal(c.written, v)) << c.locale;
        EXPECT_EQ(v, 0.975);
        // Twelve and a half written with a point reads on every system.
        ASSERT_TRUE(ParseLocaleReal("12.5", v)) << c.locale;
        EXPECT_EQ(v, 12.5);
        // Words, empty text and inf are refused under every locale.
        EXPECT_FALSE(ParseLocaleReal("word", v)) << c.locale;
        EXPECT_FALSE(ParseLocaleReal("", v)) << c.locale;
        EXPECT_FALSE(ParseLocaleReal("inf", v)) << c.locale;
    }
}

TEST(LocaleReal, ACommaIsNoSeparatorOnAPointSystem) {
    LocaleScope point("C");
    double v = 0;
    // Under the C locale the comma is not a separator, so 12,5 is refused, not read in part.
    EXPECT_FALSE(ParseLocaleReal("12,5", v));
    // This scope, opened inside the first, puts the comma locale in force for the rest of the
    // test.
    LocaleScope comma("it_IT.UTF-8");
    ASSERT_TRUE(comma.Ok());
    ASSERT_TRUE(ParseLocaleReal("12,5", v));
    EXPECT_EQ(v, 12.5);
    EXPECT_FALSE(ParseLocaleReal("1.000,5", v));  // no thousands separators
}

// Factors typed by the operator or kept in Vorna.ini read the same on every
// system, whichever separator they were written with.
TEST(UserReal, TakesACommaOrAPointWhateverTheLocale) {
    // Either separator is taken under each of the three locales, even at either end of the digits,
    // as in ,5 and 3.
    const std::pair<const char*, double> good[] = {{"1,02", 1.02}, {"1.02", 1.02}, {" 0,975 ", 0.975}, {"-1,5", -1.5},
                                                   {"+1.5", 1.5},  {"12", 12},     {",5", 0.5},        {"3.", 3}};
    // Two separators of any kind, a blank inside the number, inf and nan are refused.
    const char* bad[] = {"1,000.5", "1.000,5", "1,000,5", "1.000.5", "", ",", "abc", "1,5x", "inf", "nan", "+-1", "1 ,5"};
    for (const char* locale : {"C", "en_US.UTF-8", "it_IT.UTF-8"}) {
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.Ok()) << "locale " << locale << " is missing; ./test.sh generates it";
        for (auto [in, out] : good) {
            double v = -1;
            EXPECT_TRUE(ParseUserReal(in, v)) << locale << " " << in;
            EXPECT_EQ(v, out) << locale << " " << in;
        }
        for (const char* in : bad) {
            double v = 99;
            EXPECT_FALSE(ParseUserReal(in, v)) << locale << " " << in;
            // A refused text leaves the output untouched, so the caller's previous value survives.
            EXPECT_EQ(v, 99) << locale << " " << in;
        }
        double v = 0;
        // A value written under the current locale reads back exactly, whichever separator it was
        // written with.
        ASSERT_TRUE(ParseUserReal(FormatLocaleReal(0.9871234), v)) << locale;
        EXPECT_EQ(v, 0.9871234) << locale;
    }
}

TEST(LocaleReal, KeepsFifteenSignificantDigits) {
    LocaleScope point("C");
    // Fifteen significant digits give fifteen threes for 1/3, and -1.5 keeps no trailing zeros.
    EXPECT_EQ(FormatLocaleReal(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FormatLocaleReal(-1.5), "-1.5");
    double v;
    // 0.9871234 has fewer than fifteen significant digits, so the round trip gives back the same
    // double.
    ASSERT_TRUE(ParseLocaleReal(FormatLocaleReal(0.9871234), v));
    EXPECT_EQ(v, 0.9871234);
}

}  // namespace
}  // namespace vorna
