// The news page as the splash window shows it: any HTML laid out and
// painted at the window's size, and any bytes handed over as the pictures
// it asks for. Only web addresses may ever be asked for.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "newsdocument.h"

namespace {

QByteArray SmallPng() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray png = SmallPng();
    // The first part is the page, what follows a NUL byte the bytes of every
    // picture after the first.
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray page = split < 0 ? input : input.left(split);
    const QByteArray picture = split < 0 ? QByteArray() : input.mid(split + 1);

    vorna::NewsDocument document;
    document.setTextWidth(715);
    document.SetPage(QUrl("http://news.example/novita/brisko.html?a"), vorna::NewsPageText("text/html", page));
    const QList<QUrl> wanted = document.WantedPictures();
    if (wanted.size() > vorna::NewsLimits::kPictures) __builtin_trap();
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (!vorna::IsWebAddress(wanted[i])) __builtin_trap();
        (void)document.SetPicture(wanted[i], i == 0 ? png : picture);
    }
    QImage window(715, 490, QImage::Format_ARGB32);
    QPainter painter(&window);
    document.drawContents(&painter, QRectF(0, 0, 715, 490));
    return 0;
}
