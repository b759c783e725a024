/*
 * Shows the help page for the language in use. HelpPageFor finds the page from the program
 * directory and the messages file. An empty path leads ShowHelp to tell the operator which page is
 * missing. Otherwise the page is shown in a modal, resizable browser with a single close button.
 */
#include "helpwindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "datamodule.h"
#include "icons.h"
#include "languages.h"
#include "prompter.h"
#include "qttext.h"

namespace vorna {

void ShowHelp(const TdmVorna& dm, QWidget* parent) {
    const std::filesystem::path page = HelpPageFor(dm.ProgramDirectory(), dm.Messaggi.FileName());
    if (page.empty()) {
        // Named as the language's page: that is the one the operator misses.
        const QString wanted = "Aiuto." + FromPath(dm.Messaggi.FileName().extension()).mid(1).toUpper() + ".html";
        Prompter::Current().Information(parent, Text(dm.Messaggi, "AiutoKO") + "\n" + wanted);
        return;
    }
    QDialog window(parent);
    window.setObjectName("frAiuto");
    window.setWindowTitle(Text(dm.Messaggi, "Aiuto"));
    window.setWindowIcon(Icon("about"));
    window.setSizeGripEnabled(true);
    auto* box = new QVBoxLayout(&window);
    auto* text = new QTextBrowser(&window);
    text->setObjectName("tbAiuto");
    text->setAccessibleName(Text(dm.Messaggi, "Aiuto"));
    // Links are not handed to the system's browser; the text browser follows them itself.
    text->setOpenExternalLinks(false);
    text->setSource(QUrl::fromLocalFile(FromPath(page)));
    box->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btChiudi");
    buttons->button(QDialogButtonBox::Close)->setText(Text(dm.Messaggi, "Esci"));
    // The Close button emits rejected, and reject ends exec below.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    box->addWidget(buttons);
    window.resize(760, 640);
    // exec blocks until the window is closed. The dialog lives on the stack, so it and its
    // children are destroyed on return.
    window.exec();
}

}  // namespace vorna
