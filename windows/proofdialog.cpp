/*
 * Asks for a proof's customer name and order number in a form of two line edits. It refuses to
 * close on OK while either text holds a character that ProofTextFrom cannot convert. Ask fills the
 * fields from the details, which are held as CP1252, and runs the dialog modally. It writes the
 * edited texts back only after acceptance, and accept is where the check runs, so accepted texts
 * have already passed it.
 */
#include "proofdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "datamodule.h"
#include "prompter.h"
#include "qttext.h"

namespace vorna {

ProofDetailsDialog::ProofDetailsDialog(const TdmVorna& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName("frBozzaDati");
    setWindowTitle(Text(dm_.Messaggi, "BozzaDati"));
    auto* form = new QFormLayout(this);
    // Each field caps its length at `most` characters. It also takes its label's text as its
    // accessible name, which accept later quotes in the warning.
    auto field = [&](const char* name, const char* key, size_t most) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(static_cast<int>(most));
        edit->setMinimumWidth(360);
        edit->setAccessibleName(Text(dm_.Messaggi, key));
        auto* label = new QLabel(Text(dm_.Messaggi, key), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        return edit;
    };
    edCliente_ = field("edBozzaCliente", "BozzaCampoCliente", kProofCustomerChars);
    edOrdine_ = field("edBozzaOrdine", "BozzaCampoOrdine", kProofOrderChars);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("bbBozzaDati");
    for (auto [which, name] : {std::pair{QDialogButtonBox::Ok, "btBozzaOK"}, std::pair{QDialogButtonBox::Cancel, "btBozzaAnnulla"}}) {
        QPushButton* button = buttons->button(which);
        button->setObjectName(name);
        // The accessible name drops the ampersand that marks a mnemonic, so a text like "&OK"
        // gives "OK".
        button->setAccessibleName(button->text().remove('&'));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &ProofDetailsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProofDetailsDialog::reject);
    form->addRow(buttons);
}

bool ProofDetailsDialog::Ask(const TdmVorna& dm, QWidget* parent, ProofDetails& details) {
    ProofDetailsDialog dialog(dm, parent);
    dialog.edCliente_->setText(FromCp1252(details.customer));
    dialog.edOrdine_->setText(FromCp1252(details.order));
    if (dialog.exec() != QDialog::Accepted) return false;
    // The results are not tested here because accept has already refused texts that fail to
    // convert.
    ProofTextFrom(ToUtf8(dialog.edCliente_->text()), details.customer);
    ProofTextFrom(ToUtf8(dialog.edOrdine_->text()), details.order);
    return true;
}

void ProofDetailsDialog::accept() {
    // A character the page cannot print would come out as "?" on the
    // page the family signs: the operator mends it first.
    for (QLineEdit* edit : {edCliente_, edOrdine_}) {
        std::string text;
        if (ProofTextFrom(ToUtf8(edit->text()), text)) continue;
        // The warning names the failing field by its accessible name, filled into the BozzaTestoKO
        // message.
        Prompter::Current().Warning(this, FromCp1252(FillIn(dm_.Lookup("BozzaTestoKO"), {ToCp1252(edit->accessibleName())})));
        edit->setFocus();
        // Returning without QDialog::accept keeps the dialog open, with the focus on the first
        // field that fails.
        return;
    }
    QDialog::accept();
}

}  // namespace vorna
