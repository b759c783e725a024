// The placing template as a PDF: true sizes, pages and marks, failures.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "commands.h"
#include "compose.h"
#include "datamodule.h"
#include "demo_language.h"
#include "files.h"
#include "fixture.h"
#include "layoutfile.h"
#include "outline.h"
#include "pdf_pages.h"
#include "pdfjob.h"
#include "proof.h"
#include "proofdrawing.h"
#include "render.h"
#include "slablimits.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Box;
using test::DarkBox;
using test::Mm;
using test::Page;
using test::ProgramDir;
using test::Px;
using test::Render;
using test::TempDir;

// Each test gets a program directory holding one outline, a closed 100 mm square at S/5/65.STA,
// and a TdmVorna over it whose slab has iBLat 10 and iBSup 5. Add puts that square on the print
// list at a slab position, and the template is printed into out.
class PdfTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Outline square;
        OutlineEntity e;
        e.polyline.vertices = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
        square.entities = {e};
        // The directory must exist before WriteOutlineFile runs; print-list entries name the file
        // with backslashes, as S\5\65.STA.
        fs::create_directories(p.Path() / "S/5");
        WriteOutlineFile(p.Path() / "S/5/65.STA", square);
        dm.Slab().iBLat = 10;
        dm.Slab().iBSup = 5;
    }
    // A width and height of 100 match the square written in SetUp.
    void Add(double x, double y) { dm.Print().lstStampa.push_back({"S\\5\\65.STA", x, y, 100, 100, 1}); }
    TemplateInput Input() const { return dm.Template(); }

    // p is declared before dm because dm is built from p.Path(), and members are initialised in
    // declaration order.
    ProgramDir p;
    TdmVorna dm{p.Path()};
    // The output directory: several tests check that it holds no file other than the expected one.
    TempDir out;
};

TEST_F(PdfTemplateTest, AHundredMillimetreOutlineMeasuresAHundredMillimetres) {
    Add(50, 60);
    PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    ASSERT_EQ(pages.size(), 1u);
    // The rendered page must be A4; at 600 dpi, 210 mm is about 4961 pixels.
    EXPECT_NEAR(Mm(pages[0].width), 210, 0.1);
    EXPECT_NEAR(Mm(pages[0].height), 297, 0.1);
    // Away from the mark in the top-left corner and the ruler along the
    // bottom edge; the lines are 0.2 mm wide.
    const Box b = DarkBox(pages[0], Px(30), Px(30), pages[0].width, Px(280));
    ASSERT_FALSE(b.Empty());
    EXPECT_NEAR(Mm(b.right - b.left + 1) - 0.2, 100, 0.1);
    EXPECT_NEAR(Mm(b.bottom - b.top + 1) - 0.2, 100, 0.1);
    EXPECT_NEAR(Mm(b.left) + 0.1, 50, 0.1);
    EXPECT_NEAR(Mm(b.top) + 0.1, 60, 0.1);
}

TEST_F(PdfTemplateTest, TheCalibrationFactorsStretchTheAxes) {
    dm.Scale().x = 1.02;
    dm.Scale().y = 0.98;
    Add(50, 60);
    PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    ASSERT_EQ(pages.size(), 1u);
    // Factors of 1.02 on x and 0.98 on y make the 100 mm square 102 by 98 mm; the region ends at
    // 275 mm to stay clear of the ruler.
    const Box b = DarkBox(pages[0], Px(30), Px(30), pages[0].width, Px(275));
    EXPECT_NEAR(Mm(b.right - b.left + 1) - 0.2, 102, 0.1);
    EXPECT_NEAR(Mm(b.bottom - b.top + 1) - 0.2, 98, 0.1);
}

TEST_F(PdfTemplateTest, ASlabLargerThanThePaperIsTiledWithAMarkOnEverySheet) {
    // Two rows of three squares: 330 mm wide and 320 mm tall on A4.
    for (double y : {5.0, 220.0})
        for (double x : {10.0, 120.0, 230.0}) Add(x, y);
    // A4 is 210 × 297 mm, too small for 10 to 330 mm across or 5 to 320 mm down, so two bands of
    // two sheets are needed.
    PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    // Each band: the page with the first two squares and the one to the right.
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The mark's circle passes through (5, 2.5) mm.
        const Box mark = DarkBox(pages[i], Px(4.5), Px(2), Px(5.5), Px(3));
        EXPECT_FALSE(mark.Empty()) << "page " << i + 1;
    }
    // The second band's squares start 5 mm below the top of their page.
    const Box second = DarkBox(pages[2], Px(20), Px(4), pages[2].width, Px(6));
    EXPECT_FALSE(second.Empty());
}

TEST_F(PdfTemplateTest, FailuresLeaveNoFileBehind) {
    Add(50, 60);
    // A target directory that does not exist makes the print throw IoError.
    EXPECT_THROW(
        PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), out / "missing-dir/t.pdf", Paper::A4, {}),
        IoError);

    // The error must name the outline file that could not be read.
    dm.Print().lstStampa.push_back({"S\\5\\66.STA", 10, 200, 50, 50, 1});  // no such outline
    try {
        PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), out / "t.pdf", Paper::A4, {});
        FAIL() << "the print must fail";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("66.STA"), std::string::npos) << e.what();
    }
    // After both failures nothing is left in out: no partial PDF and no temporary file.
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

// The names are sorted so that comparisons do not depend on the order the directory lists them in.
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
    // Content that the failed job must leave untouched.
    test::WriteFile(pdf, "last week's template");
    const TemplateInput input = dm.Template();
    // compose rebuilds the print list from empty: six squares that take four sheets, plus, when
    // asked, a seventh entry whose outline does not exist.
    auto compose = [&](bool withMissingOutline) {
        dm.Print().lstStampa.clear();
        for (double y : {5.0, 220.0})
            for (double x : {10.0, 120.0, 230.0}) Add(x, y);
        // Its outline is missing: the job fails after two sheets are drawn.
        if (withMissingOutline) dm.Print().lstStampa.push_back({"S\\5\\66.STA", 10, 330, 50, 50, 1});
    };

    compose(true);
    {
        // The job lives in its own block, so it is destroyed before the file is examined.
        QtPrintJob job(printer);
        EXPECT_THROW(RenderPrintList(dm.Messaggi, input, dm.ProgramDirectory(), job), IoError);
    }
    EXPECT_TRUE(test::ReadFile(pdf) == "last week's template") << "the old template was replaced";
    EXPECT_EQ(Files(out.Path()), std::vector<std::string>{"lastra.pdf"});
    EXPECT_EQ(printer.outputFileName(), chosen);  // the next print goes to the file chosen

    compose(false);
    {
        QtPrintJob job(printer);
        RenderPrintList(dm.Messaggi, input, dm.ProgramDirectory(), job);
    }
    // The good job replaces the old file with all four sheets and leaves no other file behind.
    EXPECT_EQ(test::PdfPageCount(pdf), 4);
    EXPECT_EQ(Files(out.Path()), std::vector<std::string>{"lastra.pdf"});

    // Two jobs to one file at once: each writes a file of its own and puts
    // it in place whole; the one that finishes last stays.
    fs::remove(pdf);
    QPrinter other(QPrinter::HighResolution);
    other.setOutputFormat(QPrinter::PdfFormat);
    other.setOutputFileName(chosen);
    {
        // first opens its document and stays open while second runs to completion; the four-page
        // count seen at that point shows second's file is already in place. first then ends with
        // two pages, one from BeginDocument and one from NewPage, and its file replaces second's.
        QtPrintJob first(printer);
        first.BeginDocument();
        compose(false);
        {
            QtPrintJob second(other);
            RenderPrintList(dm.Messaggi, input, dm.ProgramDirectory(), second);
        }
        EXPECT_EQ(test::PdfPageCount(pdf), 4);
        first.NewPage();
        first.EndDocument();
    }
    EXPECT_EQ(test::PdfPageCount(pdf), 2);
    EXPECT_EQ(Files(out.Path()), std::vector<std::string>{"lastra.pdf"});
}

// Prints a composed slab as vorna-cli-draw does.
const cli::PdfPrinter kPrinter = [](const TGestMessaggi& messages, const ComposedSlab& slab, const PrinterScale& scale,
                                    const fs::path& programDirectory, const fs::path& pdf, bool a3, bool map,
                                    const SheetChoice& choice, const std::function<void(const Utf8Text&)>& warn) {
    // a3 picks A3 paper and anything else picks A4; map and the sheet choice are passed through
    // unchanged.
    PrintPdfTemplate(messages, slab, scale, programDirectory, pdf, a3 ? Paper::A3 : Paper::A4, warn, 600, map, choice);
};

TEST(ComposeCommand, PrintsASampleLayoutOnA4AndOnFewerA3Sheets) {
    TempDir out;
    const std::string layout = (fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP").string();
    std::map<std::string, int> pages;
    // The paper is named both as "A4" and as "a3". Each run must exit 0 with nothing on the error
    // stream, and the larger A3 sheets must need fewer pages.
    for (const char* paper : {"A4", "a3"}) {
        std::ostringstream o, e;
        const fs::path pdf = out / (std::string(paper) + ".pdf");
        EXPECT_EQ(cli::Run({"compose", layout, "--pdf", pdf.string(), "--paper", paper}, VORNA_DEMO_PROGRAM_DIR, o, e,
                           kPrinter),
                  0)
            << e.str();
        EXPECT_EQ(e.str(), "");
        pages[paper] = test::PdfPageCount(pdf);
    }
    EXPECT_GT(pages["A4"], 1);  // an 800 x 600 mm slab
    EXPECT_GT(pages["a3"], 0);
    EXPECT_LT(pages["a3"], pages["A4"]);
}

TEST(ComposeCommand, AnAbsurdlyLongRowPrintsOnlyTheSheetsOfItsPiecesAndAMissingSheetWritesNothing) {
    TempDir out;
    // Within every limit, but its characters 100 m apart: kilometres of
    // paper, of which only a sheet or two per character is printed.
    Layout layout;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP", layout, error)) << error;
    layout.lines = {layout.lines[0]};
    layout.lines[0].text = "MARIO ROSSI";
    layout.lines[0].spacing = kMaxLengthMM;
    WriteLayoutFile(out / "Lungo.LAP", layout);
    std::ostringstream o, e;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(cli::Run({"compose", (out / "Lungo.LAP").string(), "--pdf", (out / "t.pdf").string()},
                       VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter),
              0)
        << e.str();
    // The twenty-second bound expects planning not to lay out the empty sheets between letters one
    // by one.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    const int pages = test::PdfPageCount(out / "t.pdf");
    EXPECT_GE(pages, 10);  // ten letters, each on its sheet or two
    EXPECT_LE(pages, 20);

    // A sheet the template does not have: nothing is written.
    fs::remove(out / "t.pdf");
    EXPECT_EQ(cli::Run({"compose", (out / "Lungo.LAP").string(), "--pdf", (out / "t.pdf").string(), "--sheets",
                        "2," + std::to_string(pages + 1)},
                       VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter),
              1);
    EXPECT_NE(e.str().find(std::to_string(pages + 1)), std::string::npos) << e.str();
    EXPECT_FALSE(fs::exists(out / "t.pdf"));
}

// Returns the last line of pdfinfo's output that starts with "Page size:", newline included, or an
// empty string when pdfinfo cannot be run or prints no such line.
std::string PageSize(const fs::path& pdf) {
    const std::string command = "pdfinfo '" + pdf.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[512];
    std::string size;
    while (pipe && std::fgets(line, sizeof line, pipe))
        if (std::string(line).rfind("Page size:", 0) == 0) size = line;
    if (pipe) ::pclose(pipe);
    return size;
}

// Writes the proof as the command-line tool does, with no changes.
const cli::ProofWriter kProof = [](const fs::path& programDirectory, const ProofPage& page, const fs::path& file) {
    WriteProof(programDirectory, page, file);
};

TEST_F(PdfTemplateTest, TheProofDrawsTheSlabAndAKnownPieceAtTheStatedScale) {
    // A 1000 x 600 mm slab with one 100 mm square piece at (300, 200).
    dm.Slab().iLarghezza = 1000, dm.Slab().iAltezza = 600, dm.Slab().iBLat = 20, dm.Slab().iBSup = 20, dm.Slab().iBInf = 20;
    const ProofPage page =
        LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), {{"", "S\\5\\65.STA", 300, 200, 100, 100}}, "05/03/2026");
    // At scale 5 the 100 mm piece is 20 mm on the page.
    ASSERT_EQ(page.scale, 5);
    WriteProof(dm.ProgramDirectory(), page, out / "bozza.pdf");
    EXPECT_EQ(test::PdfPageCount(out / "bozza.pdf"), 1);
    // 842 × 595 points is A4 laid landscape.
    EXPECT_NE(PageSize(out / "bozza.pdf").find("842 x 595 pts (A4)"), std::string::npos) << PageSize(out / "bozza.pdf");
    const auto pages = Render(out / "bozza.pdf", out);
    ASSERT_EQ(pages.size(), 1u);
    // The filled square, 20 mm on the page, where the page puts slab (300, 200).
    const Box b = DarkBox(pages[0], Px(page.X(250)), Px(page.Y(150)), Px(page.X(450)), Px(page.Y(350)));
    ASSERT_FALSE(b.Empty());
    EXPECT_NEAR(Mm(b.right - b.left + 1), 20 + 0.1, 0.15);
    EXPECT_NEAR(Mm(b.bottom - b.top + 1), 20 + 0.1, 0.15);
    EXPECT_NEAR(Mm(b.left), page.X(300) - 0.05, 0.15);
    EXPECT_NEAR(Mm(b.top), page.Y(200) - 0.05, 0.15);
    // Filled: its middle is dark.
    EXPECT_TRUE(pages[0].Dark(Px(page.X(350)), Px(page.Y(250))));

    // A picture to send by mail, written as a PNG.
    WriteProof(dm.ProgramDirectory(), page, out / "bozza.png");
    // Bytes 1 to 3 of any PNG file spell PNG.
    EXPECT_EQ(test::ReadFile(out / "bozza.png").substr(1, 3), "PNG");
}

// Where the drawing puts the ink of a proof's texts: inside the boxes the
// layout gives them, on the coarse picture sent by mail and at the PDF's
// resolution; and on the written PDF nothing outside the boxes of the texts,
// the lines and the slab with its pieces. With the layout's boxes apart,
// nothing is printed over anything else.
TEST(ProofDrawing, EveryTextIsDrawnInsideItsBoxAndThePdfHoldsNothingElse) {
    for (const char* language : {"VORNA.ITA", "VORNA.DEU"}) {
        test::DemoInLanguage demo(language);
        for (const char* sample : {"Esposito.LAP", "Famiglia Ricci.LAP"}) {
            SCOPED_TRACE(std::string(language) + " " + sample);
            TempDir out;
            std::optional<ProofPage> proof;
            // The proof the command-line tool composes, with every detail
            // the family's page can carry.
            const cli::ProofWriter write = [&](const fs::path& programDirectory, const ProofPage& page,
                                               const fs::path& file) {
                const TdmVorna dm(programDirectory);
                Layout layout;
                Utf8Text error;
                ASSERT_TRUE(ReadLayoutFile(demo / sample, layout, error));
                proof = LayoutProof(dm.Messaggi, dm.Config(), layout, page.pieces, "28/12/2026",
                                    {"Famiglia Esposito \xC0\xC9\xD6", "2026/0118", "7F3A-19C2", true, "27/12/2026"});
                WriteProof(programDirectory, *proof, file);
            };
            std::ostringstream o, e;
            ASSERT_EQ(cli::Run({"compose", "--dir", demo.Path().string(), (demo / sample).string(), "--proof",
                                (out / "bozza.pdf").string()},
                               demo.Path(), o, e, kPrinter, write),
                      0)
                << e.str();
            ASSERT_TRUE(proof);
            const TdmVorna dm(demo.Path());
            for (const ProofText& text : proof->texts) {
                const ProofBox box = TextBox(text);
                // Each text is painted on its own at a coarse and at a fine resolution, since its
                // ink can land differently at each.
                for (int dpi : {200, 1200}) {
                    // The text alone, painted into a picture of its box and a border.
                    const double dots = dpi / 25.4;
                    const int border = 20;
                    QImage image(static_cast<int>((box.right - box.left) * dots) + 2 * border,
                                 static_cast<int>((box.bottom - box.top) * dots) + 2 * border, QImage::Format_Grayscale8);
                    // Dots per metre is dots per millimetre times 1000; at 200 dpi, 7.874 × 1000
                    // rounds to 7874.
                    image.setDotsPerMeterX(static_cast<int>(dots * 1000 + 0.5));
                    image.setDotsPerMeterY(static_cast<int>(dots * 1000 + 0.5));
                    image.fill(Qt::white);
                    ProofPage alone = *proof;
                    alone.texts = {text};
                    alone.lines.clear(), alone.pieces.clear();
                    // Only this text is kept. Lines and pieces are cleared, and slabLeft, slabTop
                    // and marginWidth are set so that the slab is not expected in the picture.
                    alone.slabLeft = alone.slabTop = -1000, alone.marginWidth = 0;
                    {
                        QPainter painter(&image);
                        // Moves the box's top-left corner to (border, border) in pixels, so ink
                        // inside the box lands inside the border.
                        painter.translate(border - box.left * dots, border - box.top * dots);
                        PaintProof(painter, dm.ProgramDirectory(), alone, dots);
                    }
                    int inked = 0, outside = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x) {
                            // A lightness above 230 counts as paper, which lets faint antialiasing
                            // through.
                            if (image.pixelColor(x, y).lightness() > 230) continue;
                            ++inked;
                            // There is one pixel of slack on each side: x below border − 1 or
                            // beyond width − border counts as outside.
                            if (x < border - 1 || y < border - 1 || x > image.width() - border ||
                                y > image.height() - border)
                                ++outside;
                        }
                    EXPECT_GT(inked, 0) << text.text;
                    EXPECT_EQ(outside, 0) << "\"" << text.text << "\" at " << dpi << " dpi";
                }
            }

            // The PDF as printed: every dark dot belongs to something laid out.
            ProofBox drawn = proof->Drawn();
            drawn.left -= 0.4, drawn.top -= 0.4, drawn.right += 0.4, drawn.bottom += 0.4;  // the slab's edge
            std::vector<ProofBox> laidOut = {drawn};
            for (const ProofText& t : proof->texts) laidOut.push_back(TextBox(t));
            for (const ProofLine& l : proof->lines) laidOut.push_back(LineBox(l));
            // The written PDF is rendered at 150 dpi, about 0.169 mm per pixel.
            const auto pages = Render(out / "bozza.pdf", out, 150);
            ASSERT_EQ(pages.size(), 1u);
            const double mm = 25.4 / 150;
            int stray = 0;
            for (int y = 0; y < pages[0].height; ++y)
                for (int x = 0; x < pages[0].width; ++x) {
                    if (pages[0].pixels[static_cast<size_t>(y) * pages[0].width + x] > 230) continue;
                    // Each dark pixel stands for a box reaching from one pixel before it to two
                    // after it, so antialiased edges beside a laid-out box still meet that box.
                    const ProofBox dot{(x - 1) * mm, (y - 1) * mm, (x + 2) * mm, (y + 2) * mm};
                    if (std::none_of(laidOut.begin(), laidOut.end(), [&](const ProofBox& b) { return dot.Meets(b); })) {
                        // Only the first four stray pixels are reported, but the count covers all
                        // of them.
                        if (++stray < 5) ADD_FAILURE() << "a dark dot at " << x * mm << ", " << y * mm << " mm";
                    }
                }
            EXPECT_EQ(stray, 0);
            // The three details passed to LayoutProof above must appear as text in the PDF.
            const std::string text = test::PdfText(out / "bozza.pdf");
            for (const char* expected : {"7F3A-19C2", "2026/0118", "27/12/2026"})
                EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        }
    }
}

// A disk that holds only `bytes` more for this process: writes past it fail
// as on a full disk (EFBIG, told as a full disk), without ending the test.
class FullDisk {
public:
    // Only the soft limit is lowered; the hard limit stays as in before_, so the destructor can
    // raise the soft limit again. SIGXFSZ is ignored before the limit falls, so a write past it
    // fails with EFBIG instead of ending the process.
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first and the old handler second, so no write meets the low limit while
    // the signal's default action is back.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit before_{};
    void (*oldSignal_)(int) = nullptr;
};

TEST_F(PdfTemplateTest, OnAFullDiskTheProofAndTheTemplateFailAsSuchAndKeepTheOldFile) {
    dm.Slab().iLarghezza = 1000, dm.Slab().iAltezza = 600, dm.Slab().iBLat = 20, dm.Slab().iBSup = 20, dm.Slab().iBInf = 20;
    const ProofPage page =
        LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), {{"", "S\\5\\65.STA", 300, 200, 100, 100}}, "05/03/2026");
    // Each of three outputs, the proof as PDF, the proof as PNG and the template, is written over
    // an existing good file with only 2048 bytes allowed.
    for (const char* name : {"bozza.pdf", "bozza.png", "sagoma.pdf"}) {
        SCOPED_TRACE(name);
        const fs::path file = out / name;
        test::WriteFile(file, "the good one");
        dm.Print().lstStampa.clear();
        Add(50, 60);
        try {
            // Declared inside the try, so its destructor restores the limit while the exception
            // unwinds, before the handler and the checks after it run.
            FullDisk full(2048);
            if (std::string(name) == "sagoma.pdf")
                PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), file, Paper::A4, {});
            else
                WriteProof(dm.ProgramDirectory(), page, file);
            ADD_FAILURE() << "written on a full disk";
        } catch (const IoError& e) {
            // The fault must be reported as a full disk, and the message must name the file.
            EXPECT_EQ(e.Fault(), IoFault::DiskFull) << e.what();
            EXPECT_NE(ErrorText(e).str().find(name), std::string::npos) << ErrorText(e).str();
        }
        EXPECT_EQ(test::ReadFile(file), "the good one");
        // The old content is kept and no temporary file is left; the file is then removed so the
        // next name starts from an empty directory.
        EXPECT_EQ(Files(out.Path()), std::vector<std::string>{name});
        fs::remove(file);
    }
    // With room again each is written whole.
    WriteProof(dm.ProgramDirectory(), page, out / "bozza.pdf");
    EXPECT_EQ(test::PdfPageCount(out / "bozza.pdf"), 1);
}

TEST(ComposeCommand, TheProofOfASampleLayoutShowsItsDimensionsAndScale) {
    TempDir out;
    const std::string layout = (fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP").string();
    std::ostringstream o, e;
    // The sample layout is 800 × 600 mm; its proof must be one landscape A4 page carrying its
    // sizes, its scale and the texts listed below.
    ASSERT_EQ(cli::Run({"compose", layout, "--proof", (out / "bozza.pdf").string()}, VORNA_DEMO_PROGRAM_DIR, o, e,
                       kPrinter, kProof),
              0)
        << e.str();
    EXPECT_EQ(test::PdfPageCount(out / "bozza.pdf"), 1);
    EXPECT_NE(PageSize(out / "bozza.pdf").find("842 x 595"), std::string::npos);  // landscape for 800 x 600
    const std::string text = test::PdfText(out / "bozza.pdf");
    for (const char* expected : {"800 mm", "600 mm", "50 mm", "60 mm", "Scala 1:5", "Vorna Brisko",
                                 "Marmi e Bronzi Esempio", "Bozza della lapide: 800 x 600 mm"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    // As a picture, and refused without a writer or with --map alone.
    EXPECT_EQ(cli::Run({"compose", layout, "--proof", (out / "bozza.png").string()}, VORNA_DEMO_PROGRAM_DIR, o, e,
                       kPrinter, kProof),
              0);
    EXPECT_EQ(test::ReadFile(out / "bozza.png").substr(1, 3), "PNG");
    // Without a proof writer the run is refused with exit 2 and writes nothing.
    EXPECT_EQ(cli::Run({"compose", layout, "--proof", (out / "x.pdf").string()}, VORNA_DEMO_PROGRAM_DIR, o, e), 2);
    EXPECT_EQ(cli::Run({"compose", layout, "--map"}, VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter, kProof), 2);
    EXPECT_FALSE(fs::exists(out / "x.pdf"));
}

TEST(ComposeCommand, TheMapLabelsEverySheetAndLeavesTheTemplateAsItWas) {
    TempDir out;
    Layout layout;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP", layout, error)) << error;
    // A 1200 × 800 mm slab needs more than three A4 sheets.
    layout.iLarghezza = 1200, layout.iAltezza = 800;
    WriteLayoutFile(out / "Grande.LAP", layout);
    for (bool map : {false, true}) {
        std::vector<std::string> args = {"compose", (out / "Grande.LAP").string(), "--pdf",
                                         (out / (map ? "map.pdf" : "plain.pdf")).string()};
        if (map) args.push_back("--map");
        std::ostringstream o, e;
        ASSERT_EQ(cli::Run(args, VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter, kProof), 0) << e.str();
    }
    const int sheets = test::PdfPageCount(out / "plain.pdf");
    ASSERT_GT(sheets, 3);
    // The map is one extra page after the sheets.
    EXPECT_EQ(test::PdfPageCount(out / "map.pdf"), sheets + 1);
    for (int page = 1; page <= sheets; ++page) {
        // With the map, each sheet's label counts the map page in its total.
        EXPECT_NE(test::PdfText(out / "map.pdf", page)
                      .find("- pagina " + std::to_string(page) + " di " + std::to_string(sheets + 1)),
                  std::string::npos)
            << "page " << page;
        // Without the map every sheet is labelled all the same.
        EXPECT_NE(test::PdfText(out / "plain.pdf", page)
                      .find("- pagina " + std::to_string(page) + " di " + std::to_string(sheets)),
                  std::string::npos)
            << "page " << page;
    }
    // The map page states the slab's size and how many sheets it is spread over.
    EXPECT_NE(test::PdfText(out / "map.pdf", sheets + 1)
                  .find("Mappa di montaggio: lastra 1200 x 800 mm su " + std::to_string(sheets) + " fogli"),
              std::string::npos);

    // Page by page the two templates differ only in a label's small strip.
    TempDir plainPages, mapPages;
    // At 100 dpi one pixel is 0.254 mm.
    constexpr int dpi = 100;
    auto mm = [](int pixels) { return pixels * 25.4 / dpi; };
    const auto plain = Render(out / "plain.pdf", plainPages, dpi);
    const auto labelled = Render(out / "map.pdf", mapPages, dpi);
    ASSERT_EQ(labelled.size(), plain.size() + 1);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        // The box of every pixel that is dark in one rendering and not in the other; it must exist
        // and stay under 4 by 90 mm, the size of a label.
        Box diff;
        for (int y = 0; y < plain[i].height; ++y)
            for (int x = 0; x < plain[i].width; ++x)
                if (plain[i].Dark(x, y) != labelled[i].Dark(x, y)) {
                    diff.left = std::min(diff.left, x), diff.right = std::max(diff.right, x);
                    diff.top = std::min(diff.top, y), diff.bottom = std::max(diff.bottom, y);
                }
        ASSERT_FALSE(diff.Empty()) << "no label";
        EXPECT_LT(mm(diff.bottom - diff.top), 4);
        EXPECT_LT(mm(diff.right - diff.left), 90);
    }
}

}  // namespace
}  // namespace vorna

int main(int argc, char** argv) {
    // QT_QPA_PLATFORM must be set before QGuiApplication is built so the tests run without a
    // display; the application must exist for the QPainter, QImage and QPrinter work the tests do.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace vorna {
namespace {

TEST_F(PdfTemplateTest, TheRulerMeasuresFiftyMillimetresAtOneToOne) {
    Add(50, 60);
    PrintPdfTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), out / "t.pdf", Paper::A4, {});
    const auto pages = Render(out / "t.pdf", out);
    ASSERT_EQ(pages.size(), 1u);
    // In the bottom-left corner: the scale, 0.2 mm wide, and its caption above it.
    const Box ruler = DarkBox(pages[0], 0, Px(280), Px(100), pages[0].height);
    ASSERT_FALSE(ruler.Empty());
    EXPECT_NEAR(Mm(ruler.right - ruler.left + 1) - 0.2, 50, 0.1);
    EXPECT_NEAR(Mm(ruler.left) + 0.1, 2, 0.1);
}

// A sheet reprinted by its number must match the same sheet of the whole print pixel for pixel,
// label included, both with and without overlap.
TEST(ComposeCommand, ASheetPrintedAgainIsTheWholeTemplatesSheet) {
    TempDir out;
    Layout layout;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Rossi.LAP", layout, error)) << error;
    layout.iLarghezza = 1200, layout.iAltezza = 800;
    WriteLayoutFile(out / "Grande.LAP", layout);
    std::ostringstream o, e;
    for (const char* overlap : {"0", "15"}) {
        SCOPED_TRACE(std::string("overlap ") + overlap);
        const fs::path whole = out / "whole.pdf", some = out / "some.pdf";
        ASSERT_EQ(cli::Run({"compose", (out / "Grande.LAP").string(), "--pdf", whole.string(), "--map", "--overlap",
                            overlap},
                           VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter, kProof),
                  0)
            << e.str();
        ASSERT_EQ(cli::Run({"compose", (out / "Grande.LAP").string(), "--pdf", some.string(), "--map", "--overlap",
                            overlap, "--sheets", "3, 1"},
                           VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter, kProof),
                  0)
            << e.str();
        TempDir a, b;
        const auto all = Render(whole, a, 100), chosen = Render(some, b, 100);
        ASSERT_GE(all.size(), 4u);
        ASSERT_EQ(chosen.size(), 2u);  // the two sheets, no map
        // "3, 1" gives the sheets in page order, 1 then 3, and leaves the map page out even with
        // --map, so chosen[0] matches all[0] and chosen[1] matches all[2].
        EXPECT_EQ(chosen[0].pixels, all[0].pixels);
        EXPECT_EQ(chosen[1].pixels, all[2].pixels);
    }
    // An overlap the paper cannot have, a list that is no list.
    EXPECT_EQ(cli::Run({"compose", (out / "Grande.LAP").string(), "--pdf", (out / "x.pdf").string(), "--overlap", "60"},
                       VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter, kProof),
              2);
    // The reversed range 3-1 is refused with exit 2, like the overlap of 60 above, and so is
    // --sheets without --pdf; none of these runs leaves x.pdf behind.
    EXPECT_EQ(cli::Run({"compose", (out / "Grande.LAP").string(), "--pdf", (out / "x.pdf").string(), "--sheets", "3-1"},
                       VORNA_DEMO_PROGRAM_DIR, o, e, kPrinter, kProof),
              2);
    EXPECT_EQ(cli::Run({"compose", (out / "Grande.LAP").string(), "--sheets", "2"}, VORNA_DEMO_PROGRAM_DIR, o, e,
                       kPrinter, kProof),
              2);
    EXPECT_FALSE(fs::exists(out / "x.pdf"));
}

}  // namespace
}  // namespace vorna
