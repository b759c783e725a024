#include "proof.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datamodule.h"
#include "files.h"
#include "text.h"

namespace vorna {

namespace {

constexpr double kPoint = 25.4 / 72;  // mm
constexpr double kEdge = 12;          // white border of the page
constexpr double kDimPoints = 8;      // dimension texts
constexpr double kTick = 1.2;         // half the length of a dimension tick

// About how wide a text is: the digits of the page's font are 0.64 em.
double TextWidthMM(const std::string& text, double points) { return static_cast<double>(text.size()) * 0.62 * points * kPoint; }

std::string Millimetres(const TdmVorna& dm, int32_t mm) { return std::to_string(mm) + " " + dm.Lookup("MM"); }

struct Segment {
    double from, to;  // slab mm along the dimension
    int32_t length;
};

class Layout {
public:
    Layout(const TdmVorna& dm, ProofPage& page) : dm_(dm), page_(page) {}

    void Line(double x1, double y1, double x2, double y2, double width = 0.2) {
        page_.lines.push_back({x1, y1, x2, y2, width});
    }
    void Text(double x, double y, const std::string& text, double points, ProofText::Align align, bool bold = false,
              bool vertical = false) {
        page_.texts.push_back({x, y, points, bold, align, vertical, text});
    }

    // A chain of horizontal dimensions at page height y above the slab's top
    // edge, with extension lines from the slab.
    void Across(const std::vector<Segment>& chain, double y) {
        for (size_t i = 0; i < chain.size(); ++i) {
            const Segment& s = chain[i];
            const double x1 = page_.X(s.from), x2 = page_.X(s.to);
            Line(x1, y, x2, y);
            for (double x : {x1, x2}) {
                Line(x, page_.slabTop - 1, x, y - kTick);  // extension line
                Line(x - kTick, y + kTick, x + kTick, y - kTick, 0.35);
            }
            const std::string text = Millimetres(dm_, s.length);
            const double width = TextWidthMM(text, kDimPoints);
            const double base = y - 1.2;
            if (x2 - x1 >= width + 2 || chain.size() == 1 || (i != 0 && i + 1 != chain.size()))
                Text((x1 + x2) / 2, base, text, kDimPoints, ProofText::Align::Centre);
            else if (i == 0)  // too narrow: beside it, outwards
                Text(x1 - 1.5, base, text, kDimPoints, ProofText::Align::Right);
            else
                Text(x2 + 1.5, base, text, kDimPoints, ProofText::Align::Left);
        }
    }

    // A chain of vertical dimensions at page x left of the slab's left edge;
    // the texts read from below.
    void Down(const std::vector<Segment>& chain, double x) {
        for (size_t i = 0; i < chain.size(); ++i) {
            const Segment& s = chain[i];
            const double y1 = page_.Y(s.from), y2 = page_.Y(s.to);
            Line(x, y1, x, y2);
            for (double y : {y1, y2}) {
                Line(page_.slabLeft - 1, y, x + kTick, y);
                Line(x - kTick, y + kTick, x + kTick, y - kTick, 0.35);
            }
            const std::string text = Millimetres(dm_, s.length);
            const double width = TextWidthMM(text, kDimPoints);
            const double base = x - 1.2;
            // Turned text: "left" is downwards on the page.
            if (y2 - y1 >= width + 2 || chain.size() == 1 || (i != 0 && i + 1 != chain.size()))
                Text(base, (y1 + y2) / 2, text, kDimPoints, ProofText::Align::Centre, false, true);
            else if (i == 0)
                Text(base, y1 - 1.5, text, kDimPoints, ProofText::Align::Left, false, true);
            else
                Text(base, y2 + 1.5, text, kDimPoints, ProofText::Align::Right, false, true);
        }
    }

private:
    const TdmVorna& dm_;
    ProofPage& page_;
};

// The three parts of a length split by two margins; the margins are left
// out when they are 0 or leave nothing between them.
std::vector<Segment> Chain(int32_t length, int32_t before, int32_t after) {
    if (before <= 0 && after <= 0) return {};
    if (before + after >= length) return {};
    std::vector<Segment> chain;
    if (before > 0) chain.push_back({0, static_cast<double>(before), before});
    chain.push_back({static_cast<double>(before), static_cast<double>(length - after), length - before - after});
    if (after > 0) chain.push_back({static_cast<double>(length - after), static_cast<double>(length), after});
    return chain;
}

}  // namespace

int StandardScale(double ratio) {
    for (int decade = 1; decade <= 100000000; decade *= 10)
        for (int step : {1, 2, 5})
            if (step * decade >= ratio) return step * decade;
    return 1000000000;
}

std::string FillIn(std::string text, const std::vector<std::string>& arguments) {
    // From the last: "%1" must not take the start of "%10".
    for (size_t i = arguments.size(); i > 0; --i) text = ReplaceAll(text, "%" + std::to_string(i), arguments[i - 1]);
    return text;
}

std::string FormatDate(const TdmVorna& dm, int year, int month, int day) {
    std::string format = dm.Lookup("FormatoData");
    if (format.find("%d") == std::string::npos) format = "%d/%m/%Y";
    char dd[8], mm[8], yyyy[16];
    std::snprintf(dd, sizeof dd, "%02d", day);
    std::snprintf(mm, sizeof mm, "%02d", month);
    std::snprintf(yyyy, sizeof yyyy, "%04d", year);
    return ReplaceAll(ReplaceAll(ReplaceAll(format, "%d", dd), "%m", mm), "%Y", yyyy);
}

ProofPage LayoutProof(const TdmVorna& dm, std::vector<ProofPiece> pieces, const std::string& date) {
    const int32_t W = dm.iLarghezza, H = dm.iAltezza;
    if (W < 1 || H < 1) throw IoError(Cp1252ToUtf8(dm.Lookup("DimGenKO")));
    ProofPage page;
    if (H > W) std::swap(page.width, page.height);
    Layout layout(dm, page);
    const double w = page.width, h = page.height;

    // Heading: the workshop on the left, the date on the right, as the stock
    // report has them; under a rule, what the page shows.
    const std::string workshop = dm.Config().ReportProgramName();
    const std::string line2 = dm.Config().ReportCompanyName();
    layout.Text(kEdge, kEdge + 5, workshop, 14, ProofText::Align::Left, true);
    layout.Text(w - kEdge, kEdge + 5, date, 10, ProofText::Align::Right);
    layout.Text(kEdge, kEdge + 11, line2, 10, ProofText::Align::Left);
    layout.Line(kEdge, kEdge + 14, w - kEdge, kEdge + 14, 0.4);
    layout.Text(kEdge, kEdge + 22, FillIn(dm.Lookup("BozzaTitolo"), {std::to_string(W), std::to_string(H)}), 12,
                ProofText::Align::Left, true);
    // Footer: the scale.
    const double footer = h - kEdge - 6;
    layout.Line(kEdge, footer, w - kEdge, footer, 0.4);

    // The drawing: the slab with two chains of dimensions above it and two
    // on its left, centred in what is left of the page.
    const std::vector<Segment> across = Chain(W, dm.iBLat, dm.iBLat);
    const std::vector<Segment> down = Chain(H, dm.iBSup, dm.iBInf);
    const double dimsAbove = across.empty() ? 11 : 19, dimsLeft = down.empty() ? 11 : 19;
    const double top = kEdge + 27, bottom = footer - 4, left = kEdge, right = w - kEdge;
    const double roomW = right - left - dimsLeft - 2, roomH = bottom - top - dimsAbove - 2;
    page.scale = StandardScale(std::max(W / roomW, H / roomH));
    page.slabWidth = static_cast<double>(W) / page.scale;
    page.slabHeight = static_cast<double>(H) / page.scale;
    page.slabLeft = left + dimsLeft + (roomW + 2 - page.slabWidth) / 2;
    page.slabTop = top + dimsAbove + (roomH + 2 - page.slabHeight) / 2;
    page.marginLeft = page.X(dm.iBLat);
    page.marginTop = page.Y(dm.iBSup);
    page.marginWidth = static_cast<double>(W - 2 * dm.iBLat) / page.scale;
    page.marginHeight = static_cast<double>(H - dm.iBSup - dm.iBInf) / page.scale;

    const std::vector<Segment> width = {{0, static_cast<double>(W), W}};
    const std::vector<Segment> height = {{0, static_cast<double>(H), H}};
    if (!across.empty()) layout.Across(across, page.slabTop - 7);
    layout.Across(width, page.slabTop - dimsAbove + 4);
    if (!down.empty()) layout.Down(down, page.slabLeft - 7);
    layout.Down(height, page.slabLeft - dimsLeft + 4);

    layout.Text(kEdge, h - kEdge, FillIn(dm.Lookup("BozzaScala"), {std::to_string(page.scale)}), 10,
                ProofText::Align::Left, true);
    page.pieces = std::move(pieces);
    return page;
}

}  // namespace vorna
