#include "proof.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "approval.h"
#include "compose.h"
#include "config.h"
#include "files.h"
#include "messages.h"
#include "text.h"

namespace vorna {

namespace {

constexpr double kPoint = 25.4 / 72;  // mm
constexpr double kEdge = 12;          // white border of the page
constexpr double kDimPoints = 8;      // dimension texts
constexpr double kTick = 1.2;         // half the length of a dimension tick
constexpr double kTickWidth = 0.35;
constexpr double kAscent = 0.95;      // em above the baseline that accents reach
constexpr double kDescent = 0.25;     // em below it that descenders reach
constexpr double kClear = 0.4;        // mm kept free around a dimension's label
constexpr double kHuge = 1e9;

// The advances of the page's font, DejaVu Sans Book and Bold, in thousandths
// of an em, for the Windows-1252 characters from the space to 0xFF (the
// codes the code page leaves out and the soft hyphen count as half an em).
constexpr uint16_t kBookAdvances[224] = {
    318, 401, 461, 839, 637, 951, 780, 275, 391, 391, 501, 839, 318, 361, 318, 337,
    637, 637, 637, 637, 637, 637, 637, 637, 637, 637, 337, 337, 839, 839, 839, 531,
    1001, 685, 687, 699, 771, 632, 576, 776, 753, 295, 295, 656, 558, 863, 749, 788,
    604, 788, 695, 635, 611, 733, 685, 989, 686, 611, 686, 391, 337, 391, 839, 501,
    501, 613, 635, 550, 635, 616, 353, 635, 634, 278, 278, 580, 278, 975, 634, 612,
    635, 635, 412, 522, 393, 634, 592, 819, 592, 592, 525, 637, 337, 637, 839, 601,
    637, 601, 318, 353, 519, 1001, 501, 501, 501, 1343, 635, 400, 1071, 601, 686, 601,
    601, 318, 318, 519, 519, 590, 501, 1001, 501, 1001, 522, 400, 1024, 601, 525, 611,
    318, 401, 637, 637, 637, 637, 337, 501, 501, 1001, 472, 612, 839, 501, 1001, 501,
    501, 839, 401, 401, 501, 637, 637, 318, 501, 401, 472, 612, 970, 970, 970, 531,
    685, 685, 685, 685, 685, 685, 975, 699, 632, 632, 632, 632, 295, 295, 295, 295,
    776, 749, 788, 788, 788, 788, 788, 839, 788, 733, 733, 733, 733, 611, 606, 630,
    613, 613, 613, 613, 613, 613, 983, 550, 616, 616, 616, 616, 278, 278, 278, 278,
    612, 634, 612, 612, 612, 612, 612, 839, 612, 634, 634, 634, 634, 592, 635, 592,
};
constexpr uint16_t kBoldAdvances[224] = {
    349, 457, 522, 839, 696, 1003, 873, 307, 458, 458, 524, 839, 380, 416, 380, 366,
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 839, 839, 839, 581,
    1001, 775, 763, 735, 831, 684, 684, 821, 838, 373, 373, 776, 638, 996, 838, 851,
    734, 851, 771, 721, 683, 813, 775, 1104, 772, 725, 726, 458, 366, 458, 839, 501,
    501, 675, 716, 593, 716, 679, 436, 716, 713, 343, 343, 666, 343, 1043, 713, 688,
    716, 716, 494, 596, 479, 713, 652, 925, 646, 652, 583, 713, 366, 713, 839, 601,
    696, 601, 380, 436, 658, 1001, 501, 501, 501, 1441, 721, 413, 1168, 601, 726, 601,
    601, 380, 380, 658, 658, 640, 501, 1001, 501, 1001, 596, 413, 1095, 601, 583, 725,
    349, 457, 696, 696, 637, 696, 366, 501, 501, 1001, 565, 647, 839, 501, 1001, 501,
    501, 839, 439, 439, 501, 736, 637, 380, 501, 439, 565, 647, 1036, 1036, 1036, 581,
    775, 775, 775, 775, 775, 775, 1086, 735, 684, 684, 684, 684, 373, 373, 373, 373,
    839, 838, 851, 851, 851, 851, 851, 839, 851, 813, 813, 813, 813, 725, 738, 720,
    675, 675, 675, 675, 675, 675, 1049, 593, 679, 679, 679, 679, 343, 343, 343, 343,
    688, 713, 688, 688, 688, 688, 688, 839, 688, 713, 713, 713, 713, 652, 716, 652,
};

std::string Millimetres(const TGestMessaggi& messages, int32_t mm) {
    return std::to_string(mm) + " " + messages.Lookup("MM");
}

double Em(double points) { return points * kPoint; }

ProofBox Union(const ProofBox& a, const ProofBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

ProofBox Grown(const ProofBox& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

// The text cut, with an ellipsis, to at most `width` mm.
std::string Cut(std::string text, double points, bool bold, double width) {
    if (TextWidthMM(text, points, bold) <= width) return text;
    while (!text.empty() && TextWidthMM(text + "\x85", points, bold) > width) text.pop_back();
    return text.empty() ? text : text + "\x85";
}

// The text in parts of at most `width` mm, broken at spaces where it can.
std::vector<std::string> Split(const std::string& text, double points, bool bold, double width) {
    std::vector<std::string> parts;
    std::string rest = text;
    while (rest.size() > 1 && TextWidthMM(rest, points, bold) > width) {
        size_t fits = rest.size() - 1;
        while (fits > 1 && TextWidthMM(rest.substr(0, fits), points, bold) > width) --fits;
        const size_t space = rest.rfind(' ', fits);
        const size_t cut = space != std::string::npos && space > 0 ? space : fits;
        parts.push_back(Trim(rest.substr(0, cut)));
        rest = Trim(rest.substr(cut));
    }
    if (!rest.empty()) parts.push_back(rest);
    return parts;
}

struct Segment {
    double from, to;  // slab mm along the dimension
    int32_t length;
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

// A text waiting for its row.
struct Item {
    std::string text;
    double points = 10;
    bool bold = false;
    bool right = false;  // at the right end of the row
};

// Texts set in rows across the page between two x: the left ones one after
// another from the left, the right ones from the right; a text that does
// not fit where the row stands starts the next row, one wider than the
// page goes on over as many rows as it needs.
class Rows {
public:
    Rows(double left, double right) : left_(left), right_(right) {}

    void Add(const Item& item) {
        const std::vector<std::string> parts = Split(item.text, item.points, item.bold, right_ - left_);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) Break();
            Item part = item;
            part.text = parts[i];
            Place(part);
        }
    }
    // The next text starts a row of its own.
    void Break() {
        if (!rows_.empty()) rows_.push_back({left_, right_, {}});
    }
    double Height() const {
        double height = 0;
        for (const Row& row : rows_)
            if (!row.items.empty()) height += (height > 0 ? kLeading : 0) + (kAscent + kDescent) * Em(Points(row));
        return height;
    }
    // Sets the rows from page height `top` down; the page height of their bottom.
    double Set(ProofPage& page, double top) const {
        double y = top;
        bool first = true;
        for (const Row& row : rows_) {
            if (row.items.empty()) continue;
            if (!first) y += kLeading;
            first = false;
            const double em = Em(Points(row));
            const double baseline = y + kAscent * em;
            for (const auto& [item, x] : row.items)
                page.texts.push_back({x, baseline, item.points, item.bold, ProofText::Align::Left, false, item.text});
            y = baseline + kDescent * em;
        }
        return y;
    }

private:
    static constexpr double kGap = 6, kLeading = 1.2;
    struct Row {
        double from, to;
        std::vector<std::pair<Item, double>> items;
    };

    void Place(const Item& item) {
        const double width = TextWidthMM(item.text, item.points, item.bold);
        if (rows_.empty() || rows_.back().from + width > rows_.back().to) rows_.push_back({left_, right_, {}});
        Row& row = rows_.back();
        if (item.right) {
            row.items.push_back({item, row.to - width});
            row.to -= width + kGap;
        } else {
            row.items.push_back({item, row.from});
            row.from += width + kGap;
        }
    }
    static double Points(const Row& row) {
        double points = 0;
        for (const auto& [item, x] : row.items) points = std::max(points, item.points);
        return points;
    }

    double left_, right_;
    std::vector<Row> rows_;
};

// The drawing of the slab at one scale: the slab, its pieces and the
// chains of dimensions above and on the left, laid out from the page's
// corner and moved into place afterwards. Each dimension's label stands
// beside its line when there is room, else past the chain's end, turned
// across the line or in a row further out: the nearest place where it meets
// no other text, no line and no piece.
class Drawing {
public:
    Drawing(const TGestMessaggi& messages, ProofPage& page, const ProofBox& extent) : messages_(messages), page_(page) {
        // `extent` in slab mm: the slab with every piece.
        page_.slabLeft = -extent.left / page_.scale;
        page_.slabTop = -extent.top / page_.scale;
        drawn_ = {0, 0, (extent.right - extent.left) / page_.scale, (extent.bottom - extent.top) / page_.scale};
        taken_.push_back(drawn_);
    }

    // A side of the drawing: along is page x above it and page y on its
    // left; out is the distance from the drawing.
    enum class Side { Above, Left };

    // Lays out the chains of one side, the nearest first; `compact`: its
    // labels keep within the drawing's length. False when a label found no
    // free place.
    bool Chains(Side side, const std::vector<std::vector<Segment>>& chains, bool compact) {
        double out = 5;
        for (size_t k = 0; k < chains.size(); ++k) {
            const std::vector<Segment>& chain = chains[k];
            if (chain.empty()) continue;
            // The extension lines of the chains further out will cross
            // this chain's rows of labels.
            reserved_.clear();
            for (size_t j = k + 1; j < chains.size(); ++j)
                for (const Segment& s : chains[j])
                    for (double at : {s.from, s.to}) reserved_.push_back(Ray(side, Along(side, at)));
            const size_t firstText = page_.texts.size(), firstLine = page_.lines.size();
            Lines(side, chain, out);
            for (size_t i = 0; i < chain.size(); ++i)
                if (!Label(side, chain, i, out, compact)) return false;
            reserved_.clear();
            double reach = out;
            for (size_t t = firstText; t < page_.texts.size(); ++t) reach = std::max(reach, Out(side, TextBox(page_.texts[t])));
            for (size_t l = firstLine; l < page_.lines.size(); ++l) reach = std::max(reach, Out(side, LineBox(page_.lines[l])));
            out = reach + kTick + 0.8;
        }
        return true;
    }

    // True when no text meets another or a line.
    bool Clean() const {
        for (size_t i = 0; i < page_.texts.size(); ++i) {
            const ProofBox box = TextBox(page_.texts[i]);
            for (size_t j = i + 1; j < page_.texts.size(); ++j)
                if (box.Meets(TextBox(page_.texts[j]))) return false;
            for (const ProofLine& l : page_.lines)
                if (box.Meets(LineBox(l))) return false;
            if (box.Meets(drawn_)) return false;
        }
        return true;
    }

    // The box of everything drawn.
    ProofBox Bounds() const {
        ProofBox bounds = drawn_;
        for (const ProofText& t : page_.texts) bounds = Union(bounds, TextBox(t));
        for (const ProofLine& l : page_.lines) bounds = Union(bounds, LineBox(l));
        return bounds;
    }

private:
    double Along(Side side, double slabMM) const { return side == Side::Above ? page_.X(slabMM) : page_.Y(slabMM); }
    // Page x, y of a point at `along`, `out`.
    std::pair<double, double> At(Side side, double along, double out) const {
        if (side == Side::Above) return {along, drawn_.top - out};
        return {drawn_.left - out, along};
    }
    // How far out a box reaches.
    double Out(Side side, const ProofBox& b) const {
        return side == Side::Above ? drawn_.top - b.top : drawn_.left - b.left;
    }
    // Where an extension line further out will run: from the drawing out
    // without end.
    ProofBox Ray(Side side, double along) const {
        if (side == Side::Above) return {along - 0.15, -kHuge, along + 0.15, drawn_.top};
        return {-kHuge, along - 0.15, drawn_.left, along + 0.15};
    }

    void Line(Side side, double along1, double out1, double along2, double out2, double width = 0.2) {
        const auto [x1, y1] = At(side, along1, out1);
        const auto [x2, y2] = At(side, along2, out2);
        page_.lines.push_back({x1, y1, x2, y2, width});
        taken_.push_back(LineBox(page_.lines.back()));
    }

    // The dimension line, its extension lines from 1 mm off the slab's
    // edge and its ticks.
    void Lines(Side side, const std::vector<Segment>& chain, double out) {
        const double slabEdge = side == Side::Above ? Out(side, {0, page_.slabTop - 1, 0, 0})
                                                    : Out(side, {page_.slabLeft - 1, 0, 0, 0});
        for (const Segment& s : chain) {
            const double a1 = Along(side, s.from), a2 = Along(side, s.to);
            Line(side, a1, out, a2, out);
            for (double a : {a1, a2}) {
                Line(side, a, slabEdge, a, out + kTick);
                Line(side, a - kTick, out - kTick, a + kTick, out + kTick, kTickWidth);
            }
        }
    }

    bool Free(const ProofBox& box) const {
        const ProofBox grown = Grown(box, kClear);
        auto meets = [&](const ProofBox& t) { return grown.Meets(t); };
        return std::none_of(taken_.begin(), taken_.end(), meets) && std::none_of(reserved_.begin(), reserved_.end(), meets);
    }

    // Places the label of segment i of the chain at the cheapest free place.
    bool Label(Side side, const std::vector<Segment>& chain, size_t i, double out, bool compact) {
        const Segment& s = chain[i];
        const std::string text = Millimetres(messages_, s.length);
        const double width = TextWidthMM(text, kDimPoints), em = Em(kDimPoints);
        const double a1 = Along(side, s.from), a2 = Along(side, s.to);
        const bool outer1 = i == 0, outer2 = i + 1 == chain.size();
        // Beside the line and its ticks, then in rows further out.
        constexpr int kRows = 5;
        constexpr double kSlide = 30, kStep = 0.5;
        const double beside = kTick + kTickWidth / 2 + kClear + 0.2;
        const double near = out + 0.1 + kClear + 0.05;  // where a label's box starts outwards
        const double pitch = (kAscent + kDescent) * em + 2 * kClear + 0.1;
        std::optional<ProofText> best;
        double bestCost = kHuge;
        auto Consider = [&](const ProofText& candidate, double cost) {
            if (cost >= bestCost || !Free(TextBox(candidate))) return;
            best = candidate;
            bestCost = cost;
        };
        // Along the dimension line, centred on `centre`, in row `row`.
        auto Beside = [&](double centre, int row, double cost) {
            const auto [x, y] = At(side, centre, near + row * pitch + kDescent * em);
            Consider({x, y, kDimPoints, false, ProofText::Align::Centre, side == Side::Left, text}, cost);
        };
        // Across it: reading along the other side's labels, which takes
        // little of a short dimension's length.
        auto Turned = [&](double shift, int row, double cost) {
            const double centre = (a1 + a2) / 2 + shift + (kAscent - (kAscent + kDescent) / 2) * em;
            const auto [x, y] = At(side, centre, near + row * pitch + width / 2);
            Consider({x, y, kDimPoints, false, ProofText::Align::Centre, side == Side::Above, text}, cost);
        };
        // Past the chain's ends goes a label with no room beside its line;
        // a compact drawing rather turns it or moves it a row out, which
        // does not make the drawing longer.
        const double past = compact ? 10 : 1;
        for (int row = 0; row < kRows; ++row) {
            Beside((a1 + a2) / 2, row, row * 4);
            for (double shift = 0; row < 3 && shift <= 3; shift += kStep) {
                Turned(-shift, row, 3 + row * 4 + shift);
                Turned(shift, row, 3 + row * 4 + shift);
            }
            for (double d = 0; d <= kSlide; d += kStep) {
                // Between two other segments a label would be read as theirs.
                Beside(a1 - beside - d - width / 2, row, row * 4 + past + d + (outer1 ? 0 : 20));
                Beside(a2 + beside + d + width / 2, row, row * 4 + past + d + (outer2 ? 0 : 20));
            }
        }
        if (!best) return false;
        page_.texts.push_back(*best);
        taken_.push_back(TextBox(*best));
        return true;
    }

    const TGestMessaggi& messages_;
    ProofPage& page_;
    ProofBox drawn_;               // the slab and its pieces, page mm
    std::vector<ProofBox> taken_;     // what a label must not meet
    std::vector<ProofBox> reserved_;  // and where lines will come
};

// Moves everything drawn on the page by dx, dy.
void Move(ProofPage& page, double dx, double dy) {
    page.slabLeft += dx, page.slabTop += dy;
    for (ProofLine& l : page.lines) l.x1 += dx, l.x2 += dx, l.y1 += dy, l.y2 += dy;
    for (ProofText& t : page.texts) t.x += dx, t.y += dy;
}

}  // namespace

double TextWidthMM(const std::string& text, double points, bool bold) {
    if (text.empty()) return 0;
    const uint16_t* advances = bold ? kBoldAdvances : kBookAdvances;
    double thousandths = 0;
    for (unsigned char c : text) thousandths += c < 0x20 ? 1000 : advances[c - 0x20];
    // Small sizes on coarse devices round each advance to whole dots.
    return thousandths / 1000 * 1.04 * Em(points) + 0.3;
}

ProofBox TextBox(const ProofText& text) {
    const double width = TextWidthMM(text.text, text.points, text.bold), em = Em(text.points);
    double from = 0;  // along the text, from the anchor
    if (text.align == ProofText::Align::Centre) from = -width / 2;
    if (text.align == ProofText::Align::Right) from = -width;
    if (!text.vertical) return {text.x + from, text.y - kAscent * em, text.x + from + width, text.y + kDescent * em};
    // Turned a quarter to the left: it runs upwards, its top on the left.
    return {text.x - kAscent * em, text.y - from - width, text.x + kDescent * em, text.y - from};
}

ProofBox ProofPage::Drawn() const {
    ProofBox drawn{slabLeft, slabTop, slabLeft + slabWidth, slabTop + slabHeight};
    for (const ProofPiece& p : pieces)
        drawn = Union(drawn, {std::min(X(p.x), X(p.x + p.width)), std::min(Y(p.top), Y(p.top + p.height)),
                              std::max(X(p.x), X(p.x + p.width)), std::max(Y(p.top), Y(p.top + p.height))});
    return drawn;
}

ProofBox LineBox(const ProofLine& line) {
    const double half = line.width / 2;
    return {std::min(line.x1, line.x2) - half, std::min(line.y1, line.y2) - half, std::max(line.x1, line.x2) + half,
            std::max(line.y1, line.y2) + half};
}

bool ProofTextFrom(const Utf8Text& utf8, std::string& cp1252) {
    std::string bytes;
    const bool exact = Utf8ToCp1252Exact(utf8.view(), bytes);
    cp1252 = Trim(bytes);
    return exact && std::none_of(bytes.begin(), bytes.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7F;
           });
}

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

std::string FormatDate(const TGestMessaggi& messages, int year, int month, int day) {
    std::string format = messages.Lookup("FormatoData");
    if (format.find("%d") == std::string::npos) format = "%d/%m/%Y";
    char dd[8], mm[8], yyyy[16];
    std::snprintf(dd, sizeof dd, "%02d", day);
    std::snprintf(mm, sizeof mm, "%02d", month);
    std::snprintf(yyyy, sizeof yyyy, "%04d", year);
    return ReplaceAll(ReplaceAll(ReplaceAll(format, "%d", dd), "%m", mm), "%Y", yyyy);
}

std::vector<ProofPiece> ProofPieces(const ComposedSlab& slab) {
    std::vector<ProofPiece> pieces;
    pieces.reserve(slab.pieces.size());
    for (const PlacedPiece& p : slab.pieces) pieces.push_back({p.picture, p.outline, p.x, p.top, p.width, p.height});
    return pieces;
}

void SetProofApproval(const TGestMessaggi& messages, const ComposedSlab& slab,
                      const std::function<ApprovalState(const std::string& code)>& approvalOf, ProofDetails& details) {
    details.code = SlabCode(slab);
    // Approvals that cannot be looked at (the shared stock's server out of
    // reach) leave the proof a draft for approval.
    ApprovalState state;
    try {
        state = approvalOf(details.code);
    } catch (const IoError&) {
    }
    details.approved = state.approved && state.matches;
    details.approvedOn.clear();
    int year = 0, month = 0, day = 0;
    if (details.approved && std::sscanf(state.last.time.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3)
        details.approvedOn = FormatDate(messages, year, month, day);
}

ProofPage LayoutProof(const TGestMessaggi& messages, const VornaConfig& config, const SlabSettings& slab,
                      std::vector<ProofPiece> pieces, const std::string& date,
                      const ProofDetails& details) {
    const int32_t W = slab.iLarghezza, H = slab.iAltezza;
    if (W < 1 || H < 1) throw IoError(Cp1252ToUtf8(messages.Lookup("DimGenKO")));
    // What is drawn, slab mm: the slab and every piece, also one beyond its edge.
    ProofBox extent{0, 0, static_cast<double>(W), static_cast<double>(H)};
    for (const ProofPiece& p : pieces)
        if (std::isfinite(p.x) && std::isfinite(p.top) && std::isfinite(p.width) && std::isfinite(p.height))
            extent = Union(extent, {std::min(p.x, p.x + p.width), std::min(p.top, p.top + p.height),
                                    std::max(p.x, p.x + p.width), std::max(p.top, p.top + p.height)});

    ProofPage sheet;
    if (extent.bottom - extent.top > extent.right - extent.left) std::swap(sheet.width, sheet.height);
    const double w = sheet.width, h = sheet.height;

    // Heading: the workshop on the left, the date on the right, as the stock
    // report has them; under a rule, what the page shows and whether it is
    // approved; whom it is for.
    Rows heading(kEdge, w - kEdge);
    std::string state = messages.Lookup("BozzaDaApprovare");
    if (details.approved)
        state = details.approvedOn.empty() ? messages.Lookup("BozzaApprovata")
                                           : FillIn(messages.Lookup("BozzaApprovataIl"), {details.approvedOn});
    heading.Add({date, 10, false, true});
    heading.Add({config.ReportProgramName(), 14, true});
    heading.Break();
    heading.Add({state, 12, true, true});
    heading.Add({config.ReportCompanyName(), 10});
    const double rule = heading.Set(sheet, kEdge) + 1.5;
    sheet.lines.push_back({kEdge, rule, w - kEdge, rule, 0.4});
    Rows about(kEdge, w - kEdge);
    about.Add({FillIn(messages.Lookup("BozzaTitolo"), {std::to_string(W), std::to_string(H)}), 12, true});
    if (!details.order.empty()) about.Add({FillIn(messages.Lookup("BozzaOrdine"), {details.order}), 10, false, true});
    if (!details.customer.empty())
        about.Add({FillIn(messages.Lookup("BozzaCliente"), {details.customer}), 10, false, true});
    const double areaTop = about.Set(sheet, rule + 3) + 4;

    // Footer, from the bottom: the scale and the slab's code under a rule,
    // and above it the line to sign and date.
    const std::string code = details.code.empty() ? "" : FillIn(messages.Lookup("BozzaCodice"), {details.code});
    auto footer = [&](int scale) {
        Rows rows(kEdge, w - kEdge);
        rows.Add({code, 10, true, true});
        rows.Add({FillIn(messages.Lookup("BozzaScala"), {std::to_string(scale)}), 10, true});
        return rows;
    };
    // The widest scale's text decides the footer's height.
    const double footerTop = h - kEdge - footer(1000000000).Height();
    const double footerRule = footerTop - 2;
    sheet.lines.push_back({kEdge, footerRule, w - kEdge, footerRule, 0.4});

    const std::string sign = Cut(messages.Lookup("BozzaFirma"), 10, false, 90);
    const std::string dated = Cut(messages.Lookup("BozzaData"), 10, false, 40);
    const double signWidth = TextWidthMM(sign, 10), datedWidth = TextWidthMM(dated, 10);
    constexpr double kDateLine = 35, kMinSignLine = 40, kSignGap = 8;
    const double writing = w - 2 * kEdge;
    const bool oneRow = signWidth + 2 + kMinSignLine + kSignGap + datedWidth + 2 + kDateLine <= writing;
    const double rowPitch = (kAscent + kDescent) * Em(10) + 9;  // a hand's signature above each line
    double baseline = footerRule - 3 - kDescent * Em(10) - (oneRow ? 0 : rowPitch);
    const double signLineEnd = oneRow ? std::min(kEdge + signWidth + 2 + 100, w - kEdge - kDateLine - 2 - datedWidth - kSignGap)
                                      : std::min(kEdge + signWidth + 2 + 100, w - kEdge);
    sheet.texts.push_back({kEdge, baseline, 10, false, ProofText::Align::Left, false, sign});
    sheet.lines.push_back({kEdge + signWidth + 2, baseline, signLineEnd, baseline, 0.3});
    if (!oneRow) baseline += rowPitch;
    const double datedLeft = oneRow ? signLineEnd + kSignGap : kEdge;
    sheet.texts.push_back({datedLeft, baseline, 10, false, ProofText::Align::Left, false, dated});
    sheet.lines.push_back({datedLeft + datedWidth + 2, baseline, datedLeft + datedWidth + 2 + kDateLine, baseline, 0.3});
    const double areaBottom = footerRule - 3 - (kAscent + kDescent) * Em(10) - (oneRow ? 0 : rowPitch) - 9;
    const ProofBox area{kEdge, areaTop, w - kEdge, areaBottom};

    // The drawing: the slab with two chains of dimensions above it and two
    // on its left, at the smallest standard scale at which all of it fits.
    const std::vector<Segment> across = Chain(W, slab.iBLat, slab.iBLat);
    const std::vector<Segment> down = Chain(H, slab.iBSup, slab.iBInf);
    const std::vector<Segment> width = {{0, static_cast<double>(W), W}};
    const std::vector<Segment> height = {{0, static_cast<double>(H), H}};
    const double areaW = std::max(1.0, area.right - area.left), areaH = std::max(1.0, area.bottom - area.top);
    int scale = StandardScale(std::max((extent.right - extent.left) / areaW, (extent.bottom - extent.top) / areaH));
    // Laid out apart from the heading and the footer, then moved into place.
    auto draw = [&](int scale, bool compactAbove, bool compactLeft, ProofPage& page) {
        page.scale = scale;
        Drawing drawing(messages, page, extent);
        const bool placed = drawing.Chains(Drawing::Side::Above, {across, width}, compactAbove) &&
                            drawing.Chains(Drawing::Side::Left, {down, height}, compactLeft) && drawing.Clean();
        const ProofBox bounds = drawing.Bounds();
        Move(page, area.left + (areaW - (bounds.right - bounds.left)) / 2 - bounds.left,
             area.top + (areaH - (bounds.bottom - bounds.top)) / 2 - bounds.top);
        return placed && bounds.right - bounds.left <= areaW && bounds.bottom - bounds.top <= areaH;
    };
    ProofPage page;
    for (int attempt = 0; attempt < 40; ++attempt) {
        bool done = false;
        for (int compact = 0; compact < 4 && !done; ++compact) {
            page = ProofPage{};
            done = draw(scale, compact & 1, compact & 2, page);
        }
        if (done || scale >= 1000000000) break;
        scale = StandardScale(scale * 1.01);
    }
    page.width = sheet.width, page.height = sheet.height;
    page.texts.insert(page.texts.begin(), sheet.texts.begin(), sheet.texts.end());
    page.lines.insert(page.lines.begin(), sheet.lines.begin(), sheet.lines.end());
    footer(page.scale).Set(page, footerTop);

    page.slabWidth = static_cast<double>(W) / page.scale;
    page.slabHeight = static_cast<double>(H) / page.scale;
    page.marginLeft = page.X(slab.iBLat);
    page.marginTop = page.Y(slab.iBSup);
    page.marginWidth = static_cast<double>(W - 2 * slab.iBLat) / page.scale;
    page.marginHeight = static_cast<double>(H - slab.iBSup - slab.iBInf) / page.scale;
    page.pieces = std::move(pieces);
    return page;
}

}  // namespace vorna
