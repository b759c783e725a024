/*
 * Shows the operator's message boxes, yes/no questions, the print dialog and the file dialogs as
 * modal Qt dialogs; each call returns only once the operator answers. Captions come from
 * OperatorText, with an English fallback, and plain boxes take the application's title. Current
 * hands out an installed replacement when there is one, and otherwise a static instance that shows
 * these real boxes. Guarded sends an exception thrown by a window's action to that prompter's
 * Error box.
 */
#include "prompter.h"

#include "messages.h"
#include "qttext.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>

namespace vorna {

namespace {

// Set by Install. While it is null, Current falls back to its own static prompter. It is a bare
// pointer, so the installed object must outlive every use of it.
Prompter* installed = nullptr;

// The caption of a box of a kind, in the operator's language.
QString Caption(const char* key, const char* english) { return FromUtf8(OperatorText(key, english)); }

void Box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    // There is only an Ok button, so there is no answer to read: the call just blocks until the
    // box is dismissed.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

void Prompter::Plain(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::NoIcon, kApplicationTitle, text);
}

void Prompter::Information(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Information, Caption("CapInformazione", "Information"), text);
}

void Prompter::Warning(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Warning, Caption("CapAvviso", "Warning"), text);
}

void Prompter::Error(QWidget* parent, const QString& text) { Box(parent, QMessageBox::Critical, Caption("CapErrore", "Error"), text); }

bool Prompter::PlainQuestion(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

bool Prompter::Question(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, Caption("CapConferma", "Confirm"), text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

bool Prompter::InformationQuestion(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, Caption("CapInformazione", "Information"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    return box.exec() == QMessageBox::Yes;
}

Prompter::Keep Prompter::SaveDiscardCancel(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, Caption("CapConferma", "Confirm"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    // The standard buttons get their texts from the operator's messages, whatever translator Qt
    // has loaded.
    box.button(QMessageBox::Save)->setText(Caption("Salva", "Save"));
    box.button(QMessageBox::Discard)->setText(Caption("NonSalvare", "Don't save"));
    box.button(QMessageBox::Cancel)->setText(Caption("AnnullaComando", "Cancel"));
    // Enter saves and Escape cancels. Any result other than Save or Discard falls to Cancel below,
    // closing the box included.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return Keep::Save;
    case QMessageBox::Discard: return Keep::Discard;
    default: return Keep::Cancel;
    }
}

bool Prompter::ChoosePrinter(QWidget* parent, QPrinter& printer, const QList<QWidget*>& optionTabs) {
    QPrintDialog dialog(&printer, parent);
    if (!optionTabs.isEmpty()) dialog.setOptionTabs(optionTabs);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // The tabs belong to the caller, who reads them after the dialog is gone.
    for (QWidget* tab : optionTabs) {
        // Hiding the tabs and taking them out of the dialog before it is destroyed keeps them from
        // being deleted with it, since Qt deletes a widget's children.
        tab->hide();
        tab->setParent(nullptr);
    }
    return chosen;
}

QString Prompter::OpenFileName(QWidget* parent, const QString& directory, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), directory, filter);
}

QString Prompter::SaveFileName(QWidget* parent, const QString& directory, const QString& filter,
                               const QString& defaultSuffix, bool confirmOverwrite) {
    QFileDialog dialog(parent, QString(), directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog, or one accepted with no file selected, gives the empty text that callers
    // test for cancellation.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

Prompter& Prompter::Current() {
    // Built on first use and kept until the program ends, so the reference returned while nothing
    // is installed stays valid.
    static Prompter real;
    return installed ? *installed : real;
}

void Prompter::Install(Prompter* prompter) { installed = prompter; }

bool Guarded(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        Prompter::Current().Error(parent, FromUtf8(ErrorText(e)));
        return false;
    }
}

}  // namespace vorna
