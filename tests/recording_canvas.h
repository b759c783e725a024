// A canvas and print job that record what is drawn on them, for tests.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace vorna::test {

// Records each outline stroke, oval and text with the page that was current when it was drawn, and
// measures text with fixed sizes so tests can compute device positions exactly.
class RecordingJob : public PrintJob {
public:
    struct Segment {
        int page;
        DevicePoint from, to;
    };
    struct Oval {
        int page;
        int left, top, right, bottom;
    };
    struct Text {
        int page;
        int x, y;
        std::string text;
    };

    double ppi = 254;  // 10 pixels per millimetre
    int widthMM = 210, heightMM = 297;
    bool begun = false, ended = false, aborted = false;
    // Each recorded item's page comes from this counter: 1 after BeginDocument, then one more per
    // NewPage.
    int pages = 0;  // pages started
    std::vector<Segment> segments;
    std::vector<Oval> ovals;
    std::vector<Text> texts;
    std::vector<std::vector<DevicePoint>> polylines;

    void BeginDocument() override {
        begun = true;
        pages = 1;
    }
    void NewPage() override { ++pages; }
    void EndDocument() override { ended = true; }
    void Abort() override { aborted = true; }
    int PrintableWidthMM() const override { return widthMM; }
    int PrintableHeightMM() const override { return heightMM; }

    // Pens, brushes, rectangles and polygons are accepted and not recorded.
    void SetPen(Rgb, int, bool) override {}
    void SetBrush(Rgb, bool) override {}
    void MoveTo(int x, int y) override { at_ = {x, y}; }
    // The segment starts at the point left by MoveTo or the previous LineTo, so chained calls
    // record connected sides.
    void LineTo(int x, int y) override {
        segments.push_back({pages, at_, {x, y}});
        at_ = {x, y};
    }
    void Ellipse(int l, int t, int r, int b) override { ovals.push_back({pages, l, t, r, b}); }
    void Rectangle(int, int, int, int) override {}
    // Unlike segments and texts, polylines carry no page number.
    void Polyline(const std::vector<DevicePoint>& points) override { polylines.push_back(points); }
    void PolyPolygon(const std::vector<std::vector<DevicePoint>>&, bool) override {}
    void TextOut(int x, int y, const std::string& text) override { texts.push_back({pages, x, y, text}); }
    // Ten pixels per byte, so "20" measures 20 px.
    int TextWidth(const std::string& text) override { return 10 * static_cast<int>(text.size()); }
    int TextHeight(const std::string&) override { return 20; }
    double PixelsPerInchX() const override { return ppi; }

private:
    DevicePoint at_;
};

}  // namespace vorna::test
