/*
 * Tests the metafile picture reader and drawer by writing Windows metafile bytes by hand, then
 * checking what ParsePicture accepts or rejects and what DrawPicture sends to a canvas. Small
 * builders (Words, Placeable, Header, Rec and the record helpers on top of Rec) put together
 * little-endian 16-bit words, so each test controls every byte of its file. RecordingCanvas turns
 * each canvas call into a line of text, and Drawn parses a file, draws it into a device box and
 * returns those lines for comparison. Parse tests also check that a rejected file leaves the
 * Picture unchanged and that the error text names a reason.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "fixture.h"
#include "picture.h"

namespace vorna {
namespace {

using test::TempDir;
using test::WriteFile;

// Metafile record functions, written out here so that the tests build their
// files independently of the reader.
enum : uint16_t {
    // Each value is the 16-bit function word that Rec writes after a record's size; kEof takes no
    // parameters and ends the file, so Eof() is a bare three-word record.
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportExt = 0x020E,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kEscape = 0x0626,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kSetPixel = 0x041F,
    kFloodFill = 0x0419,
    kFillRegion = 0x0228,
    kBitBlt = 0x0922,
    kStretchDib = 0x0F43,
    kExtTextOut = 0x0A32,
};

// A point in picture units as it is written into a record; Show prints the device-side DevicePoint
// instead.
struct Pt {
    int x, y;
};

// Truncates each value to 16 bits and writes it low byte first, so negatives wrap: -1 becomes
// 0xFFFF, written as the bytes FF FF, and 0x0300 becomes 00 03.
std::string Words(const std::vector<int>& words) {
    std::string s;
    for (int w : words) {
        const auto u = static_cast<uint16_t>(w);
        s += static_cast<char>(u & 0xFF);
        s += static_cast<char>(u >> 8);
    }
    return s;
}

// The 22-byte placeable header with a correct checksum.
std::string Placeable(int left, int top, int right, int bottom, int inch = 1440) {
    // Ten words (key, handle, the box as left, top, right, bottom, units per inch, two reserved
    // words) are followed by their XOR as the eleventh, which gives 22 bytes; any later change to
    // one of the first ten words, box included, breaks the sum.
    std::vector<int> w = {0xCDD7, 0x9AC6, 0, left, top, right, bottom, inch, 0, 0};
    int sum = 0;
    for (int v : w) sum ^= static_cast<uint16_t>(v);
    w.push_back(sum);
    return Words(w);
}

// The 18-byte metafile header: disk metafile, version 3, `objects` slots.
std::string Header(int objects = 0) { return Words({2, 9, 0x0300, 0, 0, objects, 0, 0, 0}); }

// Record sizes count 16-bit words, including the three-word size-and-function prefix:
// Rec(kSelectObject, {0}) has size 4 and writes the words 4, 0, 0x012D, 0, or 8 bytes.
std::string Rec(uint16_t function, const std::vector<int>& params = {}) {
    // The size is a 32-bit value split into low and high words, which lets a test write sizes
    // larger than any real record.
    const uint32_t size = 3 + static_cast<uint32_t>(params.size());
    return Words({static_cast<int>(size & 0xFFFF), static_cast<int>(size >> 16), function}) + Words(params);
}

// A three-word record with no parameters.
std::string Eof() { return Rec(kEof); }

// Window records take y before x.
std::string WindowOrg(int x, int y) { return Rec(kSetWindowOrg, {y, x}); }
std::string WindowExt(int x, int y) { return Rec(kSetWindowExt, {y, x}); }
// Like the window records, current-position records store y first.
std::string MoveTo(int x, int y) { return Rec(kMoveTo, {y, x}); }
std::string LineTo(int x, int y) { return Rec(kLineTo, {y, x}); }
// Boxes are written bottom, right, top, left.
std::string Box(uint16_t function, int l, int t, int r, int b) { return Rec(function, {b, r, t, l}); }

// A count word followed by x, y pairs, the layout shared by polygons and polylines; the count
// comes from the vector, so tests that need a count that disagrees with the points call Rec
// directly.
std::string Points(uint16_t function, const std::vector<Pt>& pts) {
    std::vector<int> p = {static_cast<int>(pts.size())};
    for (const Pt& pt : pts) {
        p.push_back(pt.x);
        p.push_back(pt.y);
    }
    return Rec(function, p);
}

// All polygon counts come first, then every point of every polygon in order, so for two triangles
// the words are 2, 3, 3 and then twelve coordinates.
std::string PolyPolygon(const std::vector<std::vector<Pt>>& polys) {
    std::vector<int> p = {static_cast<int>(polys.size())};
    for (const auto& poly : polys) p.push_back(static_cast<int>(poly.size()));
    for (const auto& poly : polys) {
        for (const Pt& pt : poly) {
            p.push_back(pt.x);
            p.push_back(pt.y);
        }
    }
    return Rec(kPolyPolygon, p);
}

// Words are style, width, a zero third word, red and green packed low and high into one word, then
// blue in the next word.
std::string Pen(int style, int width, int r, int g, int b) {
    return Rec(kCreatePenIndirect, {style, width, 0, r | (g << 8), b});
}
// Words are style, the colour split as for pens, then the hatch; the tests use style 1 as hollow
// and style 2 with a hatch as the hatched brush.
std::string Brush(int style, int r, int g, int b, int hatch = 0) {
    return Rec(kCreateBrushIndirect, {style, r | (g << 8), b, hatch});
}
// Object indexes are slots in the table sized by Header's `objects`; each created object takes the
// lowest free slot.
std::string Select(int index) { return Rec(kSelectObject, {index}); }
std::string Delete(int index) { return Rec(kDeleteObject, {index}); }

// A placeable picture whose window is (0, 0)-(100, 100).
std::string Square100(const std::string& records, int objects = 0) {
    // The window records come right after the header, before any drawing, so they set the frame
    // rather than moving it mid-picture; `objects` must cover every object the records create.
    return Placeable(0, 0, 100, 100) + Header(objects) + WindowOrg(0, 0) + WindowExt(100, 100) + records + Eof();
}

std::string Show(const DevicePoint& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// Points are joined with single spaces, with no separator before the first.
std::string Show(const std::vector<DevicePoint>& pts) {
    std::string s;
    for (const DevicePoint& p : pts) s += (s.empty() ? "" : " ") + Show(p);
    return s;
}

// Logs what is drawn. Lines are logged with the point they start from, so
// that a line drawn from a stale position shows.
class RecordingCanvas : public Canvas {
public:
    // One entry per drawing call, in call order; MoveTo writes no entry and only shows up in the
    // start point of the next line.
    std::vector<std::string> log;

    void SetPen(Rgb c, int width, bool visible) override {
        // A width of 0 is logged as w0 rather than dropped, and an invisible pen logs only "pen
        // none".
        log.push_back(visible ? "pen " + Rgb3(c) + " w" + std::to_string(width) : "pen none");
    }
    void SetBrush(Rgb c, bool visible) override { log.push_back(visible ? "brush " + Rgb3(c) : "brush none"); }
    // Only remembered, so a LineTo that follows shows where the drawer left the position.
    void MoveTo(int x, int y) override { at_ = {x, y}; }
    void LineTo(int x, int y) override {
        log.push_back("line " + Show(at_) + "-" + Show(DevicePoint{x, y}));
        at_ = {x, y};
    }
    void Ellipse(int l, int t, int r, int b) override { log.push_back("ellipse " + Four(l, t, r, b)); }
    void Rectangle(int l, int t, int r, int b) override { log.push_back("rect " + Four(l, t, r, b)); }
    void Polyline(const std::vector<DevicePoint>& pts) override { log.push_back("polyline " + Show(pts)); }
    void PolyPolygon(const std::vector<std::vector<DevicePoint>>& polys, bool winding) override {
        std::string s = winding ? "polygons nonzero" : "polygons even-odd";
        for (const auto& p : polys) s += " [" + Show(p) + "]";
        log.push_back(s);
    }
    // The position is not logged, so text tests compare only the string.
    void TextOut(int, int, const std::string& text) override { log.push_back("text " + text); }
    // Text measurements return 0 because no test here draws text.
    int TextWidth(const std::string&) override { return 0; }
    int TextHeight(const std::string&) override { return 0; }
    double PixelsPerInchX() const override { return 96; }

private:
    static std::string Rgb3(Rgb c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    static std::string Four(int a, int b, int c, int d) {
        return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
    }
    // An off-box start value, so a line drawn before any MoveTo shows up in the log as starting at
    // (-999,-999).
    DevicePoint at_{-999, -999};  // whatever the canvas was left at before
};

// The two calls that come before any record is drawn: a black pen of width 0 and no brush.
const std::vector<std::string> kDefaults = {"pen 0,0,0 w0", "brush none"};

// Takes its argument by value and returns it with the default pen and brush calls put first, so
// expected logs list only what the records add.
std::vector<std::string> WithDefaults(std::vector<std::string> calls) {
    calls.insert(calls.begin(), kDefaults.begin(), kDefaults.end());
    return calls;
}

// Parses the bytes and draws them into the box; the calls the canvas got.
std::vector<std::string> Drawn(const std::string& bytes, int left, int top, int right, int bottom) {
    Picture picture;
    Utf8Text error;
    // EXPECT rather than ASSERT, so a failed parse is reported but drawing still runs and the log
    // comparison fails too.
    EXPECT_TRUE(ParsePicture(bytes, picture, error)) << error;
    RecordingCanvas canvas;
    // The box is given as left, top, right, bottom in device units; the picture's frame is
    // stretched to fill it on each axis.
    DrawPicture(picture, canvas, left, top, right, bottom);
    return canvas.log;
}

TEST(PictureDraw, StretchesAPolygonIntoTheBox) {
    const std::string wmf = Placeable(0, 0, 100, 200) + Header() + WindowOrg(0, 0) + WindowExt(100, 200) +
                            Points(kPolygon, {{0, 0}, {100, 0}, {50, 200}}) + Eof();
    // A 100 by 200 window into a 50 by 100 box scales both axes by a half: (50,200) becomes
    // (10+25, 20+100) = (35,120).
    EXPECT_EQ(Drawn(wmf, 10, 20, 60, 120), WithDefaults({"polygons even-odd [(10,20) (60,20) (35,120)]"}));
}

TEST(PictureDraw, MapsTheWindowOntoTheBox) {
    struct Case {
        const char* what;
        Pt org, ext;
        int left, top, right, bottom;
        std::vector<Pt> points;
        std::string expected;
    };
    // The first case's box is 100 wide and 50 high, so x keeps its scale and y is halved:
    // (1050,2050) maps to (10+50, 10+25) = (60,35).
    const Case cases[] = {
        {"the window origin goes to the top-left corner, origin + extent to the bottom-right",
         {1000, 2000}, {100, 100}, 10, 10, 110, 60,
         {{1000, 2000}, {1100, 2100}, {1050, 2050}},
         "(10,10) (110,60) (60,35)"},
        {"points outside the window fall outside the box", {1000, 2000}, {100, 100}, 10, 10, 110, 60,
         {{900, 2000}, {1000, 1900}}, "(-90,10) (10,-40)"},
        {"a negative window origin", {-50, -20}, {100, 40}, 0, 0, 200, 80,
         {{-50, -20}, {0, 0}}, "(0,0) (100,40)"},
        {"a negative y extent turns the picture's y upward", {0, 100}, {100, -100}, 0, 0, 50, 50,
         {{0, 100}, {0, 0}, {100, 50}}, "(0,0) (0,50) (50,25)"},
        {"a negative x extent mirrors x", {100, 0}, {-100, 100}, 0, 0, 50, 50,
         {{100, 0}, {0, 100}, {25, 0}}, "(0,0) (50,50) (38,0)"},
        {"both axes flipped", {100, 100}, {-100, -100}, 0, 0, 50, 50,
         {{100, 100}, {0, 0}}, "(0,0) (50,50)"},
        {"half pixels go to the even neighbour", {0, 0}, {4, 4}, 0, 0, 2, 2,
         {{1, 1}, {3, 3}}, "(0,0) (2,2)"},
    };
    // In the mirrored-x case, x = 25 maps to (25-100)·50/-100 = 37.5, which is logged as 38; in
    // the last case 0.5 goes to 0 and 1.5 to 2, so halves go to the even neighbour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bounding box says something else: the window wins.
        const std::string wmf = Placeable(0, 0, 7, 7) + Header() + WindowOrg(c.org.x, c.org.y) +
                                WindowExt(c.ext.x, c.ext.y) + Points(kPolyline, c.points) + Eof();
        EXPECT_EQ(Drawn(wmf, c.left, c.top, c.right, c.bottom), WithDefaults({"polyline " + c.expected}));
    }
}

TEST(PictureDraw, FlippedAxesKeepEllipseAndRectangleCornersInOrder) {
    const std::string wmf = Placeable(0, 0, 100, 100) + Header() + WindowOrg(0, 100) + WindowExt(100, -100) +
                            Box(kRectangle, 0, 0, 100, 40) + Box(kEllipse, 20, 80, 60, 100) + Eof();
    // With origin y 100 and extent -100, y maps to 100 - y, so the rectangle's top 0 and bottom 40
    // become 100 and 60 and are logged swapped as 60,100; the ellipse's 80..100 likewise becomes
    // 0..20.
    EXPECT_EQ(Drawn(wmf, 0, 0, 100, 100), WithDefaults({"rect 0,60,100,100", "ellipse 20,0,60,20"}));
}

TEST(PictureDraw, UsesTheBoundingBoxWhenThereIsNoWindow) {
    const std::string wmf = Placeable(-50, -50, 50, 50) + Header() + Box(kRectangle, -50, -50, 50, 50) +
                            Box(kEllipse, 0, 0, 50, 50) + Eof();
    // The -50..50 box maps onto 200 by 100, so x doubles and shifts by 50: the ellipse's x 0..50
    // lands at 100..200 and y 0..50 at 50..100.
    EXPECT_EQ(Drawn(wmf, 0, 0, 200, 100), WithDefaults({"rect 0,0,200,100", "ellipse 100,50,200,100"}));
}

TEST(PictureDraw, ReadsAMetafileWithoutPlaceableHeader) {
    const std::string wmf = Header() + WindowOrg(10, 10) + WindowExt(20, 20) +
                            Points(kPolygon, {{10, 10}, {30, 10}, {30, 30}}) + Eof();
    Picture picture;
    Utf8Text error;
    ASSERT_TRUE(ParsePicture(wmf, picture, error)) << error;
    EXPECT_FALSE(picture.placeable);
    // Without a placeable header the frame comes from the window records as left, top, width,
    // height.
    EXPECT_EQ(picture.frame, (PictureFrame{10, 10, 20, 20}));
    // The 20-unit window fills a 40-pixel box, so each picture unit counts two pixels and (30,10)
    // lands at (140,100).
    EXPECT_EQ(Drawn(wmf, 100, 100, 140, 140), WithDefaults({"polygons even-odd [(100,100) (140,100) (140,140)]"}));
}

TEST(PictureDraw, PolyPolygonKeepsItsHoleAndTheFillMode) {
    struct Case {
        const char* what;
        std::vector<int> modes;  // SETPOLYFILLMODE records before the drawing
        const char* rule;
    };
    // Mode 1 gives even-odd and mode 2 nonzero; any other value leaves the current mode as it was,
    // and the default before any record is even-odd.
    const Case cases[] = {
        {"no fill mode record: alternate", {}, "even-odd"},
        {"alternate", {1}, "even-odd"},
        {"winding", {2}, "nonzero"},
        {"the last one counts", {2, 1}, "even-odd"},
        {"an unknown mode changes nothing", {2, 7}, "nonzero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string records;
        for (int m : c.modes) records += Rec(kSetPolyFillMode, {m});
        // An outer square with a reversed inner square; both rings stay in one call, so the canvas
        // can leave the hole unfilled under either rule.
        records += PolyPolygon({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{25, 25}, {25, 75}, {75, 75}, {75, 25}}});
        // The 100-unit picture doubles into the 200-pixel box, so the hole's 25..75 becomes
        // 50..150.
        EXPECT_EQ(Drawn(Square100(records), 0, 0, 200, 200),
                  WithDefaults({std::string("polygons ") + c.rule +
                                " [(0,0) (200,0) (200,200) (0,200)] [(50,50) (50,150) (150,150) (150,50)]"}));
    }
}

TEST(PictureDraw, PensAndBrushesComeFromTheObjectTable) {
    // Three slots are declared; slots freed by Delete are reused, which the later Pen and Brush
    // calls rely on.
    const std::string records =
        Pen(0, 6, 255, 0, 0) +      // slot 0
        Brush(0, 0, 255, 0) +       // slot 1
        Select(0) + Select(1) + Box(kRectangle, 0, 0, 100, 100) +
        // Deleting the selected pen keeps it in use.
        Delete(0) + Points(kPolyline, {{0, 0}, {100, 0}}) +
        Pen(0, 2, 0, 0, 255) +      // the lowest free slot: 0 again
        Select(0) + Points(kPolyline, {{0, 0}, {0, 100}}) +
        Brush(1, 9, 9, 9) +         // slot 2: a hollow brush
        Select(2) + Box(kEllipse, 0, 0, 100, 100) +
        Delete(1) + Pen(5, 0, 0, 0, 0) +  // slot 1 again: an invisible pen
        Select(1) + Box(kRectangle, 0, 0, 50, 50) +
        Select(0) + Points(kPolyline, {{100, 100}, {0, 0}});
    // x is halved and y doubled: pen widths follow x.
    EXPECT_EQ(Drawn(Square100(records, 3), 0, 0, 50, 200),
              WithDefaults({"pen 255,0,0 w3", "brush 0,255,0", "rect 0,0,50,200",
                            "polyline (0,0) (50,0)",
                            "pen 0,0,255 w1", "polyline (0,0) (0,200)",
                            "brush none", "ellipse 0,0,50,200",
                            "pen none", "rect 0,0,25,100",
                            "pen 0,0,255 w1", "polyline (50,200) (0,0)"}));
}

TEST(PictureDraw, RestoringTheDeviceContextBringsBackThePenAndBrush) {
    // The save comes before the selects, so the state it keeps holds the default pen and brush.
    const std::string records = Pen(0, 0, 255, 0, 0) + Brush(0, 0, 0, 255) + Rec(kSaveDc) + Select(0) + Select(1) +
                                Box(kRectangle, 0, 0, 10, 10) + Rec(kRestoreDc, {-1}) + Box(kRectangle, 0, 0, 20, 20);
    // The restore is seen through fresh SetPen and SetBrush calls carrying the defaults before the
    // second rectangle is drawn.
    EXPECT_EQ(Drawn(Square100(records, 2), 0, 0, 100, 100),
              WithDefaults({"pen 255,0,0 w0", "brush 0,0,255", "rect 0,0,10,10", "pen 0,0,0 w0", "brush none",
                            "rect 0,0,20,20"}));
}

TEST(PictureDraw, LinesStartAtThePicturesCurrentPosition) {
    // The window starts at (-10, -10): the picture's (0, 0) is not the box corner.
    const std::string wmf = Placeable(-10, -10, 90, 90) + Header() + LineTo(10, 0) + MoveTo(50, 0) +
                            LineTo(50, 50) + Points(kPolyline, {{0, 0}, {1, 1}}) + LineTo(0, 50) + Eof();
    // The polyline does not move the current position: the last line still starts at (60,60),
    // where LineTo(50,50) left it.
    EXPECT_EQ(Drawn(wmf, 0, 0, 100, 100), WithDefaults({"line (10,10)-(20,10)", "line (60,10)-(60,60)",
                                                        "polyline (10,10) (11,11)", "line (60,60)-(10,60)"}));
}

TEST(PictureDraw, SkipsRecordsThatDoNotDraw) {
    const std::string shape = Points(kPolygon, {{0, 0}, {100, 0}, {0, 100}});
    // Mode, colour, viewport, clip, escape, an unknown function word and a font object are all
    // read and dropped; the font still takes slot 0, so one object slot is declared for it.
    const std::string noise = Rec(kSetBkMode, {1}) + Rec(kSetMapMode, {8}) + Rec(kSetRop2, {13}) +
                              Rec(kSetTextColor, {0x00FF, 0}) + Rec(kSetBkColor, {0, 0}) +
                              Rec(kSetViewportExt, {5, 5}) + Rec(kIntersectClipRect, {100, 100, 0, 0}) +
                              Rec(kEscape, {15, 0}) + Rec(0x0777, {1, 2, 3}) +
                              Rec(kCreateFontIndirect, std::vector<int>(25, 0)) + Select(0);
    // Compared against the same shape drawn alone rather than against a written-out log, so only
    // the effect of the extra records is tested.
    EXPECT_EQ(Drawn(Square100(noise + shape, 1), 0, 0, 10, 10), Drawn(Square100(shape), 0, 0, 10, 10));
}

TEST(PictureParse, RejectsWhatCannotBeShown) {
    struct Case {
        const char* what;
        std::string records;
        const char* reason;
    };
    // Each case must fail, and its error must contain the given substring; fills with a hatched
    // brush and a window moved after drawing are refused just like unsupported record kinds.
    const Case cases[] = {
        {"text", Rec(kTextOut, {2, 0x4241, 0, 0}), "text"},
        {"text with options", Rec(kExtTextOut, {0, 0, 2, 0, 0x4241}), "text"},
        {"an arc", Rec(kArc, {0, 0, 0, 0, 10, 10, 0, 0}), "an arc"},
        {"a pie", Rec(kPie, {0, 0, 0, 0, 10, 10, 0, 0}), "a pie"},
        {"a chord", Rec(kChord, {0, 0, 0, 0, 10, 10, 0, 0}), "a chord"},
        {"a rounded rectangle", Rec(kRoundRect, {5, 5, 10, 10, 0, 0}), "a rounded rectangle"},
        {"a pixel", Rec(kSetPixel, {0, 0, 5, 5}), "a single pixel"},
        {"a flood fill", Rec(kFloodFill, {0, 0, 5, 5}), "a flood fill"},
        {"a region", Rec(kFillRegion, {0, 0}), "a region"},
        {"a pattern block", Rec(kPatBlt, {0, 0x00F0, 10, 10, 0, 0}), "a pattern block"},
        {"a bitmap", Rec(kBitBlt, std::vector<int>(12, 0)), "a bitmap"},
        {"a device-independent bitmap", Rec(kStretchDib, std::vector<int>(14, 0)), "a bitmap"},
        {"a polygon filled with a hatched brush",
         Brush(2, 0, 0, 0, 1) + Select(0) + Points(kPolygon, {{0, 0}, {1, 0}, {0, 1}}), "hatched or pattern brush"},
        {"a window that moves after drawing began",
         Points(kPolyline, {{0, 0}, {1, 1}}) + WindowOrg(5, 5) + Points(kPolyline, {{0, 0}, {1, 1}}),
         "changes its window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture;
        Utf8Text error;
        // One object slot is declared so that the hatched brush case can create its brush.
        EXPECT_FALSE(ParsePicture(Square100(c.records, 1), picture, error));
        EXPECT_NE(error.str().find(c.reason), std::string::npos) << error;
    }
}

TEST(PictureParse, AcceptsWhatOnlyLooksUnsupported) {
    struct Case {
        const char* what;
        std::string records;
    };
    // Each case is a near miss of a rejected case: a hatched brush that never fills, a window set
    // again to the same values or set before any drawing, and an empty picture.
    const Case cases[] = {
        {"a hatched brush that only lines are drawn with",
         Brush(2, 0, 0, 0, 1) + Select(0) + Points(kPolyline, {{0, 0}, {1, 1}}) + LineTo(5, 5)},
        {"a hatched brush replaced before filling",
         Brush(2, 0, 0, 0, 1) + Select(0) + Brush(0, 1, 2, 3) + Select(1) + Box(kRectangle, 0, 0, 1, 1)},
        {"the same window set again between drawings",
         Points(kPolyline, {{0, 0}, {1, 1}}) + WindowOrg(0, 0) + WindowExt(100, 100) + Box(kEllipse, 0, 0, 1, 1)},
        {"a window changed before anything is drawn",
         WindowOrg(5, 5) + WindowExt(10, 10) + Box(kEllipse, 0, 0, 1, 1)},
        {"nothing drawn at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture;
        Utf8Text error;
        // Two slots are declared because the second case creates two brushes.
        EXPECT_TRUE(ParsePicture(Square100(c.records, 2), picture, error)) << error;
    }
}

TEST(PictureParse, RejectsBrokenFilesWithAReason) {
    const std::string good = Square100(Points(kPolygon, {{0, 0}, {100, 0}, {0, 100}}));
    std::string badKey = good;
    // Changes the first byte of the placeable key, which leaves the rest of the header intact.
    badKey[0] = '\xD6';
    std::string badSum = good;
    // Flips a bit in the high byte of the checksum word, the header's last byte.
    badSum[21] ^= 1;
    std::string badBox = good;
    // Byte 10 is the low byte of the box's right edge, so the box changes while the stored sum
    // stays the same.
    badBox[10] ^= 1;  // the checksum covers the bounding box

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"an empty file", "", "empty"},
        {"three bytes", std::string("\x01\x00\x09", 3), "too short"},
        {"a truncated placeable header", Placeable(0, 0, 1, 1).substr(0, 10), "placeable header is truncated"},
        {"a truncated metafile header", Placeable(0, 0, 1, 1) + Header().substr(0, 10), "header is truncated"},
        {"a metafile header without its placeable header, truncated", Header().substr(0, 12), "header is truncated"},
        {"a wrong placeable key", badKey, "not a Windows metafile"},
        {"a wrong checksum", badSum, "checksum"},
        {"a bounding box that does not match the checksum", badBox, "checksum"},
        {"a metafile header of the wrong size",
         Placeable(0, 0, 1, 1) + Words({2, 8, 0x0300, 0, 0, 0, 0, 0, 0}) + Eof(), "header is damaged"},
        {"an unknown metafile version",
         Placeable(0, 0, 1, 1) + Words({2, 9, 0x0200, 0, 0, 0, 0, 0, 0}) + Eof(), "version"},
        {"a record of size 0", Placeable(0, 0, 1, 1) + Header() + Words({0, 0, kRectangle}) + Eof(), "too small"},
        {"a record running past the end", Placeable(0, 0, 1, 1) + Header() + Words({40, 0, kRectangle, 0, 0, 0, 0}),
         "runs past the end"},
        {"a record size beyond 32 bits of bytes", Placeable(0, 0, 1, 1) + Header() + Words({0xFFFF, 0xFFFF, kEof}),
         "runs past the end"},
        {"no end record", Placeable(0, 0, 1, 1) + Header() + Box(kRectangle, 0, 0, 1, 1), "without its end record"},
        {"half a record at the end", Placeable(0, 0, 1, 1) + Header() + Words({3, 0}), "middle of a record"},
        {"a polygon count larger than its record", Square100(Rec(kPolygon, {3, 0, 0, 10, 10})), "does not fit"},
        {"a negative polygon count", Square100(Rec(kPolyline, {-1, 0, 0})), "does not fit"},
        {"a polygon count larger than a poly-polygon record", Square100(Rec(kPolyPolygon, {4, 1, 1})), "does not fit"},
        {"point counts larger than a poly-polygon record",
         Square100(Rec(kPolyPolygon, {2, 1, 0xFFFF, 0, 0, 5, 5})), "do not fit"},
        {"a rectangle with three corners' worth of words", Square100(Rec(kRectangle, {1, 1, 0})), "too short"},
        {"a pen record without its colour", Square100(Rec(kCreatePenIndirect, {0, 1, 0}), 1), "too short"},
        {"a select of an empty slot", Square100(Pen(0, 1, 0, 0, 0) + Select(1), 2), "selects object 1"},
        {"a select of a deleted object", Square100(Pen(0, 1, 0, 0, 0) + Delete(0) + Select(0), 1), "selects object 0"},
        {"a select past the object table", Square100(Select(5), 2), "selects object 5"},
        {"a delete of an empty slot", Square100(Delete(0), 1), "deletes object 0"},
        {"more objects than the header declares", Square100(Pen(0, 1, 0, 0, 0) + Brush(0, 0, 0, 0), 1),
         "more objects"},
        {"no placeable header and no window extent", Header() + WindowOrg(0, 0) + Box(kRectangle, 0, 0, 1, 1) + Eof(),
         "no frame"},
        {"no placeable header, nothing drawn and no window extent", Header() + Eof(), "no frame"},
        {"a window extent of zero width",
         Placeable(0, 0, 1, 1) + Header() + WindowExt(0, 10) + Box(kRectangle, 0, 0, 1, 1) + Eof(), "frame is empty"},
        {"an empty bounding box", Placeable(5, 5, 5, 9) + Header() + Eof(), "frame is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture;
        // A marker value: it must survive every failed parse, together with an empty ops list,
        // which shows that a rejected file writes nothing into the Picture.
        picture.unitsPerInch = 777;
        Utf8Text error;
        EXPECT_FALSE(ParsePicture(c.bytes, picture, error));
        EXPECT_NE(error.str().find(c.reason), std::string::npos) << error;
        EXPECT_EQ(picture.unitsPerInch, 777) << "the picture was changed";
        EXPECT_TRUE(picture.ops.empty());
    }
}

TEST(PictureParse, RejectsEveryTruncationOfAGoodFile) {
    // One slot is declared for the pen; the file mixes a selected pen, a fill-mode record, a
    // poly-polygon, a move, a line and an ellipse, so cuts fall inside every kind of record.
    const std::string good = Square100(Pen(0, 1, 1, 2, 3) + Select(0) + Rec(kSetPolyFillMode, {2}) +
                                       PolyPolygon({{{0, 0}, {9, 0}, {9, 9}}, {{1, 1}, {2, 2}, {1, 2}}}) +
                                       MoveTo(1, 1) + LineTo(5, 5) + Box(kEllipse, 0, 0, 3, 3), 1);
    Picture picture;
    Utf8Text error;
    // Checked whole first, so each failure below comes from the cut alone.
    ASSERT_TRUE(ParsePicture(good, picture, error)) << error;
    // Every length from 0 up to one byte short must fail with a non-empty reason; the same Picture
    // is reused after it has been filled by the good parse.
    for (size_t n = 0; n < good.size(); ++n) {
        Utf8Text reason;
        EXPECT_FALSE(ParsePicture(good.substr(0, n), picture, reason)) << "first " << n << " bytes";
        EXPECT_FALSE(reason.empty()) << "first " << n << " bytes";
    }
}

TEST(PictureParse, KeepsTheHeadersFacts) {
    Picture picture;
    Utf8Text error;
    ASSERT_TRUE(ParsePicture(Placeable(-5, 10, 95, 60, 2540) + Header() + Eof(), picture, error)) << error;
    EXPECT_TRUE(picture.placeable);
    // Bounds are kept as left, top, width, height: -5..95 gives width 100, and 10..60 gives height
    // 50.
    EXPECT_EQ(picture.bounds, (PictureFrame{-5, 10, 100, 50}));
    EXPECT_EQ(picture.unitsPerInch, 2540);
    // With no window record the frame equals the bounding box.
    EXPECT_EQ(picture.frame, (PictureFrame{-5, 10, 100, 50}));
}

TEST(PictureRead, ReadsAFileAndNamesItWhenItCannot) {
    TempDir dir;
    Picture picture;
    Utf8Text error;

    WriteFile(dir / "65.WMF", Square100(Box(kRectangle, 0, 0, 50, 50)));
    ASSERT_TRUE(ReadPicture(dir / "65.WMF", picture, error)) << error;
    // The window records add no op of their own: only the rectangle is counted.
    EXPECT_EQ(picture.ops.size(), 1u);

    // 66.WMF is never written, so reading it fails, and the error must name the file.
    EXPECT_FALSE(ReadPicture(dir / "66.WMF", picture, error));
    EXPECT_NE(error.str().find("66.WMF"), std::string::npos) << error;

    WriteFile(dir / "67.WMF", Square100(Rec(kTextOut, {1, 0x41, 0, 0})));
    EXPECT_FALSE(ReadPicture(dir / "67.WMF", picture, error));
    EXPECT_NE(error.str().find("67.WMF"), std::string::npos) << error;
    // A file that exists but cannot be shown names both the file and the parser's reason.
    EXPECT_NE(error.str().find("text"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorna
