#include "pdfjob.h"

#include <QPageLayout>
#include <QPageSize>
#include <cmath>
#include <system_error>

#include "files.h"
#include "render.h"
#include "slablimits.h"

namespace fs = std::filesystem;

namespace vorna {

QtPrintJob::QtPrintJob(QPrinter& printer) : printer_(printer) { printer_.setFullPage(true); }

QtPrintJob::~QtPrintJob() {
    if (painter_.isActive()) Abort();
}

void QtPrintJob::BeginDocument() {
    if (!painter_.begin(&printer_))
        throw IoError("Unable to start printing on " +
                      (printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName())
                          .toStdString());
    // Place everything from the corner of the area the printer can print
    // on: the sheet's corner on a PDF, inside the hardware margins on paper.
    const QRectF area = PrintableArea();
    painter_.translate(area.left() * printer_.resolution() / 25.4, area.top() * printer_.resolution() / 25.4);
    QFont font("DejaVu Sans");
    font.setPointSizeF(7);
    painter_.setFont(font);
    canvas_ = std::make_unique<QtCanvas>(painter_);
    // Lines a little wider than the thinnest the printer has: 0.2 mm.
    canvas_->SetPen({0, 0, 0}, static_cast<int>(std::lround(printer_.resolution() * 0.2 / 25.4)), true);
}

void QtPrintJob::NewPage() {
    if (!printer_.newPage()) throw IoError("Unable to start a new page");
}

void QtPrintJob::EndDocument() {
    const bool ok = painter_.end();
    canvas_.reset();
    Finished(ok);
    if (!ok) throw IoError("Unable to finish printing");
}

void QtPrintJob::Abort() {
    if (painter_.isActive()) {
        printer_.abort();
        painter_.end();
    }
    canvas_.reset();
    Finished(false);
}

QRectF QtPrintJob::PrintableArea() const {
    QPageLayout layout = printer_.pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    return layout.paintRect(QPageLayout::Millimeter);
}

int QtPrintJob::PrintableWidthMM() const { return static_cast<int>(PrintableArea().width()); }

int QtPrintJob::PrintableHeightMM() const { return static_cast<int>(PrintableArea().height()); }

struct PdfPrintJob::Output {
    QPrinter printer{QPrinter::HighResolution};
    fs::path target;
    fs::path partial;
};

PdfPrintJob::PdfPrintJob(const fs::path& target, Paper paper, int dotsPerInch)
    : PdfPrintJob([&] {
          auto out = std::make_unique<Output>();
          out->target = target;
          out->partial = target;
          out->partial += ".partial";
          out->printer.setOutputFormat(QPrinter::PdfFormat);
          out->printer.setOutputFileName(QString::fromStdString(DisplayName(out->partial)));
          out->printer.setResolution(dotsPerInch);
          out->printer.setPageSize(QPageSize(paper == Paper::A3 ? QPageSize::A3 : QPageSize::A4));
          out->printer.setPageOrientation(QPageLayout::Portrait);
          out->printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
          out->printer.setFullPage(true);
          return out;
      }()) {}

PdfPrintJob::PdfPrintJob(std::unique_ptr<Output> output) : QtPrintJob(output->printer), output_(std::move(output)) {}

PdfPrintJob::~PdfPrintJob() {
    if (Active()) Abort();  // while the file is still known
}

void PdfPrintJob::Finished(bool completed) {
    std::error_code ec;
    if (completed) {
        fs::rename(output_->partial, output_->target, ec);
        if (!ec) return;
    }
    fs::remove(output_->partial, ec);
    if (completed) throw IoError("Unable to write to " + DisplayName(output_->target));
}

void PrintPdfTemplate(TdmVorna& dm, const fs::path& target, Paper paper,
                      const std::function<void(const std::string&)>& warn, int dotsPerInch) {
    PdfPrintJob job(target, paper, dotsPerInch);
    CheckPrintSheets(dm, job);  // before the file is begun
    RenderPrintList(dm, job, warn);
}

}  // namespace vorna
