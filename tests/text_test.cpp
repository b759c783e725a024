/*
 * Tests the vorna text helpers: splitting fields with trimming, replacing substrings, trimming and
 * blank checks, the Utf8Text wrapper, conversions between UTF-8, UTF-16 and Windows-1252,
 * upper-casing and line splitting. Each test feeds fixed inputs and compares the results through
 * gtest assertions, and the tests share no state. The static_asserts check at compile time that
 * Utf8Text is built only explicitly and never turns into a plain string by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "text.h"

namespace vorna {
namespace {

// Pairs an input text with the pieces SplitFields must return for it.
struct SplitCase {
    std::string text;
    std::vector<std::string> pieces;
};

TEST(SplitFields, CutsAtEverySeparatorAndTrimsThePieces) {
    // Empty or blank text and a lone separator each give a single empty piece. A separator next to
    // text keeps an empty piece on its empty side, so "a||b" gives three pieces.
    const SplitCase cases[] = {
        {"", {""}},
        {"   ", {""}},
        {"|", {""}},
        {" | ", {""}},
        {"abc", {"abc"}},
        {"  abc \t", {"abc"}},
        {"a|b|c", {"a", "b", "c"}},
        {" a | b |c ", {"a", "b", "c"}},
        {"a|", {"a", ""}},
        {"|a", {"", "a"}},
        {"a||b", {"a", "", "b"}},
        {"0|1", {"0", "1"}},
        {"QtaMin|||2", {"QtaMin", "", "", "2"}},
    };
    // The streamed text names the failing input, which a table loop would otherwise hide.
    for (const auto& c : cases) EXPECT_EQ(SplitFields("|", c.text), c.pieces) << "text: \"" << c.text << "\"";
}

TEST(SplitFields, TakesSeparatorsLongerThanOneCharacter) {
    // The single colon in "b:c" stays, so the separator is matched as a whole, not character by
    // character.
    EXPECT_EQ(SplitFields("::", "a::b:c"), (std::vector<std::string>{"a", "b:c"}));
}

TEST(ReplaceAll, ReplacesEveryOccurrenceCaseSensitively) {
    EXPECT_EQ(ReplaceAll("12,50", ",", "."), "12.50");
    EXPECT_EQ(ReplaceAll("1,2,3", ",", ""), "123");
    EXPECT_EQ(ReplaceAll("aAaA", "a", "x"), "xAxA");
    // Matching resumes after each replacement, so "aaa" with "aa" gives "ba" and matches never
    // overlap.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    // An empty pattern leaves the text unchanged.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", ".", ","), "");
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(Trim(" \t\r\n A B \x01"), "A B");
    // The string is built with an explicit length of 3 so that its NUL bytes reach Trim, which
    // strips them as control characters.
    EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(Trim("\xA0" "A"), "\xA0" "A");  // a no-break space is a character of the text
    EXPECT_TRUE(IsBlank(" \t "));
    EXPECT_FALSE(IsBlank(" . "));
}

// A UTF-8 text is never taken for a Windows-1252 one, nor the other way
// round, without being asked for.
static_assert(!std::is_convertible_v<std::string, Utf8Text>);
static_assert(!std::is_convertible_v<const char*, Utf8Text>);
static_assert(!std::is_convertible_v<std::string_view, Utf8Text>);
static_assert(!std::is_convertible_v<Utf8Text, std::string>);
static_assert(!std::is_convertible_v<Utf8Text, std::string_view>);
static_assert(!std::is_convertible_v<Utf8Text, const char*>);
// Explicit construction from std::string stays allowed.
static_assert(std::is_constructible_v<Utf8Text, std::string>);

TEST(Utf8Text, KeepsItsBytesAndComparesByThem) {
    const Utf8Text text("Impossibile scrivere è");
    EXPECT_EQ(text.str(), "Impossibile scrivere è");
    EXPECT_EQ(text.view(), "Impossibile scrivere è");
    EXPECT_EQ(Utf8Text("a") + ": " + Utf8Text("€"), Utf8Text("a: €"));
    EXPECT_EQ("[" + Utf8Text("x"), Utf8Text("[x"));
    EXPECT_NE(Utf8Text("a"), Utf8Text("A"));
    EXPECT_LT(Utf8Text("a"), Utf8Text("b"));
    EXPECT_TRUE(Utf8Text().empty());
    EXPECT_EQ(Utf8ToCp1252(text), "Impossibile scrivere \xE8");
}

TEST(Cp1252, RoundTripsEveryByteThroughUtf8) {
    std::string all;
    // Byte 0 is left out, and each of the other 255 bytes must come back unchanged.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80").str(), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("\xF2").str(), "\u00F2");
    EXPECT_EQ(Utf8ToCp1252("\u0160\u0178\u2019"), "\x8A\x9F\x92");
}

TEST(Cp1252, MarksCharactersWithoutAByteAndMalformedInput) {
    std::string out;
    // The call returns false when a character has no Windows-1252 byte, but it still fills out
    // with '?' in that place.
    EXPECT_FALSE(Utf8ToCp1252Exact("A\u4E2DB", out));
    EXPECT_EQ(out, "A?B");
    EXPECT_EQ(Utf8ToCp1252("A\xC3"), "A?");        // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xC0\x80"), "??");     // overlong zero
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");  // surrogate
    // A character outside the BMP, stored as a surrogate pair, becomes one '?' and not two.
    EXPECT_EQ(Utf16ToCp1252(u"L\u00F2\U0001F600"), "L\xF2?");
}

TEST(UpperCp1252, UpperCasesAsTheInscriptionEditsDo) {
    EXPECT_EQ(UpperCp1252(Utf8ToCp1252("anna mària")), Utf8ToCp1252("ANNA MÀRIA"));
    EXPECT_EQ(UpperCp1252("\xE0\xF2\xE8\xFF\x9A\xF7"), "\xC0\xD2\xC8\x9F\x8A\xF7");
    EXPECT_EQ(UpperAscii("a\xF2z"), "A\xF2Z");  // the ASCII rule leaves ò alone
}

TEST(SplitLines, ReadsCrLfBareLfAndBareCr) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A trailing line break adds no empty last line, but a blank line between two breaks is kept.
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    // Empty input gives no lines, while a lone CRLF gives one empty line.
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(SplitLines("\r\n"), std::vector<std::string>{""});
}

}  // namespace
}  // namespace vorna
