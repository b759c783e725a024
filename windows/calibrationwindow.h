// The printer calibration window: the printer's horizontal and vertical
// scale factors, stored in Vorna.ini for the printer by its name (or for
// every printer, on a printer to a file), the test print of a square of
// nominal 100 mm, and the square's measured width and height, from which
// the window calculates and saves the factors.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <QToolBar>
#include <functional>

class QPrinter;

namespace vorna {

class TdmVorna;
class DecimalUpDown;

class TfrTest : public QDialog {
    Q_OBJECT
public:
    // Prints on `printer`, or on the current printer when none is given.
    explicit TfrTest(TdmVorna& dm, QWidget* parent = nullptr, QPrinter* printer = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // The names assistive tools read, in the operator's language.
    void NameControls();
    void acDefaultExecute();
    void acSalvaExecute();
    void acStampaExecute();
    void acEsciExecute();
    // Calculates the factors from the measured square, shows and saves them.
    void btCalcolaExecute();
    // The name the printer's factors are kept under; empty for the general pair.
    std::string PrinterKey() const;
    // Saves the factors for the printer and puts them in force.
    void SaveFactors(double x, double y);
    // A factor field's value; false, with the operator told, when it is not
    // a number greater than 0.
    bool ReadFactor(QLineEdit* field, double& value);

    TdmVorna& dm_;
    QPrinter* printer_;
    QLabel* lbFattoreScalaX_ = nullptr;
    QLabel* lbFattoreScalaY_ = nullptr;
    QLineEdit* edFattoreScalaX_ = nullptr;
    QLineEdit* edFattoreScalaY_ = nullptr;
    QLabel* lbStampante_ = nullptr;
    QLabel* lbSpiega_ = nullptr;
    QLabel* lbLarghezzaMisurata_ = nullptr;
    QLabel* lbAltezzaMisurata_ = nullptr;
    QLineEdit* edLarghezzaMisurata_ = nullptr;
    QLineEdit* edAltezzaMisurata_ = nullptr;
    QPushButton* btCalcola_ = nullptr;
    QLabel* lbEsito_ = nullptr;
    DecimalUpDown* UpDownFattoreScalaX_ = nullptr;
    DecimalUpDown* UpDownFattoreScalaY_ = nullptr;
    QToolBar* tbNavigator_ = nullptr;
    QAction* acDefault_ = nullptr;
    QAction* acSalva_ = nullptr;
    QAction* acStampa_ = nullptr;
    QAction* acEsci_ = nullptr;
};

}  // namespace vorna
