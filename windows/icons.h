// The program's icons, drawn from the SVG pictures built into it.
#pragma once

#include <QIcon>
#include <QString>

namespace vorna {

// The icon of that name (anteprima, stampa, align-left, ...), sharp at
// every size and screen density.
QIcon Icon(const QString& name);

}  // namespace vorna
