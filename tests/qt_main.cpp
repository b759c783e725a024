// The window tests run offscreen in one widget application, named as the
// program names itself.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform complains about every window it sizes.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains("propagateSizeHints")) standard(type, context, text);
    });
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorna Brisko");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
