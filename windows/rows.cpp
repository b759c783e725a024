/*
 * Builds the object names of the layout pages' controls from a stem, a row number and a layout
 * number.
 */
#include "rows.h"

namespace vorna {

QString Name(const char* stem, int number, int layout) {
    return QString("%1%2L%3").arg(stem).arg(number).arg(layout);
}

QString DateName(const char* stem, int number, int layout) {
    return number ? Name(stem, number, layout) : QString("%1L%2").arg(stem).arg(layout);
}

}  // namespace vorna
