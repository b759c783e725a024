/*
 * Checks the bytes PictureWriter produces against hand-written hex: the 22-byte placeable header,
 * the 18-byte metafile header, each drawing record, and the end record expected last. Helpers turn
 * spaced hex text into bytes and read little-endian words back out. That lets the tests check
 * header fields after a run of calls: the size in words, the object-table count and the largest
 * record. Other tests cover repeated Bytes() calls, the signed 16-bit coordinate range and misuse
 * of object slots.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <ostream>
#include <string>

#include "picturewriter.h"

namespace vorna {
namespace {

// "D7 CD 00" -> the three bytes.
std::string Hex(const std::string& text) {
    // Reading with >> splits on any whitespace, so the double spaces that group fields in the
    // expected strings are ignored; a token that is not hex makes std::stoi throw.
    std::istringstream in(text);
    std::string out, byte;
    while (in >> byte) out.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
    return out;
}

uint16_t Word(const std::string& bytes, size_t offset) {
    // Low byte first: "2C 01" reads as 0x012C = 300. The unsigned char casts keep bytes of 0x80
    // and up from sign-extending, and at() throws past the end.
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                                 (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

uint32_t Dword(const std::string& bytes, size_t offset) {
    // The first word is the low half, so "0C 00 00 00" reads as 12.
    return Word(bytes, offset) | (static_cast<uint32_t>(Word(bytes, offset + 2)) << 16);
}

// The placeable header is 22 bytes and the metafile header 18; records follow.
constexpr size_t kRecords = 40;
// Six bytes, so three words: the 3 at the end of the size total in the header test.
const std::string kEofRecord = Hex("03 00 00 00 00 00");

struct PlaceableCase {
    const char* name;
    PictureRect bounds;
    uint16_t unitsPerInch;
    std::string expected;
};
// Makes gtest name a failing row instead of dumping the struct's bytes.
void PrintTo(const PlaceableCase& c, std::ostream* os) { *os << c.name; }

class PlaceableHeader : public testing::TestWithParam<PlaceableCase> {};

TEST_P(PlaceableHeader, HoldsKeyBoxUnitsAndChecksum) {
    const PlaceableCase& c = GetParam();
    const std::string bytes = PictureWriter(c.bounds, c.unitsPerInch).Bytes();
    // First row traced: the ten words are CDD7, 9AC6, 0, 0, 0, 0064, 00C8, 00FE, 0, 0. CDD7^9AC6 =
    // 5711, ^0064 = 5775, ^00C8 = 57BD, ^00FE = 5743, stored low byte first as 43 57.
    EXPECT_EQ(bytes.substr(0, 22), Hex(c.expected));
}

// Checksums worked out by hand: the XOR of the ten words before them.
INSTANTIATE_TEST_SUITE_P(
    PictureWriter, PlaceableHeader,
    testing::Values(
        PlaceableCase{"TenthsOfAMillimetre", {0, 0, 100, 200}, 254,
                      "D7 CD C6 9A 00 00  00 00 00 00 64 00 C8 00  FE 00  00 00 00 00  43 57"},
        PlaceableCase{"NegativeOriginTwips", {-10, -20, 300, 400}, 1440,
                      "D7 CD C6 9A 00 00  F6 FF EC FF 2C 01 90 01  A0 05  00 00 00 00  17 52"}),
    [](const testing::TestParamInfo<PlaceableCase>& info) { return info.param.name; });

TEST(PictureWriter, AnEmptyPictureIsBothHeadersAndTheEndRecord) {
    const std::string bytes = PictureWriter({0, 0, 100, 200}, 254).Bytes();
    // 22 + 18 + 6 = 46 bytes. The header's "12 words in all" are its own 9 plus the end record's
    // 3.
    ASSERT_EQ(bytes.size(), 22u + 18u + 6u);
    // type 1, 9 header words, version 3.0, 12 words in all, no objects,
    // largest record 3 words, no members
    EXPECT_EQ(bytes.substr(22, 18), Hex("01 00 09 00 00 03 0C 00 00 00 00 00 03 00 00 00 00 00"));
    EXPECT_EQ(bytes.substr(kRecords), kEofRecord);
}

// draw is a plain function pointer, which each captureless lambda below converts to; expected is
// the hex of every record that call must emit.
struct RecordCase {
    const char* name;
    void (*draw)(PictureWriter&);
    std::string expected;
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordBytes : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordBytes, AreWrittenAsTheFormatLaysThemOut) {
    PictureWriter w({0, 0, 1000, 1000}, 254);
    GetParam().draw(w);
    const std::string bytes = w.Bytes();
    const std::string expected = Hex(GetParam().expected);
    // The exact size means a call that emits an extra record fails even when the expected prefix
    // matches.
    ASSERT_EQ(bytes.size(), kRecords + expected.size() + kEofRecord.size());
    EXPECT_EQ(bytes.substr(kRecords, expected.size()), expected);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), kEofRecord);
}

INSTANTIATE_TEST_SUITE_P(
    PictureWriter, RecordBytes,
    testing::Values(
        // y comes before x in the origin, extent and pen-position records
        RecordCase{"WindowOrg", [](PictureWriter& w) { w.SetWindowOrg(3, -2); },
                   "05 00 00 00 0B 02  FE FF 03 00"},
        RecordCase{"WindowExt", [](PictureWriter& w) { w.SetWindowExt(480, 520); },
                   "05 00 00 00 0C 02  08 02 E0 01"},
        RecordCase{"MoveToLineTo",
                   [](PictureWriter& w) {
                       w.MoveTo(1, 2);
                       w.LineTo(300, 4);
                   },
                   "05 00 00 00 14 02  02 00 01 00  05 00 00 00 13 02  04 00 2C 01"},
        RecordCase{"AlternateFill", [](PictureWriter& w) { w.SetPolyFillMode(PolyFillMode::Alternate); },
                   "04 00 00 00 06 01  01 00"},
        RecordCase{"WindingFill", [](PictureWriter& w) { w.SetPolyFillMode(PolyFillMode::Winding); },
                   "04 00 00 00 06 01  02 00"},
        // style, width as a point, colour red green blue and a zero byte
        RecordCase{"NullPen", [](PictureWriter& w) { w.CreatePen(PenStyle::Null, 0, {0, 0, 0}); },
                   "08 00 00 00 FA 02  05 00  00 00 00 00  00 00 00 00"},
        RecordCase{"SolidPen", [](PictureWriter& w) { w.CreatePen(PenStyle::Solid, 3, {0x11, 0x22, 0x33}); },
                   "08 00 00 00 FA 02  00 00  03 00 00 00  11 22 33 00"},
        // style, colour, hatch
        RecordCase{"SolidBrush", [](PictureWriter& w) { w.CreateSolidBrush({0xFF, 0xFF, 0xFF}); },
                   "07 00 00 00 FC 02  00 00  FF FF FF 00  00 00"},
        RecordCase{"NullBrush", [](PictureWriter& w) { w.CreateNullBrush(); },
                   "07 00 00 00 FC 02  01 00  00 00 00 00  00 00"},
        RecordCase{"SelectAndDelete",
                   [](PictureWriter& w) {
                       // On a fresh writer the brush gets slot 0, the 00 00 closing both later
                       // records. The row's two adjacent literals join into one; the second starts
                       // with spaces so tokens do not fuse.
                       const uint16_t slot = w.CreateNullBrush();
                       w.SelectObject(slot);
                       w.DeleteObject(slot);
                   },
                   "07 00 00 00 FC 02  01 00 00 00 00 00 00 00"
                   "  04 00 00 00 2D 01  00 00  04 00 00 00 F0 01  00 00"},
        RecordCase{"Polygon", [](PictureWriter& w) { w.Polygon({{1, 2}, {300, -4}, {5, 6}}); },
                   "0A 00 00 00 24 03  03 00  01 00 02 00  2C 01 FC FF  05 00 06 00"},
        RecordCase{"Polyline", [](PictureWriter& w) { w.Polyline({{0, 0}, {10, 20}}); },
                   "08 00 00 00 25 03  02 00  00 00 00 00  0A 00 14 00"},
        // polygon count, the point count of each, then all the points
        RecordCase{"PolyPolygon",
                   [](PictureWriter& w) { w.PolyPolygon({{{0, 0}, {9, 0}, {9, 9}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}); },
                   "14 00 00 00 38 05  02 00  03 00 04 00"
                   "  00 00 00 00 09 00 00 00 09 00 09 00"
                   "  01 00 01 00 02 00 01 00 02 00 02 00 01 00 02 00"},
        // boxes stand bottom, right, top, left
        RecordCase{"Ellipse", [](PictureWriter& w) { w.Ellipse({10, 20, 30, 40}); },
                   "07 00 00 00 18 04  28 00 1E 00 14 00 0A 00"},
        RecordCase{"Rectangle", [](PictureWriter& w) { w.Rectangle({-1, 2, 3, 4}); },
                   "07 00 00 00 1B 04  04 00 03 00 02 00 FF FF"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// Slots go lowest free first: pen 0, black 1. Deleting the pen frees 0, so white takes it again:
// three objects made, two slots ever used.
TEST(PictureWriter, HeaderCountsWordsLargestRecordAndObjectTable) {
    PictureWriter w({0, 0, 480, 520}, 254);
    w.SetWindowExt(480, 520);                               // 5 words
    const uint16_t pen = w.CreatePen(PenStyle::Null, 0, {});  // 8 words, slot 0
    const uint16_t black = w.CreateSolidBrush({});          // 7 words, slot 1
    w.SelectObject(pen);                                    // 4 words
    w.DeleteObject(pen);                                    // 4 words, frees slot 0
    const uint16_t white = w.CreateSolidBrush({255, 255, 255});  // 7 words, slot 0 again
    w.PolyPolygon({{{0, 0}, {9, 0}, {9, 9}, {0, 9}}, {{1, 1}, {2, 1}, {2, 2}}});  // 3+1+2+14 = 20 words
    EXPECT_EQ(pen, 0);
    EXPECT_EQ(black, 1);
    EXPECT_EQ(white, 0);

    const std::string bytes = w.Bytes();
    // 9+5+8+7+4+4+7+20+3 = 67 words: the header's 9, each record as noted beside its call, the end
    // record's 3.
    EXPECT_EQ(Dword(bytes, 22 + 6), 9u + 5 + 8 + 7 + 4 + 4 + 7 + 20 + 3);  // size in words
    // Doubling gives every byte after the 22-byte placeable header, which the count leaves out: 67
    // × 2 = 134.
    EXPECT_EQ(Dword(bytes, 22 + 6) * 2, bytes.size() - 22);
    EXPECT_EQ(Word(bytes, 22 + 10), 2);  // two slots of the object table were used
    EXPECT_EQ(Dword(bytes, 22 + 12), 20u);  // the poly-polygon is the largest record
}

TEST(PictureWriter, BytesCanBeTakenBeforeAndAfterMoreDrawing) {
    PictureWriter w({0, 0, 10, 10}, 254);
    w.MoveTo(1, 1);
    const std::string first = w.Bytes();
    EXPECT_EQ(w.Bytes(), first);
    w.LineTo(2, 2);
    const std::string second = w.Bytes();
    // The LineTo record is 5 words, 10 bytes, as in the MoveToLineTo row.
    EXPECT_EQ(second.size(), first.size() + 10);
    EXPECT_EQ(Dword(second, 22 + 6), Dword(first, 22 + 6) + 5);
}

// The accepted range is a signed 16-bit word, -32768 to 32767. One past either end throws for a
// single point, for any point of a polygon and for the constructor's bounds.
TEST(PictureWriter, RejectsCoordinatesBeyondSixteenBits) {
    PictureWriter w({0, 0, 10, 10}, 254);
    EXPECT_NO_THROW(w.MoveTo(32767, -32768));
    EXPECT_THROW(w.MoveTo(32768, 0), std::out_of_range);
    EXPECT_THROW(w.Polygon({{0, 0}, {0, -32769}, {1, 1}}), std::out_of_range);
    EXPECT_THROW(PictureWriter({0, 0, 40000, 10}, 254), std::out_of_range);
}

// A slot is valid only between creation and deletion. Selecting before anything exists, selecting
// a deleted brush, or deleting it twice all throw std::logic_error.
TEST(PictureWriter, RejectsObjectsThatDoNotExist) {
    PictureWriter w({0, 0, 10, 10}, 254);
    EXPECT_THROW(w.SelectObject(0), std::logic_error);
    const uint16_t brush = w.CreateNullBrush();
    w.DeleteObject(brush);
    EXPECT_THROW(w.SelectObject(brush), std::logic_error);
    EXPECT_THROW(w.DeleteObject(brush), std::logic_error);
}

}  // namespace
}  // namespace vorna
