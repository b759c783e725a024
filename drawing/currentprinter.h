// The printer the program prints on without asking: the one the operator
// last chose in a print dialog during the run, else the system's default
// printer (a PDF file when the system has no printer).
#pragma once

#include <QPrinter>

namespace vorna {

// One printer for the whole run; a print dialog shown on it makes the
// operator's choice the current printer. Needs a QGuiApplication.
QPrinter& CurrentPrinter();

}  // namespace vorna
