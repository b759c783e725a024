#include "decimalupdown.h"

#include <QVBoxLayout>
#include <algorithm>

#include "numbers.h"
#include "qtcanvas.h"

namespace vorna {

bool FieldNumber(const QLineEdit* edit, double& value) { return ParseLocaleReal(ToCp1252(edit->text()), value); }

DecimalUpDown::DecimalUpDown(QLineEdit* edit, double minimum, double maximum, QWidget* parent)
    : QWidget(parent), edit_(edit), min_(minimum), max_(maximum) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setObjectName("Up");
    down_->setObjectName("Down");
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        b->setFocusPolicy(Qt::NoFocus);
        box->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void DecimalUpDown::Step(double by) {
    double value = 0;
    if (!FieldNumber(edit_, value)) value = 0;
    edit_->setText(FromCp1252(FormatLocaleReal(std::clamp(value + by, min_, max_))));
}

}  // namespace vorna
