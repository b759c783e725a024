// The stock window: the stock table in a grid, edited in place,
// with the counts below their minimum in red; reset, save, print and exit.
#pragma once

#include <QAction>
#include <QDialog>
#include <QToolBar>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "journal.h"
#include "stock.h"
#include "stockbook.h"
#include "stockgrid.h"

namespace vorna {

class TdmVorna;
namespace report {
class PreparedReport;
}

class TfrMagazzino : public QDialog {
    Q_OBJECT
public:
    // Creation: captions from the catalogue, the display labels of sFont,
    // sStile and sCorpo, the grid bound to the stock table.
    explicit TfrMagazzino(TdmVorna& dm, QWidget* parent = nullptr);

    // True when the stock table was changed through this window since it
    // was opened or last saved.
    bool bModificato = false;

    void acAzzeraExecute();  // every count 0, the minimums included, after a question
    void acSalvaExecute();   // "DatMag"; on Yes the stock file is written
    void acStampaExecute();  // the stock report in the print preview
    // "ModNoSalvate" when there are unsaved edits; leaving without saving
    // puts the stock back as it was when the window opened or last saved.
    void acEsciExecute();
    // Puts back the pieces of the last taking after a question that shows
    // them; "NienteDaRimettere" when there is none.
    void acRimettiExecute();
    void acOrdineExecute();      // the order list in the print preview
    void acMovimentiExecute();   // shows or hides the movements of the focused row
    // The grid's delete command: the selected rows (or the focused one)
    // after the grid's confirmation.
    void DeleteSelectedRows();

    StockGrid* Grid() const { return grid_; }
    StockTableModel* Model() const { return model_; }
    StockCellDelegate* Delegate() const { return delegate_; }
    QTableWidget* Movements() const { return movements_; }

    // Shows a prepared report: the print preview, from which the operator
    // prints or saves a PDF. Tests put in their own.
    std::function<void(const report::PreparedReport&)> onShowReport;

signals:
    // The stock in the data module changed: a count, a reset, a putting
    // back, a row deleted, or the changes dropped on leaving.
    void stockChanged();

private:
    void BuildWindow();
    QWidget* BuildNavigator();
    void UpdateNavigator();
    void GoToRow(int row);
    // The movements pane: the focused row's last movements, newest first.
    void UpdateMovements();
    // Prepares a report and shows its print preview; a missing template is
    // told with `missingKey` and the file's name.
    void ShowReport(const std::function<report::PreparedReport()>& prepare, const char* missingKey,
                    const char* titleKey);

    TdmVorna& dm_;
    StockTableModel* model_ = nullptr;
    StockCellDelegate* delegate_ = nullptr;
    StockGrid* grid_ = nullptr;
    QToolButton* navButtons_[4] = {};
    QToolBar* toolbar_ = nullptr;
    QTableWidget* movements_ = nullptr;
    // The stock as the window found it, or as it last saved it: what
    // leaving without saving goes back to.
    StockBook::Snapshot kept_;
    void KeepStock();
    void DropChanges();
};

// Opens the stock window modally over `parent` and destroys it when closed;
// `onChange` runs at every change of the stock while it is open.
void ShowStockWindow(TdmVorna& dm, QWidget* parent, const std::function<void()>& onChange = {});

// Writes the stock file for the operator: first asks ("ScortaCambiata") when
// another copy of the program saved the file since it was loaded, and
// afterwards says where the old file was kept when it had damaged lines
// that this save dropped. False when the operator chose not to overwrite.
// Throws IoError.
bool SaveStockAsked(TdmVorna& dm, QWidget* parent);

// The damaged lines the stock file had when it was loaded, as the operator
// is told of them; empty when there were none.
QString SkippedStockLinesText(const TdmVorna& dm);

}  // namespace vorna
