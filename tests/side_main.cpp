// The settings, calibration and splash window tests run offscreen in one
// widget application.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorna Brisko");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
