#include "rows.h"

namespace vorna {

QString Name(const char* stem, int number, int layout) {
    return QString("%1%2L%3").arg(stem).arg(number).arg(layout);
}

}  // namespace vorna
