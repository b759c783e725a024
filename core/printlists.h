// The print lists of a composition: the line and date records taken from the
// layout, the spacing rows the preview shows, and the placed characters the
// template and the DXF drawing are made from. The data module owns one
// (TdmVorna::Print()).
#pragma once

#include <vector>

#include "records.h"

namespace vorna {

struct PrintLists {
    // The line records of the layout, in order (BuildPrintLists).
    std::vector<PrintLine> lstRighe;
    // The date records: birth, then death, for each date row.
    std::vector<TRecDateStampa> lstDate;
    // One spacing row per row of the preview.
    std::vector<TRecInterlinea> lstInterlinee;
    // The placed characters of the last composition, in template coordinates.
    std::vector<TRecStampa> lstStampa;
    // The gap between the two half-lines of a split row, mm.
    double dIntRighe = 0;
};

}  // namespace vorna
