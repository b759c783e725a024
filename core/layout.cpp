#include "layout.h"

namespace vorna {

int LayoutLineCount(int32_t layoutType) {
    switch (layoutType) {
        case 0: return 3;
        case 1: return 4;
        case 2: return 3;
        case 3: return 5;
        default: return 0;
    }
}

bool LayoutHasDates(int32_t layoutType) { return layoutType >= 0 && layoutType <= 2; }

bool LayoutLineHasPrefix(int32_t layoutType, int index) {
    if (index < 0 || index >= LayoutLineCount(layoutType)) return false;
    switch (layoutType) {
        case 1: return index == 2;  // the row with a prefix; the half-lines and the last row have none
        case 2: return index == 2;  // the third line
        case 3: return true;        // every row of layout 4
        default: return false;
    }
}

}  // namespace vorna
