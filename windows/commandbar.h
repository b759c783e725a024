// The commands of the windows: actions with a picture above the caption,
// on a window's toolbar or as the large buttons of the main and preview
// windows. An action named "acSalva" has its button named "btSalva", and
// what it runs goes through Guarded: an error is shown and the window goes on.
#pragma once

#include <QAction>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace vorna {

QToolBar* CommandToolBar(QWidget* window, int iconSize);

// Adds an action with the picture `icon` and the caption `text` to `bar`.
QAction* AddCommand(QToolBar* bar, QWidget* window, const QString& name, const QString& icon, const QString& text,
                    std::function<void()> run);

// A large button named `button` for a new action with the picture `icon`;
// the caller places it, and finds the action as its default action.
QToolButton* CommandButton(QWidget* window, QWidget* buttonParent, const QString& name, const QString& button,
                           const QString& icon, const QString& text, std::function<void()> run);

}  // namespace vorna
