// An up-down beside a decimal number field: the arrows add or take 1 from
// the number the field holds (read with the operator's decimal separator,
// 0 when it is not a number), kept within a range.
#pragma once

#include <QLineEdit>

#include "widgets.h"

namespace vorna {

class DecimalUpDown : public ArrowButtons {
    Q_OBJECT
public:
    DecimalUpDown(QLineEdit* edit, double minimum, double maximum, QWidget* parent = nullptr);

private:
    void Step(int by) override;
    QLineEdit* edit_;
    double min_, max_;
};

// The text of a field as a real number, with a comma or a point as decimal
// separator whatever the locale; false when it is not one.
bool FieldNumber(const QLineEdit* edit, double& value);

}  // namespace vorna
