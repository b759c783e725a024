/*
 * Runs print jobs on a QPrinter. BeginDocument opens a PrintFile, which redirects a printer that
 * writes to a file onto a temporary file beside the chosen one. It then begins the painter, moves
 * the origin to the corner of the printable area and builds the canvas that every drawing call
 * goes through. EndDocument ends the painter, then checks that the temporary file is whole on disk
 * and puts it in place, or removes it and throws with the reason found. Abort and the destructors
 * discard an open document. PdfPrintJob owns a QPrinter set up for PDF, and the PrintPdfTemplate
 * functions print a template on it.
 */
#include "pdfjob.h"

#include <fcntl.h>
#include <unistd.h>

#include <QPageLayout>
#include <QPageSize>
#include <cmath>
#include <string_view>
#include <system_error>

#include "compose.h"
#include "config.h"
#include "files.h"
#include "messages.h"
#include "qttext.h"
#include "render.h"
#include "sheetmap.h"

namespace fs = std::filesystem;

namespace vorna {

// At full page, coordinates count from the sheet's corner rather than from the margins;
// BeginDocument shifts the origin to the printable area itself.
QtPrintJob::QtPrintJob(QPrinter& printer) : printer_(printer) { printer_.setFullPage(true); }

QtPrintJob::~QtPrintJob() {
    // A painter still active here belongs to a document that was begun but neither ended nor
    // aborted, so it is discarded together with its partial file.
    if (painter_.isActive()) Abort();
}

namespace {

// The document a printer wrote is on the disk whole: the printer does not
// report a write that failed (a full disk), but a PDF cut short lacks the
// end-of-file mark of its last lines.
bool WrittenWhole(const fs::path& file, bool pdf) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // fsync pushes what the printer wrote onto the disk, so a write the disk cannot take fails now
    // instead of going unnoticed.
    bool ok = ::fsync(fd) == 0;
    if (ok && pdf) {
        char tail[64] = {};
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // Only the last 64 bytes are searched: a 1000-byte file is read from byte 936, and a
        // 40-byte file from byte 0.
        const off_t from = size > static_cast<off_t>(sizeof tail) ? size - static_cast<off_t>(sizeof tail) : 0;
        const ssize_t n = size < 0 ? -1 : ::pread(fd, tail, sizeof tail, from);
        // An empty file (n of 0) or a failed read (n of -1) counts as not whole.
        ok = n > 0 && std::string_view(tail, static_cast<size_t>(n)).find("%%EOF") != std::string_view::npos;
    }
    // The descriptor is closed even when the checks failed, and a failing close also makes the
    // file count as not whole.
    return ::close(fd) == 0 && ok;
}

// The printer does not tell why a document could not be written: writing
// more to it does.
[[noreturn]] void ThrowNotWritten(const fs::path& partial, const fs::path& target) {
    // The probe writes to the partial file, so it has to run before that file is removed.
    const IoFault fault = ProbeWriteFault(partial);
    std::error_code ec;
    fs::remove(partial, ec);
    throw IoError(OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(target)}), fault);
}

}  // namespace

void PrintFile::Fail() const { ThrowNotWritten(partial_, target_); }

// A printer on paper names no output file, so target_ and partial_ stay empty, WritesFile is false
// and Finish does nothing.
PrintFile::PrintFile(QPrinter& printer) : printer_(printer) {
    if (printer_.outputFileName().isEmpty()) return;
    target_ = ToPath(printer_.outputFileName());
    partial_ = CreateTemporaryBeside(target_);
    // From here the printer writes the temporary file; the chosen file is not touched until
    // Finish.
    printer_.setOutputFileName(FromPath(partial_));
}

PrintFile::~PrintFile() {
    try {
        // An unfinished document is removed here. Errors are swallowed because a destructor must
        // not throw.
        Finish(false);
    } catch (...) {
    }
}

void PrintFile::Finish(bool completed) {
    if (partial_.empty()) return;
    const fs::path partial = partial_;
    // partial_ is cleared first so Finish does its work once: a later call, or the destructor
    // after a throw, returns at once.
    partial_.clear();
    // The printer names the chosen file again whatever the outcome, so the next job on the same
    // printer starts from the target.
    printer_.setOutputFileName(FromPath(target_));
    if (completed && WrittenWhole(partial, printer_.outputFormat() == QPrinter::PdfFormat)) {
        ReplaceWithTemporary(partial, target_);  // refuses a read-only file, with its reason
        return;
    }
    // A complete document that is not whole on disk throws with the probed reason; an incomplete
    // one is removed quietly.
    if (completed) ThrowNotWritten(partial, target_);
    std::error_code ec;
    fs::remove(partial, ec);
}

void QtPrintJob::BeginDocument() {
    // The PrintFile must exist before begin, because begin opens whatever file the printer names
    // at that moment.
    file_ = std::make_unique<PrintFile>(printer_);
    if (!painter_.begin(&printer_)) {
        // The target is taken before the reset, because the reset removes the partial file.
        const fs::path target = file_->Target();
        file_.reset();
        throw IoError(OperatorText("StampaInizioKO", "Unable to start printing on %1",
                                   {target.empty() ? ToUtf8(printer_.printerName()) : DisplayName(target)}));
    }
    // Place everything from the corner of the area the printer can print
    // on: the sheet's corner on a PDF, inside the hardware margins on paper.
    const QRectF area = PrintableArea();
    // Millimetres times dots per inch over 25.4 gives device dots: at 600 dpi a 5 mm margin
    // becomes about 118 dots.
    painter_.translate(area.left() * printer_.resolution() / 25.4, area.top() * printer_.resolution() / 25.4);
    QFont font("DejaVu Sans");
    font.setPointSizeF(7);
    painter_.setFont(font);
    canvas_ = std::make_unique<QtCanvas>(painter_);
    // Lines a little wider than the thinnest the printer has: 0.2 mm.
    canvas_->SetPen({0, 0, 0}, static_cast<int>(std::lround(printer_.resolution() * 0.2 / 25.4)), true);
}

void QtPrintJob::NewPage() {
    if (printer_.newPage()) return;
    // A printer to a file fails to begin a page when its writes failed.
    if (file_ && file_->WritesFile()) file_->Fail();
    throw IoError(OperatorText("NuovaPaginaKO", "Unable to start a new page"));
}

void QtPrintJob::EndDocument() {
    // The painter is ended before the file is checked, since the document is only complete once
    // the painter has ended.
    const bool ok = painter_.end();
    canvas_.reset();
    // file_ is emptied whatever throws next, and the local's destructor still names the target
    // again on the printer after Fail throws.
    const std::unique_ptr<PrintFile> file = std::move(file_);
    if (file && file->WritesFile() && !ok) file->Fail();
    if (file) file->Finish(ok);
    if (!ok) throw IoError(OperatorText("StampaFineKO", "Unable to finish printing"));
}

void QtPrintJob::Abort() {
    if (painter_.isActive()) {
        // abort comes before end so the printer discards the document instead of completing it.
        printer_.abort();
        painter_.end();
    }
    canvas_.reset();
    // Resetting the file removes the partial document and names the target again.
    file_.reset();
}

QRectF QtPrintJob::PrintableArea() const {
    QPageLayout layout = printer_.pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    // Margins at their minimum leave the area inside the printer's hardware margins, given as a
    // rectangle in millimetres from the sheet's corner.
    layout.setMargins(layout.minimumMargins());
    return layout.paintRect(QPageLayout::Millimeter);
}

// The width is truncated, so 209.9 mm is reported as 209.
int QtPrintJob::PrintableWidthMM() const { return static_cast<int>(PrintableArea().width()); }

int QtPrintJob::PrintableHeightMM() const { return static_cast<int>(PrintableArea().height()); }

struct PdfPrintJob::Output {
    QPrinter printer{QPrinter::HighResolution};
};

PdfPrintJob::PdfPrintJob(const fs::path& target, Paper paper, int dotsPerInch)
    : PdfPrintJob([&] {
          auto out = std::make_unique<Output>();
          out->printer.setOutputFormat(QPrinter::PdfFormat);
          out->printer.setOutputFileName(FromPath(target));
          out->printer.setResolution(dotsPerInch);
          out->printer.setPageSize(QPageSize(paper == Paper::A3 ? QPageSize::A3 : QPageSize::A4));
          out->printer.setPageOrientation(QPageLayout::Portrait);
          out->printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
          out->printer.setFullPage(true);
          return out;
      }()) {}

PdfPrintJob::PdfPrintJob(std::unique_ptr<Output> output) : QtPrintJob(output->printer), output_(std::move(output)) {}

PdfPrintJob::~PdfPrintJob() {
    // The base destructor would run after output_ and its printer are gone, so the abort has to
    // happen here.
    if (Active()) Abort();  // while its printer is still there
}

void PrintPdfTemplate(const TGestMessaggi& messages, const TemplateInput& input, const fs::path& programDirectory,
                      const fs::path& target, Paper paper, const std::function<void(const Utf8Text&)>& warn,
                      int dotsPerInch, bool sheetMap, const SheetChoice& choice, const std::string& code) {
    // The job lives only in this call, so a throw from the printing ends it through its
    // destructor, removing any partial file.
    PdfPrintJob job(target, paper, dotsPerInch);
    PrintTemplate(messages, input, programDirectory, job, warn, choice, sheetMap, code);
}

void PrintPdfTemplate(const TGestMessaggi& messages, const ComposedSlab& slab, const PrinterScale& scale,
                      const fs::path& programDirectory, const fs::path& target, Paper paper,
                      const std::function<void(const Utf8Text&)>& warn, int dotsPerInch, bool sheetMap,
                      const SheetChoice& choice) {
    PdfPrintJob job(target, paper, dotsPerInch);
    PrintSlabTemplate(messages, slab, scale, programDirectory, job, warn, choice, sheetMap, SlabCode(slab));
}

}  // namespace vorna
