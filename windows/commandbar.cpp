/*
 * Builds the windows' commands. NewCommand makes a named QAction owned by the window, whose
 * trigger runs the given function through Guarded. CommandToolBar and AddCommand put such actions
 * on a flat, fixed toolbar with the caption under the picture. CommandButton puts one behind a
 * large tool button of fixed size instead. AddCommand names the toolbar's button from the action's
 * name.
 */
#include "commandbar.h"

#include "icons.h"
#include "prompter.h"

namespace vorna {

namespace {

QAction* NewCommand(QWidget* window, const QString& name, const QString& icon, const QString& text,
                    std::function<void()> run) {
    auto* action = new QAction(Icon(icon), text, window);
    action->setObjectName(name);
    // The function is moved into the lambda, so each action keeps its own copy. The window is the
    // connection's context, so the connection ends when the window does.
    QObject::connect(action, &QAction::triggered, window, [window, run = std::move(run)] { Guarded(window, run); });
    return action;
}

}  // namespace

QToolBar* CommandToolBar(QWidget* window, int iconSize) {
    auto* bar = new QToolBar(window);
    bar->setObjectName("tbNavigator");
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setMovable(false);
    return bar;
}

QAction* AddCommand(QToolBar* bar, QWidget* window, const QString& name, const QString& icon, const QString& text,
                    std::function<void()> run) {
    QAction* action = NewCommand(window, name, icon, text, std::move(run));
    bar->addAction(action);
    // mid(2) drops the first two characters: "acSalva" gives "btSalva". widgetForAction may return
    // null, and then no name is set.
    if (QWidget* button = bar->widgetForAction(action)) button->setObjectName("bt" + name.mid(2));
    return action;
}

QToolButton* CommandButton(QWidget* window, QWidget* buttonParent, const QString& name, const QString& button,
                           const QString& icon, const QString& text, std::function<void()> run) {
    auto* b = new QToolButton(buttonParent);
    b->setObjectName(button);
    // The action's parent is the window, not the button; the button shows the action's icon and
    // text and triggers it.
    b->setDefaultAction(NewCommand(window, name, icon, text, std::move(run)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(48, 48));
    b->setFixedSize(111, 101);
    b->setAutoRaise(true);
    return b;
}

}  // namespace vorna
