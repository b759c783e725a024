// The message boxes and file dialogs the windows ask the operator with.
// Tests put in their own answers instead of waiting for a person.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QPrinter;

namespace vorna {

class Prompter {
public:
    virtual ~Prompter() = default;

    // A plain box captioned with the application's title.
    virtual void Plain(QWidget* parent, const QString& text);
    // Boxes of a kind, captioned with the kind.
    virtual void Information(QWidget* parent, const QString& text);
    virtual void Warning(QWidget* parent, const QString& text);
    virtual void Error(QWidget* parent, const QString& text);
    // A question with Yes and No; true for Yes.
    virtual bool Question(QWidget* parent, const QString& text);
    // A question with Yes and No in a plain box captioned with the
    // application's title; true for Yes.
    virtual bool PlainQuestion(QWidget* parent, const QString& text);
    // A question with Yes and No in a box of the information kind.
    virtual bool InformationQuestion(QWidget* parent, const QString& text);
    // What to do with work that a command would throw away.
    enum class Keep { Save, Discard, Cancel };
    // A question with Save, Discard and Cancel; Escape and closing the box
    // cancel.
    virtual Keep SaveDiscardCancel(QWidget* parent, const QString& text);
    // The system's print dialog for `printer`, with the program's own
    // option tabs (each captioned with its window title); false when
    // cancelled.
    virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer, const QList<QWidget*>& optionTabs);
    // File dialogs; the empty text when cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& directory, const QString& filter);
    virtual QString SaveFileName(QWidget* parent, const QString& directory, const QString& filter,
                                 const QString& defaultSuffix, bool confirmOverwrite = true);

    // The prompter the windows use; never null.
    static Prompter& Current();
    // Replaces it (tests); null puts back the one that shows real boxes.
    static void Install(Prompter* prompter);
};

// Runs an action of a window; an error it throws is shown to the operator in
// an error box over `parent`, and the window goes on. False after an error.
bool Guarded(QWidget* parent, const std::function<void()>& action);

// The application's title, which captions plain boxes in both editions.
inline const char* kApplicationTitle = "Vorna Brisko";

}  // namespace vorna
