#include "rows.h"

namespace vorna {

namespace {

using K = RowDescription::Kind;

RowDescription Line(int n, int text, int corpo, int intLinea, int align, int gauge) {
    RowDescription r;
    r.kind = K::Line;
    r.lists = n, r.text = text, r.corpo = corpo, r.intLinea = intLinea, r.align = align, r.gauge = gauge;
    return r;
}

RowDescription Prefix(int n, int text, int corpo, int corpoPrefix, int preRiga, int intRighe, int intLinea, int align,
               int gauge) {
    RowDescription r = Line(n, text, corpo, intLinea, align, gauge);
    r.kind = K::PrefixLine;
    r.corpoPrefix = corpoPrefix, r.preRiga = preRiga, r.intRighe = intRighe;
    return r;
}

RowDescription Dates(int n, int corpo, int intLinea, int intLineaDeath, bool sideBySide) {
    RowDescription r;
    r.kind = K::Dates;
    r.lists = n, r.corpo = corpo, r.intLinea = intLinea, r.intLineaDeath = intLineaDeath, r.sideBySide = sideBySide;
    return r;
}

}  // namespace

const std::vector<RowDescription>& LayoutRows(int layout) {
    static const std::vector<RowDescription> rows[4] = {
        // Layout 1: three lines, the dates on two rows.
        {Line(1, 1, 1, 0, 1, 1), Line(2, 2, 2, 2, 2, 2), Dates(3, 3, 3, 4, false), Line(4, 4, 4, 5, 4, 4)},
        // Layout 2: two half-lines, a line with prefix, the dates, a last line.
        {[] {
             RowDescription r = Line(1, 1, 1, 0, 0, 1);
             r.kind = K::HalfLines;
             r.text2 = 2;
             r.intRighe = 1;
             r.fixedAlignment = 2;
             return r;
         }(),
         [] {
             RowDescription r = Prefix(2, 3, 2, 3, 1, 2, 2, 0, 2);
             r.fixedAlignment = 1;
             return r;
         }(),
         Dates(3, 4, 3, 4, false),
         [] {
             RowDescription r = Line(4, 4, 5, 5, 0, 4);
             r.fixedAlignment = 1;
             return r;
         }()},
        // Layout 3: two lines, a line with prefix, both dates on one row.
        {Line(1, 1, 1, 0, 1, 1), Line(2, 2, 2, 2, 2, 2), Prefix(3, 3, 3, 4, 1, 1, 3, 3, 3), Dates(4, 5, 4, 0, true)},
        // Layout 4: five lines with prefixes.
        {Prefix(1, 1, 1, 2, 1, 1, 0, 1, 1), Prefix(2, 2, 3, 4, 2, 2, 2, 2, 2), Prefix(3, 3, 5, 6, 3, 3, 3, 3, 3),
         Prefix(4, 4, 7, 8, 4, 4, 4, 4, 4), Prefix(5, 5, 9, 10, 5, 5, 5, 5, 5)},
    };
    return rows[layout - 1];
}

const FileDescription& LayoutFileDescription(int layout) {
    static const FileDescription descriptions[4] = {
        {{{0, false, 3}, {1, false, 2}, {3, false, 5}}, 2, 4},
        {{{0, false, 3}, {0, true, 0}, {1, false, 2}, {3, false, 5}}, 2, 4},
        {{{0, false, 0}, {1, false, 2}, {2, false, 3}}, 3, 4},
        {{{0, false, 0}, {1, false, 2}, {2, false, 3}, {3, false, 4}, {4, false, 5}}, -1, 0},
    };
    return descriptions[layout - 1];
}

QString Name(const char* stem, int number, int layout) {
    return QString("%1%2L%3").arg(stem).arg(number).arg(layout);
}

}  // namespace vorna
