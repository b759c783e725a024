// The print dialog's own tab, "Fogli": labelled sheets with the assembly
// map, the overlap of neighbouring sheets (both as chosen last time, kept
// in Vorna.ini) and the sheets to print, numbered as in the whole template
// (empty for all of them).
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include "paging.h"

namespace vorna {

class TdmVorna;

class TsFogli : public QWidget {
    Q_OBJECT
public:
    explicit TsFogli(TdmVorna& dm, QWidget* parent = nullptr);

    // The choice made in the tab. False, with the operator told, when the
    // sheets to print are not a list of sheets; else the map's box and the
    // overlap are remembered in Vorna.ini (a file that cannot keep them is
    // told, and this print has them all the same).
    bool Accept(QWidget* parent, bool& sheetMap, SheetChoice& choice);

private:
    TdmVorna& dm_;
    QCheckBox* cbMappaFogli_ = nullptr;
    QSpinBox* seSovrapposizione_ = nullptr;
    QLineEdit* edFogliDaStampare_ = nullptr;
};

}  // namespace vorna
