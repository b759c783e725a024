// The canvas of the core drawn with QPainter on any paint device: a
// widget, a picture, a PDF or a printer.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPoint>

#include "canvas.h"

namespace vorna {

class QtCanvas : public Canvas {
public:
    // Draws with `painter`, which must be active on its device. The pen
    // starts black and one device pixel wide, the brush solid white.
    explicit QtCanvas(QPainter& painter);

    void SetPen(Rgb color, int width, bool visible) override;
    void SetBrush(Rgb color, bool visible) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Polyline(const std::vector<DevicePoint>& points) override;
    void PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons, bool winding) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;
    double PixelsPerInchX() const override;

    QPainter& Painter() { return painter_; }

private:
    QPainter& painter_;
    QPoint current_;
};

}  // namespace vorna
