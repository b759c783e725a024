// Draws icons of the program at given sizes as the icon engine draws them
// (windows/icons.cpp) and writes their pixels as a C++ source, so that the
// main window shows the icons of its first frame without reading and
// drawing SVG pictures while it opens.
//   vorna-iconbake OUT.cpp ICON_DIR SIZE:NAME...
// Each NAME is the picture ICON_DIR/NAME.svg, drawn SIZE by SIZE pixels.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vorna-iconbake OUT.cpp ICON_DIR SIZE:NAME...\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::ostringstream out;
    out << "// Made by vorna-iconbake from the SVG pictures of windows/icons: do not edit.\n"
           "#include \"bakedicons.h\"\n\nnamespace vorna {\n\nnamespace {\n\n";
    std::ostringstream table;
    for (int a = 3; a < argc; ++a) {
        const QString arg = QString::fromLocal8Bit(argv[a]);
        const qsizetype colon = arg.indexOf(':');
        bool ok = false;
        const int size = arg.left(colon).toInt(&ok);
        const QString name = arg.mid(colon + 1);
        if (colon < 0 || !ok || size <= 0 || name.isEmpty()) {
            std::cerr << "vorna-iconbake: not SIZE:NAME: " << argv[a] << '\n';
            return 2;
        }
        const QString file = QString::fromLocal8Bit(argv[2]) + "/" + name + ".svg";
        QSvgRenderer renderer(file);
        if (!renderer.isValid()) {
            std::cerr << "vorna-iconbake: cannot read " << file.toStdString() << '\n';
            return 1;
        }
        // As the icon engine draws a picture: on a transparent pixmap, the whole of it.
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            renderer.render(&p, QRect(0, 0, size, size));
        }
        const QImage image = pm.toImage();
        out << "const unsigned char kPixels" << a << "[] = {";
        const uchar* bytes = image.constBits();
        for (qsizetype i = 0; i < image.sizeInBytes(); ++i) out << (i % 24 ? " " : "\n    ") << int(bytes[i]) << ',';
        out << "\n};\n\n";
        table << "    {\"" << name.toStdString() << "\", " << image.width() << ", " << image.height() << ", "
              << image.bytesPerLine() << ", QImage::Format(" << int(image.format()) << "), kPixels" << a << "},\n";
    }
    out << "}  // namespace\n\nconst BakedIcon kBakedIcons[] = {\n" << table.str() << "};\n"
        << "const size_t kBakedIconCount = " << (argc - 3) << ";\n\n}  // namespace vorna\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "vorna-iconbake: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
