// A start of the program as a whole process, for the process benchmark:
//   vorna-start-probe main DIR   the data module of DIR and the main window
//                                shown, as the program starts (without the
//                                splash window), then the end;
//   vorna-start-probe bare       a bare Qt main window shown, the floor.
// Both end the process as soon as the window is shown: what is measured is
// the start, not the tearing down of the window at the end.
#include <QApplication>
#include <QMainWindow>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "datamodule.h"
#include "mainwindow.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform complains about every window it sizes.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "");
    if (argc == 3 && std::strcmp(argv[1], "main") == 0) {
        try {
            vorna::TdmVorna dm(argv[2]);
            vorna::TfrVorna window(dm);
            window.FormCreate();
            window.show();
            QApplication::processEvents();
            std::_Exit(0);
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "bare") == 0) {
        QMainWindow bare;
        bare.resize(1275, 769);
        bare.show();
        QApplication::processEvents();
        std::_Exit(0);
    }
    std::cerr << "usage: vorna-start-probe main DIR | bare\n";
    return 2;
}
