// The preview window and the print flow of the main window, offscreen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <QCheckBox>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPrinter>
#include <QScrollArea>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include "compose.h"
#include "datamodule.h"
#include "layoutfile.h"
#include "pdf_pages.h"
#include "window_fixture.h"
#include "mainwindow.h"
#include "previewwindow.h"
#include "proofdialog.h"
#include "prompter.h"
#include "currentprinter.h"
#include "qttext.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Click;
using test::Find;
using test::TempDir;

// Each test starts from a fresh copy of the demo program in a temporary folder, with its own data
// module and main window over it. The fake prompter stands in for every dialog and question, so
// the modal flows run with no operator.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyDemoProgram(dir.Path());
        dm = std::make_unique<TdmVorna>(dir.Path());
        window = std::make_unique<TfrVorna>(*dm);
        window->FormCreate();
        // The print dialog prints to `pdf`, ticking or clearing the sheet
        // map's box as `chooseMap` says and noting how it was offered.
        prompter.printDialog = [this](QPrinter& printer, const QList<QWidget*>& optionTabs) {
            // The hook reads chooseMap, inSheetsTab and pdf through this when the dialog opens,
            // not when it is set, so a test can change them between prints.
            for (QWidget* tab : optionTabs) {
                if (auto* box = tab->findChild<QCheckBox*>("cbMappaFogli")) {
                    // Taken before chooseMap touches the box, so it is what the operator would
                    // have been offered; it stays unset when no tab carries the box.
                    mapOffered = box->isChecked();
                    if (chooseMap) box->setChecked(*chooseMap);
                }
                if (inSheetsTab && tab->objectName() == "tsMappaFogli") inSheetsTab(*tab);
            }
            // Whatever was done in the tabs, the job goes to a PDF at pdf and the dialog counts as
            // accepted, so a print is judged by whether that file exists and what it holds.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        };
    }

    // Runs `inside` on the modal preview once it is open.
    void WhenPreviewOpens(const std::function<void(TfrAnteprima&)>& inside) {
        // The zero-delay timer fires only when an event loop runs, here the preview's modal loop
        // started by the Execute call that follows, so this must be called first. A failed ASSERT
        // only leaves the lambda.
        QTimer::singleShot(0, [inside] {
            auto* preview = qobject_cast<TfrAnteprima*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            // Lets the first composition run before inside looks at pictures, scale or fields.
            QApplication::processEvents();  // the first composition
            inside(*preview);
        });
    }

    // Runs `inside` on the proof's details dialog once it is open.
    void WhenDetailsAsked(const std::function<void(ProofDetailsDialog&)>& inside) {
        // Polls every 5 ms because the details dialog opens inside a Click on the preview, and
        // that Click does not return until the dialog closes. A single queued call could fire
        // before the dialog exists. After 1000 empty tries, about five seconds, the ASSERT reports
        // it missing.
        auto* wait = new QTimer;
        wait->setInterval(5);
        QObject::connect(wait, &QTimer::timeout, [wait, inside, tries = 0]() mutable {
            auto* dialog = qobject_cast<ProofDetailsDialog*>(QApplication::activeModalWidget());
            if (!dialog && ++tries < 1000) return;
            // Stopped before inside runs, so inside runs at most once; the parentless timer frees
            // itself with deleteLater from its own slot.
            wait->stop();
            wait->deleteLater();
            ASSERT_NE(dialog, nullptr);
            inside(*dialog);
        });
        wait->start();
    }

    // Shared by every window and data module a test makes: answers, files and printDialog are what
    // it hands back; Questions, Messages and Errors are what it was shown.
    test::FakePrompter prompter;
    // Declared before pdf, whose initializer uses it. Members are built in this order and
    // destroyed in reverse, so window goes before the dm it was given, and both before dir.
    TempDir dir;
    std::unique_ptr<TdmVorna> dm;
    std::unique_ptr<TfrVorna> window;
    fs::path pdf = dir / "print.pdf";  // where the chosen printer prints
    std::optional<bool> chooseMap;     // ticks or clears the sheet map's box in the print dialog
    std::optional<bool> mapOffered;    // how the print dialog offered it
    std::function<void(QWidget&)> inSheetsTab;  // what the operator does in the "Fogli" tab
};

TEST_F(PreviewTest, ScalesTheSlabIntoItsBackground) {
    // The comma operator makes one statement of five assignments: a 600 by 400 slab with 20 at the
    // sides, top and bottom.
    dm->Slab().iLarghezza = 600, dm->Slab().iAltezza = 400, dm->Slab().iBLat = 20, dm->Slab().iBSup = 20, dm->Slab().iBInf = 20;
    window->BuildPrintLists();
    TfrAnteprima preview(*dm, window.get());
    preview.show();
    QApplication::processEvents();
    QWidget* background = Find<QWidget>(preview, "pnSfondoAnteprima");
    // Every number below holds only for this background size.
    ASSERT_EQ(background->size(), QSize(913, 464));
    preview.ComposeSlab();
    // Height limits: 464 / 400 = 1.16, while width would allow 913 / 600 ≈ 1.52. The slab is 600 ×
    // 1.16 = 696 wide, centred at (913 − 696) / 2 = 108. Its 20-unit margin is 23 pixels, making
    // the margin box 46 smaller each way.
    EXPECT_DOUBLE_EQ(preview.Scale(), 1.16);
    EXPECT_EQ(Find<QWidget>(preview, "pnAnteprima")->geometry(), QRect(108, 0, 696, 464));
    const QRect margin = Find<QWidget>(preview, "MargineLapide")->geometry();
    EXPECT_EQ(margin.topLeft(), QPoint(23, 23));
    EXPECT_EQ(margin.size(), QSize(696 - 46, 464 - 46));
}

TEST_F(PreviewTest, ShowsAPictureForEveryPlacedCharacter) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA MARIA");
    window->BuildPrintLists();
    TfrAnteprima preview(*dm, window.get());
    preview.show();
    QApplication::processEvents();
    preview.ComposeSlab();
    // Nine letters and the space give ten placed characters, one picture each, and the print list
    // holds the same ten.
    ASSERT_EQ(preview.Pictures().size(), 10u);
    EXPECT_EQ(dm->Print().lstStampa.size(), 10u);
    for (const PlacedPicture& p : preview.Pictures()) EXPECT_NE(p.picture, nullptr) << p.outline;
    // A picture that cannot be read is drawn as its piece's outline.
    fs::remove(dir / "Romano/Classico/65.WMF");
    // Once this file is garbage, Pictures()[0], the first A, has no picture. The grab checks that
    // painting still succeeds.
    test::WriteFile(dir / "Romano/Classico/65.WMF", "not a picture");
    // Composing again reads the pictures afresh, so the change on disk shows without a new
    // preview.
    preview.ComposeSlab();
    EXPECT_EQ(preview.Pictures()[0].picture, nullptr);
    EXPECT_FALSE(preview.grab().isNull());
}

TEST_F(PreviewTest, AutomaticSpacingOverwritesTheGapEditsAtRecompose) {
    dm->Slab().iInterlinea = 0;
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ROSSI");
    Find<QLineEdit>(*window, "edScritta2L1")->setText("MARIO");
    window->BuildPrintLists();
    // With iInterlinea 0 the gap comes from BuildPrintLists; that computed value is what the
    // preview must put back.
    const int automatic = dm->Print().lstRighe[0].lineGap;
    TfrAnteprima preview(*dm, window.get());
    preview.show();
    QApplication::processEvents();
    QLineEdit* gap = Find<QLineEdit>(preview, "edIntLinea2L1");
    gap->setText("99");
    Find<QLineEdit>(preview, "edInterspazio1L1")->setText("10");
    // Recomposing writes the automatic gap over the typed 99 but keeps the typed spacing of 10,
    // which reaches the print rows.
    Click(preview, "btAnteprima");
    EXPECT_EQ(gap->text(), QString::number(automatic));
    EXPECT_EQ(dm->Print().lstRighe[0].row.spacing, 10);  // the spacing takes effect
}

TEST_F(PreviewTest, APlainPreviewOffersNeitherPrintNorDxf) {
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        EXPECT_FALSE(Find<QToolButton>(preview, "btPrint")->isVisible());
        EXPECT_FALSE(Find<QToolButton>(preview, "btDXF")->isVisible());
        EXPECT_TRUE(Find<QToolButton>(preview, "btAnteprima")->isVisible());
        preview.reject();
    });
    // AnteprimaExecute opens the preview not for printing; of the three buttons only recompose
    // shows, and closing asks nothing.
    window->AnteprimaExecute();
    EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(PreviewTest, DxfWithACancelledDialogStillClosesAndPrintsNothing) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    prompter.files.clear();
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        EXPECT_TRUE(Find<QToolButton>(preview, "btDXF")->isVisible());
        Click(preview, "btDXF");
    });
    // With files cleared the drawing's save dialog is cancelled. The preview still closes,
    // bNonStampare calls the print off, and the stock question is asked once anyway.
    window->StampaExecute();
    EXPECT_TRUE(dm->bNonStampare);
    EXPECT_FALSE(fs::exists(pdf));       // nothing drawn on the printer
    EXPECT_EQ(prompter.Dialogs("print-dialog"), 0);  // nor a print dialog that would print nothing
    ASSERT_EQ(prompter.Questions().size(), 1u);      // the stock question all the same
}

TEST_F(PreviewTest, ASlabSmallerThanAMillimetreIsToldBeforeAnyPreviewOpens) {
    dm->Slab().iLarghezza = 0;
    for (bool printing : {false, true}) {
        // Forget empties what the prompter recorded, so each round sees exactly its own one
        // message.
        prompter.Forget();
        bool opened = false;
        // Rejects a preview if one did open, so a failing round cannot hang in the modal loop.
        QTimer::singleShot(0, [&] {
            if (auto* preview = qobject_cast<TfrAnteprima*>(QApplication::activeModalWidget())) {
                opened = true;
                preview->reject();
            }
        });
        printing ? window->StampaExecute() : window->AnteprimaExecute();
        // Runs the queued check when nothing modal appeared, so it does not leak into the next
        // round.
        QApplication::processEvents();
        EXPECT_FALSE(opened);
        ASSERT_EQ(prompter.Messages().size(), 1u);
        EXPECT_EQ(prompter.Messages()[0], FromCp1252(dm->Lookup("DimGenKO")));
    }
}

TEST_F(PreviewTest, TheFilesMadeFromTheSlabAreProposedUnderTheLayoutsName) {
    // Opening Rossi.LAP gives the layout a name. The proof, the drawing and a print to file are
    // then proposed as Rossi.pdf or Rossi.dxf beside it.
    window->OpenProjectFrom(QString::fromStdString((dir / "Rossi.LAP").string()));
    // The save dialogs of the preview start at a name of the layout's.
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        // Set before the Click, which blocks until the details dialog closes; prompter.directory
        // holds the path the last save dialog proposed.
        WhenDetailsAsked([](ProofDetailsDialog& details) { Click(details, "btBozzaOK"); });
        Click(preview, "btBozza");
        EXPECT_EQ(prompter.directory, QString::fromStdString((dir / "Rossi.pdf").string()));
        EXPECT_EQ(Find<QToolButton>(preview, "btDXF")->text(), FromCp1252(dm->Lookup("DXFExport")));
        Click(preview, "btDXF");
        EXPECT_EQ(prompter.directory, QString::fromStdString((dir / "Rossi.dxf").string()));
    });
    window->StampaExecute();
    // A print to a file is offered the layout's name, not the last file printed.
    CurrentPrinter().setOutputFileName(QString::fromStdString((dir / "Bianchi.pdf").string()));
    // The shared printer's earlier output name must not carry over. The fixture's hook is replaced
    // by one that records the offered file and job name, yet still prints to pdf.
    QString offered, job;
    prompter.printDialog = [&](QPrinter& printer, const QList<QWidget*>&) {
        offered = printer.outputFileName();
        job = printer.docName();
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    EXPECT_EQ(offered, QString::fromStdString((dir / "Rossi.pdf").string()));
    // A printer that does not print to a file yet: the job carries the
    // layout's name, which the dialog offers when a file is chosen there.
    CurrentPrinter().setOutputFileName(QString());
    // With no output file set, only the job name can carry the layout's name.
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    EXPECT_EQ(job, "Rossi.pdf");
}

TEST_F(PreviewTest, TheSlabZoomsAndTheWindowResizesWithoutComposingAgain) {
    // Same slab as the scaling test, so the fit is again 1.16; ANNA gives four pieces.
    dm->Slab().iLarghezza = 600, dm->Slab().iAltezza = 400, dm->Slab().iBLat = 20, dm->Slab().iBSup = 20, dm->Slab().iBInf = 20;
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    window->BuildPrintLists();
    TfrAnteprima preview(*dm, window.get());
    preview.show();
    QApplication::processEvents();
    auto* view = Find<QScrollArea>(preview, "sbAnteprima");
    QWidget* slab = Find<QWidget>(preview, "pnAnteprima");
    QWidget* background = Find<QWidget>(preview, "pnSfondoAnteprima");
    ASSERT_EQ(preview.Pictures().size(), 4u);
    // A copy of the first piece at the fit, in slab units; zooming must keep its picture pointer
    // and only rescale its box.
    const PlacedPicture first = preview.Pictures()[0];
    const double fit = preview.Scale();
    EXPECT_DOUBLE_EQ(fit, 1.16);
    // Every piece, the slab and its margins follow the scale.
    auto expectAtScale = [&](double scale) {
        // Run after every step. Sizes and positions are ToPixels of slab units, and the label
        // shows the zoom as a whole percentage, 1.56 giving 156 %.
        EXPECT_DOUBLE_EQ(preview.Scale(), scale);
        EXPECT_EQ(slab->size(), QSize(preview.ToPixels(600), preview.ToPixels(400)));
        EXPECT_EQ(Find<QWidget>(preview, "MargineLapide")->pos(), QPoint(preview.ToPixels(20), preview.ToPixels(20)));
        const PlacedPicture& p = preview.Pictures()[0];
        EXPECT_EQ(p.box, QRect(preview.ToPixels(first.x), preview.ToPixels(first.top), preview.ToPixels(first.advance),
                               preview.ToPixels(first.height)));
        EXPECT_EQ(p.picture, first.picture) << "the pieces were composed again";
        EXPECT_EQ(Find<QLabel>(preview, "lbZoom")->text(),
                  QString::number(static_cast<int>(std::lround(preview.Zoom() * 100))) + " %");
    };

    struct Step {
        const char* what;
        std::function<void()> run;
        double zoom;
    };
    const QPoint centre = view->viewport()->rect().center();
    // 120 units of angle delta are one notch of an ordinary wheel; Ctrl held turns scrolling into
    // zooming.
    auto ctrlWheel = [&](int notches, QPoint at) {
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    // The expected zooms match a factor of 1.25 per step, rounded to hundredths. 1.25 × 1.25 =
    // 1.5625 → 1.56; two notches, 1.56 × 1.5625 = 2.4375 → 2.44; one down, 2.44 / 1.25 = 1.952 →
    // 1.95. Zoom 1 is the fit and the floor; thirty + clicks stop at kMaxZoom.
    const Step steps[] = {
        {"the + button", [&] { Click(preview, "btIngrandisci"); }, 1.25},
        {"Ctrl++", [&] { QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier); }, 1.56},
        {"Ctrl+wheel up two notches", [&] { ctrlWheel(2, centre); }, 2.44},
        {"Ctrl+wheel down", [&] { ctrlWheel(-1, centre); }, 1.95},
        {"- on the focused slab", [&] {
             // The click gives the slab focus, so a plain minus sent to the view zooms out without
             // Ctrl.
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
             QTest::keyClick(view, Qt::Key_Minus);
         }, 1.56},
        {"the - button", [&] { Click(preview, "btRiduci"); }, 1.25},
        {"Ctrl+0", [&] { QTest::keyClick(&preview, Qt::Key_0, Qt::ControlModifier); }, 1},
        {"never smaller than the whole slab", [&] { Click(preview, "btRiduci"); }, 1},
        {"the zoom has a ceiling", [&] { for (int i = 0; i < 30; ++i) Click(preview, "btIngrandisci"); },
         TfrAnteprima::kMaxZoom},
        {"the fit button", [&] { Click(preview, "btAdatta"); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(preview.Zoom(), step.zoom);
        expectAtScale(fit * step.zoom);
        // Past the view the slab scrolls; at the fit it fills the view and nothing scrolls.
        EXPECT_EQ(background->size() == view->maximumViewportSize(), step.zoom == 1);
    }

    // The point under the mouse stays under it as the wheel zooms in.
    const QPoint at(200, 150);
    // The cursor's spot as a fraction of the slab. After three notches in at the same viewport
    // point it must match within 1%, so the view has to scroll as the slab grows.
    const QPoint onSlab = slab->mapFrom(view->viewport(), at);
    const double fx = double(onSlab.x()) / slab->width(), fy = double(onSlab.y()) / slab->height();
    ctrlWheel(3, at);
    QApplication::processEvents();
    const QPoint after = slab->mapFrom(view->viewport(), at);
    EXPECT_NEAR(double(after.x()) / slab->width(), fx, 0.01);
    EXPECT_NEAR(double(after.y()) / slab->height(), fy, 0.01);

    // A larger window shows the whole slab larger, at once.
    Click(preview, "btAdatta");
    // After the fit, a bigger window raises the scale at once; expectAtScale still demands the
    // same pictures, so nothing was composed again.
    preview.resize(1500, 900);
    QApplication::processEvents();
    EXPECT_GT(preview.Scale(), fit);
    expectAtScale(preview.Scale());
    EXPECT_EQ(background->size(), view->maximumViewportSize());
    // The accessible names tell what the zoom controls do.
    EXPECT_EQ(Find<QToolButton>(preview, "btIngrandisci")->accessibleName(), FromCp1252(dm->Lookup("Ingrandisci")));
    EXPECT_EQ(Find<QToolButton>(preview, "btAdatta")->accessibleName(), FromCp1252(dm->Lookup("Adatta")));
}

TEST_F(PreviewTest, DxfExportWritesTheDrawing) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    // files supplies the path the save dialog returns.
    prompter.files = {QString::fromStdString((dir / "anna.dxf").string())};
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btDXF"); });
    window->StampaExecute();
    // CONTOUR in the file shows drawing content was written; any error the prompter recorded fails
    // the test.
    EXPECT_NE(test::ReadFile(dir / "anna.dxf").find("CONTOUR"), std::string::npos);
    for (const auto& e : prompter.Errors()) ADD_FAILURE() << e.toStdString();
}

TEST_F(PreviewTest, ADiskThatFillsUpDuringTheExportKeepsTheOldDrawingAndSaysSo) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    test::WriteFile(dir / "anna.dxf", "yesterday's drawing");
    prompter.files = {QString::fromStdString((dir / "anna.dxf").string())};
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        {
            // The limit holds only inside this block, so the checks after it run on a normal disk.
            test::DiskFullAfter full(20);
            EXPECT_TRUE(full.Ok());
            Click(preview, "btDXF");
        }
        // The preview stays open after the error, for another try.
        EXPECT_TRUE(preview.isVisible());
        preview.reject();
    });
    window->StampaExecute();
    ASSERT_FALSE(prompter.Errors().empty());
    EXPECT_TRUE(prompter.Errors().front().contains("anna.dxf")) << prompter.Errors().front().toStdString();
    // The earlier content survives byte for byte, and the error names the file.
    EXPECT_EQ(test::ReadFile(dir / "anna.dxf"), "yesterday's drawing");
}

TEST_F(PreviewTest, EveryVariantWritesTheProofOfTheSlabAsComposed) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing ? "print variant" : "plain preview");
        const fs::path proof = dir / (printing ? "stampa.pdf" : "bozza.png");
        // Only messages are forgotten, so the one left must be the message naming this round's
        // file.
        prompter.Forget(test::FakePrompter::kMessages);
        WhenPreviewOpens([&](TfrAnteprima& preview) {
            QToolButton* button = Find<QToolButton>(preview, "btBozza");
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->accessibleName(), FromCp1252(dm->Lookup("Bozza")));
            prompter.files.clear();  // cancelled: nothing written
            WhenDetailsAsked([](ProofDetailsDialog& details) { Click(details, "btBozzaOK"); });
            Click(preview, "btBozza");
            EXPECT_TRUE(prompter.Messages().empty());
            prompter.files = {QString::fromStdString(proof.string())};
            WhenDetailsAsked([](ProofDetailsDialog& details) { Click(details, "btBozzaOK"); });
            Click(preview, "btBozza");
            EXPECT_TRUE(preview.isVisible());  // the operator goes on from the preview
            preview.reject();
        });
        if (printing)
            window->StampaExecute();
        else
            window->AnteprimaExecute();
        ASSERT_TRUE(fs::exists(proof));
        // PDF files begin %PDF and PNG files with one byte then PNG, so bytes 1 to 3 name the
        // format.
        EXPECT_EQ(test::ReadFile(proof).substr(1, 3), printing ? "PDF" : "PNG");
        ASSERT_EQ(prompter.Messages().size(), 1u);
        EXPECT_TRUE(prompter.Messages().front().contains(QString::fromStdString(proof.filename().string())));
        for (const auto& e : prompter.Errors()) ADD_FAILURE() << e.toStdString();
    }
}

TEST_F(PreviewTest, TheProofAsksWhomItIsForAndPrintsIt) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    const fs::path proof = dir / "bozza.pdf";
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        // Cancelled: no file is asked for, nothing is written.
        WhenDetailsAsked([](ProofDetailsDialog& details) { Click(details, "btBozzaAnnulla"); });
        // Cancelling the details stops the proof before any save dialog.
        Click(preview, "btBozza");
        EXPECT_EQ(prompter.Dialogs("save-file"), 0);

        prompter.files = {QString::fromStdString(proof.string())};
        WhenDetailsAsked([&](ProofDetailsDialog& details) {
            EXPECT_EQ(details.windowTitle(), Text(dm->Messaggi, "BozzaDati"));
            EXPECT_EQ(Find(details, "edBozzaCliente")->accessibleName(), Text(dm->Messaggi, "BozzaCampoCliente"));
            EXPECT_EQ(Find(details, "edBozzaOrdine")->accessibleName(), Text(dm->Messaggi, "BozzaCampoOrdine"));
            test::ExpectNamedOneByOne(details);
            // A character the page cannot print is told, and the dialog stays.
            // Pasted, as a name from a mail would be.
            test::Type(details, "edBozzaCliente", "Bianchi");
            // insert adds at the cursor after the typed text, as a paste would. Ł makes OK warn
            // once, naming the customer field.
            Find<QLineEdit>(details, "edBozzaCliente")->insert(QString::fromUtf8(" Łucja"));
            Click(details, "btBozzaOK");
            EXPECT_TRUE(details.isVisible());
            ASSERT_EQ(prompter.Texts({"warning"}).size(), 1u);
            EXPECT_TRUE(prompter.Texts({"warning"}).front().contains(Text(dm->Messaggi, "BozzaCampoCliente")));
            test::Type(details, "edBozzaCliente", "Famiglia Bianchi N");
            // The retyped name plus é gives Famiglia Bianchi Né, which is accepted and must reach
            // the PDF text.
            Find<QLineEdit>(details, "edBozzaCliente")->insert(QString::fromUtf8("é"));
            test::Type(details, "edBozzaOrdine", "2026/7");
            Click(details, "btBozzaOK");
        });
        Click(preview, "btBozza");
        preview.reject();
    });
    window->AnteprimaExecute();
    for (const auto& e : prompter.Errors()) ADD_FAILURE() << e.toStdString();
    ASSERT_TRUE(fs::exists(proof));
    const std::string text = test::PdfText(proof);
    ASSERT_FALSE(text.empty());
    for (const char* expected : {"Cliente: Famiglia Bianchi Né", "Ordine n. 2026/7", "Bozza per l'approvazione",
                                 "Firma per approvazione"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST_F(PreviewTest, ThePrintDialogOffersTheSheetMapAndRemembersTheChoice) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    std::map<bool, std::string> printed;
    // Printed with the map off, then on. Both times the box is offered off: first because nothing
    // was chosen yet, then because off was the last choice.
    for (bool map : {false, true}) {
        chooseMap = map;
        mapOffered.reset();
        fs::remove(pdf);
        WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
        window->StampaExecute();
        EXPECT_EQ(mapOffered, std::optional<bool>(false)) << "off until chosen";
        printed[map] = test::ReadFile(pdf);
    }
    // A fresh data module over the folder reads the last choice back as 1.
    EXPECT_EQ(TdmVorna(dir.Path()).iniConfig().ReadInteger("Vorna", "MappaFogli", 0), 1);
    // The two files are compared by size only.
    EXPECT_GT(printed[true].size(), printed[false].size());  // the labels and the map page
    // Offered as chosen last time.
    chooseMap.reset();
    // With chooseMap unset the hook leaves the box alone, so mapOffered shows the remembered
    // choice.
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    EXPECT_EQ(mapOffered, std::optional<bool>(true));
}

TEST_F(PreviewTest, TheSheetsTabPrintsChosenSheetsWithTheOverlapItRemembers) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    // The A pieces are taken from this row, and a reprint of chosen sheets must leave its count
    // alone.
    const auto row = dm->Stock().Table().Locate("Romano", "Classico", "2.5");
    ASSERT_TRUE(row);
    const int a = StockTable::CounterByName("iA");
    const int before = dm->Stock().Table().Row(*row).Count(a);
    std::optional<int> overlapOffered;
    // Captured by reference in the tab hook, so changing it between prints changes what is typed.
    QString sheets = "x";
    inSheetsTab = [&](QWidget& tab) {
        auto* overlap = tab.findChild<QSpinBox*>("seSovrapposizioneFogli");
        ASSERT_NE(overlap, nullptr);
        EXPECT_FALSE(overlap->accessibleName().isEmpty());
        overlapOffered = overlap->value();
        overlap->setValue(12);
        tab.findChild<QLineEdit*>("edFogliDaStampare")->setText(sheets);
    };
    // A list that is no list: told, nothing printed.
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    // A fresh demo folder offers an overlap of 0.
    EXPECT_EQ(overlapOffered, std::optional<int>(0));
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0], FromCp1252(dm->Lookup("FogliSceltiKO")));

    // Sheet 1 printed again: no question about the stock, nothing taken.
    sheets = "1";
    prompter.answers = {true};
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_EQ(dm->Stock().Table().Row(*row).Count(a), before);
    // The overlap typed in the tab was saved, since a fresh data module reads back 12.
    EXPECT_EQ(TdmVorna(dir.Path()).Config().SheetOverlap(), 12);
    for (const auto& e : prompter.Errors()) ADD_FAILURE() << e.toStdString();

    // Offered as chosen last time.
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    EXPECT_EQ(overlapOffered, std::optional<int>(12));
}

TEST_F(PreviewTest, PrintingTakesThePiecesFromTheStockOnlyOnYes) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    const auto row = dm->Stock().Table().Locate("Romano", "Classico", "2.5");
    ASSERT_TRUE(row);
    const int a = StockTable::CounterByName("iA");
    for (bool yes : {false, true}) {
        const int before = dm->Stock().Table().Row(*row).Count(a);
        // ANNA holds two A: a yes takes two from the count and marks the stock changed, a no
        // leaves both alone. The PDF is printed either way.
        prompter.answers = {yes};
        fs::remove(pdf);
        WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
        window->StampaExecute();
        EXPECT_TRUE(fs::exists(pdf)) << yes;
        EXPECT_EQ(dm->Stock().Table().Row(*row).Count(a), yes ? before - 2 : before);
        EXPECT_EQ(dm->Stock().Changed(), yes);
    }
}

TEST_F(PreviewTest, TheStockLineFollowsThePiecesTakenByAPrintAtOnce) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    const auto row = dm->Stock().Table().Locate("Romano", "Classico", "2.5");
    ASSERT_TRUE(row);
    // Two is exactly what ANNA needs, so the line shows no shortage yet. The print that takes both
    // must turn it into one without a RefreshChecks call.
    test::SetCountAsRead(dm->Stock(), *row, StockTable::CounterByName("iA"), 2);  // just enough
    window->RefreshChecks();
    auto* line = Find<QLabel>(*window, "lbScorta");
    ASSERT_FALSE(line->text().startsWith(FromCp1252(dm->Lookup("ScortaManca")))) << line->text().toStdString();
    prompter.answers = {true};
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    window->StampaExecute();
    EXPECT_TRUE(line->text().startsWith(FromCp1252(dm->Lookup("ScortaManca")))) << line->text().toStdString();
}

TEST_F(PreviewTest, TheStockLineFollowsWhatAnotherCopyOfTheProgramSaves) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    window->RefreshChecks();
    auto* line = Find<QLabel>(*window, "lbScorta");
    ASSERT_FALSE(line->text().startsWith(FromCp1252(dm->Lookup("ScortaManca")))) << line->text().toStdString();
    // Another copy (the command-line tool, another window) leaves one "A".
    TdmVorna other(dir.Path());
    const auto row = other.Stock().Table().Locate("Romano", "Classico", "2.5");
    ASSERT_TRUE(row);
    const int a = StockTable::CounterByName("iA");
    other.Stock().SetCount(*row, a, 1);
    other.Stock().Save();
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running for up to four seconds while the window picks up the
    // saved change; the loop ends as soon as the line reports the shortage.
    while (clock.elapsed() < 4000 && !line->text().startsWith(FromCp1252(dm->Lookup("ScortaManca"))))
        QTest::qWait(50);
    EXPECT_TRUE(line->text().startsWith(FromCp1252(dm->Lookup("ScortaManca")))) << line->text().toStdString();
    // dm's own table holds the new count as well, not only the line.
    EXPECT_EQ(dm->Stock().Table().Row(*row).Count(a), 1);
}

TEST_F(PreviewTest, AStockServerOutOfReachIsToldAndTheStockLineNeverSaysAllThere) {
    {
        // Binary mode writes the CRLF line ends unchanged. The server string points at a folder
        // that does not exist, so the stock cannot be reached.
        std::ofstream ini(dir / "Vorna.ini", std::ios::app | std::ios::binary);
        ini << "\r\n[Magazzino]\r\nServer=host=/nonexistent/folder dbname=vorna user=banco password=Segreto1\r\n";
    }
    TdmVorna shared(dir.Path());
    ASSERT_FALSE(shared.Stock().Unavailable().empty());
    const QString why = FromCp1252(shared.Stock().Unavailable());
    // A second main window over this data module, apart from the fixture's window and dm.
    TfrVorna main(shared);
    main.FormCreate();
    ASSERT_FALSE(prompter.Messages().empty());
    // FormCreate tells the operator with the same text as Unavailable, and that text leaves out
    // the password from the settings.
    EXPECT_EQ(prompter.Messages().back(), why);
    EXPECT_FALSE(why.contains("Segreto1"));
    Find<QLineEdit>(main, "edScritta1L1")->setText("ANNA");
    main.RefreshChecks();
    const QString line = Find<QLabel>(main, "lbScorta")->text();
    // The stock line carries the reason and never the ScortaOK text.
    EXPECT_TRUE(line.contains(why)) << line.toStdString();
    EXPECT_FALSE(line.contains(FromCp1252(shared.Lookup("ScortaOK")))) << line.toStdString();
}

TEST_F(PreviewTest, APrintToAFileThatFailsLeavesTheOldFileAndTakesNoPieces) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    // The template is printed whole but cannot take the place of a file the
    // operator made read-only.
    test::WriteFile(pdf, "yesterday's template");
    ::chmod(pdf.c_str(), 0444);
    const auto row = dm->Stock().Table().Locate("Romano", "Classico", "2.5");
    ASSERT_TRUE(row);
    const int a = StockTable::CounterByName("iA");
    const int before = dm->Stock().Table().Row(*row).Count(a);
    prompter.answers = {true};
    WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
    // Triggering the action runs the flow a menu entry or shortcut would.
    window->findChild<QAction*>("acStampa")->trigger();
    ASSERT_EQ(prompter.Errors().size(), 1u);
    // The error starts with ScritturaKO, its %1 filled with the path, and ends with the read-only
    // text, so both the file and the cause are told.
    EXPECT_TRUE(prompter.Errors()[0].startsWith(
        FromCp1252(dm->Lookup("ScritturaKO")).replace("%1", QString::fromStdString(pdf.string()))))
        << prompter.Errors()[0].toStdString();
    EXPECT_TRUE(prompter.Errors()[0].endsWith(FromCp1252(dm->Lookup("ErrSolaLettura")))) << prompter.Errors()[0].toStdString();
    EXPECT_EQ(test::ReadFile(pdf), "yesterday's template");
    // No file with .vorna- in its name may be left in the folder after the failure.
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".vorna-"), std::string::npos) << e.path();
    EXPECT_TRUE(prompter.Questions().empty());  // nothing was printed: no piece leaves the stock
    EXPECT_EQ(dm->Stock().Table().Row(*row).Count(a), before);
}

TEST_F(PreviewTest, ClosingWithUnsavedStockAsksToSaveIt) {
    const auto row = dm->Stock().Table().Locate("Romano", "Classico", "2.5");
    // Taking the two A of an AA slab changes the stock in memory only. count is what the file
    // should hold once saved; until then it holds count + 2.
    dm->ConsumeStock(test::SlabOf(*dm, {{0, 0, 1, "AA"}}), {});
    const int a = StockTable::CounterByName("iA");
    const int count = dm->Stock().Table().Row(*row).Count(a);

    // A no closes without saving, so a fresh module still reads count + 2.
    prompter.answers = {false};
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompter.Questions().size(), 1u);
    TdmVorna reread(dir.Path());
    EXPECT_EQ(reread.Stock().Table().Row(*reread.Stock().Table().Locate("Romano", "Classico", "2.5")).Count(a), count + 2);

    // A yes saves, and a fresh module reads count with Changed cleared.
    prompter.answers = {true};
    window->show();
    EXPECT_TRUE(window->close());
    TdmVorna saved(dir.Path());
    EXPECT_EQ(saved.Stock().Table().Row(*saved.Stock().Table().Locate("Romano", "Classico", "2.5")).Count(a), count);
    EXPECT_FALSE(dm->Stock().Changed());

    // Only questions are forgotten, so the third close must ask nothing new.
    prompter.Forget(test::FakePrompter::kQuestions);
    window->show();
    EXPECT_TRUE(window->close());  // nothing changed: nothing asked
    EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(PreviewTest, ASlabThatCannotBeComposedLeavesNoEmptyMarginAndTheRowsAreNamed) {
    // Width 0 with height 400 cannot be composed. The slab and its margin are hidden rather than
    // drawn empty, and a width of 600 brings the margin back on the next composition.
    dm->Slab().iLarghezza = 0, dm->Slab().iAltezza = 400;
    window->BuildPrintLists();
    TfrAnteprima preview(*dm, window.get());
    preview.show();
    QApplication::processEvents();
    preview.ComposeSlab();
    ASSERT_FALSE(prompter.Messages().empty());
    EXPECT_EQ(prompter.Messages().back(), FromCp1252(dm->Lookup("DimGenKO")));
    EXPECT_FALSE(Find<QWidget>(preview, "pnAnteprima")->isVisible());
    EXPECT_FALSE(Find<QWidget>(preview, "MargineLapide")->isVisible());

    dm->Slab().iLarghezza = 600;
    preview.ComposeSlab();
    EXPECT_TRUE(Find<QWidget>(preview, "MargineLapide")->isVisible());

    // The spacing rows of layout 1 name their rows.
    EXPECT_EQ(Find<QLabel>(preview, "lbInterspazio2L1")->text(), "Interspazio riga 2");
    // Line-spacing row n sits between rows n − 1 and n; the field's accessible name repeats its
    // label.
    EXPECT_EQ(Find<QLabel>(preview, "lbIntLinea3L1")->text(), "Interlinea tra le righe 2 e 3");
    EXPECT_EQ(Find<QLineEdit>(preview, "edIntLinea3L1")->accessibleName(), "Interlinea tra le righe 2 e 3");
}

TEST_F(PreviewTest, WhatIsChangedInThePreviewComesBackToTheEditorAndToItsFile) {
    // iInterlinea 1 keeps the gaps editable, unlike the automatic case in a later test.
    dm->Slab().iInterlinea = 1;
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ROSSI");
    Find<QLineEdit>(*window, "edScritta2L1")->setText("MARIO");
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        // Typed into the preview's own fields. The recompose click hands them back to the editor,
        // whose spin boxes and gap field must show them after the reject.
        test::Type(Find<QLineEdit>(preview, "edBSup"), "100");
        test::Type(Find<QLineEdit>(preview, "edInterspazio1L1"), "9");
        test::Type(Find<QLineEdit>(preview, "edIntLinea2L1"), "33");
        Click(preview, "btAnteprima");
        preview.reject();
    });
    window->AnteprimaExecute();
    EXPECT_EQ(Find<QSpinBox>(*window, "edBSup")->value(), 100);
    EXPECT_EQ(Find<QSpinBox>(*window, "edInterspazio1L1")->value(), 9);
    EXPECT_EQ(Find<QLineEdit>(*window, "edIntLinea2L1")->text(), "33");
    EXPECT_EQ(Find<QLineEdit>(*window, "edScritta1L1")->text(), "ROSSI");  // the rest as it was

    // Saved and read back, the file holds the slab that was shown.
    const fs::path file = dir / "Rossi2.LAP";
    window->SaveProjectTo(QString::fromStdString(file.string()));
    Layout saved;
    Utf8Text error;
    // ReadLayoutFile fills error when it fails, and the stream reports it.
    ASSERT_TRUE(ReadLayoutFile(file, saved, error)) << error;
    EXPECT_EQ(saved.iBSup, 100);
    EXPECT_EQ(saved.lines[0].spacing, 9);
    // The gap is kept as text, so it reads back as "33".
    EXPECT_EQ(saved.lines[1].lineSpacing, "33");
}

TEST_F(PreviewTest, WithAutomaticLineSpacingTheGapsAreShownNotTyped) {
    dm->Slab().iInterlinea = 0;
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ROSSI");
    window->BuildPrintLists();
    TfrAnteprima preview(*dm, window.get());
    preview.show();
    QApplication::processEvents();
    // With automatic spacing the gap field is read-only and its arrows disabled, while the spacing
    // field stays typeable.
    EXPECT_TRUE(Find<QLineEdit>(preview, "edIntLinea2L1")->isReadOnly());
    EXPECT_FALSE(Find<QWidget>(preview, "UpDownIntLinea2L1")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(preview, "edInterspazio1L1")->isReadOnly());
    // The slab's code is shown and named for assistive tools.
    const QString code = Find<QLabel>(preview, "lbCodiceLastra")->text();
    // The label may start with other text; only its end must be the slab's code.
    EXPECT_TRUE(code.endsWith(QString::fromStdString(SlabCode(preview.Slab())))) << code.toStdString();
    EXPECT_EQ(Find<QLabel>(preview, "lbCodiceLastra")->accessibleName(), code);
}

TEST_F(PreviewTest, ThePrintedSheetsCarryTheCodeOfTheSlabAsComposedAlsoWhenAPieceIsLeftOut) {
    // "À" of Romano Classico has a picture, and an outline only at height "5":
    // at "3" its piece is composed but left out of the template.
    for (const char* text : {"ANNA", "PAP\xC0"}) {
        SCOPED_TRACE(text);
        Find<QLineEdit>(*window, "edScritta1L1")->setText(FromCp1252(text));
        Find<QComboBox>(*window, "cbCorpo1L1")->setCurrentIndex(2);
        prompter.answers = {true, false};  // print without the missing piece; take nothing from the stock
        fs::remove(pdf);
        std::string composed;
        WhenPreviewOpens([&](TfrAnteprima& preview) {
            // Taken from the slab as composed in the preview, before the print; it must then
            // appear in the PDF text for both words.
            composed = SlabCode(preview.Slab());
            Click(preview, "btPrint");
        });
        window->StampaExecute();
        for (const auto& e : prompter.Errors()) ADD_FAILURE() << e.toStdString();
        ASSERT_TRUE(fs::exists(pdf));
        ASSERT_FALSE(composed.empty());
        const std::string printed = test::PdfText(pdf);
        EXPECT_NE(printed.find(composed), std::string::npos) << composed << " in\n" << printed;
    }
}

TEST_F(PreviewTest, PrintingASlabChangedSinceItsApprovalAsksWithBothCodes) {
    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNA");
    const fs::path file = dir / "Anna.LAP";
    // Saved first, so the approval is recorded under the file name Anna.LAP.
    window->SaveProjectTo(QString::fromStdString(file.string()));
    std::string approved;
    prompter.answers = {true};  // approve
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        Click(preview, "btApprova");
        approved = SlabCode(preview.Slab());
        preview.reject();
    });
    window->AnteprimaExecute();
    ASSERT_FALSE(approved.empty());
    // The approvals file gets a row with the layout file and the approved code between commas.
    EXPECT_NE(test::ReadFile(dir / "Approvazioni.csv").find(",Anna.LAP," + approved + ","), std::string::npos);

    Find<QLineEdit>(*window, "edScritta1L1")->setText("ANNE");
    // Earlier questions are forgotten, so the one counted below is the print's question about the
    // changed slab, which must quote the approved code.
    prompter.Forget(test::FakePrompter::kQuestions);
    prompter.answers = {false};  // not printed
    WhenPreviewOpens([&](TfrAnteprima& preview) {
        Click(preview, "btPrint");
        EXPECT_TRUE(preview.isVisible());  // refused: the preview stays
        preview.reject();
    });
    window->StampaExecute();
    ASSERT_EQ(prompter.Questions().size(), 1u);
    EXPECT_TRUE(prompter.Questions()[0].contains(QString::fromStdString(approved))) << prompter.Questions()[0].toStdString();
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PreviewTest, APreviewLeftAsItWasChangesNothingInTheEditor) {
    for (const char* sample : {"Rossi.LAP", "Bianchi.LAP", "Esposito.LAP", "Famiglia Ricci.LAP"}) {
        SCOPED_TRACE(sample);
        // Each sample layout is opened, previewed and closed untouched, then printed unchanged.
        window->OpenProjectFrom(QString::fromStdString((dir / sample).string()));
        const Layout before = window->CurrentLayout();
        const QString title = window->windowTitle();
        prompter.answers = {true};  // the sample Esposito's dates reach below its bottom margin: go on
        WhenPreviewOpens([&](TfrAnteprima& preview) { preview.reject(); });
        window->AnteprimaExecute();
        const Layout after = window->CurrentLayout();
        // Besides the whole comparison, the spacing fields are checked one by one so a failure
        // names the line.
        EXPECT_TRUE(after == before);
        for (size_t i = 0; i < before.lines.size() && i < after.lines.size(); ++i) {
            EXPECT_EQ(after.lines[i].spacing, before.lines[i].spacing) << "line " << i;
            EXPECT_EQ(after.lines[i].lineSpacing, before.lines[i].lineSpacing) << "line " << i;
        }
        EXPECT_EQ(after.dates.spacing, before.dates.spacing);
        EXPECT_EQ(after.dates.lineSpacing, before.dates.lineSpacing);
        EXPECT_TRUE(after.Slab() == before.Slab());
        EXPECT_EQ(window->windowTitle(), title) << "nothing changed: nothing to save";

        // Printed as it was: the editor has nothing new either.
        prompter.answers = {true, false};  // go on with the slab; take no pieces
        WhenPreviewOpens([&](TfrAnteprima& preview) { Click(preview, "btPrint"); });
        window->StampaExecute();
        EXPECT_TRUE(window->CurrentLayout() == before);
        EXPECT_EQ(window->windowTitle(), title) << "printed as it was: nothing to save";
    }
}

}  // namespace
}  // namespace vorna
