// The object names of the controls of the layout pages, built from the
// numbers of the layouts' description (layout.h).
#pragma once

#include <QString>

#include "layout.h"

namespace vorna {

// Object names: Name("edScritta", 2, 3) is "edScritta2L3".
QString Name(const char* stem, int number, int layout);
// The names of the date fields of a date row: DateName("dtpNato", 0, 1) is
// "dtpNatoL1", DateName("dtpNato", 2, 5) "dtpNato2L5" (see RowDescription::dateNumber).
QString DateName(const char* stem, int number, int layout);

}  // namespace vorna
