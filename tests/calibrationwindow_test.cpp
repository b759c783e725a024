// The printer calibration window: the factors shown, defaulted and saved,
// and the test square printed to a PDF and measured.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "calibrationwindow.h"
#include "decimalupdown.h"
#include "datamodule.h"
#include "inifile.h"
#include "qttext.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Click;
using test::FakePrompter;
using test::DemoProgram;
using test::Find;
using test::LocaleScope;
using test::TempDir;
using test::Type;

// Keys FattScalaX and FattScalaY of this Vorna.ini section hold the general pair of scale factors
// that the window shows and saves.
constexpr const char* kSection = "Fattori di Scala";

// Each test gets its own program directory, prompter, module and window. The module is built on
// first use, so a test may rewrite Vorna.ini before the module reads it.
class CalibrationWindowTest : public ::testing::Test {
protected:
    TdmVorna& Module() {
        // Built only when absent, so resetting dm_ makes the next call read Vorna.ini again.
        if (!dm_) {
            dm_ = std::make_unique<TdmVorna>(program.Path());
            // With no printer name this loads the general pair into Scale(); it does not load a
            // printer's own pair.
            dm_->ReadScaleFactors();
        }
        return *dm_;
    }
    TfrTest& Open(QPrinter* printer = nullptr) {
        // Each call replaces the window opened before it. The printer, null by default, goes to
        // the window; the print tests pass a PDF printer.
        window_ = std::make_unique<TfrTest>(Module(), nullptr, printer);
        window_->show();
        return *window_;
    }
    IniFile Ini() { return IniFile(program / "Vorna.ini"); }
    // The text of a line edit found by its object name; Open() must come first.
    QString Field(const char* name) { return Find<QLineEdit>(*window_, name)->text(); }

    DemoProgram program;
    FakePrompter prompter;
    std::unique_ptr<TdmVorna> dm_;
    std::unique_ptr<TfrTest> window_;
};

// The fields show the file's factors in the system's separator, whichever separator the file used.
// A missing section, or values that are no plain number, show 1.
TEST_F(CalibrationWindowTest, FieldsShowTheFactorsOfVornaIni) {
    const struct {
        const char* locale;
        const char* x;  // null: the key is missing
        const char* y;
        const char* shownX;
        const char* shownY;
    } cases[] = {
        {"C", nullptr, nullptr, "1", "1"},
        {"C", "1.02", "0.98", "1.02", "0.98"},
        {"it_IT.UTF-8", "1,02", "0,975", "1,02", "0,975"},
        // A file written on a system of the other separator reads the same.
        {"en_US.UTF-8", "1,02", "0,975", "1.02", "0.975"},
        {"it_IT.UTF-8", "1.02", "0.975", "1,02", "0,975"},
        {"C", "1,000.5", "1.000,5", "1", "1"},
        {"C", "abc", "", "1", "1"},
    };
    // Each case sets the locale, restores the demo Vorna.ini, writes or removes the keys, then
    // rebuilds the module and opens the window.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.x ? c.x : "(none)"));
        LocaleScope locale(c.locale);
        if (!locale.Ok()) GTEST_SKIP() << c.locale << " is not installed";
        // The file is restored first so that no case inherits the keys of the case before it.
        test::WriteFile(program / "Vorna.ini", test::ReadFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Vorna.ini"));
        IniFile ini(program / "Vorna.ini");
        if (c.x) {
            ini.WriteString(kSection, "FattScalaX", c.x);
            ini.WriteString(kSection, "FattScalaY", c.y);
        } else {
            // No section at all.
            std::string content = test::ReadFile(program / "Vorna.ini");
            const size_t at = content.find("[Fattori di Scala]");
            ASSERT_NE(at, std::string::npos);
            // The section runs up to the next '['. If it is the last section, find gives npos, the
            // count reaches past the end, and erase stops at the end of the file.
            content.erase(at, content.find('[', at + 1) - at);
            test::WriteFile(program / "Vorna.ini", content);
        }
        // Drops the module so that Module() builds one that reads the rewritten file.
        dm_.reset();
        Module().Scale().x = 3;  // the fields come from the file, not the module
        Open();
        EXPECT_EQ(Field("edFattoreScalaX"), c.shownX);
        EXPECT_EQ(Field("edFattoreScalaY"), c.shownY);
        EXPECT_EQ(window_->windowTitle(), FromCp1252(Module().Lookup("Test")));
    }
}

// Default sets the fields and the module to 1 but leaves the file alone; Save writes the fields to
// both the file and the module.
TEST_F(CalibrationWindowTest, DefaultSetsTheModuleAndSaveStoresTheFields) {
    Ini().WriteFloat(kSection, "FattScalaX", 1.02);
    Ini().WriteFloat(kSection, "FattScalaY", 0.98);
    TfrTest& w = Open();
    Click(w, "btDefault");
    EXPECT_EQ(Field("edFattoreScalaX"), "1");
    EXPECT_EQ(Field("edFattoreScalaY"), "1");
    EXPECT_EQ(Module().Scale().x, 1.0);
    EXPECT_EQ(Module().Scale().y, 1.0);
    EXPECT_EQ(Ini().ReadFloat(kSection, "FattScalaX", 0), 1.02);  // the file keeps its values

    Click(w, "btSalva");
    EXPECT_EQ(Ini().ReadString(kSection, "FattScalaX", ""), "1");
    EXPECT_EQ(Ini().ReadString(kSection, "FattScalaY", ""), "1");

    Type(w, "edFattoreScalaX", "1.015");
    // From "1" the Up arrow gives "2", so each step is one whole unit.
    QTest::mouseClick(Find<QWidget>(w, "UpDownFattoreScalaY")->findChild<QToolButton*>("Up"), Qt::LeftButton);
    EXPECT_EQ(Field("edFattoreScalaY"), "2");
    Click(w, "btSalva");
    EXPECT_EQ(Ini().ReadFloat(kSection, "FattScalaX", 0), 1.015);
    EXPECT_EQ(Ini().ReadFloat(kSection, "FattScalaY", 0), 2.0);
    EXPECT_EQ(Module().Scale().x, 1.015);
    EXPECT_EQ(Module().Scale().y, 2.0);
    // Valid saves raise no message.
    EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(CalibrationWindowTest, EveryControlHasANameOfItsOwnInTheOperatorsLanguage) {
    const struct {
        const char* file;
        const char* factorX;
        const char* upY;
        const char* print;
    } cases[] = {
        {"VORNA.ITA", "Fattore di scala X", "Aumenta: Fattore di scala Y", "Stampa"},
        {"VORNA.DEU", "Skalierungsfaktor X", "Erhöhen: Skalierungsfaktor Y", "Drucken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Chooses the messages file. The module is reset below so that the next window takes its
        // captions from that file.
        Ini().WriteString("Vorna", "dbMessaggi", c.file);
        dm_.reset();
        TfrTest& w = Open();
        test::ExpectNamedOneByOne(w);
        EXPECT_EQ(Find(w, "edFattoreScalaX")->accessibleName(), QString::fromUtf8(c.factorX));
        // The arrow's name is the verb followed by the name of the field it changes.
        EXPECT_EQ(Find(w, "UpDownFattoreScalaY")->findChild<QToolButton*>("Up")->accessibleName(),
                  QString::fromUtf8(c.upY));
        EXPECT_EQ(Find(w, "btStampa")->accessibleName(), QString::fromUtf8(c.print));
    }
}

// The operator may type either separator, whatever the system's; the file
// receives the system's.
TEST_F(CalibrationWindowTest, TypedFactorsTakeACommaOrAPointOnEverySystem) {
    const struct {
        const char* locale;
        const char* storedX;
        const char* storedY;
    } cases[] = {{"it_IT.UTF-8", "1,015", "0,985"}, {"en_US.UTF-8", "1.015", "0.985"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleScope locale(c.locale);
        // These locales are required here, so a missing one fails the test instead of skipping it.
        ASSERT_TRUE(locale.Ok()) << c.locale << " is missing; ./test.sh generates it";
        TfrTest& w = Open();
        // The comma goes to X and the point to Y, so each locale sees both separators in one save.
        Type(w, "edFattoreScalaX", "1,015");
        Type(w, "edFattoreScalaY", "0.985");
        Click(w, "btSalva");
        EXPECT_TRUE(prompter.Messages().empty());
        EXPECT_EQ(Module().Scale().x, 1.015);
        EXPECT_EQ(Module().Scale().y, 0.985);
        EXPECT_EQ(Ini().ReadString(kSection, "FattScalaX", ""), c.storedX);
        EXPECT_EQ(Ini().ReadString(kSection, "FattScalaY", ""), c.storedY);
        // The arrows step from the typed value as well.
        Type(w, "edFattoreScalaX", "1,5");
        QTest::mouseClick(Find<QWidget>(w, "UpDownFattoreScalaX")->findChild<QToolButton*>("Up"), Qt::LeftButton);
        // From a typed 1,5 the Up arrow gives 2,5, written in the system's separator.
        EXPECT_EQ(Field("edFattoreScalaX"), c.locale[0] == 'i' ? "2,5" : "2.5");
    }
}

// Each refused value raises exactly one FATTOREKO message and leaves both the file and the
// module's factor as they were.
TEST_F(CalibrationWindowTest, FactorsThatAreNoPositiveNumbersAreNotSaved) {
    Ini().WriteFloat(kSection, "FattScalaX", 1.02);
    Ini().WriteFloat(kSection, "FattScalaY", 0.98);
    // A byte-for-byte snapshot, compared after every refused save.
    const std::string before = test::ReadFile(program / "Vorna.ini");
    // The cases are not a number, empty, zero, negative, trailing letters, and grouped thousands
    // in either convention.
    const char* cases[] = {"abc", "", "0", "-1", "1,5x", "1,000.5", "1.000,5"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        TfrTest& w = Open();
        // Earlier messages are cleared so the count below holds for this case alone.
        prompter.Forget(FakePrompter::kMessages);
        Type(w, "edFattoreScalaY", text);
        Click(w, "btSalva");
        ASSERT_EQ(prompter.Messages().size(), 1u);
        EXPECT_EQ(prompter.Messages()[0], FromCp1252(Module().Lookup("FATTOREKO")));
        EXPECT_EQ(test::ReadFile(program / "Vorna.ini"), before);
        EXPECT_EQ(Module().Scale().y, 0.98);
    }
}

// A PDF printer like the one a print dialog sets up for a file.
std::unique_ptr<QPrinter> PdfPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // 600 dpi matches the resolution at which MeasurePage rasterises the page.
    printer->setResolution(600);
    printer->setPageSize(QPageSize(QPageSize::A4));
    // With zero margins the printable area is the whole sheet, so the centring checks compare
    // against the paper itself.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return printer;
}

// The box of the dark pixels of the first page, in millimetres.
struct Box {
    // The page size lets a test check that the square is centred.
    double left = 0, top = 0, width = 0, height = 0, pageWidth = 0, pageHeight = 0;
};

// Rasterises the first page in grey with pdftoppm, reads the binary PGM and returns the box of
// pixels darker than 128 in millimetres. One pixel is 25.4/600 ≈ 0.0423 mm, so a side of 100 mm
// covers about 2362 pixels.
Box MeasurePage(const fs::path& pdf, const TempDir& dir) {
    constexpr int kDpi = 600;
    const fs::path prefix = dir / "page";
    // With -singlefile the image is written as prefix.pgm with no page suffix. "-aaVector no"
    // keeps edges unblurred, so the 128 threshold falls on the true edge.
    const std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -gray -aaVector no -singlefile '" +
                                pdf.string() + "' '" + prefix.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Skips the single whitespace byte between the header and the pixel bytes; each pixel is then
    // read as one byte.
    in.get();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    const double mm = 25.4 / kDpi;
    // With no dark pixel the box is all zero; the print tests check for this with a width greater
    // than 0.
    if (right < 0) return {};
    // A size is last minus first pixel: a line from column 100 to column 2462 measures 2362
    // pixels, about 100 mm.
    return {left * mm, top * mm, (right - left) * mm, (bottom - top) * mm, width * mm, height * mm};
}

TEST_F(CalibrationWindowTest, TestSquareMeasuresThroughTheSavedFactors) {
    TempDir out;
    const auto printer = PdfPrinter();
    TfrTest& w = Open(printer.get());
    Type(w, "edFattoreScalaX", "1.02");
    Type(w, "edFattoreScalaY", "0.98");
    Click(w, "btSalva");
    // A change that is not saved does not print.
    Type(w, "edFattoreScalaX", "1.5");
    // The name the save-file dialog will answer with.
    prompter.files = {QString::fromStdString((out / "square.pdf").string())};
    Click(w, "btStampa");
    EXPECT_EQ(prompter.Dialogs("save-file"), 1);
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();

    const Box box = MeasurePage(out / "square.pdf", out);
    // 0.15 mm is about 3.5 pixels at 600 dpi.
    EXPECT_NEAR(box.width, 102, 0.15);
    EXPECT_NEAR(box.height, 98, 0.15);
    // Centred on the page.
    EXPECT_NEAR(box.left + box.width / 2, box.pageWidth / 2, 0.3);
    EXPECT_NEAR(box.top + box.height / 2, box.pageHeight / 2, 0.3);
}

// A write that fails on a full disk names the file in its error and leaves the earlier PDF intact,
// with nothing written beside it. The printer keeps the chosen name, and the next print succeeds.
TEST_F(CalibrationWindowTest, APrintToAFileThatCannotBeWrittenKeepsTheEarlierOne) {
    TempDir out;
    const auto printer = PdfPrinter();
    TfrTest& w = Open(printer.get());
    const fs::path square = out / "square.pdf";
    test::WriteFile(square, "last month's square");
    // Two names are queued, one for each Stampa click.
    prompter.files = {QString::fromStdString(square.string()), QString::fromStdString(square.string())};
    {
        test::DiskFullAfter full(300);  // the square's PDF is larger
        ASSERT_TRUE(full.Ok());
        Click(w, "btStampa");
    }
    ASSERT_EQ(prompter.Errors().size(), 1u);
    EXPECT_TRUE(prompter.Errors()[0].contains("square.pdf")) << prompter.Errors()[0].toStdString();
    EXPECT_EQ(test::ReadFile(square), "last month's square");
    // Only square.pdf remains in the directory; no half-written file was left next to it.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(out.Path())) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<fs::path>{"square.pdf"});
    EXPECT_EQ(printer->outputFileName(), QString::fromStdString(square.string()));

    // The disk limit ended with the block above, so this print has room.
    Click(w, "btStampa");  // with room on the disk
    // Still one error, so the second print added none.
    EXPECT_EQ(prompter.Errors().size(), 1u);
    EXPECT_GT(MeasurePage(square, out).width, 0);
}

TEST_F(CalibrationWindowTest, APrintToAFileThatIsALinkReplacesTheFileItLeadsTo) {
    TempDir out;
    fs::create_directories(out / "shared");
    test::WriteFile(out / "shared/square.pdf", "last month's square");
    // A relative target, which resolves from the link's own directory.
    fs::create_symlink("shared/square.pdf", out / "square.pdf");
    const auto printer = PdfPrinter();
    TfrTest& w = Open(printer.get());
    prompter.files = {QString::fromStdString((out / "square.pdf").string())};
    Click(w, "btStampa");
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    EXPECT_TRUE(fs::is_symlink(out / "square.pdf"));
    EXPECT_GT(MeasurePage(out / "shared/square.pdf", out).width, 0);
    // The shared directory still holds one file: the target was replaced in place, with no copy
    // left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "shared"), fs::directory_iterator()), 1);
}

// Cancelling the file dialog prints nothing and reports no error.
TEST_F(CalibrationWindowTest, NoFileNameNoPrint) {
    TempDir out;
    const auto printer = PdfPrinter();
    // The printer's earlier output name must not be used in place of the cancelled choice.
    printer->setOutputFileName(QString::fromStdString((out / "earlier.pdf").string()));
    TfrTest& w = Open(printer.get());
    prompter.files.clear();  // the operator cancels the file dialog
    Click(w, "btStampa");
    EXPECT_EQ(prompter.Dialogs("save-file"), 1);
    EXPECT_TRUE(prompter.Errors().empty());
    EXPECT_FALSE(fs::exists(out / "earlier.pdf"));
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// Following the window's instructions on a printer that prints 0.98 of the
// width and 1.01 of the height: the second square is 100 mm.
TEST_F(CalibrationWindowTest, TheMeasuredSquareGivesTheFactorsThatMakeItAHundredMillimetres) {
    // Starting from 1 makes the expected factors simply 100/98 and 100/101.
    Ini().WriteFloat(kSection, "FattScalaX", 1.0);
    Ini().WriteFloat(kSection, "FattScalaY", 1.0);
    TempDir out;
    const auto printer = PdfPrinter();
    TfrTest& w = Open(printer.get());
    EXPECT_FALSE(Find<QLabel>(w, "lbSpiega")->text().isEmpty());

    // A misreading is refused and changes nothing.
    Type(w, "edLarghezzaMisurata", "9,8");
    Type(w, "edAltezzaMisurata", "101");
    Click(w, "btCalcola");
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(Ini().ReadFloat(kSection, "FattScalaX", 0), 1.0);

    // Now the fields read 98 × 101 mm. Through 1.0 these give about 1.0204 and 0.9901, with no new
    // message.
    Type(w, "edLarghezzaMisurata", "98");
    Click(w, "btCalcola");
    EXPECT_EQ(prompter.Messages().size(), 1u);
    EXPECT_NEAR(Ini().ReadFloat(kSection, "FattScalaX", 0), 100.0 / 98, 1e-4);
    EXPECT_NEAR(Ini().ReadFloat(kSection, "FattScalaY", 0), 100.0 / 101, 1e-4);
    EXPECT_NEAR(Module().Scale().x, 100.0 / 98, 1e-4);
    double shown = 0;
    // The field shows the module's factor exactly as parsed.
    ASSERT_TRUE(FieldNumber(Find<QLineEdit>(w, "edFattoreScalaX"), shown));
    EXPECT_EQ(shown, Module().Scale().x);
    // The measures belong to the square printed before.
    EXPECT_TRUE(Field("edLarghezzaMisurata").isEmpty());
    EXPECT_TRUE(Field("edAltezzaMisurata").isEmpty());
    EXPECT_FALSE(Find<QLabel>(w, "lbEsito")->text().isEmpty());

    prompter.files = {QString::fromStdString((out / "square.pdf").string())};
    Click(w, "btStampa");
    ASSERT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
    const Box box = MeasurePage(out / "square.pdf", out);
    // Through 1.0204 the square is about 102.04 mm wide; at 0.98 that prints as 100. Its height of
    // 99.01 prints at 1.01 as 100.
    EXPECT_NEAR(box.width * 0.98, 100, 0.15);
    EXPECT_NEAR(box.height * 1.01, 100, 0.15);
}

}  // namespace
}  // namespace vorna
