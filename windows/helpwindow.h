// The help page of the program, in the operator's language: what each window
// does, how to calibrate the printer, how to place the sheets.
#pragma once

#include <QWidget>

namespace vorna {

class TdmVorna;

// Shows the help page modally over `parent` (F1); without one the operator
// is told which file is missing.
void ShowHelp(const TdmVorna& dm, QWidget* parent);

}  // namespace vorna
