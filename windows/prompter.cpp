#include "prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vorna {

namespace {

Prompter* installed = nullptr;

void Box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

void Prompter::Plain(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::NoIcon, kApplicationTitle, text);
}

void Prompter::Information(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Information, QObject::tr("Information"), text);
}

void Prompter::Warning(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Warning, QObject::tr("Warning"), text);
}

void Prompter::Error(QWidget* parent, const QString& text) { Box(parent, QMessageBox::Critical, QObject::tr("Error"), text); }

bool Prompter::Question(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QObject::tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

QString Prompter::OpenFileName(QWidget* parent, const QString& directory, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), directory, filter);
}

QString Prompter::SaveFileName(QWidget* parent, const QString& directory, const QString& filter,
                               const QString& defaultSuffix) {
    QFileDialog dialog(parent, QString(), directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

Prompter& Prompter::Current() {
    static Prompter real;
    return installed ? *installed : real;
}

void Prompter::Install(Prompter* prompter) { installed = prompter; }

}  // namespace vorna
