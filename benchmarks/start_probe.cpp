// A start of the program as a whole process, for the process benchmark:
//   vorna-start-probe main DIR   the data module of DIR and the main window
//                                shown, as the program starts (without the
//                                splash window), then the end;
//   vorna-start-probe bare       a bare Qt main window shown, the floor;
//   vorna-start-probe label      the same window showing one line of text:
//                                the bare window and Qt's font database, which
//                                any window with a caption starts;
//   vorna-start-probe phases DIR the same start as "main", and then the
//                                milliseconds each step of it took, on
//                                standard error.
// Each ends the process as soon as the window's first frame is painted: what
// is measured is the start, not the tearing down of the window at the end.
// The platform is the one QT_QPA_PLATFORM names, the offscreen one when it
// names none.
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <vector>

#include "datamodule.h"
#include "mainwindow.h"

namespace {

// Watches a window for its first paint; Wait() returns once that frame is
// painted, and so handed to the platform: the offscreen platform paints it
// on the first pass of the event loop, a display when its server says the
// window is exposed.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget& window) { window.installEventFilter(this); }
    void Wait() const {
        while (!painted_) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // When main began, and when each step of the start ended.
    std::chrono::steady_clock::time_point at[8];
    size_t marked = 0;
    auto mark = [&] { at[marked++] = std::chrono::steady_clock::now(); };
    mark();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform complains about every window it sizes.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "");
    mark();
    const bool phases = argc == 3 && std::strcmp(argv[1], "phases") == 0;
    if (argc == 3 && (std::strcmp(argv[1], "main") == 0 || phases)) {
        try {
            std::vector<const char*> names{"Qt application"};
            auto step = [&](const char* name) {
                names.push_back(name);
                mark();
            };
            vorna::TdmVorna dm(argv[2]);
            step("data module");
            // Apart, so that it is told from building the window, which
            // otherwise starts it with its first caption.
            if (phases) {
                QFontDatabase::families();
                step("font database (the system's font configuration read)");
            }
            vorna::TfrVorna window(dm);
            step("window built");
            window.FormCreate();
            step("window prepared");
            const FirstFrame frame(window);
            window.show();
            step("window shown");
            frame.Wait();
            step("first frame painted");
            if (phases)
                for (size_t k = 1; k < marked; ++k)
                    std::fprintf(stderr, "%s: %.2f ms\n", names[k - 1],
                                 std::chrono::duration<double, std::milli>(at[k] - at[k - 1]).count());
            std::_Exit(0);
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    const bool label = argc == 2 && std::strcmp(argv[1], "label") == 0;
    if (label || (argc == 2 && std::strcmp(argv[1], "bare") == 0)) {
        QMainWindow bare;
        if (label) bare.setCentralWidget(new QLabel("Vorna Brisko"));
        bare.resize(1275, 769);
        const FirstFrame frame(bare);
        bare.show();
        frame.Wait();
        std::_Exit(0);
    }
    std::cerr << "usage: vorna-start-probe main DIR | phases DIR | bare | label\n";
    return 2;
}
