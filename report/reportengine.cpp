/*
 * Lays out a report template over a data set and paints it on any Qt device. Prepare works in
 * millimetres: it stacks the page header, one data band per row and the footer down each page, and
 * starts a new page before a band would reach the page footer. It then resolves each memo's
 * bracketed expressions into plain text. The prepared pages hold only placed objects and texts and
 * share the template, so PaintPage can draw any page, scaling millimetres by the device's
 * resolution. Print and WritePdf run PaintPage over a page range or over every page.
 */
#include "reportengine.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "files.h"
#include "messages.h"
#include "qttext.h"

namespace vorna::report {

namespace {

// The inner gap of a memo's text: 2 pixels across and 1 down, at 96 per inch.
constexpr double kGapX = 2 * 25.4 / 96;
constexpr double kGapY = 1 * 25.4 / 96;
// Tolerance for the page-break test, so a band that ends right at the limit, give or take rounding
// in the sums, is not pushed onto the next page.
constexpr double kEpsilon = 1e-6;

// ---------------------------------------------------------------------------
// Memo texts

struct Segment {
    // Literal carries text and Field an index into the data set; the other kinds are filled from
    // the page, row, date or time when the memo is resolved.
    enum class Kind { Literal, Field, Date, Time, Page, TotalPages, Line };
    Kind kind = Kind::Literal;
    QString literal;
    int field = -1;
};

// A memo's text split into parts once per template object, so each placement only has to join
// them.
struct CompiledMemo {
    std::vector<Segment> segments;
    bool constant = true;  // no expression: the text as it is
};

// Scans for [name] pairs. The built-in variables match in any case, then the data set's field
// names are tried. An unknown name, or a '[' with no later ']', stays in the literal text. For
// example, "Page [Page#] of [TotalPages#]" gives Literal, Page, Literal, TotalPages. With no data
// set, every field name stays as written.
CompiledMemo Compile(const QString& text, const DataSet* data) {
    CompiledMemo c;
    QString literal;
    // Neighbouring literal pieces are merged and pushed only before an expression or at the end,
    // so no empty literal is ever stored.
    auto flush = [&] {
        if (!literal.isEmpty()) c.segments.push_back({Segment::Kind::Literal, literal, -1});
        literal.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf('[', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(']', open + 1);
        if (open < 0 || close < 0) {
            literal += text.mid(i);
            break;
        }
        literal += text.mid(i, open - i);
        // The name is trimmed, so "[ Date ]" counts as Date.
        const QString name = text.mid(open + 1, close - open - 1).trimmed();
        Segment s;
        auto is = [&](const char* variable) { return name.compare(QLatin1String(variable), Qt::CaseInsensitive) == 0; };
        if (is("Date"))
            s.kind = Segment::Kind::Date;
        else if (is("Time"))
            s.kind = Segment::Kind::Time;
        else if (is("Page#"))
            s.kind = Segment::Kind::Page;
        else if (is("TotalPages#"))
            s.kind = Segment::Kind::TotalPages;
        else if (is("Line#"))
            s.kind = Segment::Kind::Line;
        else if (data && data->FieldIndex(name) >= 0) {
            s.kind = Segment::Kind::Field;
            s.field = data->FieldIndex(name);
        } else {
            literal += text.mid(open, close - open + 1);  // not an expression we know: kept as written
            i = close + 1;
            continue;
        }
        flush();
        c.segments.push_back(s);
        // Only a recognised expression makes the memo non-constant; a text made only of literals
        // and unknown brackets is drawn as written.
        c.constant = false;
        i = close + 1;
    }
    flush();
    return c;
}

// What a memo's expressions read while one band is placed. The row is -1 for bands without a row,
// and the date and time texts are fixed for the whole report.
struct Context {
    const DataSet* data = nullptr;
    int row = -1;
    int page = 0;   // from 1
    int total = 0;
    bool pageTop = false;  // the row is the first data row of its page
    QString date, time;
};

// The first data row of a page is read through ValueAtPageTop, so the data set can give that row a
// value different from Value.
QString FieldValue(const Context& ctx, int field) {
    return ctx.pageTop ? ctx.data->ValueAtPageTop(ctx.row, field) : ctx.data->Value(ctx.row, field);
}

// A constant memo returns its original text. A memo that is a single field gives that field's
// value, or an empty text outside a data row. Otherwise the segments are joined, leaving out
// fields and line numbers where there is no row. Line numbers count from 1, so row 0 shows 1.
QString Resolve(const CompiledMemo& memo, const QString& original, const Context& ctx) {
    if (memo.constant) return original;
    if (memo.segments.size() == 1 && memo.segments[0].kind == Segment::Kind::Field)
        return ctx.row >= 0 ? FieldValue(ctx, memo.segments[0].field) : QString();
    QString out;
    for (const Segment& s : memo.segments) {
        switch (s.kind) {
            case Segment::Kind::Literal: out += s.literal; break;
            case Segment::Kind::Field:
                if (ctx.row >= 0) out += FieldValue(ctx, s.field);
                break;
            case Segment::Kind::Date: out += ctx.date; break;
            case Segment::Kind::Time: out += ctx.time; break;
            case Segment::Kind::Page: out += QString::number(ctx.page); break;
            case Segment::Kind::TotalPages: out += QString::number(ctx.total); break;
            case Segment::Kind::Line:
                if (ctx.row >= 0) out += QString::number(ctx.row + 1);
                break;
        }
    }
    return out;
}

QString ShortDate(const QDate& date, const QLocale& locale) {
    // The short date of the language, with the year in full as the operator writes it.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year becomes four digits: dd/MM/yy turns into dd/MM/yyyy, and 2 January 2026
    // prints as 02/01/2026. A format that already has yyyy is left alone.
    if (!format.contains("yyyy")) format.replace("yy", "yyyy");
    return locale.toString(date, format);
}

// ---------------------------------------------------------------------------
// Pages

struct Placement {
    const Band* band = nullptr;
    double y = 0;  // mm from the sheet's top
    // -1 for bands that are not a data row.
    int row = -1;
};

}  // namespace

// Size comes from the template, or 210 by 297 mm when there is none. The size is always given in
// portrait with the orientation set apart, so a template 297 wide and 210 high becomes landscape.
// FuzzyMatch lets a size close to a standard one take that standard size.
QPageLayout PreparedReport::PageLayout() const {
    const double w = source ? source->pageWidth : 210, h = source ? source->pageHeight : 297;
    const auto orientation = w > h ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSizeF portrait(std::min(w, h), std::max(w, h));
    QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

PreparedReport Prepare(std::shared_ptr<const Template> tmpl, const DataSet* data, const QDateTime& now,
                       const QLocale& locale) {
    PreparedReport report;
    report.source = tmpl;
    const Template& t = *tmpl;
    const Band* header = t.FindBand(Band::Kind::PageHeader);
    const Band* body = t.FindBand(Band::Kind::Data);
    const Band* footer = t.FindBand(Band::Kind::Footer);
    const Band* pageFooter = t.FindBand(Band::Kind::PageFooter);

    // Where every band goes, page by page.
    const double top = t.marginTop;
    // Data and footer bands may reach down only to the top of the page footer: with a 10 mm bottom
    // margin and a 15 mm page footer on a 297 mm page, the limit is 272 mm.
    const double limit = t.pageHeight - t.marginBottom - (pageFooter ? pageFooter->height : 0);
    std::vector<std::vector<Placement>> pages;
    double y = 0;
    bool pageHasBody = false;
    // Every page starts at the top margin, with the page header placed first when there is one.
    auto newPage = [&] {
        pages.emplace_back();
        y = top;
        pageHasBody = false;
        if (header) {
            pages.back().push_back({header, y, -1});
            y += header->height;
        }
    };
    auto place = [&](const Band* band, int row) {
        // A new page starts only when the current one already holds a data or footer band, so a
        // band taller than the free space still lands where it is and cannot open pages without
        // end.
        if (pageHasBody && y + band->height > limit + kEpsilon) newPage();
        pages.back().push_back({band, y, row});
        y += band->height;
        pageHasBody = true;
    };
    newPage();
    // Without a data band or a data set, no rows are placed, but the header and footer still make
    // one page.
    const int rows = body && data ? data->RowCount() : 0;
    if (body)
        for (int row = 0; row < rows; ++row) place(body, row);
    if (footer) place(footer, -1);
    // The page footer is added after paging is done, at the same height on each page, just above
    // the bottom margin.
    if (pageFooter)
        for (auto& page : pages) page.push_back({pageFooter, t.pageHeight - t.marginBottom - pageFooter->height, -1});

    // The objects of every band with their texts.
    std::unordered_map<const Object*, CompiledMemo> memos;
    // Each memo is compiled once and found by its object's address, which holds steady because the
    // template is const and kept alive by tmpl.
    for (const Band& band : t.bands)
        for (const Object& o : band.objects)
            if (o.kind == Object::Kind::Memo) memos.emplace(&o, Compile(o.text, data));

    Context ctx;
    ctx.data = data;
    // The page total is known before any text is resolved, so [TotalPages#] is right on every
    // page.
    ctx.total = static_cast<int>(pages.size());
    ctx.date = ShortDate(now.date(), locale);
    ctx.time = locale.toString(now.time(), QLocale::ShortFormat);
    report.pages.resize(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        ctx.page = static_cast<int>(p) + 1;
        auto& out = report.pages[p].objects;
        size_t count = 0;
        for (const Placement& pl : pages[p]) count += pl.band->objects.size();
        out.reserve(count);
        bool firstRow = true;
        for (const Placement& pl : pages[p]) {
            ctx.row = pl.row;
            // Only the first data band of each page is marked as page top; header and footer bands
            // never are.
            ctx.pageTop = pl.band == body && firstRow;
            if (ctx.pageTop) firstRow = false;
            // Objects keep boxes relative to their band; the origin adds the left margin and the
            // band's top.
            const QPointF origin(t.marginLeft, pl.y);
            for (const Object& o : pl.band->objects) {
                PlacedObject placed{&o, origin, {}};
                // at() cannot miss, because every memo of every band was compiled above.
                if (o.kind == Object::Kind::Memo) placed.text = Resolve(memos.at(&o), o.text, ctx);
                out.push_back(std::move(placed));
            }
        }
    }
    return report;
}

// ---------------------------------------------------------------------------
// Painting

namespace {

// A memo's font, metrics and alignment, built at most once per object for each painted page.
struct MemoStyle {
    QFont font;
    QFontMetricsF metrics;
    int flags;
};

// Metrics are taken on the painting device so widths match its resolution. Text is always one
// line, aligned as the object says.
MemoStyle StyleOf(const Object& o, QPaintDevice* device) {
    QFont font(o.font.family);
    font.setPointSizeF(o.font.Points());
    font.setBold(o.font.bold);
    font.setItalic(o.font.italic);
    int flags = Qt::TextSingleLine;
    flags |= o.halign == HAlign::Left ? Qt::AlignLeft : o.halign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
    flags |= o.valign == VAlign::Top ? Qt::AlignTop : o.valign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
    return MemoStyle{font, QFontMetricsF(font, device), flags};
}

}  // namespace

// Draws one page; a page outside the prepared range draws nothing. Template millimetres are scaled
// by the device's logical resolution, so at 600 dpi 1 mm is about 23.6 units. The painter state is
// saved and restored, so the caller gets back its own pen, font and hints.
void PaintPage(const PreparedReport& report, int page, QPainter& painter) {
    if (page < 0 || page >= report.PageCount()) return;
    const Template& t = *report.source;
    QPaintDevice* device = painter.device();
    const double sx = device->logicalDpiX() / 25.4, sy = device->logicalDpiY() / 25.4;
    auto rect = [&](const QRectF& mm) { return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy); };
    auto pen = [&](double widthMM) {
        // Lines are never thinner than one device unit, so a 0.1 mm line at 96 dpi, about 0.38
        // units, still shows.
        QPen p(Qt::black, std::max(widthMM * sx, 1.0));
        p.setCapStyle(Qt::SquareCap);
        p.setJoinStyle(Qt::MiterJoin);
        return p;
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);

    // The page frame follows the margins.
    if (t.frameWidth > 0) {
        painter.setPen(pen(t.frameWidth));
        painter.drawRect(rect(QRectF(t.marginLeft, t.marginTop, t.pageWidth - t.marginLeft - t.marginRight,
                                     t.pageHeight - t.marginTop - t.marginBottom)));
    }

    std::unordered_map<const Object*, MemoStyle> styles;
    // current and currentPen remember what is set on the painter, to skip repeated setFont and
    // setPen calls; nullptr and -1 mean unknown and force the next set.
    const MemoStyle* current = nullptr;
    double currentPen = -1;
    for (const PlacedObject& placed : report.pages[static_cast<size_t>(page)].objects) {
        const Object& o = *placed.object;
        const QRectF box = rect(o.box.translated(placed.origin));
        switch (o.kind) {
            case Object::Kind::Memo: {
                if (o.frame) {
                    if (currentPen != o.frameWidth) {
                        painter.setPen(pen(o.frameWidth));
                        currentPen = o.frameWidth;
                    }
                    // A full frame is drawn as one rectangle, and a partial frame as one line for
                    // each chosen side.
                    if (o.frame == kFrameAll) {
                        painter.drawRect(box);
                    } else {
                        if (o.frame & kFrameLeft) painter.drawLine(box.topLeft(), box.bottomLeft());
                        if (o.frame & kFrameTop) painter.drawLine(box.topLeft(), box.topRight());
                        if (o.frame & kFrameRight) painter.drawLine(box.topRight(), box.bottomRight());
                        if (o.frame & kFrameBottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
                    }
                }
                // A memo with an empty text draws only its frame.
                if (placed.text.isEmpty()) break;
                auto found = styles.find(&o);
                if (found == styles.end()) found = styles.emplace(&o, StyleOf(o, device)).first;
                if (current != &found->second) {
                    current = &found->second;
                    painter.setFont(current->font);
                }
                // Text uses a plain black pen that replaces the frame pen, so the remembered width
                // is dropped.
                painter.setPen(Qt::black);
                currentPen = -1;
                const QRectF inner = box.adjusted(kGapX * sx, kGapY * sy, -kGapX * sx, -kGapY * sy);
                // A text wider than its box is cut at the box, as a memo is.
                const bool fits = current->metrics.horizontalAdvance(placed.text) <= inner.width() + 0.5;
                if (!fits) {
                    // Clipping happens between save and restore. Restore returns the painter to
                    // its state at save, so the remembered font and pen are forgotten and set
                    // again on next use.
                    painter.save();
                    painter.setClipRect(box, Qt::IntersectClip);
                }
                // Qt's own clipping is off; only the clip above cuts an overflowing text, and it
                // cuts at the box rather than at the inner gap.
                painter.drawText(inner, current->flags | Qt::TextDontClip, placed.text);
                if (!fits) {
                    painter.restore();
                    current = nullptr;
                    currentPen = -1;
                }
                break;
            }
            case Object::Kind::Picture: {
                if (!o.picture) break;
                QRectF target = box;
                const QSizeF natural = o.picture->NaturalSize();
                // Without stretch, the picture keeps its natural size read as 96-dpi pixels, so 96
                // pixels become 25.4 mm on the device. With stretch and keepAspect it is fitted
                // inside the box; otherwise it fills the box.
                if (!o.stretch && natural.isValid()) {
                    target.setSize(QSizeF(natural.width() * sx * 25.4 / 96, natural.height() * sy * 25.4 / 96));
                } else if (o.keepAspect && natural.isValid() && !natural.isEmpty()) {
                    target.setSize(natural.scaled(box.size(), Qt::KeepAspectRatio));
                }
                // With center set, the picture's middle moves to the box's middle; otherwise it
                // stays at the box's top-left.
                if (o.center) target.moveCenter(box.center());
                o.picture->Draw(painter, target);
                break;
            }
            case Object::Kind::Shape:
                painter.setPen(pen(o.lineWidth));
                // Shapes and lines set their pen without the cache, so the cached width is marked
                // unknown.
                currentPen = -1;
                painter.drawRect(box);
                break;
            case Object::Kind::Line:
                painter.setPen(pen(o.lineWidth));
                currentPen = -1;
                // A line runs from the box's top-left to its bottom-right, so a box of zero height
                // gives a horizontal line.
                painter.drawLine(box.topLeft(), box.bottomRight());
                break;
        }
    }
    painter.restore();
}

// Prints the chosen range, cut to the report: with 5 pages and a range of 3 to 9, pages 3 to 5
// print, and a toPage of 0 means to the end. Full-page mode puts the origin at the paper's corner,
// so template margins are measured from the sheet's edge.
void Print(const PreparedReport& report, QPrinter& printer) {
    printer.setFullPage(true);
    int from = 1, to = report.PageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    // An empty range prints nothing and opens no job.
    if (from > to) return;
    QPainter painter;
    // The error names the output file when printing to a file, and the printer otherwise.
    if (!painter.begin(&printer))
        throw ReportError(OperatorText("StampaInizioKO", "Unable to start printing on %1",
                                       {printer.outputFileName().isEmpty() ? ToUtf8(printer.printerName())
                                                                           : DisplayName(ToPath(printer.outputFileName()))}));
    for (int p = from; p <= to; ++p) {
        // newPage comes only between pages, never before the first.
        if (p > from) printer.newPage();
        PaintPage(report, p - 1, painter);
    }
    painter.end();
}

void WritePdf(const PreparedReport& report, const QString& file) {
    // The document is made in memory and written as every file of the
    // program is: whole or not at all, through a link to where it leads, and
    // a full disk told as such.
    const std::filesystem::path target = ToPath(file);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(report.PageLayout());
        writer.setResolution(600);
        writer.setCreator("Vorna Brisko");
        if (report.source) writer.setTitle(report.source->name);
        QPainter painter;
        if (painter.begin(&writer)) {
            for (int p = 0; p < report.PageCount(); ++p) {
                if (p > 0) writer.newPage();
                PaintPage(report, p, painter);
            }
            // painted takes the result of end(), so a failure while finishing the PDF also counts
            // as a failure.
            painted = painter.end();
        }
    }
    // A failed start or end, or an empty result, raises IoError before anything touches the
    // target.
    if (!painted || bytes.isEmpty())
        throw IoError(OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(target)}));
    WriteFileAtomically(target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace vorna::report
