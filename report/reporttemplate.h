// Report templates: bands of memo, picture, shape and line objects placed
// in millimetres, read from an XML file of our own format (report/TEMPLATE.md).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "text.h"

class QPainter;
class QSvgRenderer;

namespace vorna::report {

// A template that cannot be read or does not make sense; the message names
// the file and, for a format error, the line.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit ReportError(const Utf8Text& message) : std::runtime_error(message.str()) {}
};

// A picture of a picture object: SVG, drawn as vectors, or any raster
// format Qt reads (PNG, JPEG, BMP, ...).
class Picture {
public:
    // Nothing when the data is not a picture, or when it is a file or a
    // picture beyond PictureLimits: then `refusal` (when given) says so,
    // naming the picture by `name` (the file's name for FromFile).
    static std::shared_ptr<const Picture> FromData(const QByteArray& data, const Utf8Text& name = {},
                                                   Utf8Text* refusal = nullptr);
    static std::shared_ptr<const Picture> FromFile(const QString& file, Utf8Text* refusal = nullptr);
    ~Picture();

    QSizeF NaturalSize() const;  // in the picture's own units; only its proportions matter
    void Draw(QPainter& painter, const QRectF& target) const;
    bool IsVector() const { return svg_ != nullptr; }

private:
    Picture() = default;
    QImage image_;
    std::unique_ptr<QSvgRenderer> svg_;
};

struct Font {
    QString family = "Arial";
    double pixels = 13;  // character height in pixels at 96 per inch
    bool bold = false;
    bool italic = false;
    double Points() const { return pixels * 72.0 / 96.0; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Frame sides of a memo.
enum FrameSide : int { kFrameLeft = 1, kFrameTop = 2, kFrameRight = 4, kFrameBottom = 8, kFrameAll = 15 };

struct Object {
    enum class Kind { Memo, Picture, Shape, Line };
    Kind kind = Kind::Memo;
    QString name;
    QRectF box;  // millimetres from the band's top-left corner
    // Memo
    QString text;  // may hold [Field] and [Variable] expressions
    Font font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    int frame = 0;              // FrameSide bits
    double frameWidth = 0.26;   // mm
    // Shape and line
    double lineWidth = 0.26;  // mm
    // Picture
    std::shared_ptr<const Picture> picture;
    bool stretch = true;     // fill the box, else drawn at its natural size of 96 per inch
    bool keepAspect = true;  // when stretched, keep the picture's proportions
    bool center = true;      // centred in its box when it does not fill it
};

struct Band {
    enum class Kind { PageHeader, Data, Footer, PageFooter };
    Kind kind = Kind::Data;
    QString name;
    double height = 0;  // mm
    std::vector<Object> objects;
};

struct Template {
    QString name;
    double pageWidth = 297, pageHeight = 210;                  // mm
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;  // mm
    double frameWidth = 0;  // a frame around the printable area, mm; 0 for none
    std::vector<Band> bands;

    // The first object of that name, without regard to case; null when none.
    Object* Find(const QString& name);
    const Object* Find(const QString& name) const;
    const Band* FindBand(Band::Kind kind) const;
    // Sets the text of a memo; false when there is no memo of that name.
    bool SetText(const QString& name, const QString& text);
    // Sets the picture of a picture object; false when there is none of that name.
    bool SetPicture(const QString& name, std::shared_ptr<const Picture> picture);
};

// A template is a few pages' worth of boxes and a logo or two: a file
// larger than this, or one with more objects, is not one and is refused at
// once, naming the file and the limit in the operator's language.
inline constexpr size_t kTemplateFileLimit = 4 * 1024 * 1024;
inline constexpr int kTemplateObjectLimit = 10000;

// Reads a template. Throws ReportError when the file cannot be read, is
// beyond kTemplateFileLimit or kTemplateObjectLimit, holds a picture beyond
// PictureLimits, or is not a template; the message names `file` and the
// line of the fault.
Template LoadTemplate(const QString& file);
Template ParseTemplate(const QByteArray& xml, const QString& sourceName);

}  // namespace vorna::report
