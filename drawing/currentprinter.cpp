#include "currentprinter.h"

namespace vorna {

QPrinter& CurrentPrinter() {
    // Kept until the process ends: print jobs may still refer to it while
    // the application object goes away.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

}  // namespace vorna
