#include "paging.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace vorna {

namespace {

using Box = PrintedSheet::Box;

// Room kept between what is placed on a sheet and a piece.
constexpr double kClearance = 1;

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The registration mark with its two numbers, around its centre.
Box MarkArea(const PrintedSheet& sheet) { return {sheet.markX - 5, sheet.markY - 5, 20, 24}; }

}  // namespace

TemplatePaging PageTemplate(const PagingInput& in, size_t limit) {
    TemplatePaging result;
    const double pw = in.sheetWidth, ph = in.sheetHeight;
    const double step = pw - in.overlap;
    const size_t n = in.pieces.size();
    std::vector<bool> pending(n, true);
    size_t left = n;
    double bandTop = in.originY;
    int band = 0;

    while (left > 0) {
        // A band is placed by its highest pending piece.
        size_t r = n;
        for (size_t k = 0; k < n; ++k)
            if (pending[k] && (r == n || in.pieces[k].y < in.pieces[r].y)) r = k;
        const Box& top = in.pieces[r];
        // Whole on a sheet whose top edge is at `bandTop`: neither above it
        // nor reaching its printable height.
        auto fits = [&](const Box& b) { return b.y - bandTop >= 0 && b.y - bandTop + b.height < ph; };
        if (!fits(top) && kBandTopMM + top.height >= ph) {
            result.leftOut.push_back(r);
            pending[r] = false;
            --left;
            continue;
        }
        // Down a sheet at a time while it lies below the sheet, then to the
        // band's top room (also up to it, when the piece starts above).
        while (!fits(top)) {
            const double rel = top.y - bandTop;
            bandTop += rel < ph ? rel - kBandTopMM : ph - kBandTopMM;
        }
        ++band;

        // The band's pieces on the columns of the grid they touch.
        std::map<long long, std::vector<size_t>> columns;
        for (size_t k = 0; k < n; ++k) {
            if (!pending[k] || !fits(in.pieces[k])) continue;
            pending[k] = false;
            --left;
            const Box& b = in.pieces[k];
            const double rx = b.x - in.originX;
            // The first column whose right edge is past the piece's left
            // side, to the last whose left edge is not past its right side.
            const auto first = static_cast<long long>(std::floor((rx - pw) / step)) + 1;
            const auto last = static_cast<long long>(std::floor((rx + b.width) / step));
            for (long long c = first; c <= last; ++c) columns[c].push_back(k);
        }
        int column = 0;
        for (const auto& [c, pieces] : columns) {
            PrintedSheet s;
            s.page = static_cast<int>(result.sheets.size()) + 1;
            s.band = band;
            s.column = ++column;
            s.gridColumn = static_cast<int>(c);
            s.slabX = in.originX + static_cast<double>(c) * step;
            s.slabY = bandTop;
            s.width = pw, s.height = ph;
            s.markX = kMarkInsetMM, s.markY = kMarkInsetMM;
            for (size_t k : pieces) {
                const Box& b = in.pieces[k];
                s.pieces.push_back({b.x - s.slabX, b.y - s.slabY, b.width, b.height});
                s.pieceIndex.push_back(k);
            }
            if (in.overlap > 0 && columns.count(c - 1)) s.trimX = in.overlap;
            // The ruler in a free corner: bottom left, bottom right, top
            // right; else wherever there is room; else bottom left.
            const double rw = kRulerBoxWidthMM, rh = kRulerBoxHeightMM;
            const std::vector<Box> corners = {{1, ph - 1 - rh, rw, rh}, {pw - 1 - rw, ph - 1 - rh, rw, rh},
                                              {pw - 1 - rw, 1, rw, rh}};
            std::vector<Box> trim;
            if (s.trimX) trim.push_back({*s.trimX - 0.5, 0, 1, ph});
            s.ruler = PlaceOnSheet(s, rw, rh, trim, corners).value_or(corners.front());
            result.sheets.push_back(std::move(s));
            if (result.sheets.size() > limit) {
                result.cut = true;
                return result;
            }
        }
    }
    return result;
}

std::optional<Box> PlaceOnSheet(const PrintedSheet& sheet, double width, double height, const std::vector<Box>& also,
                                const std::vector<Box>& preferred) {
    std::vector<Box> obstacles = also;
    for (const Box& b : sheet.pieces)
        obstacles.push_back({b.x - kClearance, b.y - kClearance, b.width + 2 * kClearance, b.height + 2 * kClearance});
    obstacles.push_back(MarkArea(sheet));
    auto clear = [&](const Box& place) {
        return std::none_of(obstacles.begin(), obstacles.end(), [&](const Box& o) { return Overlap(o, place); });
    };
    for (const Box& p : preferred)
        if (p.x >= 1 && p.y >= 1 && p.x + p.width <= sheet.width - 1 && p.y + p.height <= sheet.height - 1 &&
            clear({p.x, p.y, width, height}))
            return Box{p.x, p.y, width, height};
    const double lowest = sheet.height - 1 - height, rightmost = sheet.width - 1 - width;
    if (lowest < 1 || rightmost < 1) return std::nullopt;
    // The bottom edge first, then the top edge, then every row upwards;
    // along a row from the right.
    std::vector<double> rows = {lowest, 1};
    for (double y = lowest - 1; y > 1; y -= 1) rows.push_back(y);
    for (double y : rows)
        for (double x = rightmost; x >= 1; x -= 1) {
            const Box place{x, y, width, height};
            auto hit = std::find_if(obstacles.begin(), obstacles.end(), [&](const Box& o) { return Overlap(o, place); });
            if (hit == obstacles.end()) return place;
            // Past the obstacle in the way at once.
            x = std::min(x, hit->x - width) + 1;
        }
    return std::nullopt;
}

bool ParseSheetList(const std::string& text, std::vector<int>& numbers) {
    std::vector<int> result;
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    auto number = [&](int& value) {
        blanks();
        const char* begin = text.data() + i;
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
        if (ec != std::errc() || end == begin || value < 1) return false;
        i += static_cast<size_t>(end - begin);
        blanks();
        return true;
    };
    blanks();
    if (i == text.size()) {
        numbers.clear();
        return true;
    }
    for (;;) {
        int from = 0, to = 0;
        if (!number(from)) return false;
        to = from;
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(to) || to < from) return false;
        }
        // A range cannot ask for more sheets than any template has.
        if (to - from > 100000) return false;
        for (int k = from; k <= to; ++k) result.push_back(k);
        if (i == text.size()) break;
        if (text[i] != ',') return false;
        ++i;
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    numbers = std::move(result);
    return true;
}

std::vector<PrintedSheet> ChosenSheets(const std::vector<PrintedSheet>& sheets, const std::vector<int>& only,
                                       int* missing) {
    if (missing) *missing = 0;
    if (only.empty()) return sheets;
    std::vector<PrintedSheet> chosen;
    for (int number : only) {
        if (number < 1 || static_cast<size_t>(number) > sheets.size()) {
            if (missing && *missing == 0) *missing = number;
            continue;
        }
        chosen.push_back(sheets[static_cast<size_t>(number - 1)]);
    }
    return chosen;
}

}  // namespace vorna
