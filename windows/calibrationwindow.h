// The printer calibration window: the printer's horizontal and vertical
// scale factors, stored in Vorna.ini, and the test print of a square of
// nominal 100 mm that the operator measures.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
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
    // A factor field's value; false, with the operator told, when it is not
    // a number greater than 0.
    bool ReadFactor(QLineEdit* field, double& value);

    TdmVorna& dm_;
    QPrinter* printer_;
    QLabel* lbFattoreScalaX_ = nullptr;
    QLabel* lbFattoreScalaY_ = nullptr;
    QLineEdit* edFattoreScalaX_ = nullptr;
    QLineEdit* edFattoreScalaY_ = nullptr;
    DecimalUpDown* UpDownFattoreScalaX_ = nullptr;
    DecimalUpDown* UpDownFattoreScalaY_ = nullptr;
    QToolBar* tbNavigator_ = nullptr;
    QAction* acDefault_ = nullptr;
    QAction* acSalva_ = nullptr;
    QAction* acStampa_ = nullptr;
    QAction* acEsci_ = nullptr;
};

}  // namespace vorna
