// The report engine on its own: reading templates, laying bands out over
// pages, resolving memo texts, painting.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "files.h"
#include "fixture.h"
#include "picturefile.h"
#include "reportengine.h"
#include "reporttemplate.h"

namespace vorna::report {
namespace {

// A data set of `rows` rows with the fields "name" and "count".
class Rows : public DataSet {
public:
    // Holds only the row count; every value is computed from the row index, so any number of rows
    // needs no storage.
    explicit Rows(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    // Matches both field names without regard to case, so the template's [name] and [COUNT] both
    // resolve; every other name gives -1.
    int FieldIndex(const QString& name) const override {
        if (name.compare("name", Qt::CaseInsensitive) == 0) return 0;
        if (name.compare("count", Qt::CaseInsensitive) == 0) return 1;
        return -1;
    }
    QString Value(int row, int field) const override {
        // Field 0 numbers rows from 1 and any other field gives ten times the 0-based row: row 24
        // yields "Row 25" and "240", the last data band the layout test expects.
        return field == 0 ? QString("Row %1").arg(row + 1) : QString::number(row * 10);
    }

private:
    int rows_;
};

// A page 100 mm high with 10 mm margins: 80 mm inside; a 20 mm page header
// and a 10 mm page footer leave 50 mm, ten data bands of 5 mm.
QByteArray TestXml(const QString& dataBand = "<band kind=\"data\" height=\"5\"><memo name=\"mName\" left=\"0\" "
                                              "top=\"0\" width=\"40\" height=\"5\">[name]: [COUNT] [Line#]</memo></band>",
                    const QString& footer = "<band kind=\"footer\" height=\"10\"/>") {
    // The two arguments fill %1 and %2 in order, so a test can swap the data band or the report
    // footer band while the page, page header and page footer stay fixed; 150 mm wide and 100 mm
    // high, the page is landscape.
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="1" name="Test">
  <page width="150" height="100" left="10" top="10" right="10" bottom="10" frame="0.4">
    <band kind="pageheader" height="20">
      <memo name="Title" left="0" top="0" width="100" height="8" size="16" bold="1" valign="bottom">Title</memo>
      <shape name="Shape1" left="0" top="0" width="130" height="18" line="0.4"/>
      <picture name="logo" left="100" top="1" width="20" height="10"></picture>
    </band>
    %1
    %2
    <band kind="pagefooter" height="10">
      <line left="0" top="0" width="130" height="0"/>
      <memo name="Pages" left="90" top="1" width="40" height="5" halign="right">[Page#] / [TotalPages#] [Unknown] [ Date ]</memo>
    </band>
  </page>
</report>)")
        .arg(dataBand, footer)
        .toUtf8();
}

// Prepare takes the template through a shared pointer to const; "test.fr3" is the name every parse
// fault message must start with.
std::shared_ptr<const Template> Parsed(const QByteArray& xml) {
    return std::make_shared<const report::Template>(ParseTemplate(xml, "test.fr3"));
}

// Collects, in placement order, the resolved text of each object on one page whose name matches
// exactly, case included, unlike Template::Find.
std::vector<QString> Texts(const PreparedReport& r, int page, const QString& object) {
    std::vector<QString> t;
    for (const PlacedObject& p : r.pages[static_cast<size_t>(page)].objects)
        if (p.object->name == object) t.push_back(p.text);
    return t;
}

TEST(ReportTemplate, ReadsBandsObjectsAndTheirAttributes) {
    const Template t = ParseTemplate(TestXml(), "test.fr3");
    EXPECT_EQ(t.name, "Test");
    EXPECT_DOUBLE_EQ(t.pageWidth, 150);
    EXPECT_DOUBLE_EQ(t.frameWidth, 0.4);
    ASSERT_EQ(t.bands.size(), 4u);
    EXPECT_EQ(t.bands[0].kind, Band::Kind::PageHeader);
    EXPECT_EQ(t.bands[3].kind, Band::Kind::PageFooter);
    // Find ignores case: "title" finds the memo named Title, and "PAGES", "shape1" and "Logo"
    // below work the same way.
    const Object* title = t.Find("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->kind, Object::Kind::Memo);
    // The memo gives no family, so Arial is what the parser supplies when none is set.
    EXPECT_EQ(title->font.family, "Arial");
    EXPECT_DOUBLE_EQ(title->font.pixels, 16);
    // Sizes are read as pixels; 16 pixels come out as 12 points, three quarters of the pixel size.
    EXPECT_DOUBLE_EQ(title->font.Points(), 12);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(title->valign, VAlign::Bottom);
    EXPECT_EQ(t.Find("PAGES")->halign, HAlign::Right);
    EXPECT_EQ(t.Find("shape1")->kind, Object::Kind::Shape);
    EXPECT_EQ(t.Find("Logo")->kind, Object::Kind::Picture);
    EXPECT_EQ(t.Find("nothing"), nullptr);
}

TEST(ReportTemplate, SetsTextsAndPicturesByNameWithoutRegardToCase) {
    Template t = ParseTemplate(TestXml(), "test.fr3");
    EXPECT_TRUE(t.SetText("TITLE", "Stock"));
    EXPECT_EQ(t.Find("Title")->text, "Stock");
    // SetText returns false both for an object that exists but is not a memo and for a name not
    // found.
    EXPECT_FALSE(t.SetText("Logo", "x"));  // not a memo
    EXPECT_FALSE(t.SetText("Missing", "x"));
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    auto picture = Picture::FromData(png);
    ASSERT_NE(picture, nullptr);
    // The natural size is the image's size in pixels, 4 x 2.
    EXPECT_EQ(picture->NaturalSize(), QSizeF(4, 2));
    EXPECT_TRUE(t.SetPicture("LOGO", picture));
    // The template holds the very picture passed in, so the shared pointers compare equal.
    EXPECT_EQ(t.Find("logo")->picture, picture);
    EXPECT_EQ(Picture::FromData("not a picture"), nullptr);
}

TEST(ReportTemplate, FaultsNameTheFileAndTheLine) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"<html/>", "not a report template"},
        {"<report format=\"2\"><page/></report>", "format 2"},
        {"<report format=\"1\">\n<page>\n<band kind=\"side\"/></page></report>", "line 3"},
        {"<report format=\"1\"><page><band kind=\"data\"><memo left=\"x\"/></band></page></report>", "not a number"},
        {"<report format=\"1\"><page><band kind=\"data\"><table/></band></page></report>", "<table> is not known"},
        {"<report format=\"1\"><page><band kind=\"data\"/><band kind=\"data\"/></page></report>", "one band"},
        {"<report format=\"1\"><page><band kind=\"data\"><memo>", "test.fr3"},
        {"<report format=\"1\"></report>", "no <page>"},
    };
    for (const auto& [xml, message] : cases) {
        try {
            ParseTemplate(xml, "test.fr3");
            // Reached only if parsing did not throw; the failure shows the XML that was accepted.
            ADD_FAILURE() << xml.toStdString();
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            // rfind from position 0 tests a prefix: every message must start with the file name.
            EXPECT_EQ(std::string(e.what()).rfind("test.fr3", 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(LoadTemplate("/nonexistent/Magazzino.fr3"), ReportError);
}

// A picture file whose header claims 20000 x 20000 pixels (1.6 GB decoded)
// in 20 bytes.
const QByteArray kHugePicture = "P6\n20000 20000\n255\n";

// A file of `bytes` zeros that takes no room on the disk.
void Sparse(const std::filesystem::path& file, uintmax_t bytes) {
    // The file is created empty first because resize_file needs an existing file, then extended
    // with zeros to the given size.
    test::WriteFile(file, "");
    std::filesystem::resize_file(file, bytes);
}

TEST(ReportLimits, ATemplateOrAPictureBeyondItsLimitsIsRefusedAtOnceNamingItAndTheLimit) {
    test::TempDir t;
    const std::filesystem::path file = t / "Magazzino.fr3";
    const QString name = QString::fromStdString(file.string());
    std::string memos;
    // The loop runs limit + 1 times, so the template holds one memo more than allowed.
    for (int i = 0; i <= kTemplateObjectLimit; ++i) memos += "<memo/>";
    // For each case make puts the oversized file in place and read tries to load it; the error
    // text must contain both the named file or object and the limit in words.
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> read;
        const char* named;
        const char* limit;
    } cases[] = {
        {"a template larger than a template can be", [&] { Sparse(file, kTemplateFileLimit + 1); },
         [&] { LoadTemplate(name); }, "Magazzino.fr3", "4 MB"},
        {"a template of too many objects",
         [&] {
             // Every memo sits in one data band, so only the object count exceeds its limit.
             test::WriteFile(file, "<report format=\"1\"><page><band kind=\"data\">" + memos + "</band></page></report>");
         },
         [&] { LoadTemplate(name); }, "Magazzino.fr3", "10000"},
        {"a picture of the template beyond the pixels of a picture",
         [&] {
             // The picture's bytes go into the template as Base64 text; its 20-byte header is what
             // declares the oversized pixel count.
             test::WriteFile(file, "<report format=\"1\"><page><band kind=\"data\"><picture name=\"logo\">" +
                                       kHugePicture.toBase64().toStdString() + "</picture></band></page></report>");
         },
         [&] { LoadTemplate(name); }, "Magazzino.fr3: logo", "20000 x 20000"},
        {"a logo file larger than a picture can be", [&] { Sparse(t / "logo.png", PictureLimits::kFileBytes + 1); },
         [&] {
             // FromFile reports by returning null and filling refusal; throwing that as a
             // ReportError lets the same loop check the message.
             Utf8Text refusal;
             if (!Picture::FromFile(QString::fromStdString((t / "logo.png").string()), &refusal))
                 throw ReportError(refusal);
         },
         "logo.png", "16 MB"},
        {"a logo beyond the pixels of a picture",
         [&] { test::WriteFile(t / "logo.png", kHugePicture.toStdString()); },
         [&] {
             Utf8Text refusal;
             if (!Picture::FromFile(QString::fromStdString((t / "logo.png").string()), &refusal))
                 throw ReportError(refusal);
         },
         "logo.png", "16 million"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // Stays the checked text when read does not throw, so both checks fail and show that
        // nothing was refused.
        std::string said = "(not refused)";
        try {
            c.read();
        } catch (const ReportError& e) {
            said = e.what();
        }
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_NE(said.find(c.limit), std::string::npos) << said;
    }
    // A picture of the largest size allowed is read.
    QImage largest(4096, 4096, QImage::Format_Mono);
    largest.fill(0);
    ASSERT_TRUE(largest.save(QString::fromStdString((t / "logo.png").string())));
    Utf8Text refusal;
    EXPECT_NE(Picture::FromFile(QString::fromStdString((t / "logo.png").string()), &refusal), nullptr);
    // A picture that is accepted leaves refusal empty.
    EXPECT_TRUE(refusal.empty());
}

// The report's PDF is written as every file of the program: through a link
// to where it leads, whole or not at all.
TEST(ReportPdf, IsWrittenThroughALinkWholeOrNotAtAll) {
    test::TempDir t;
    std::filesystem::create_directories(t / "shared");
    test::WriteFile(t / "shared/Magazzino.pdf", "last month's");
    // The link is relative, so it leads to shared/Magazzino.pdf inside the temporary directory.
    std::filesystem::create_symlink("shared/Magazzino.pdf", t / "Magazzino.pdf");
    const QString pdf = QString::fromStdString((t / "Magazzino.pdf").string());
    Rows rows(25);
    // 25 rows give the three-page report of the layout tests.
    const PreparedReport report = Prepare(Parsed(TestXml()), &rows, QDateTime(QDate(2026, 12, 13), QTime(9, 0)));

    {
        // Inside this scope writing fails once the given number of bytes is exceeded, as the
        // DiskFull fault caught below shows; the test stops if Ok is false.
        test::DiskFullAfter full(2000);
        ASSERT_TRUE(full.Ok());
        try {
            WritePdf(report, pdf);
            ADD_FAILURE() << "written on a full disk";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Fault(), IoFault::DiskFull) << e.what();
            EXPECT_NE(std::string(e.what()).find("Magazzino.pdf"), std::string::npos) << e.what();
        }
    }
    // After the failure the link's target keeps its old contents and the shared folder has no
    // other entry, so no partial or temporary file is left beside it.
    EXPECT_EQ(test::ReadFile(t / "shared/Magazzino.pdf"), "last month's");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t / "shared"), std::filesystem::directory_iterator()), 1);

    WritePdf(report, pdf);
    // A successful write replaces the target's contents and leaves the link itself a link.
    EXPECT_TRUE(std::filesystem::is_symlink(t / "Magazzino.pdf"));
    const std::string written = test::ReadFile(t / "shared/Magazzino.pdf");
    EXPECT_EQ(written.rfind("%PDF", 0), 0u);
    // The PDF trailer must lie within the last 16 bytes, so the file is not cut short.
    EXPECT_NE(written.find("%%EOF", written.size() - 16), std::string::npos);
    // Only the link and the shared folder remain in the temporary directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Path()), std::filesystem::directory_iterator()), 2);
}

TEST(ReportLayout, FillsPagesWithDataBandsBetweenHeaderAndFooter) {
    const auto t = Parsed(TestXml());
    Rows rows(25);  // 10 + 10 + 5, then the 10 mm footer band fits on page 3
    const PreparedReport r = Prepare(t, &rows, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    ASSERT_EQ(r.PageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(Texts(r, p, "Title"), std::vector<QString>{"Title"});
        const auto pages = Texts(r, p, "Pages");
        ASSERT_EQ(pages.size(), 1u);
        // The page number and total page count are filled in, the unknown field name stays as
        // written, and the date field follows.
        EXPECT_TRUE(pages[0].startsWith(QString("%1 / 3 [Unknown] ").arg(p + 1))) << pages[0].toStdString();
        // The date field shows the year of the time passed to Prepare.
        EXPECT_TRUE(pages[0].contains("2024")) << pages[0].toStdString();
    }
    EXPECT_EQ(Texts(r, 0, "mName").size(), 10u);
    EXPECT_EQ(Texts(r, 2, "mName").size(), 5u);
    // [name], [COUNT] and [Line#] of the first row give "Row 1", 0 and the 1-based line number 1;
    // line numbers keep counting across pages, up to 25 on page 3.
    EXPECT_EQ(Texts(r, 0, "mName")[0], "Row 1: 0 1");
    EXPECT_EQ(Texts(r, 2, "mName")[4], "Row 25: 240 25");

    // Positions: header at the top margin, data bands after it, page footer at the bottom.
    for (const PlacedObject& p : r.pages[0].objects) {
        if (p.object->name == "Title") {
            // Title sits at the left and top margins, 10 mm each.
            EXPECT_EQ(p.origin, QPointF(10, 10));
        }
        if (p.object->name == "Pages") {
            // The page footer band starts at 100 - 10 bottom margin - 10 band height = 80 mm; the
            // origin is the band's corner, since the memo's own left 90 and top 1 are not added to
            // it.
            EXPECT_EQ(p.origin, QPointF(10, 80));
        }
    }
    // Landscape because the page is 150 mm wide and 100 mm high.
    EXPECT_EQ(r.PageLayout().orientation(), QPageLayout::Landscape);
}

TEST(ReportLayout, AFooterBandThatDoesNotFitGoesToANewPage) {
    const auto t = Parsed(TestXml());
    Rows rows(10);  // the first page is full
    // 10 rows fill the 50 mm, so the 10 mm footer band starts page 2.
    EXPECT_EQ(Prepare(t, &rows).PageCount(), 2);
    Rows nine(9);  // 45 mm of data and a 10 mm footer do not fit in 50 mm
    EXPECT_EQ(Prepare(t, &nine).PageCount(), 2);
    Rows eight(8);
    // 8 rows take 40 mm, and 40 + 10 = 50 mm fits exactly.
    EXPECT_EQ(Prepare(t, &eight).PageCount(), 1);
    // With no data set at all one page is still prepared.
    EXPECT_EQ(Prepare(t, nullptr).PageCount(), 1);
}

TEST(ReportPainting, DrawsFramesTextsAndThePageFrame) {
    const auto t = Parsed(TestXml("<band kind=\"data\" height=\"5\"><memo name=\"m\" left=\"0\" top=\"0\" "
                                   "width=\"40\" height=\"5\" frame=\"all\" framewidth=\"0.5\">[name]</memo></band>"));
    Rows rows(2);
    const PreparedReport r = Prepare(t, &rows);
    // 10000 dots a metre is 10 a millimetre, so 1500 x 1000 pixels cover the 150 x 100 mm page.
    QImage page(1500, 1000, QImage::Format_RGB32);  // 254 dpi: 10 pixels a mm
    page.setDotsPerMeterX(10000);
    page.setDotsPerMeterY(10000);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // The painter ends with its scope before the pixels are read.
        PaintPage(r, 0, painter);
    }
    // Converts millimetres to pixels by multiplying by 10 and counts a pixel as ink if its gray is
    // below 128.
    auto dark = [&](double xmm, double ymm) { return qGray(page.pixel(int(xmm * 10), int(ymm * 10))) < 128; };
    EXPECT_TRUE(dark(10, 50));    // the page frame, left side
    EXPECT_TRUE(dark(140, 50));   // right side
    // The first data band starts at 30 mm: top margin 10 plus the 20 mm page header.
    EXPECT_TRUE(dark(10, 30));    // the first data band's frame at x 10 mm, y 30 .. 35 mm
    EXPECT_TRUE(dark(30, 30));    // its top
    // The memo is 40 mm wide from x 10, so its right frame lies at 50 mm and 60 mm is blank.
    EXPECT_TRUE(dark(50, 32.5));  // its right side
    EXPECT_FALSE(dark(60, 32.5));
    int text = 0;  // some ink inside the cell: its text
    // Scans 10.5 to 49.5 mm by 30.5 to 34.5 mm, inside the frame lines, so only the text can be
    // dark there.
    for (int x = 105; x < 495; ++x)
        for (int y = 305; y < 345; ++y) text += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(text, 20);
}

}  // namespace
}  // namespace vorna::report
