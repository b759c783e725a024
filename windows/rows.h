// The rows of the four slab layouts, described once: which controls a row
// has and how they are numbered. The editor builds its pages from these
// descriptions.
#pragma once

#include <QString>
#include <vector>

namespace vorna {

struct RowDescription {
    enum class Kind {
        Line,        // one line of text
        HalfLines,   // two half-lines side by side (layout 2, row 1)
        PrefixLine,  // a prefix and a line
        Dates,       // the birth and the death date, sharing their choices
    };
    Kind kind = Kind::Line;
    int lists = 0;        // number of the typeface, style and spacing controls
    int text = 0;         // number of the text edit (HalfLines: the left half)
    int text2 = 0;        // HalfLines: the right half
    int corpo = 0;        // number of the height list
    int corpoPrefix = 0;  // number of the prefix height list, 0 for none
    int preRiga = 0;      // number of the prefix edit, 0 for none
    int intRighe = 0;     // number of the prefix (or half-line) gap edit, 0 for none
    int intLinea = 0;     // number of the line-spacing edit above the row, 0 for none
    int intLineaDeath = 0;  // Dates on two rows: the line-spacing edit above the death date
    int align = 0;        // number of the alignment buttons, 0 when the alignment is fixed
    int gauge = 0;        // number of the gauge, 0 for none
    bool sideBySide = false;  // Dates: both on one row
    int fixedAlignment = 0;   // when align is 0: 0 left, 1 centre, 2 right
};

// The rows of layout 1..4, top to bottom.
const std::vector<RowDescription>& LayoutRows(int layout);

// How the rows of a layout make up the lines of its layout file and print
// records: each line names its row (and for the split top row of layout 2
// which half), and the line-spacing edit whose text the line carries.
struct FileLine {
    int row = 0;          // position in LayoutRows
    bool rightHalf = false;
    int lineSpacing = 0;  // number of the line-spacing edit, 0 for none
};
struct FileDescription {
    std::vector<FileLine> lines;
    int datesRow = -1;          // position of the dates in LayoutRows, -1 for none
    int datesLineSpacing = 0;   // number of the line-spacing edit the dates carry
};
const FileDescription& LayoutFileDescription(int layout);

// Object names: Name("edScritta", 2, 3) is "edScritta2L3".
QString Name(const char* stem, int number, int layout);

}  // namespace vorna
