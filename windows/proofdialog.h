// The small dialog that asks, before a proof is written, whom it is for:
// the customer's name and the order number, both optional.
#pragma once

#include <QDialog>

#include "proof.h"

class QLineEdit;

namespace vorna {

class TdmVorna;

class ProofDetailsDialog : public QDialog {
    Q_OBJECT
public:
    ProofDetailsDialog(const TdmVorna& dm, QWidget* parent = nullptr);

    // Asks for the customer and the order of `details` (shown as they are);
    // false when the operator cancels, and `details` is left as it was.
    static bool Ask(const TdmVorna& dm, QWidget* parent, ProofDetails& details);

    void accept() override;

private:
    const TdmVorna& dm_;
    QLineEdit* edCliente_;
    QLineEdit* edOrdine_;
};

}  // namespace vorna
