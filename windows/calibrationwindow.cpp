/*
 * A dialog that sets the printer's scale factors, X and Y. It prints a calibration square, takes
 * the square's width and height as measured on paper, and works out new factors from them. The
 * factors are stored per printer: printing to a file or PDF uses the general pair under an empty
 * key. FormShow runs on each programmatic show. It loads the stored pair into dm_.Scale(), which
 * acStampaExecute prints with and btCalcolaExecute corrects from. Changes that acDefaultExecute
 * makes in force without saving are therefore dropped the next time the dialog is shown.
 * SaveFactors is the one path that both stores a pair and makes it in force.
 */
#include "calibrationwindow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "calibration.h"
#include "commandbar.h"
#include "currentprinter.h"
#include "datamodule.h"
#include "decimalupdown.h"
#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "pdfjob.h"
#include "proof.h"
#include "prompter.h"
#include "qtcanvas.h"
#include "qttext.h"
#include "wheelguard.h"

namespace vorna {

namespace {

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 300;

// Only the error message for a failed print start uses this: the output file name when one is set,
// otherwise the printer's name.
QString PrinterName(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

}  // namespace

// With a null printer, each command uses CurrentPrinter() instead, looked up at the time of the
// call.
TfrTest::TfrTest(TdmVorna& dm, QWidget* parent, QPrinter* printer) : QDialog(parent), dm_(dm), printer_(printer) {
    GuardWheel();
    setObjectName("frTest");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 2);
    auto* grid = new QGridLayout();
    // Builds one factor row: caption label in column 0, and the edit with its arrows packed tight
    // in column 1. The edit starts at "0" until FormShow fills in the stored factor.
    auto field = [&](int row, const QString& axis, QLabel*& label, QLineEdit*& edit, DecimalUpDown*& upDown) {
        label = new QLabel(this);
        label->setObjectName("lbFattoreScala" + axis);
        edit = new QLineEdit("0", this);
        edit->setObjectName("edFattoreScala" + axis);
        edit->setMaximumWidth(90);
        upDown = new DecimalUpDown(edit, 0, 100, this);
        upDown->setObjectName("UpDownFattoreScala" + axis);
        auto* box = new QHBoxLayout();
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(upDown);
        box->addStretch(1);
        grid->addWidget(label, row, 0);
        grid->addLayout(box, row, 1);
    };
    lbStampante_ = new QLabel(this);
    lbStampante_->setObjectName("lbStampante");
    column->addWidget(lbStampante_);
    field(0, "X", lbFattoreScalaX_, edFattoreScalaX_, UpDownFattoreScalaX_);
    field(1, "Y", lbFattoreScalaY_, edFattoreScalaY_, UpDownFattoreScalaY_);
    column->addLayout(grid);

    // The measured square: the factors are calculated from it.
    lbSpiega_ = new QLabel(this);
    lbSpiega_->setObjectName("lbSpiega");
    lbSpiega_->setWordWrap(true);
    column->addWidget(lbSpiega_);
    auto* measures = new QGridLayout();
    auto measure = [&](int row, const char* name, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(this);
        label->setObjectName(QString("lb") + name);
        edit = new QLineEdit(this);
        edit->setObjectName(QString("ed") + name);
        edit->setMaximumWidth(90);
        edit->setPlaceholderText("100");
        measures->addWidget(label, row, 0);
        measures->addWidget(edit, row, 1);
    };
    measure(0, "LarghezzaMisurata", lbLarghezzaMisurata_, edLarghezzaMisurata_);
    measure(1, "AltezzaMisurata", lbAltezzaMisurata_, edAltezzaMisurata_);
    btCalcola_ = new QPushButton(this);
    btCalcola_->setObjectName("btCalcola");
    connect(btCalcola_, &QPushButton::clicked, this, [this] { btCalcolaExecute(); });
    // The button spans both measure rows in column 2; the stretch on column 3 keeps the fields at
    // their width and pushes the slack to the right.
    measures->addWidget(btCalcola_, 0, 2, 2, 1);
    measures->setColumnStretch(3, 1);
    column->addLayout(measures);
    lbEsito_ = new QLabel(this);
    lbEsito_->setObjectName("lbEsito");
    lbEsito_->setWordWrap(true);
    column->addWidget(lbEsito_);
    column->addStretch(1);

    tbNavigator_ = CommandToolBar(this, 24);
    acDefault_ = AddCommand(tbNavigator_, this, "acDefault", "scarta", QString(), [this] { acDefaultExecute(); });
    acSalva_ = AddCommand(tbNavigator_, this, "acSalva", "salva", QString(), [this] { acSalvaExecute(); });
    acStampa_ = AddCommand(tbNavigator_, this, "acStampa", "stampa", QString(), [this] { acStampaExecute(); });
    acEsci_ = AddCommand(tbNavigator_, this, "acEsci", "esci", QString(), [this] { acEsciExecute(); });
    column->addWidget(tbNavigator_);

    setFixedSize(kClientWidth, kClientHeight);
    // Centres the fixed-size dialog on the primary screen's available area; without a primary
    // screen it keeps its default place.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

// Spontaneous shows come from the window system, for example a restore from minimised, and leave
// the fields as the operator left them. Programmatic shows reload texts and stored factors.
void TfrTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrTest::FormShow() {
    setWindowTitle(Text(dm_.Messaggi, "Test"));
    lbFattoreScalaX_->setText(Text(dm_.Messaggi, "FattoreScalaX"));
    lbFattoreScalaY_->setText(Text(dm_.Messaggi, "FattoreScalaY"));
    acDefault_->setText(Text(dm_.Messaggi, "Default"));
    acSalva_->setText(Text(dm_.Messaggi, "Salva"));
    acStampa_->setText(Text(dm_.Messaggi, "Stampa"));
    acEsci_->setText(Text(dm_.Messaggi, "Esci"));
    lbSpiega_->setText(Text(dm_.Messaggi, "TaraturaSpiega"));
    lbLarghezzaMisurata_->setText(Text(dm_.Messaggi, "LarghezzaMisurata"));
    lbAltezzaMisurata_->setText(Text(dm_.Messaggi, "AltezzaMisurata"));
    btCalcola_->setText(Text(dm_.Messaggi, "Calcola"));
    const std::string key = PrinterKey();
    // An empty key means the general pair, so the label names it instead of a printer.
    lbStampante_->setText(key.empty() ? Text(dm_.Messaggi, "StampanteGenerale") : FromCp1252(key));
    // The square prints through the printer's own factors, or the general ones.
    const PrinterScale stored = dm_.Config().ScaleFactors(key);
    // Replaces any factor in force, so a square printed right after opening uses exactly the pair
    // shown.
    dm_.Scale() = stored;
    edFattoreScalaX_->setText(FromCp1252(FormatLocaleReal(stored.x)));
    edFattoreScalaY_->setText(FromCp1252(FormatLocaleReal(stored.y)));
    // Must come after the texts above, because it copies the printer label's text and the actions'
    // texts into accessible names.
    NameControls();
}

void TfrTest::NameControls() {
    // Every control gets a name of its own for screen readers and other
    // assistive tools: the factor it holds or steps, the command it runs.
    const struct {
        QLineEdit* edit;
        DecimalUpDown* arrows;
        const char* caption;
    } fields[] = {{edFattoreScalaX_, UpDownFattoreScalaX_, "FattoreScalaX"},
                  {edFattoreScalaY_, UpDownFattoreScalaY_, "FattoreScalaY"}};
    edLarghezzaMisurata_->setAccessibleName(Text(dm_.Messaggi, "LarghezzaMisurata"));
    edAltezzaMisurata_->setAccessibleName(Text(dm_.Messaggi, "AltezzaMisurata"));
    btCalcola_->setAccessibleName(Text(dm_.Messaggi, "Calcola"));
    lbStampante_->setAccessibleName(lbStampante_->text());
    for (const auto& f : fields) {
        const QString caption = Text(dm_.Messaggi, f.caption);
        f.edit->setAccessibleName(caption);
        f.arrows->Up()->setAccessibleName(Text(dm_.Messaggi, "Aumenta") + ": " + caption);
        f.arrows->Down()->setAccessibleName(Text(dm_.Messaggi, "Diminuisci") + ": " + caption);
    }
    // An action with no widget in the toolbar is skipped.
    for (QAction* action : {acDefault_, acSalva_, acStampa_, acEsci_})
        if (QWidget* button = tbNavigator_->widgetForAction(action)) button->setAccessibleName(action->text());
}

// Only puts 1 and 1 in force and in the fields; nothing is stored until Salva, and the next
// FormShow brings the stored pair back.
void TfrTest::acDefaultExecute() {
    dm_.Scale() = {1.0, 1.0};
    edFattoreScalaX_->setText("1");
    edFattoreScalaY_->setText("1");
}

// Succeeds only for a parsed value above 0. On failure the field is focused with its text
// selected, so the operator can retype at once.
bool TfrTest::ReadFactor(QLineEdit* field, double& value) {
    if (FieldNumber(field, value) && value > 0) return true;
    // A factor of 0 or below would print every template as nothing.
    Prompter::Current().Information(this, Text(dm_.Messaggi, "FATTOREKO"));
    field->setFocus();
    field->selectAll();
    return false;
}

std::string TfrTest::PrinterKey() const {
    const QPrinter& printer = printer_ ? *printer_ : CurrentPrinter();
    // A printer to a file has no paper of its own: the general pair.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) return {};
    return ToCp1252(printer.printerName());
}

void TfrTest::SaveFactors(double x, double y) {
    dm_.Config().SetScaleFactors(PrinterKey(), {x, y});
    dm_.Scale() = {x, y};
}

void TfrTest::acSalvaExecute() {
    double x = 0, y = 0;
    // Short-circuits: Y is not read when X fails, so only one message is shown and nothing is
    // saved unless both are valid.
    if (!ReadFactor(edFattoreScalaX_, x) || !ReadFactor(edFattoreScalaY_, y)) return;
    SaveFactors(x, y);
}

// Every new factor comes from the factors in force when the square was printed, so measures taken
// from a square printed with other factors give a wrong result.
void TfrTest::btCalcolaExecute() {
    double width = 0, height = 0;
    const bool read = FieldNumber(edLarghezzaMisurata_, width) && FieldNumber(edAltezzaMisurata_, height);
    // The square was printed through the factors in force.
    const std::optional<PrinterScale> scale =
        read ? CalibratedScale(dm_.Scale(), width, height) : std::nullopt;
    if (!scale) {
        Prompter::Current().Information(this, Text(dm_.Messaggi, "MisuraKO"));
        // Decides which field gets the focus. The width is re-read: if it does not parse or lies
        // outside kMinMeasuredSideMM..kMaxMeasuredSideMM, the width field is focused, otherwise
        // the height field.
        const bool widthRight = FieldNumber(edLarghezzaMisurata_, width) && width >= kMinMeasuredSideMM &&
                                width <= kMaxMeasuredSideMM;
        QLineEdit* wrong = widthRight ? edAltezzaMisurata_ : edLarghezzaMisurata_;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    // Rounded as the field shows them, so that what is saved is what is seen.
    const double x = std::round(scale->x * 1e4) / 1e4, y = std::round(scale->y * 1e4) / 1e4;
    edFattoreScalaX_->setText(FromCp1252(FormatLocaleReal(x)));
    edFattoreScalaY_->setText(FromCp1252(FormatLocaleReal(y)));
    SaveFactors(x, y);
    // Measures belong to the square printed before: typed again they
    // would correct the correction.
    edLarghezzaMisurata_->clear();
    edAltezzaMisurata_->clear();
    // The result names the printer by its label text, so the general pair reads as the label shows
    // it.
    lbEsito_->setText(FromCp1252(FillIn(dm_.Lookup("TaraturaCalcolata"),
                                        {ToCp1252(lbStampante_->text()), FormatLocaleReal(x), FormatLocaleReal(y)})));
}

void TfrTest::acStampaExecute() {
    QPrinter& printer = printer_ ? *printer_ : CurrentPrinter();
    // A cancelled file dialog returns before anything is opened or drawn.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // A printer that writes a file: the operator names the file each
        // time, so that no earlier print is overwritten unasked.
        const QString suggested = printer.outputFileName().isEmpty()
                                      ? FromPath(dm_.ProgramDirectory() / "Test.pdf")
                                      : printer.outputFileName();
        const QString name = Prompter::Current().SaveFileName(this, suggested, "PDF (*.pdf)", "pdf");
        if (name.isEmpty()) return;
        printer.setOutputFileName(name);
    }
    // A file is written in full or not at all, through a link to where it
    // leads; a failure is told in the operator's language, with its reason.
    PrintFile file(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw IoError(OperatorText("StampaInizioKO", "Unable to start printing on %1",
                                   {file.WritesFile() ? DisplayName(file.Target()) : ToUtf8(PrinterName(printer))}));
    QtCanvas canvas(painter);
    // The square is laid out over the printer's page size in its own device units and drawn
    // through the factors in force.
    DrawCalibrationSquare(dm_.Messaggi, dm_.Scale(), canvas, printer.width(), printer.height());
    const bool ok = painter.end();
    // Fail is called only when the output goes to a file. Finish runs in both outcomes, before the
    // error is thrown.
    if (!ok && file.WritesFile()) file.Fail();
    file.Finish(ok);
    if (!ok) throw IoError(OperatorText("StampaFineKO", "Unable to finish printing"));
}

// Closes without saving; factors saved earlier or already in force stay as they are.
void TfrTest::acEsciExecute() { close(); }

}  // namespace vorna
