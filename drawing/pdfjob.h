// Print jobs on Qt printers: a printer the operator chose, or a file (a
// PDF) that is only put in place once the whole document is written.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "canvas.h"
#include "paging.h"
#include "text.h"
#include "qtcanvas.h"

namespace vorna {

// The output of a printer that prints to a file (a PDF): while it is open the
// printer writes a file of its own beside the chosen one; Finish renames it
// over the chosen file when the document is complete and removes it
// otherwise, so that the chosen file is written in full or not at all and an
// older one stays as it was. The printer then names the chosen file again.
// Nothing happens for a printer that prints on paper. Open it before the
// painter begins and finish it after the painter has ended.
class PrintFile {
public:
    // Throws IoError when the file of its own cannot be made.
    explicit PrintFile(QPrinter& printer);
    // An unfinished document is removed.
    ~PrintFile();
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // Throws IoError when a complete document cannot be put in place.
    void Finish(bool completed);
    // Whether it writes a file (not a printer on paper).
    bool WritesFile() const { return !partial_.empty(); }
    // Throws the IoError of a document that could not be written, with the
    // reason found (a full disk, ...), and removes what was written.
    [[noreturn]] void Fail() const;
    // The file chosen, for messages; empty for a printer on paper.
    const std::filesystem::path& Target() const { return target_; }

private:
    QPrinter& printer_;
    std::filesystem::path target_;
    std::filesystem::path partial_;
};

// A print job on a QPrinter set up by the caller. The printer is used at
// full page, so that the core places everything in millimetres from the
// sheet's corner. A printer that prints to a file writes it as PrintFile
// says: a job that fails leaves nothing of itself.
class QtPrintJob : public PrintJob {
public:
    explicit QtPrintJob(QPrinter& printer);
    ~QtPrintJob() override;

    void BeginDocument() override;
    void NewPage() override;
    void EndDocument() override;
    void Abort() override;
    int PrintableWidthMM() const override;
    int PrintableHeightMM() const override;

    void SetPen(Rgb color, int width, bool visible) override { canvas_->SetPen(color, width, visible); }
    void SetBrush(Rgb color, bool visible) override { canvas_->SetBrush(color, visible); }
    void MoveTo(int x, int y) override { canvas_->MoveTo(x, y); }
    void LineTo(int x, int y) override { canvas_->LineTo(x, y); }
    void Ellipse(int l, int t, int r, int b) override { canvas_->Ellipse(l, t, r, b); }
    void Rectangle(int l, int t, int r, int b) override { canvas_->Rectangle(l, t, r, b); }
    void Polyline(const std::vector<DevicePoint>& p) override { canvas_->Polyline(p); }
    void PolyPolygon(const std::vector<std::vector<DevicePoint>>& p, bool w) override { canvas_->PolyPolygon(p, w); }
    void TextOut(int x, int y, const std::string& text) override { canvas_->TextOut(x, y, text); }
    int TextWidth(const std::string& text) override { return canvas_->TextWidth(text); }
    int TextHeight(const std::string& text) override { return canvas_->TextHeight(text); }
    double PixelsPerInchX() const override { return printer_.resolution(); }

    // The area the printer can print on, in mm from the sheet's corner.
    QRectF PrintableArea() const;

protected:
    bool Active() const { return painter_.isActive(); }

private:
    QPrinter& printer_;
    std::unique_ptr<PrintFile> file_;  // while the document is open
    QPainter painter_;
    std::unique_ptr<QtCanvas> canvas_;
};

enum class Paper { A4, A3 };

// A PDF placing template on A4 or A3 paper, written as every print job to a
// file is.
class PdfPrintJob : public QtPrintJob {
public:
    PdfPrintJob(const std::filesystem::path& target, Paper paper, int dotsPerInch = 600);
    ~PdfPrintJob() override;

private:
    struct Output;
    explicit PdfPrintJob(std::unique_ptr<Output> output);
    std::unique_ptr<Output> output_;
};

class TGestMessaggi;
struct ComposedSlab;
struct PrinterScale;
struct TemplateInput;

// Prints the print list of `input` as a PDF placing template at 1:1 (needs a
// QGuiApplication), the outlines read from `programDirectory`. Throws IoError;
// no file is left behind on failure. A job of more than kMaxPrintSheets sheets
// is refused before it begins. Every sheet is labelled (with the slab's
// `code` beside the label when it is given); with `sheetMap` the assembly map
// follows them. `choice` gives the overlap and the sheets to print (all when
// it names none).
void PrintPdfTemplate(const TGestMessaggi& messages, const TemplateInput& input,
                      const std::filesystem::path& programDirectory, const std::filesystem::path& target, Paper paper,
                      const std::function<void(const Utf8Text&)>& warn, int dotsPerInch = 600,
                      bool sheetMap = false, const SheetChoice& choice = {}, const std::string& code = {});
// The same for a composed slab: its pieces and its settings, printed
// through `scale`; the sheets carry the slab's code.
void PrintPdfTemplate(const TGestMessaggi& messages, const ComposedSlab& slab, const PrinterScale& scale,
                      const std::filesystem::path& programDirectory, const std::filesystem::path& target, Paper paper,
                      const std::function<void(const Utf8Text&)>& warn, int dotsPerInch = 600, bool sheetMap = false,
                      const SheetChoice& choice = {});

}  // namespace vorna
