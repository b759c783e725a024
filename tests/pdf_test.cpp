// The placing template as a PDF: true sizes, pages and marks, failures.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "commands.h"
#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "layoutfile.h"
#include "outline.h"
#include "pdfjob.h"
#include "render.h"
#include "slablimits.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ProgramDir;
using test::TempDir;

// A page rendered to grey pixels by pdftoppm.
struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    bool Dark(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 128; }
};

constexpr int kDpi = 600;
double Mm(int pixels) { return pixels * 25.4 / kDpi; }
int Px(double mm) { return static_cast<int>(mm * kDpi / 25.4); }

std::vector<Page> Render(const fs::path& pdf, const TempDir& dir) {
    const fs::path prefix = dir / "page";
    const std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -gray '" + pdf.string() + "' '" +
                                prefix.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().extension() == ".pgm") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Page> pages;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string magic;
        int maxValue;
        Page page;
        in >> magic >> page.width >> page.height >> maxValue;
        in.get();
        page.pixels.resize(static_cast<size_t>(page.width) * page.height);
        in.read(reinterpret_cast<char*>(page.pixels.data()), static_cast<std::streamsize>(page.pixels.size()));
        pages.push_back(std::move(page));
        fs::remove(f);
    }
    return pages;
}

// The box of the dark pixels of a page region, in pixels.
struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

Box DarkBox(const Page& page, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = std::max(0, y0); y < std::min(page.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(page.width, x1); ++x)
            if (page.Dark(x, y)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class PdfTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Outline square;
        OutlineEntity e;
        e.polyline.vertices = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
        square.entities = {e};
        fs::create_directories(p.Path() / "S/5");
        WriteOutlineFile(p.Path() / "S/5/65.STA", square);
        dm.SetBLat(10);
        dm.SetBSup(5);
    }
    void Add(double x, double y) { dm.lstStampa.push_back({"S\\5\\65.STA", x, y, 100, 100, 1}); }

    ProgramDir p;
    TdmVorna dm{p.Path()};
    TempDir out;
};

TEST_F(PdfTemplateTest, AHundredMillimetreOutlineMeasuresAHundredMillimetres) {
    Add(50, 60);
    PrintPdfTemplate(dm, out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(Mm(pages[0].width), 210, 0.1);
    EXPECT_NEAR(Mm(pages[0].height), 297, 0.1);
    // Away from the mark in the top-left corner; the lines are 0.2 mm wide.
    const Box b = DarkBox(pages[0], Px(30), Px(30), pages[0].width, pages[0].height);
    ASSERT_FALSE(b.Empty());
    EXPECT_NEAR(Mm(b.right - b.left + 1) - 0.2, 100, 0.1);
    EXPECT_NEAR(Mm(b.bottom - b.top + 1) - 0.2, 100, 0.1);
    EXPECT_NEAR(Mm(b.left) + 0.1, 50, 0.1);
    EXPECT_NEAR(Mm(b.top) + 0.1, 60, 0.1);
}

TEST_F(PdfTemplateTest, TheCalibrationFactorsStretchTheAxes) {
    dm.SetFattScalaX(1.02);
    dm.SetFattScalaY(0.98);
    Add(50, 60);
    PrintPdfTemplate(dm, out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    ASSERT_EQ(pages.size(), 1u);
    const Box b = DarkBox(pages[0], Px(30), Px(30), pages[0].width, pages[0].height);
    EXPECT_NEAR(Mm(b.right - b.left + 1) - 0.2, 102, 0.1);
    EXPECT_NEAR(Mm(b.bottom - b.top + 1) - 0.2, 98, 0.1);
}

TEST_F(PdfTemplateTest, ASlabLargerThanThePaperIsTiledWithAMarkStartingEachBand) {
    // Two rows of three squares: 330 mm wide and 320 mm tall on A4.
    for (double y : {5.0, 220.0})
        for (double x : {10.0, 120.0, 230.0}) Add(x, y);
    PrintPdfTemplate(dm, out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    // Each band: the page with the first two squares and the one to the right.
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The mark's circle passes through (5, 2.5) mm: only on a band's first page.
        const Box mark = DarkBox(pages[i], Px(4.5), Px(2), Px(5.5), Px(3));
        EXPECT_EQ(!mark.Empty(), i % 2 == 0) << "page " << i + 1;
    }
    // The second band's squares start 5 mm below the top of their page.
    const Box second = DarkBox(pages[2], Px(20), Px(4), pages[2].width, Px(6));
    EXPECT_FALSE(second.Empty());
}

TEST_F(PdfTemplateTest, FailuresLeaveNoFileBehind) {
    Add(50, 60);
    EXPECT_THROW(PrintPdfTemplate(dm, out / "missing-dir/t.pdf", Paper::A4, {}), IoError);

    dm.lstStampa.push_back({"S\\5\\66.STA", 10, 200, 50, 50, 1});  // no such outline
    try {
        PrintPdfTemplate(dm, out / "t.pdf", Paper::A4, {});
        FAIL() << "the print must fail";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("66.STA"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

int PageCount(const fs::path& pdf) {
    const std::string command = "pdfinfo '" + pdf.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    int pages = -1;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    ::pclose(pipe);
    return pages;
}

std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PdfTemplateTest, APrintJobToAFileIsWrittenInFullOrNotAtAll) {
    // The printer as the print dialog leaves it when the operator prints to
    // a file, over last week's template.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const fs::path pdf = out / "lastra.pdf";
    const QString chosen = QString::fromStdString(pdf.string());
    printer.setOutputFileName(chosen);
    test::WriteFile(pdf, "last week's template");
    auto compose = [&](bool withMissingOutline) {
        dm.lstStampa.clear();
        for (double y : {5.0, 220.0})
            for (double x : {10.0, 120.0, 230.0}) Add(x, y);
        // Its outline is missing: the job fails after two sheets are drawn.
        if (withMissingOutline) dm.lstStampa.push_back({"S\\5\\66.STA", 10, 330, 50, 50, 1});
    };

    compose(true);
    {
        QtPrintJob job(printer);
        EXPECT_THROW(RenderPrintList(dm, job), IoError);
    }
    EXPECT_TRUE(test::ReadFile(pdf) == "last week's template") << "the old template was replaced";
    EXPECT_EQ(Files(out.Path()), std::vector<std::string>{"lastra.pdf"});
    EXPECT_EQ(printer.outputFileName(), chosen);  // the next print goes to the file chosen

    compose(false);
    {
        QtPrintJob job(printer);
        RenderPrintList(dm, job);
    }
    EXPECT_EQ(PageCount(pdf), 4);
    EXPECT_EQ(Files(out.Path()), std::vector<std::string>{"lastra.pdf"});

    // Two jobs to one file at once: each writes a file of its own and puts
    // it in place whole; the one that finishes last stays.
    fs::remove(pdf);
    QPrinter other(QPrinter::HighResolution);
    other.setOutputFormat(QPrinter::PdfFormat);
    other.setOutputFileName(chosen);
    {
        QtPrintJob first(printer);
        first.BeginDocument();
        compose(false);
        {
            QtPrintJob second(other);
            RenderPrintList(dm, second);
        }
        EXPECT_EQ(PageCount(pdf), 4);
        first.NewPage();
        first.EndDocument();
    }
    EXPECT_EQ(PageCount(pdf), 2);
    EXPECT_EQ(Files(out.Path()), std::vector<std::string>{"lastra.pdf"});
}

TEST(ComposeCommand, PrintsASampleLayoutOnA4AndOnFewerA3Sheets) {
    TempDir out;
    const cli::PdfPrinter printer = [](TdmVorna& dm, const fs::path& pdf, bool a3, bool map,
                                       const std::function<void(const std::string&)>& warn) {
        PrintPdfTemplate(dm, pdf, a3 ? Paper::A3 : Paper::A4, warn, 600, map);
    };
    const std::string layout = (fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP").string();
    std::map<std::string, int> pages;
    for (const char* paper : {"A4", "a3"}) {
        std::ostringstream o, e;
        const fs::path pdf = out / (std::string(paper) + ".pdf");
        EXPECT_EQ(cli::Run({"compose", layout, "--pdf", pdf.string(), "--paper", paper}, VORNA_DEMO_PROGRAM_DIR, o, e,
                           printer),
                  0)
            << e.str();
        EXPECT_EQ(e.str(), "");
        pages[paper] = PageCount(pdf);
    }
    EXPECT_GT(pages["A4"], 1);  // an 800 x 600 mm slab
    EXPECT_GT(pages["a3"], 0);
    EXPECT_LT(pages["a3"], pages["A4"]);
}

TEST(ComposeCommand, APrintOfTooManySheetsIsRefusedBeforeAnyFileIsWritten) {
    TempDir out;
    const cli::PdfPrinter printer = [](TdmVorna& dm, const fs::path& pdf, bool a3, bool map,
                                       const std::function<void(const std::string&)>& warn) {
        PrintPdfTemplate(dm, pdf, a3 ? Paper::A3 : Paper::A4, warn, 600, map);
    };
    // Within every limit, but its characters 100 m apart: kilometres of paper.
    Layout layout;
    std::string error;
    ASSERT_TRUE(ReadLayoutFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP", layout, error)) << error;
    layout.lines[0].text = "MARIO ROSSI MARIO ROSSI MARIO ROSSI";
    layout.lines[0].spacing = kMaxLengthMM;
    WriteLayoutFile(out / "Lungo.LAP", layout);
    std::ostringstream o, e;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cli::Run({"compose", (out / "Lungo.LAP").string(), "--pdf", (out / "t.pdf").string(), "--dxf",
                        (out / "t.dxf").string()},
                       VORNA_DEMO_PROGRAM_DIR, o, e, printer),
              1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    TdmVorna demo(VORNA_DEMO_PROGRAM_DIR);
    EXPECT_EQ(e.str(), "vorna-cli: " + Cp1252ToUtf8(demo.Lookup("FogliKO")) + "\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(out.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vorna

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
