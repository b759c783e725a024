// The report engine on its own: reading templates, laying bands out over
// pages, resolving memo texts, painting.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "reportengine.h"
#include "reporttemplate.h"

namespace vorna::report {
namespace {

// A data set of `rows` rows with the fields "name" and "count".
class Rows : public DataSet {
public:
    explicit Rows(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    int FieldIndex(const QString& name) const override {
        if (name.compare("name", Qt::CaseInsensitive) == 0) return 0;
        if (name.compare("count", Qt::CaseInsensitive) == 0) return 1;
        return -1;
    }
    QString Value(int row, int field) const override {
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

std::shared_ptr<const Template> Parsed(const QByteArray& xml) {
    return std::make_shared<const report::Template>(ParseTemplate(xml, "test.fr3"));
}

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
    const Object* title = t.Find("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->kind, Object::Kind::Memo);
    EXPECT_EQ(title->font.family, "Arial");
    EXPECT_DOUBLE_EQ(title->font.pixels, 16);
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
    EXPECT_EQ(picture->NaturalSize(), QSizeF(4, 2));
    EXPECT_TRUE(t.SetPicture("LOGO", picture));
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
            ADD_FAILURE() << xml.toStdString();
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("test.fr3", 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(LoadTemplate("/nonexistent/Magazzino.fr3"), ReportError);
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
        EXPECT_TRUE(pages[0].startsWith(QString("%1 / 3 [Unknown] ").arg(p + 1))) << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains("2024")) << pages[0].toStdString();
    }
    EXPECT_EQ(Texts(r, 0, "mName").size(), 10u);
    EXPECT_EQ(Texts(r, 2, "mName").size(), 5u);
    EXPECT_EQ(Texts(r, 0, "mName")[0], "Row 1: 0 1");
    EXPECT_EQ(Texts(r, 2, "mName")[4], "Row 25: 240 25");

    // Positions: header at the top margin, data bands after it, page footer at the bottom.
    for (const PlacedObject& p : r.pages[0].objects) {
        if (p.object->name == "Title") {
            EXPECT_EQ(p.origin, QPointF(10, 10));
        }
        if (p.object->name == "Pages") {
            EXPECT_EQ(p.origin, QPointF(10, 80));
        }
    }
    EXPECT_EQ(r.PageLayout().orientation(), QPageLayout::Landscape);
}

TEST(ReportLayout, AFooterBandThatDoesNotFitGoesToANewPage) {
    const auto t = Parsed(TestXml());
    Rows rows(10);  // the first page is full
    EXPECT_EQ(Prepare(t, &rows).PageCount(), 2);
    Rows nine(9);  // 45 mm of data and a 10 mm footer do not fit in 50 mm
    EXPECT_EQ(Prepare(t, &nine).PageCount(), 2);
    Rows eight(8);
    EXPECT_EQ(Prepare(t, &eight).PageCount(), 1);
    EXPECT_EQ(Prepare(t, nullptr).PageCount(), 1);
}

TEST(ReportPainting, DrawsFramesTextsAndThePageFrame) {
    const auto t = Parsed(TestXml("<band kind=\"data\" height=\"5\"><memo name=\"m\" left=\"0\" top=\"0\" "
                                   "width=\"40\" height=\"5\" frame=\"all\" framewidth=\"0.5\">[name]</memo></band>"));
    Rows rows(2);
    const PreparedReport r = Prepare(t, &rows);
    QImage page(1500, 1000, QImage::Format_RGB32);  // 254 dpi: 10 pixels a mm
    page.setDotsPerMeterX(10000);
    page.setDotsPerMeterY(10000);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PaintPage(r, 0, painter);
    }
    auto dark = [&](double xmm, double ymm) { return qGray(page.pixel(int(xmm * 10), int(ymm * 10))) < 128; };
    EXPECT_TRUE(dark(10, 50));    // the page frame, left side
    EXPECT_TRUE(dark(140, 50));   // right side
    EXPECT_TRUE(dark(10, 30));    // the first data band's frame at x 10 mm, y 30 .. 35 mm
    EXPECT_TRUE(dark(30, 30));    // its top
    EXPECT_TRUE(dark(50, 32.5));  // its right side
    EXPECT_FALSE(dark(60, 32.5));
    int text = 0;  // some ink inside the cell: its text
    for (int x = 105; x < 495; ++x)
        for (int y = 305; y < 345; ++y) text += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(text, 20);
}

}  // namespace
}  // namespace vorna::report
