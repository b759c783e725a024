// vorna-cli-draw: every command of vorna-cli, the ones that draw included
// (a PDF placing template, a proof), on Qt. vorna-cli hands those over to it.
#include <csignal>
#include <QGuiApplication>
#include <clocale>
#include <iostream>
#include <memory>
#include <system_error>

#include "commands.h"
#include "compose.h"
#include "pdfjob.h"
#include "proofdrawing.h"

namespace {

// Qt's notes about its own run-time folders mean nothing to an operator.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith("QStandardPaths:")) return;
    std::cerr << message.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");  // the operator's decimal separator
    // A write past the file size limit fails as on a full disk, and is told
    // so, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0], ec);

    // Printing needs Qt's fonts and printers, but no screen.
    std::unique_ptr<QGuiApplication> app;
    auto startQt = [&] {
        if (!app) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            qInstallMessageHandler(QuietMessages);
            static int qtArgc = 1;
            app = std::make_unique<QGuiApplication>(qtArgc, argv);
            std::setlocale(LC_ALL, "");
            std::setlocale(LC_NUMERIC, "");
        }
    };
    const vorna::cli::PdfPrinter printPdf =
        [&](const vorna::TGestMessaggi& messages, const vorna::ComposedSlab& slab, const vorna::PrinterScale& scale,
            const std::filesystem::path& programDirectory, const std::filesystem::path& pdf, bool a3, bool map,
            const vorna::SheetChoice& choice, const std::function<void(const vorna::Utf8Text&)>& warn) {
            startQt();
            vorna::PrintPdfTemplate(messages, slab, scale, programDirectory, pdf,
                                    a3 ? vorna::Paper::A3 : vorna::Paper::A4, warn, 600, map, choice);
        };
    const vorna::cli::ProofWriter writeProof = [&](const std::filesystem::path& programDirectory,
                                                   const vorna::ProofPage& page, const std::filesystem::path& file) {
        startQt();
        vorna::WriteProof(programDirectory, page, file);
    };

    std::vector<std::string> args(argv + 1, argv + argc);
    return vorna::cli::Run(args, exe.parent_path(), std::cout, std::cerr, printPdf, writeProof);
}
