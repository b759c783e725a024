/*
 * Draws a proof page: the slab, a dashed margin, the pieces, then lines and texts. Every
 * coordinate is in page millimetres, multiplied by dots, the device dots per millimetre.
 * WriteProof chooses PNG at 200 dpi or PDF at 1200 dpi from the target's extension, paints the
 * page in memory and hands the bytes to WriteFileAtomically. A piece is drawn from its outline
 * file, or failing that its picture, or else as an empty box. Each outline and picture is read
 * once per page and cached by name.
 */
#include "proofdrawing.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <map>
#include <system_error>

#include "datamodule.h"
#include "files.h"
#include "messages.h"
#include "outline.h"
#include "picture.h"
#include "qtcanvas.h"
#include "qttext.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

// dots is dpi / 25.4: 1200 dpi gives about 47.24 dots per millimetre.
constexpr int kPdfDotsPerInch = 1200;
constexpr int kPngDotsPerInch = 200;

const QColor kStone(236, 233, 226);
const QColor kStoneEdge(120, 115, 105);
const QColor kMargin(128, 0, 0);
const QColor kPiece(35, 35, 35);

// The comparison ignores case, so "proof.PNG" is a PNG; any other extension produces a PDF.
bool EndsWithPng(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// The filled shape of an outline with its origin at page point (x0, y0) mm.
QPainterPath OutlinePath(const Outline& outline, double x0, double y0, double scale, double dots) {
    QPainterPath path;
    // The odd-even rule turns a closed shape lying inside another into a hole.
    path.setFillRule(Qt::OddEvenFill);
    // Outline y grows upward and page y downward, hence the subtraction. With scale 10 and origin
    // (20, 80), outline point (100, 50) lands at page (30, 75) mm.
    auto at = [&](const PointMM& p) { return QPointF((x0 + p.x / scale) * dots, (y0 - p.y / scale) * dots); };
    for (const OutlineEntity& e : outline.entities) {
        switch (e.kind) {
            case OutlineEntity::Kind::Polyline: {
                const auto& v = e.polyline.vertices;
                // A polyline of fewer than two vertices adds nothing.
                if (v.size() < 2) break;
                path.moveTo(at(v[0]));
                for (size_t i = 1; i < v.size(); ++i) path.lineTo(at(v[i]));
                path.closeSubpath();
                break;
            }
            case OutlineEntity::Kind::Circle: {
                // The radius is scaled like the points: outline millimetres over scale, then into
                // dots.
                const double r = e.circle.radius / scale * dots;
                path.addEllipse(at(e.circle.centre), r, r);
                break;
            }
            case OutlineEntity::Kind::Line:
                break;  // a line encloses nothing
        }
    }
    return path;
}

void PaintPieces(QPainter& painter, const fs::path& programDirectory, const ProofPage& page, double dots) {
    // A failed read is cached as nullopt, so a broken name is not read again for the next piece
    // that uses it.
    std::map<std::string, std::optional<Outline>> outlines;
    std::map<fs::path, std::optional<Picture>> pictures;
    QtCanvas canvas(painter);
    for (const ProofPiece& piece : page.pieces) {
        auto o = outlines.find(piece.outline);
        if (o == outlines.end()) {
            std::optional<Outline> read;
            try {
                read = ReadOutlineFile(ResolvePath(programDirectory, piece.outline));
            } catch (const std::exception&) {
            }
            o = outlines.emplace(piece.outline, std::move(read)).first;
        }
        const double left = page.X(piece.x), top = page.Y(piece.top);
        const double right = page.X(piece.x + piece.width), bottom = page.Y(piece.top + piece.height);
        if (o->second && !o->second->entities.empty()) {
            painter.setPen(QPen(kPiece, 0.1 * dots));
            painter.setBrush(kPiece);
            // The outline's origin is the piece's lower-left corner, (left, bottom).
            painter.drawPath(OutlinePath(*o->second, left, bottom, page.scale, dots));
            // An outline with entities wins, and the picture is then not read at all.
            continue;
        }
        auto p = pictures.find(piece.picture);
        if (p == pictures.end()) {
            Picture picture;
            Utf8Text error;
            p = pictures.emplace(piece.picture, ReadPicture(piece.picture, picture, error) ? std::optional(picture)
                                                                                             : std::nullopt).first;
        }
        if (p->second) {
            // DrawPicture takes whole device dots, so each edge is truncated.
            DrawPicture(*p->second, canvas, static_cast<int>(left * dots), static_cast<int>(top * dots),
                        static_cast<int>(right * dots), static_cast<int>(bottom * dots));
        } else {
            painter.setPen(QPen(kPiece, 0.1 * dots));
            painter.setBrush(Qt::NoBrush);
            // Without a usable picture, only the piece's box is drawn.
            painter.drawRect(QRectF(left * dots, top * dots, (right - left) * dots, (bottom - top) * dots));
        }
    }
}

void PaintText(QPainter& painter, const ProofText& text, double dots) {
    QFont font("DejaVu Sans");
    font.setPointSizeF(text.points);
    font.setBold(text.bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString s = FromCp1252(text.text);
    // Measured on the painter's device, so the width is in the same dots as the translation below.
    const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(s);
    double dx = 0;
    // Centre shifts back by half the width: a 300-dot text anchored at x starts 150 dots to the
    // left.
    if (text.align == ProofText::Align::Centre) dx = -width / 2;
    if (text.align == ProofText::Align::Right) dx = -width;
    painter.save();
    painter.translate(text.x * dots, text.y * dots);
    // Rotated -90°, vertical text runs upward from its anchor, and the alignment shift runs along
    // the rotated line.
    if (text.vertical) painter.rotate(-90);
    painter.drawText(QPointF(dx, 0), s);
    painter.restore();
}

}  // namespace

void PaintProof(QPainter& painter, const fs::path& programDirectory, const ProofPage& page, double dots) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF slab(page.slabLeft * dots, page.slabTop * dots, page.slabWidth * dots, page.slabHeight * dots);
    painter.setPen(QPen(kStoneEdge, 0.4 * dots));
    painter.setBrush(kStone);
    painter.drawRect(slab);
    // The margin is drawn only when both its sides are positive.
    if (page.marginWidth > 0 && page.marginHeight > 0) {
        QPen dashed(kMargin, 0.2 * dots);
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(page.marginLeft * dots, page.marginTop * dots, page.marginWidth * dots,
                                page.marginHeight * dots));
    }
    // The painting order puts the slab and margin beneath the pieces, and lines and texts on top
    // of them.
    PaintPieces(painter, programDirectory, page, dots);
    painter.setBrush(Qt::NoBrush);
    for (const ProofLine& line : page.lines) {
        // A flat cap makes each line stop exactly at its end points.
        painter.setPen(QPen(Qt::black, line.width * dots, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(line.x1 * dots, line.y1 * dots), QPointF(line.x2 * dots, line.y2 * dots));
    }
    for (const ProofText& text : page.texts) PaintText(painter, text, dots);
}

void WriteProof(const fs::path& programDirectory, const ProofPage& page, const fs::path& target) {
    if (EndsWithPng(target)) {
        const double dots = kPngDotsPerInch / 25.4;
        // Adding 0.5 rounds: 210 mm at 7.874 dots/mm is 1653.5, giving 1654 pixels.
        QImage image(static_cast<int>(page.width * dots + 0.5), static_cast<int>(page.height * dots + 0.5),
                     QImage::Format_RGB32);
        // Dots per millimetre × 1000 gives dots per metre, about 7874 at 200 dpi.
        image.setDotsPerMeterX(static_cast<int>(dots * 1000 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(dots * 1000 + 0.5));
        image.fill(Qt::white);
        {
            // The painter is ended when this scope closes, before the image is saved.
            QPainter painter(&image);
            PaintProof(painter, programDirectory, page, dots);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoding to memory first means a failure leaves the target untouched.
        if (!image.save(&buffer, "PNG")) throw IoError(OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(target)}));
        WriteFileAtomically(target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        return;
    }
    // The page is made in memory and written whole or not at all, as the
    // PNG: a full disk is told as such and leaves the old file as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDotsPerInch);
        writer.setCreator("Vorna Brisko");
        // The page is always A4; it is landscape only when the proof is wider than it is tall.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        // If begin fails, painted stays false and the error is thrown below.
        if (painter.begin(&writer)) {
            try {
                PaintProof(painter, programDirectory, page, kPdfDotsPerInch / 25.4);
            } catch (...) {
                // The painter is ended before rethrowing, so the writer is not destroyed while it
                // is still being painted on.
                painter.end();
                throw;
            }
            painted = painter.end();
        }
    }
    // The bytes are checked only after the writer's scope has closed.
    if (!painted || bytes.isEmpty())
        throw IoError(OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(target)}));
    WriteFileAtomically(target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

std::string TodayForProof(const TGestMessaggi& messages) {
    const QDate today = QDate::currentDate();
    return FormatDate(messages, today.year(), today.month(), today.day());
}

}  // namespace vorna
