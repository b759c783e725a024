/*
 * Shows a prepared report in Qt's print preview dialog, on a high-resolution printer set to the
 * report's page layout. It adds a toolbar action that saves the report as a PDF file. Both the
 * preview's painting and the PDF saving run under Guarded, so an error is shown over the dialog
 * and the preview stays open.
 */
#include "reportpreview.h"

#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include "icons.h"
#include "prompter.h"
#include "reportengine.h"

namespace vorna {

void ShowReportPreview(QWidget* parent, const report::PreparedReport& prepared, const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(prepared.PageLayout());
    // With a full page, positions are measured from the corner of the paper rather than from the
    // printer's printable area.
    printer.setFullPage(true);
    printer.setDocName(title);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName("frAnteprimaReport");
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        Guarded(&dialog, [&] { report::Print(prepared, *target); });
    });

    // Saving the report as a PDF file, beside printing it.
    if (auto* toolbar = dialog.findChild<QToolBar*>()) {
        toolbar->addSeparator();
        auto* save = toolbar->addAction(Icon("salva"), "PDF");
        save->setObjectName(kSavePdfAction);
        save->setToolTip("PDF");
        // The lambdas capture the dialog and the report by reference, which is sound only because
        // exec keeps both alive until it returns.
        QObject::connect(save, &QAction::triggered, &dialog, [&] {
            const QString file = Prompter::Current().SaveFileName(&dialog, QDir::currentPath(), "PDF (*.pdf)", "pdf");
            if (file.isEmpty()) return;
            Guarded(&dialog, [&] { report::WritePdf(prepared, file); });
        });
    }
    if (parent) dialog.resize(parent->size());
    dialog.exec();
}

}  // namespace vorna
