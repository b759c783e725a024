/*
 * An application-wide event filter keeps the mouse wheel away from combo boxes, spin boxes and
 * sliders (scroll bars excepted) that lack the keyboard focus, and sends each such wheel event to
 * the viewport of the nearest enclosing scroll area instead. When such a control is polished, a
 * wheel focus policy is lowered to strong focus. GuardWheel installs a single filter on the
 * application object. Later calls return at once, and a call made before the application exists
 * does nothing.
 */
#include "wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace vorna {

namespace {

class WheelGuardFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only polish and wheel events are looked at; every other event passes through untouched.
        if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control || !IsWheelGuarded(control)) return false;
        if (event->type() == QEvent::Polish) {
            // The wheel alone must not give such a control the focus either.
            if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        // A control that has the focus keeps its wheel, so turning the wheel changes its value as
        // usual.
        if (control->hasFocus()) return false;
        PassToPage(control, static_cast<QWheelEvent*>(event));
        // The event is consumed even when no scroll area was found, so the control never sees the
        // wheel.
        return true;
    }

private:
    // The page is the nearest scroll area around the control; without one
    // the wheel does nothing.
    static void PassToPage(QWidget* control, QWheelEvent* wheel) {
        wheel->accept();
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p);
            // A scroll area counts only when the control lies inside its viewport; otherwise the
            // search goes on outward.
            if (!area || !area->viewport()->isAncestorOf(control)) continue;
            QWidget* viewport = area->viewport();
            // The copy carries the position mapped into viewport coordinates; every other field of
            // the original is taken over unchanged.
            QWheelEvent copy(control->mapTo(viewport, wheel->position()), wheel->globalPosition(),
                             wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                             wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
            QCoreApplication::sendEvent(viewport, &copy);
            return;
        }
    }
};

}  // namespace

bool IsWheelGuarded(const QWidget* control) {
    if (qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSpinBox*>(control)) return true;
    // Scroll bars are sliders too, but they keep the wheel because they are the page's own
    // scrolling.
    return qobject_cast<const QAbstractSlider*>(control) && !qobject_cast<const QScrollBar*>(control);
}

void GuardWheel() {
    // The static pointer allows only one filter; parented to the application, it lives as long as
    // the application does.
    static QObject* guard = nullptr;
    if (guard || !qApp) return;
    guard = new WheelGuardFilter(qApp);
    qApp->installEventFilter(guard);
}

}  // namespace vorna
