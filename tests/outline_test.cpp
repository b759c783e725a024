/*
 * Checks how outline files are read, written and drawn. Test files are built from blocks of lines,
 * each a code line followed by a value line, and joined with CR LF. ParseOutline turns such text
 * into an Outline of polyline, circle and line entities, plus an endedEarly flag. Segments counts
 * the straight pieces those entities would draw. Further tests cover reading numbers under the C
 * locale and an Italian locale, a write-then-read round trip through a temporary directory, and
 * how DrawOutline maps millimetres to device pixels, including for values far out of range.
 */
#include <gtest/gtest.h>

#include "files.h"
#include "fixture.h"
#include "outline.h"
#include "recording_canvas.h"
#include "render.h"

namespace vorna {
namespace {

using test::CrLf;
using test::LocaleScope;
using test::RecordingJob;

// A vertex block as outline files write it.
std::vector<std::string> Vertex(const std::string& x, const std::string& y) {
    // Codes 10 and 20 carry x and y as given, unparsed, so a test can pass text that is no number
    // at all; code 30 is always 0.0.
    return {"  0", "VERTEX", "  8", "0", " 10", x, " 20", y, " 30", "0.0"};
}

// Blocks are appended in the order given, so a polyline's header, its vertices and its SEQEND must
// be passed in that sequence; CrLf then joins every line into one text.
std::string File(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (auto& p : parts) lines.insert(lines.end(), p.begin(), p.end());
    return CrLf(lines);
}

// The header that opens a polyline; its VERTEX blocks and kSeqend follow as separate parts of
// File.
const std::vector<std::string> kPolyline = {"  0", "POLYLINE", "  8", "0", " 66", "1", " 70", "1"};
const std::vector<std::string> kSeqend = {"  0", "SEQEND"};
// A centre of (3, 4) from codes 10 and 20 and a radius of 1.5 from code 40, as the first test
// reads them back.
const std::vector<std::string> kCircle = {"  0", "CIRCLE", "  8", "0", " 10", "3", " 20", "4", " 30", "0.0", " 40", "1.5"};

// A polyline of n vertices counts n - 1 and a line counts 1; circles and polylines with fewer than
// two vertices count nothing. The first test's five-vertex polyline plus its one line give 4 + 1 =
// 5.
size_t Segments(const Outline& o) {
    size_t n = 0;
    for (const auto& e : o.entities)
        if (e.kind == OutlineEntity::Kind::Polyline && e.polyline.vertices.size() > 1)
            n += e.polyline.vertices.size() - 1;
        else if (e.kind == OutlineEntity::Kind::Line)
            ++n;
    return n;
}

// The trailing ENDSEC and EOF add no entity, so three are read; terminated is true because a
// SEQEND closed the vertex list.
TEST(OutlineFile, ReadsPolylinesCirclesAndLines) {
    const Outline o = ParseOutline(File({kPolyline, Vertex("0", "0"), Vertex("10", "0"), Vertex("10", "10"),
                                          Vertex("0", "10"), Vertex("0", "0"), kSeqend, kCircle,
                                          {"  0", "LINE", "  8", "0", " 10", "1", " 20", "2", " 30", "0", " 11", "5.5",
                                           " 21", "-6", " 31", "0"},
                                          {"  0", "ENDSEC", "  0", "EOF"}}));
    ASSERT_EQ(o.entities.size(), 3u);
    EXPECT_EQ(o.entities[0].polyline.vertices.size(), 5u);
    EXPECT_TRUE(o.entities[0].polyline.terminated);
    EXPECT_EQ(o.entities[1].circle.centre, (PointMM{3, 4}));
    EXPECT_EQ(o.entities[1].circle.radius, 1.5);
    EXPECT_EQ(o.entities[2].line.to, (PointMM{5.5, -6}));
    EXPECT_EQ(Segments(o), 5u);
}

// Each case gives the number of entities and drawn segments expected, and whether reading stopped
// before the end of the text. Where SEQEND or EOF comes right after the header, the circle after
// it is never read, so only the empty polyline counts.
TEST(OutlineFile, FollowsTheLineRulesOfTheFormat) {
    struct Case {
        const char* what;
        std::string content;
        size_t entities, segments;
        bool endedEarly;
    };
    // In the keyword case the circle has no code line before its keyword, and its codes carry no
    // padding, yet it is still read: an entity is recognised by its keyword line alone.
    const Case cases[] = {
        {"a square with its first vertex repeated has four sides",
         File({kPolyline, Vertex("0", "0"), Vertex("1", "0"), Vertex("1", "1"), Vertex("0", "1"), Vertex("0", "0"), kSeqend}),
         1, 4, false},
        {"without the repeated vertex it has three",
         File({kPolyline, Vertex("0", "0"), Vertex("1", "0"), Vertex("1", "1"), Vertex("0", "1"), kSeqend}), 1, 3, false},
        {"SEQEND before any vertex ends the whole file", File({kPolyline, kSeqend, kCircle}), 1, 0, true},
        {"EOF before any vertex ends the whole file", File({kPolyline, {"EOF"}, kCircle}), 1, 0, true},
        {"keywords match in any case and with blanks around them",
         File({{"  0", "  polyline  "}, Vertex("0", "0"), {"  0", " vertex", "8", "0", "10", "2", "20", "0"}, kSeqend,
               {"  circle", "8", "0", "10", "1", "20", "1", "30", "0", "40", "1"}}),
         2, 1, false},
        // A lower-case seqend inside the vertex list is skipped over: the
        // polyline goes on with the next VERTEX, even one of a later polyline.
        {"a lower-case seqend does not end a polyline",
         File({kPolyline, Vertex("0", "0"), Vertex("1", "0"), {"  0", "seqend"}, kPolyline, Vertex("5", "5"), Vertex("6", "5"), kSeqend}),
         1, 3, false},
        {"a single vertex draws nothing", File({kPolyline, Vertex("0", "0"), kSeqend}), 1, 0, false},
        {"an empty file", "", 0, 0, false},
        {"only other entities", File({{"  0", "SECTION", "  2", "ENTITIES", "  0", "TEXT", "  0", "ENDSEC", "  0", "EOF"}}), 0, 0, false},
    };
    // Each failure is tagged with its case's description, so the loop reports which rule broke.
    for (const auto& c : cases) {
        const Outline o = ParseOutline(c.content);
        EXPECT_EQ(o.entities.size(), c.entities) << c.what;
        EXPECT_EQ(Segments(o), c.segments) << c.what;
        EXPECT_EQ(o.endedEarly, c.endedEarly) << c.what;
    }
}

// The circle below has no code line before its keyword and stops after its x, so its y and radius
// stay 0. The open polyline keeps both of its vertices but is not marked terminated.
TEST(OutlineFile, AFileThatEndsInsideAnEntityGivesZerosAndIsStillRead) {
    const Outline circle = ParseOutline(CrLf({"CIRCLE", "8", "0", "10", "7"}));
    ASSERT_EQ(circle.entities.size(), 1u);
    EXPECT_EQ(circle.entities[0].circle.centre, (PointMM{7, 0}));
    EXPECT_EQ(circle.entities[0].circle.radius, 0);

    // The last vertex followed by the end of the file: no SEQEND.
    const Outline open = ParseOutline(File({kPolyline, Vertex("0", "0"), Vertex("4", "0")}));
    ASSERT_EQ(open.entities.size(), 1u);
    EXPECT_EQ(open.entities[0].polyline.vertices.size(), 2u);
    EXPECT_FALSE(open.entities[0].polyline.terminated);
}

// Under C only a point separates decimals, so "12,5" reads as 0. Under it_IT.UTF-8 both a point
// and a comma give 12.5. Text that is no number gives 0, and blanks around a number are allowed.
TEST(OutlineFile, ReadsNumbersWithTheSystemsSeparatorRules) {
    struct Case {
        const char* locale;
        const char* text;
        double value;
    };
    const Case cases[] = {{"C", "12.5", 12.5}, {"C", "12,5", 0}, {"C", "dodici", 0}, {"C", " -3.25 ", -3.25},
                          {"it_IT.UTF-8", "12.5", 12.5}, {"it_IT.UTF-8", "12,5", 12.5}, {"it_IT.UTF-8", "dodici", 0}};
    for (const auto& c : cases) {
        // The test stops if the locale cannot be set, rather than checking the wrong separator
        // rules.
        LocaleScope scope(c.locale);
        ASSERT_TRUE(scope.Ok()) << c.locale;
        // The value under test is the first vertex's x; the second vertex gives the polyline a
        // segment to draw.
        const Outline o = ParseOutline(File({kPolyline, Vertex(c.text, "1"), Vertex("0", "0"), kSeqend}));
        EXPECT_EQ(o.entities[0].polyline.vertices[0].x, c.value) << c.locale << " " << c.text;
    }
}

TEST(OutlineFile, WritesFilesThatReadBack) {
    test::TempDir t;
    Outline o;
    // p's kind is left at its default, and the test expects it to come back as a polyline.
    OutlineEntity p;
    p.polyline.vertices = {{0, 0}, {12.25, 0}, {12.25, 30.5}, {0, 0}};
    OutlineEntity c;
    c.kind = OutlineEntity::Kind::Circle;
    c.circle = {{6, 15}, 1.2};
    o.entities = {p, c};
    // The file is written under a comma locale, yet it must still use points, as the find below
    // checks.
    LocaleScope comma("it_IT.UTF-8");
    WriteOutlineFile(t / "65.STA", o);
    const Outline back = ReadOutlineFile(t / "65.STA");
    ASSERT_EQ(back.entities.size(), 2u);
    EXPECT_EQ(back.entities[0].polyline.vertices, p.polyline.vertices);
    EXPECT_EQ(back.entities[1].circle.radius, 1.2);
    EXPECT_EQ(test::ReadFile(t / "65.STA").find(','), std::string::npos);  // points, never commas
    // No 66.STA was ever written, so reading it throws IoError.
    EXPECT_THROW(ReadOutlineFile(t / "66.STA"), IoError);
}

// Device x is (originX + x) × px/mm × x factor, and device y is (originY − y) × px/mm × y factor,
// both rounded, with origin (20, 40) passed to DrawOutline. In the screen case, vertex (10, 20)
// gives (30 × 10, 20 × 10) = (300, 200). The circle of radius 2 at (5, 5) gives left 23 × 10 = 230
// and top 33 × 10 = 330.
TEST(DrawOutline, TransformsMillimetresToDevicePixels) {
    const Outline o = ParseOutline(File({kPolyline, Vertex("0", "0"), Vertex("10", "0"), Vertex("10", "20"), kSeqend,
                                          {"CIRCLE", "8", "0", "10", "5", "20", "5", "30", "0", "40", "2"}}));
    struct Case {
        const char* what;
        DeviceTransform t;
        std::vector<DevicePoint> points;  // the ends of the two segments
        RecordingJob::Oval oval;
    };
    // Calibrated case: the circle's right is 27 × 10 × 1.02 = 275.4, which rounds to 275, and its
    // bottom is 37 × 10 × 0.98 = 362.6, which rounds to 363. Halves case: 30 × 0.25 = 7.5 rounds
    // to 8, and 37 × 0.25 = 9.25 rounds to 9.
    const Case cases[] = {
        // Origin at (20, 40) mm, 10 px per mm: y grows downward on the device.
        {"screen", {10, 1, 1}, {{200, 400}, {300, 400}, {300, 400}, {300, 200}}, {1, 230, 330, 270, 370}},
        // The printer's calibrated factors stretch x by 2 % and shrink y by 2 %.
        {"calibrated printer", {10, 1.02, 0.98}, {{204, 392}, {306, 392}, {306, 392}, {306, 196}}, {1, 235, 323, 275, 363}},
        // Halves go to the even pixel: 0.25 mm at 10 px/mm is 2.5 px -> 2.
        {"halves", {0.25, 1, 1}, {{5, 10}, {8, 10}, {8, 10}, {8, 5}}, {1, 6, 8, 7, 9}},
    };
    for (const auto& c : cases) {
        RecordingJob canvas;
        DrawOutline(o, canvas, c.t, 20, 40);
        // Three vertices give two segments, the second starting where the first ends; the circle
        // gives one oval.
        ASSERT_EQ(canvas.segments.size(), 2u) << c.what;
        EXPECT_EQ(canvas.segments[0].from, c.points[0]) << c.what;
        EXPECT_EQ(canvas.segments[0].to, c.points[1]) << c.what;
        EXPECT_EQ(canvas.segments[1].from, c.points[2]) << c.what;
        EXPECT_EQ(canvas.segments[1].to, c.points[3]) << c.what;
        ASSERT_EQ(canvas.ovals.size(), 1u) << c.what;
        EXPECT_EQ(canvas.ovals[0].left, c.oval.left) << c.what;
        EXPECT_EQ(canvas.ovals[0].top, c.oval.top) << c.what;
        EXPECT_EQ(canvas.ovals[0].right, c.oval.right) << c.what;
        EXPECT_EQ(canvas.ovals[0].bottom, c.oval.bottom) << c.what;
    }
}

TEST(DrawOutline, CoordinatesOfADamagedFileStayWithinTheDevicesRange) {
    // Numbers far beyond any slab, and ones that are not numbers at all,
    // still draw somewhere instead of overflowing the pixel type.
    const Outline o = ParseOutline(File({kPolyline, Vertex("-1.8e21", "3e300"), Vertex("1e30", "nan"), kSeqend,
                                          {"  0", "CIRCLE", "  8", "0", " 10", "1e40", " 20", "-1e40", " 30", "0", " 40", "1e300"}}));
    RecordingJob canvas;
    // At 23.6 px/mm the x of −1.8e21 mm lies far beyond any int, so drawing must clamp it to
    // exactly −kLimit, as checked below.
    DrawOutline(o, canvas, {23.6, 1.02, 0.98}, 10, 40);
    ASSERT_EQ(canvas.segments.size(), 1u);
    ASSERT_EQ(canvas.ovals.size(), 1u);
    // 2^28 is the bound every drawn coordinate is held to in this test.
    constexpr int kLimit = 1 << 28;
    for (const DevicePoint& p : {canvas.segments[0].from, canvas.segments[0].to}) {
        EXPECT_LE(std::abs(p.x), kLimit);
        EXPECT_LE(std::abs(p.y), kLimit);
    }
    EXPECT_EQ(canvas.segments[0].from.x, -kLimit);
    EXPECT_LE(std::abs(canvas.ovals[0].left), kLimit);
    EXPECT_LE(std::abs(canvas.ovals[0].bottom), kLimit);
}

}  // namespace
}  // namespace vorna
