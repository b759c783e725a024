// Vorna Brisko: the program's entry. A layout file given as the argument
// (the file manager opens one so) is opened once the window shows.
#include <csignal>
#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <filesystem>
#include <memory>

#include "datamodule.h"
#include "files.h"
#include "mainwindow.h"
#include "prompter.h"
#include "splashwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "");  // the operator's decimal separator
    // A write past the file size limit fails as on a full disk, and is told
    // so, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Boxes without a kind are captioned with the application's title.
    QApplication::setApplicationName(vorna::kApplicationTitle);
    QApplication::setApplicationDisplayName(QString());

    // The splash window shows while the rest loads and closes itself.
    vorna::TfrSplash::ShowAtStartUp(QApplication::applicationDirPath().toStdString());

    const std::filesystem::path programDir = QApplication::applicationDirPath().toStdString();
    std::unique_ptr<vorna::TdmVorna> dm;
    try {
        dm = std::make_unique<vorna::TdmVorna>(programDir);
    } catch (const vorna::FatalError& e) {
        vorna::Prompter::Current().Plain(nullptr, e.what());
        return 1;
    } catch (const std::exception& e) {
        vorna::Prompter::Current().Error(nullptr, QString::fromStdString(e.what()));
        return 1;
    }

    vorna::TfrVorna window(*dm);
    window.FormCreate();
    window.show();
    window.OpenFromCommandLine(QApplication::arguments());
    return app.exec();
}
