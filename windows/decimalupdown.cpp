/*
 * Reads the number in a decimal field and steps it by whole units.
 */
#include "decimalupdown.h"

#include <algorithm>

#include "numbers.h"
#include "qttext.h"

namespace vorna {

bool FieldNumber(const QLineEdit* edit, double& value) { return ParseUserReal(ToCp1252(edit->text()), value); }

DecimalUpDown::DecimalUpDown(QLineEdit* edit, double minimum, double maximum, QWidget* parent)
    : ArrowButtons(12, parent), edit_(edit), min_(minimum), max_(maximum) {}

void DecimalUpDown::Step(int by) {
    double value = 0;
    if (!FieldNumber(edit_, value)) value = 0;
    // Example: 2.5 stepped up in the range 0..10 becomes 3.5. 9.5 stepped up stays at 10. Text
    // that is not a number steps from 0 to 1.
    edit_->setText(FromCp1252(FormatLocaleReal(std::clamp(value + by, min_, max_))));
}

}  // namespace vorna
