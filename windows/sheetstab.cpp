/*
 * Builds the print dialog's sheet tab: a box for the assembly map, a spin box for the sheet
 * overlap in millimetres, and a field for the sheets to print, the first two preset from the
 * configuration. Accept parses the sheet list first. Only when that succeeds does it fill the
 * outputs from the controls and store the map and overlap in the configuration.
 */
#include "sheetstab.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "datamodule.h"
#include "messages.h"
#include "prompter.h"
#include "qttext.h"
#include "sheetmap.h"

namespace vorna {

TsFogli::TsFogli(TdmVorna& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName("tsMappaFogli");
    setWindowTitle(Text(dm_.Messaggi, "MappaScheda"));
    auto* column = new QVBoxLayout(this);

    cbMappaFogli_ = new QCheckBox(Text(dm_.Messaggi, "MappaFogli"), this);
    cbMappaFogli_->setObjectName("cbMappaFogli");
    cbMappaFogli_->setAccessibleName(Text(dm_.Messaggi, "MappaFogli"));
    cbMappaFogli_->setChecked(dm_.Config().SheetMapChosen());
    column->addWidget(cbMappaFogli_);

    auto* form = new QFormLayout();
    seSovrapposizione_ = new QSpinBox(this);
    seSovrapposizione_->setObjectName("seSovrapposizioneFogli");
    seSovrapposizione_->setRange(0, static_cast<int>(kMaxOverlapMM));
    seSovrapposizione_->setSuffix(" mm");
    // The stored overlap is rounded to whole millimetres, halves away from zero, so 2.5 shows as
    // 3.
    seSovrapposizione_->setValue(static_cast<int>(std::lround(dm_.Config().SheetOverlap())));
    seSovrapposizione_->setAccessibleName(Text(dm_.Messaggi, "SovrapposizioneFogli"));
    form->addRow(Text(dm_.Messaggi, "SovrapposizioneFogli"), seSovrapposizione_);

    edFogliDaStampare_ = new QLineEdit(this);
    edFogliDaStampare_->setObjectName("edFogliDaStampare");
    edFogliDaStampare_->setPlaceholderText("2,5-7");
    edFogliDaStampare_->setAccessibleName(Text(dm_.Messaggi, "FogliDaStampare"));
    form->addRow(Text(dm_.Messaggi, "FogliDaStampare"), edFogliDaStampare_);
    column->addLayout(form);
    column->addStretch(1);
}

bool TsFogli::Accept(QWidget* parent, bool& sheetMap, SheetChoice& choice) {
    // Cleared first, so a refused list returns no overlap left from an earlier call.
    choice = {};
    if (!ParseSheetList(edFogliDaStampare_->text().toStdString(), choice.only)) {
        Prompter::Current().Information(parent, Text(dm_.Messaggi, "FogliSceltiKO"));
        return false;
    }
    // Written only after the list parses; on false the caller's value stays as it was.
    sheetMap = cbMappaFogli_->isChecked();
    choice.overlap = seSovrapposizione_->value();
    try {
        dm_.Config().ChooseSheetMap(sheetMap);
        dm_.Config().ChooseSheetOverlap(choice.overlap);
    } catch (const std::exception& e) {
        // Vorna.ini could not keep the choice: this print has it all the same.
        Prompter::Current().Error(parent, FromUtf8(ErrorText(e)));
    }
    return true;
}

}  // namespace vorna
