// The drawing surface the core draws on: a screen, a picture, a PDF or a
// printer, provided by the drawing layer. Coordinates are device pixels,
// x to the right and y downward.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

struct DevicePoint {
    int x = 0;
    int y = 0;
    bool operator==(const DevicePoint&) const = default;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Pen for lines and outlines: a colour and a width in device pixels (0
    // draws the thinnest line the device has); an invisible pen draws no
    // outlines. Brush for filling closed shapes; an invisible brush leaves
    // them hollow.
    virtual void SetPen(Rgb color, int width, bool visible) = 0;
    virtual void SetBrush(Rgb color, bool visible) = 0;

    virtual void MoveTo(int x, int y) = 0;
    // A line from the current point to (x, y), which becomes current.
    virtual void LineTo(int x, int y) = 0;
    // The ellipse inscribed in the box, outlined with the pen and filled with the brush.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Polyline(const std::vector<DevicePoint>& points) = 0;
    // Closed polygons filled with the brush; `winding` chooses the non-zero
    // fill rule, otherwise overlapping parts alternate (even-odd).
    virtual void PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons, bool winding) = 0;

    // Text in Windows-1252, its top-left corner at (x, y), in the canvas's font.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;

    // Horizontal pixels per inch of the device.
    virtual double PixelsPerInchX() const = 0;
    // The same per millimetre: what drawing at true size multiplies by.
    double PixelsPerMM() const { return PixelsPerInchX() / 25.4; }
};

// A canvas that is a paged print job.
class PrintJob : public Canvas {
public:
    // Throw IoError when the document cannot be started or finished.
    virtual void BeginDocument() = 0;
    virtual void NewPage() = 0;
    virtual void EndDocument() = 0;
    // Ends the document after a failure, keeping nothing half-written.
    virtual void Abort() = 0;
    // The printable area in whole millimetres.
    virtual int PrintableWidthMM() const = 0;
    virtual int PrintableHeightMM() const = 0;
};

// A print job that draws nothing: for working out a job without output
// (counting its sheets, exercising it in fuzzing). Its paper is A4 at 600
// dots per inch, and text has no size, unless a subclass says otherwise.
class BlankPrintJob : public PrintJob {
public:
    void SetPen(Rgb, int, bool) override {}
    void SetBrush(Rgb, bool) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Ellipse(int, int, int, int) override {}
    void Rectangle(int, int, int, int) override {}
    void Polyline(const std::vector<DevicePoint>&) override {}
    void PolyPolygon(const std::vector<std::vector<DevicePoint>>&, bool) override {}
    void TextOut(int, int, const std::string&) override {}
    int TextWidth(const std::string&) override { return 0; }
    int TextHeight(const std::string&) override { return 0; }
    double PixelsPerInchX() const override { return 600; }
    void BeginDocument() override {}
    void NewPage() override {}
    void EndDocument() override {}
    void Abort() override {}
    int PrintableWidthMM() const override { return 210; }
    int PrintableHeightMM() const override { return 297; }
};

}  // namespace vorna
