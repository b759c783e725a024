// The mouse wheel never changes a value by accident: a list, a spin box or
// a slider acts on the wheel only while it has the keyboard focus. Rolled
// over one that has not, the wheel scrolls the page around it, as in
// well-made desktop forms.
#pragma once

class QWidget;

namespace vorna {

// Guards every window of the application; called by each window when it is
// built, it takes effect once.
void GuardWheel();

// Whether the wheel over `control` is held back from it while it has no focus.
bool IsWheelGuarded(const QWidget* control);

}  // namespace vorna
