/*
 * Reads report templates from XML into Template, Band and Object values, and wraps embedded or
 * loaded pictures as SVG or raster images. A Reader walks the XML with a QXmlStreamReader in fixed
 * order: the report element, exactly one page, its bands, then each band's objects. Any unknown
 * element, bad attribute value or XML error throws ReportError naming the source and the current
 * line. Embedded pictures are base64 text handed to Picture::FromData. After loading, Find,
 * SetText and SetPicture let callers fill memos and pictures by name.
 */
#include "reporttemplate.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "files.h"
#include "picturefile.h"
#include "qttext.h"

namespace vorna::report {

// ---------------------------------------------------------------------------
// Pictures

Picture::~Picture() = default;

std::shared_ptr<const Picture> Picture::FromData(const QByteArray& data, const Utf8Text& name,
                                                 Utf8Text* refusal) {
    // The constructor is private, so std::make_shared cannot reach it and the object is built with
    // new inside this member.
    std::shared_ptr<Picture> p(new Picture);
    // Only the first 512 bytes are sniffed, trimmed so leading whitespace does not hide "<?xml";
    // contains("<svg") also catches an svg tag after a doctype or comment within that span.
    const QByteArray head = data.left(512).trimmed();
    if (head.startsWith("<?xml") || head.startsWith("<svg") || head.contains("<svg")) {
        p->svg_ = std::make_unique<QSvgRenderer>(data);
        if (p->svg_->isValid()) return p;
        // Data that looked like SVG but did not render still gets a chance as a raster image, so
        // any refusal then comes from DecodePicture.
        p->svg_.reset();
    }
    PictureRead read = DecodePicture(data, name);
    if (refusal) *refusal = read.refusal;
    if (read.image.isNull()) return nullptr;
    p->image_ = std::move(read.image);
    return p;
}

std::shared_ptr<const Picture> Picture::FromFile(const QString& file, Utf8Text* refusal) {
    const std::filesystem::path path = ToPath(file);
    std::error_code ec;
    // When file_size fails it returns the maximum uintmax_t, which always exceeds the limit, so
    // !ec keeps a failed size query from being reported as too large; ReadWholeFile below still
    // enforces the same limit.
    if (IsRegularFile(path) && std::filesystem::file_size(path, ec) > static_cast<uintmax_t>(PictureLimits::kFileBytes) &&
        !ec) {
        if (refusal) *refusal = TooLargeText(path, PictureLimits::kFileBytes);
        return nullptr;
    }
    std::string content;
    if (!ReadWholeFile(path, content, nullptr, PictureLimits::kFileBytes)) return nullptr;
    return FromData(QByteArray::fromStdString(content), DisplayName(path), refusal);
}

QSizeF Picture::NaturalSize() const {
    if (svg_) {
        const QRectF box = svg_->viewBoxF();
        // An SVG without a usable viewBox falls back to the renderer's default size.
        return box.isEmpty() ? QSizeF(svg_->defaultSize()) : box.size();
    }
    return QSizeF(image_.size());
}

void Picture::Draw(QPainter& painter, const QRectF& target) const {
    if (svg_)
        svg_->render(&painter, target);
    else
        painter.drawImage(target, image_);
}

// ---------------------------------------------------------------------------
// The template

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

Object* Template::Find(const QString& name) {
    for (Band& band : bands)
        for (Object& o : band.objects)
            if (SameName(o.name, name)) return &o;
    return nullptr;
}

// Find only reads, so the const overload shares the search by casting away const without writing
// to the template.
const Object* Template::Find(const QString& name) const { return const_cast<Template*>(this)->Find(name); }

// Returns the first band of that kind; ReadBand refuses a second one, so a parsed template holds
// at most one.
const Band* Template::FindBand(Band::Kind kind) const {
    for (const Band& band : bands)
        if (band.kind == kind) return &band;
    return nullptr;
}

// Names match without regard to case and the first match across all bands wins, so if that first
// object is a picture this returns false even when a later memo has the same name.
bool Template::SetText(const QString& name, const QString& text) {
    Object* o = Find(name);
    if (!o || o->kind != Object::Kind::Memo) return false;
    o->text = text;
    return true;
}

bool Template::SetPicture(const QString& name, std::shared_ptr<const Picture> picture) {
    Object* o = Find(name);
    if (!o || o->kind != Object::Kind::Picture) return false;
    o->picture = std::move(picture);
    return true;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

class Reader {
public:
    Reader(const QByteArray& xml, const QString& source) : xml_(xml), source_(source) {}

    // The root must be a report element; a missing format attribute counts as format 1.
    Template Read() {
        Template t;
        if (!NextStart() || xml_.name() != u"report") Fail("the file is not a report template (no <report> element)");
        const QString format = Attr("format", "1");
        if (format != "1") Fail("format " + format + " is not known (this program reads format 1)");
        t.name = Attr("name", "");
        bool page = false;
        // Children of report other than page are not skipped but refused, so a misspelt element
        // stops the whole read.
        while (NextStartWithin()) {
            if (xml_.name() == u"page") {
                if (page) Fail("a template has one <page>");
                page = true;
                ReadPage(t);
            } else {
                Unknown();
            }
        }
        if (!page) Fail("the template has no <page>");
        return t;
    }

private:
    void ReadPage(Template& t) {
        // Missing page attributes default to a 297 by 210 mm sheet with 10 mm margins; only width
        // and height are checked for being positive.
        t.pageWidth = Number("width", 297);
        t.pageHeight = Number("height", 210);
        t.marginLeft = Number("left", 10);
        t.marginTop = Number("top", 10);
        t.marginRight = Number("right", 10);
        t.marginBottom = Number("bottom", 10);
        t.frameWidth = Number("frame", 0);
        if (t.pageWidth <= 0 || t.pageHeight <= 0) Fail("the page needs a width and a height");
        while (NextStartWithin()) {
            if (xml_.name() == u"band")
                t.bands.push_back(ReadBand(t));
            else
                Unknown();
        }
    }

    Band ReadBand(const Template& t) {
        Band band;
        const QString kind = Attr("kind", "");
        if (kind == "pageheader")
            band.kind = Band::Kind::PageHeader;
        else if (kind == "data")
            band.kind = Band::Kind::Data;
        else if (kind == "footer")
            band.kind = Band::Kind::Footer;
        else if (kind == "pagefooter")
            band.kind = Band::Kind::PageFooter;
        else
            Fail("a band's kind is pageheader, data, footer or pagefooter, not \"" + kind + "\"");
        // The duplicate check runs against the bands already pushed into t, which is why ReadPage
        // passes the template in.
        if (t.FindBand(band.kind)) Fail("a template has one band of the kind \"" + kind + "\"");
        band.name = Attr("name", "");
        band.height = Number("height", 0);
        if (band.height < 0) Fail("a band's height cannot be negative");
        while (NextStartWithin()) {
            const auto name = xml_.name();
            // The count spans the whole template and includes every child element, even an unknown
            // one that then fails, so the 10001st element throws the limit error.
            if (++objects_ > kTemplateObjectLimit)
                throw ReportError(TooManyText(ToPath(source_), Utf8Text::Number(objects_), kTemplateObjectLimit));
            if (name == u"memo")
                band.objects.push_back(ReadMemo());
            else if (name == u"picture")
                band.objects.push_back(ReadPicture());
            else if (name == u"shape" || name == u"line")
                band.objects.push_back(ReadShape(name == u"line"));
            else
                Unknown();
        }
        return band;
    }

    void ReadBox(Object& o) {
        o.name = Attr("name", "");
        o.box = QRectF(Number("left", 0), Number("top", 0), Number("width", 0), Number("height", 0));
    }

    Object ReadMemo() {
        Object o;
        o.kind = Object::Kind::Memo;
        ReadBox(o);
        o.font.family = Attr("font", "Arial");
        o.font.pixels = Number("size", 13);
        o.font.bold = Flag("bold", false);
        o.font.italic = Flag("italic", false);
        const QString h = Attr("halign", "left");
        if (h == "left")
            o.halign = HAlign::Left;
        else if (h == "center")
            o.halign = HAlign::Center;
        else if (h == "right")
            o.halign = HAlign::Right;
        else
            Fail("halign is left, center or right, not \"" + h + "\"");
        const QString v = Attr("valign", "top");
        if (v == "top")
            o.valign = VAlign::Top;
        else if (v == "center")
            o.valign = VAlign::Center;
        else if (v == "bottom")
            o.valign = VAlign::Bottom;
        else
            Fail("valign is top, center or bottom, not \"" + v + "\"");
        o.frame = Frame(Attr("frame", ""));
        o.frameWidth = Number("framewidth", 0.26);
        // The memo's text must be plain character data; a child element sets a reader error that
        // Check turns into ReportError.
        o.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        Check();
        return o;
    }

    Object ReadPicture() {
        Object o;
        o.kind = Object::Kind::Picture;
        ReadBox(o);
        o.stretch = Flag("stretch", true);
        o.keepAspect = Flag("keepaspect", true);
        o.center = Flag("center", true);
        // Base64 is plain ASCII, so toLatin1 loses nothing, and fromBase64 without the abort
        // option skips characters outside the alphabet such as line breaks.
        const QByteArray data = QByteArray::fromBase64(
            xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toLatin1(), QByteArray::Base64Encoding);
        Check();
        // An empty picture element leaves picture null, to be filled later through SetPicture.
        if (!data.isEmpty()) {
            Utf8Text refusal;
            o.picture = Picture::FromData(data, ToUtf8(source_ + ": " + o.name), &refusal);
            // A refusal, such as a size limit, is reported in its own words first; only data that
            // simply is not a picture gets the generic message with the line.
            if (!refusal.empty()) throw ReportError(refusal);
            if (!o.picture) Fail("the picture \"" + o.name + "\" holds no picture that can be read");
        }
        return o;
    }

    Object ReadShape(bool line) {
        Object o;
        o.kind = line ? Object::Kind::Line : Object::Kind::Shape;
        ReadBox(o);
        o.lineWidth = Number("line", 0.26);
        // Shapes and lines carry no content, so whatever the element holds is skipped up to its
        // end tag.
        Skip();
        return o;
    }

    int Frame(const QString& text) {
        // For example "left, top" gives 1|2 = 3, "all" gives 15, and empty parts are skipped so
        // "left,," gives 1; any other word fails quoting the whole text.
        if (text.isEmpty() || text == "none") return 0;
        if (text == "all") return kFrameAll;
        int sides = 0;
        for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
            const QString s = part.trimmed();
            if (s == "left")
                sides |= kFrameLeft;
            else if (s == "top")
                sides |= kFrameTop;
            else if (s == "right")
                sides |= kFrameRight;
            else if (s == "bottom")
                sides |= kFrameBottom;
            else
                Fail("frame is all, none or a list of left, top, right and bottom, not \"" + text + "\"");
        }
        return sides;
    }

    QString Attr(const char* name, const QString& fallback) {
        const auto attrs = xml_.attributes();
        return attrs.hasAttribute(QLatin1String(name)) ? attrs.value(QLatin1String(name)).toString() : fallback;
    }

    double Number(const char* name, double fallback) {
        const QString text = Attr(name, QString());
        // Attr falls back to a null QString, which tells a missing attribute apart from one that
        // is present.
        if (text.isNull()) return fallback;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);  // always with a point
        if (!ok) Fail(QString("%1=\"%2\" is not a number").arg(name, text));
        return v;
    }

    bool Flag(const char* name, bool fallback) {
        const QString text = Attr(name, QString());
        if (text.isNull()) return fallback;
        if (text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
        // Fail never returns, so no return statement is needed after it.
        Fail(QString("%1=\"%2\" is not 1, 0, true or false").arg(name, text));
    }

    // The next start element anywhere; false at the end of the document.
    bool NextStart() {
        // Tokens before the root, such as the XML declaration, comments or a doctype, are read
        // past until the first start element.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) return true;
        }
        Check();
        return false;
    }

    // The next child element of the current one; false at its end.
    bool NextStartWithin() {
        // Returns false on reaching the end tag of the current element, which ends each child
        // loop; Check then turns a malformed document into ReportError instead of a silent stop.
        const bool more = xml_.readNextStartElement();
        Check();
        return more;
    }

    void Skip() {
        xml_.skipCurrentElement();
        Check();
    }

    void Unknown() { Fail("<" + xml_.name().toString() + "> is not known here"); }

    void Check() {
        if (xml_.hasError()) Fail(xml_.errorString());
    }

    [[noreturn]] void Fail(const QString& what) {
        // Messages read "source, line N: what", using the reader's current line, which for
        // attribute errors is the line of the element being read.
        throw ReportError(QString("%1, line %2: %3").arg(source_).arg(xml_.lineNumber()).arg(what).toStdString());
    }

    QXmlStreamReader xml_;
    QString source_;
    int objects_ = 0;
};

}  // namespace

// A fresh Reader per call keeps the object count for the limit per template.
Template ParseTemplate(const QByteArray& xml, const QString& sourceName) { return Reader(xml, sourceName).Read(); }

Template LoadTemplate(const QString& file) {
    std::string content;
    Utf8Text error;
    // ReadWholeFile enforces kTemplateFileLimit, and its error text becomes the ReportError
    // message; the file name is then used as the source in parse errors.
    if (!ReadWholeFile(ToPath(file), content, &error, kTemplateFileLimit)) throw ReportError(error);
    return ParseTemplate(QByteArray::fromStdString(content), file);
}

}  // namespace vorna::report
