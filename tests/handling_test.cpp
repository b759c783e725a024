// The main window as a new operator handles it: the mouse wheel, files
// that are no layout files, the focus, Qt's own texts in the operator's
// language and names that assistive tools read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <map>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <deque>
#include <memory>

#include "datamodule.h"
#include "window_fixture.h"
#include "mainwindow.h"
#include "messages.h"
#include "prompter.h"
#include "qttext.h"
#include "qtlanguage.h"
#include "render.h"
#include "text.h"
#include "widgets.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Click;
using test::CopyDemoProgram;
using test::ExpectNamedOneByOne;
using test::CrLf;
using test::Q;
using test::TempDir;
using test::WriteFile;

// A turn of the wheel over the middle of a control, as the mouse gives it.
void Wheel(QWidget* control, int notches) {
    // The point is the control's centre in its own coordinates; the same point mapped to the
    // screen fills the global position, as a real mouse event carries both.
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    // One notch is 120 in eighths of a degree, and a negative y turns the wheel toward the
    // operator, so Wheel(c, 1) sends (0, -120): one notch down. The pixel delta is left empty, so
    // only the angle counts, and the last argument says the direction is not inverted.
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event at once, without the event loop, so its effect can be checked
    // on the very next line.
    QApplication::sendEvent(control, &wheel);
}

// The fixture adds two things to the main window fixture: switching the language file before a
// window opens, and restoring the Italian one afterwards.
class HandlingTest : public test::MainWindowTest {
protected:
    // The base teardown runs first; then Qt's texts are set back to VORNA.ITA, so a test that
    // switched to German leaves no German buttons to the tests that follow.
    void TearDown() override {
        MainWindowTest::TearDown();
        FollowLanguage("VORNA.ITA");
    }

    void UseLanguage(const char* file) {
        // The language is switched by replacing the text VORNA.ITA in the copied Vorna.ini, so
        // this only works while the ini still names VORNA.ITA. It must come before Open(), which
        // is when the window reads the file.
        WriteFile(dir / "Vorna.ini", ReplaceAll(test::ReadFile(dir / "Vorna.ini"), "VORNA.ITA", file));
    }
};

// ---------------------------------------------------------------------------
// The wheel

TEST_F(HandlingTest, TheWheelOverAnUnfocusedChoiceScrollsThePageAndChangesNothing) {
    Open();
    Click(Get("bt4"));
    // At 1000×560 the page of layout 4 is taller than its view. processEvents lets the layout
    // settle before the scroll bar's maximum is read.
    window->resize(1000, 560);
    QApplication::processEvents();
    auto* scroll = Get<QScrollArea>("ScrollBoxL4");
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page must be taller than the window here";

    QWidget* page = Get("tsL4");
    // Every list index and every number on the page is collected in findChildren order, so two
    // equal vectors mean that no choice on the page moved.
    auto values = [&] {
        std::vector<int> v;
        for (auto* c : page->findChildren<QComboBox*>()) v.push_back(c->currentIndex());
        for (auto* s : page->findChildren<QSpinBox*>()) v.push_back(s->value());
        return v;
    };
    // The focus is put on a text field, so none of the lists or number fields turned below has the
    // focus.
    Get("edScritta1L4")->setFocus();
    const std::vector<int> before = values();
    int scrolled = scroll->verticalScrollBar()->value();
    for (const char* name : {"cbFont1L4", "cbStile1L4", "cbCorpo1L4", "cbCorpo2L4", "edInterspazio1L4", "edIntRighe1L4"}) {
        SCOPED_TRACE(name);
        // The page is scrolled back to the top for each control, so a value above 0 afterwards
        // proves that this notch scrolled it, not an earlier one.
        scroll->verticalScrollBar()->setValue(0);
        Wheel(Get(name), 1);
        EXPECT_EQ(values(), before);
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the page did not scroll";
    }

    // A list with the focus takes the wheel as the operator means it.
    auto* heights = Get<QComboBox>("cbCorpo1L4");
    // Once the list has the focus, one notch down moves it to the next item (chosen + 1) and the
    // page stays where it was.
    heights->setFocus();
    scrolled = scroll->verticalScrollBar()->value();
    const int chosen = heights->currentIndex();
    Wheel(heights, 1);
    EXPECT_EQ(heights->currentIndex(), chosen + 1);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    // With StrongFocus the list takes the focus by click or Tab but not by wheel; WheelFocus would
    // let the notches above both focus and change it.
    EXPECT_EQ(heights->focusPolicy(), Qt::StrongFocus) << "the wheel alone must not give a list the focus";
}

// ---------------------------------------------------------------------------
// Files that are no layout files

// A list of choices is as wide as its longest item: its items set before it
// is first shown, and every change of them afterwards (a typeface chosen
// anew fills the style and height lists again), as Qt's list that follows
// its items from the start.
TEST(ChoiceListTest, IsAsWideAsItsLongestItemBeforeAndAfterItIsShown) {
    // The list under test and a plain QComboBox that follows its contents sit side by side, with a
    // stretch after them. The stretch takes the spare room, so each box gets its own size-hint
    // width instead of sharing the space.
    QWidget window;
    auto* box = new QHBoxLayout(&window);
    auto* list = new ChoiceList(&window);
    auto* reference = new QComboBox(&window);
    reference->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->addWidget(list);
    box->addWidget(reference);
    box->addStretch(1);
    auto fill = [&](const QStringList& items) {
        // The static_cast puts both pointers under one type for the braced list; it compiles only
        // because ChoiceList is a QComboBox.
        for (QComboBox* l : {static_cast<QComboBox*>(list), reference}) {
            l->clear();
            l->addItems(items);
        }
    };
    // The first items are set before the window is shown, so the width before the first show is
    // checked as well as every change after it.
    fill({"A"});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The cases are: the same item again, a much longer item added, a short one, no items at all,
    // and two items of similar length.
    const QStringList cases[] = {{"A"}, {"A", "CLASSICO LARGO CORSIVO"}, {"B"}, {}, {"MM 120", "MM 40"}};
    for (const QStringList& items : cases) {
        SCOPED_TRACE(items.join(", ").toStdString());
        fill(items);
        // The size hint must match right after the change. The actual width only after
        // processEvents, since the layout applies the new hint through posted events.
        EXPECT_EQ(list->sizeHint(), reference->sizeHint());
        QApplication::processEvents();
        EXPECT_EQ(list->width(), reference->width());
    }
}

TEST_F(HandlingTest, AFileThatIsNoLayoutFileIsRefusedAndTheInscriptionStays) {
    // These are the opening lines of a layout file that opens, as in the next test; the last case
    // below keeps them and breaks only one text.
    const std::string header[] = {"0|1", "0", "0", "0", "0", "600", "800", "60", "60", "50", "", "0"};
    struct Case {
        const char* name;
        std::string content;
    };
    // The picture's bytes hold NULs, so its length (16) is given: a std::string built from a bare
    // char pointer would stop at the first NUL.
    const Case cases[] = {
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"an empty file", ""},
        {"a text file", "Lista della spesa\r\npane\r\nlatte\r\n0\r\n"},
        {"a layout type that is no number", CrLf({"0|1", "0", "0", "tre", "0", "600"})},
        {"a control character in a text", CrLf({header[0], header[1], header[2], header[3], "0", "600", "800", "60",
                                                "60", "50", "", "0", std::string("ROS\x01SI")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake prompter's record is cleared for each case, so the counts below cover this
        // case's open alone.
        prompter.Forget();
        Open();
        // Text is typed in, and the caption and the height are noted, before the open. The checks
        // after it then show that a refused file changed nothing on the window.
        QTest::keyClicks(Get("edScritta1L1"), "ROSSI");
        const QString caption = Get<QGroupBox>("gbLayout")->title();
        const int height = Get<QSpinBox>("edAltezza")->value();
        const fs::path file = tmp / "Foto.LAP";
        WriteFile(file, c.content);
        // The path is queued as the fake prompter's answer to the next file dialog, which the Open
        // button brings up.
        prompter.files.push_back(Q(file));
        Click(Get("btApri"));
        // Exactly one error, starting with the bare file name, whichever way the file was bad.
        ASSERT_EQ(prompter.Errors().size(), 1u);
        EXPECT_EQ(prompter.Errors().front(), "Foto.LAP: " + Text("LapNonValido"));
        EXPECT_EQ(Get<QLineEdit>("edScritta1L1")->text(), "ROSSI");
        EXPECT_EQ(Get<QGroupBox>("gbLayout")->title(), caption);
        EXPECT_EQ(Get<QSpinBox>("edAltezza")->value(), height);
        // A refusal is an error only: no notice goes alongside it.
        EXPECT_TRUE(prompter.Told().empty());
    }
}

TEST_F(HandlingTest, ALayoutFileThatEndsEarlyOpensAndSaysSo) {
    Open();
    const fs::path file = tmp / "Corto.LAP";
    // The file stops after the first row's text and three values. The last of these, 2, is the
    // index the height list of row 1 shows; row 2 is missing, so its text stays empty.
    WriteFile(file, CrLf({"0|1", "0", "0", "0", "0", "600", "800", "60", "60", "50", "", "0", "ROSSI", "0", "0", "2"}));
    prompter.files.push_back(Q(file));
    Click(Get("btApri"));
    EXPECT_TRUE(prompter.Errors().empty());
    ASSERT_EQ(prompter.Told().size(), 1u);
    // The notice is the LapIncompleto text with %1 replaced by the file name.
    EXPECT_EQ(prompter.Told().front(), Text("LapIncompleto").replace("%1", "Corto.LAP"));
    EXPECT_EQ(Get<QLineEdit>("edScritta1L1")->text(), "ROSSI");
    EXPECT_EQ(Get<QComboBox>("cbCorpo1L1")->currentIndex(), 2);
    EXPECT_EQ(Get<QLineEdit>("edScritta2L1")->text(), "");

    // A whole file opens without a word.
    prompter.Forget(test::FakePrompter::kTold);
    // Rossi.LAP in the program folder is a complete layout file.
    prompter.files.push_back(Q(dir / "Rossi.LAP"));
    Click(Get("btApri"));
    EXPECT_TRUE(prompter.Told().empty());
    EXPECT_TRUE(prompter.Errors().empty());
}

// ---------------------------------------------------------------------------
// The operator's language

// The texts of the question box the prompter shows, read while it is open.
struct BoxTexts {
    QString caption, yes, no;
};
BoxTexts AskAndRead(QWidget* parent) {
    BoxTexts seen;
    // The zero-delay timer runs inside the modal loop that Question starts, once the box is the
    // active modal widget. seen is captured by reference, which holds because Question does not
    // return before the box closes.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.caption = box->windowTitle();
        // remove('&') strips the shortcut marker, so a button text such as "&Ja" compares as "Ja".
        seen.yes = box->button(QMessageBox::Yes)->text().remove('&');
        seen.no = box->button(QMessageBox::No)->text().remove('&');
        // Clicking No closes the box and makes Question return false, as checked below.
        box->button(QMessageBox::No)->click();
    });
    // A real Prompter, not the fixture's fake, so Qt's own message box with Qt's own button texts
    // appears.
    Prompter real;
    EXPECT_FALSE(real.Question(parent, "?"));
    return seen;
}

TEST_F(HandlingTest, QtsOwnButtonsSpeakTheLanguageOfTheLanguageFile) {
    // German is chosen before Open, so the window starts with the German language file.
    UseLanguage("VORNA.DEU");
    Open();
    BoxTexts seen = AskAndRead(window.get());
    EXPECT_EQ(seen.yes, "Ja");
    EXPECT_EQ(seen.no, "Nein");
    // The caption comes from the language file, and the German file holds "Bestätigen" for it.
    EXPECT_EQ(seen.caption, Text("CapConferma"));
    EXPECT_EQ(seen.caption, QString::fromUtf8("Bestätigen"));

    // The settings window changes the language: Qt's texts follow it.
    ASSERT_TRUE(dm->Messaggi.Open(dir / "VORNA.ITA"));
    window->SettingsClosed(dm->Slab().iTipoLastra);
    seen = AskAndRead(window.get());
    EXPECT_EQ(seen.yes, QString::fromUtf8("Sì"));
    EXPECT_EQ(seen.no, "No");
    EXPECT_EQ(seen.caption, "Conferma");

    // The Qt language follows the file's extension alone: letter case and folder do not matter,
    // and an unknown extension gives an empty code.
    EXPECT_EQ(QtLanguageOf("VORNA.ENU"), "en");
    EXPECT_EQ(QtLanguageOf("/x/VORNA.deu"), "de");
    EXPECT_EQ(QtLanguageOf("VORNA.XYZ"), "");
}

TEST_F(HandlingTest, AnEmptyDateFieldShowsTheFormOfADateInTheOperatorsLanguage) {
    for (auto [language, form] : {std::pair{"VORNA.ITA", "gg-mm-aaaa"}, std::pair{"VORNA.DEU", "TT-MM-JJJJ"}}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        Open();
        // Layout 3's page is built when it is first shown, in the language of the window.
        ShowEveryPage();
        for (const char* name : {"dtpNatoL1", "dtpMortoL1", "dtpNatoL3", "dtpMortoL3"}) {
            auto* field = Get<DateEdit>(name);
            // An empty field shows neither the dashes of its mask nor any digits; only the
            // placeholder gives the form of a date.
            EXPECT_EQ(field->displayText(), "") << name << ": no dashes without a date";
            EXPECT_EQ(field->placeholderText(), form) << name;
            EXPECT_EQ(field->DateText(), "") << name;
        }
        // Typed into, it shows the mask; left empty, the form again.
        auto* birth = Get<DateEdit>("dtpNatoL1");
        Click(birth);
        // A click shows the empty mask, ready for typing.
        EXPECT_EQ(birth->displayText(), DateEdit::kEmptyMask);
        // Only digits are typed: the mask places the dashes, so "05031950" reads back as
        // "05-03-1950".
        QTest::keyClicks(birth, "05031950");
        EXPECT_EQ(birth->DateText(), "05-03-1950");
        Click(Get("edScritta1L1"));
        EXPECT_EQ(birth->displayText(), "05-03-1950");
        Click(birth);
        // Ctrl+A selects everything and Delete clears it, which empties the date.
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(birth, Qt::Key_Delete);
        EXPECT_EQ(birth->DateText(), "");
        Click(Get("edScritta1L1"));
        EXPECT_EQ(birth->displayText(), "");
        EXPECT_EQ(birth->DateText(), "");
        // An emptied field does not count as a wrong date.
        EXPECT_FALSE(birth->IsWrong());
        // A date taken back and then cleared by the program.
        birth->SetDateText("10-12-2020");
        EXPECT_EQ(birth->DateText(), "10-12-2020");
        // An empty QString clears the date just as the operator's Delete did.
        birth->SetDateText({});
        EXPECT_EQ(birth->displayText(), "");
        EXPECT_EQ(birth->DateText(), "");
    }
}

TEST_F(HandlingTest, AMissingOutlineIsToldAsItsCharacterAndItsFileInTheProgramFolder) {
    Open();
    // The outline file is removed from the program folder, so reading that character's outline
    // must fail.
    fs::remove(dir / "Romano/Classico/2/192.STA");
    try {
        // The path is given with backslashes, and the message is expected with forward slashes and
        // relative to the program folder.
        ReadCharacterOutline(dm->ProgramDirectory(), "Romano\\Classico\\2\\192.STA");
        FAIL() << "a missing outline was read";
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        // The message names the character as the expected text shows it, followed by the outline's
        // path.
        EXPECT_EQ(text, QString::fromUtf8("Manca il disegno del carattere \"À\": Romano/Classico/2/192.STA"));
    }
}

}  // namespace
}  // namespace vorna

#include "settingswindow.h"
#include "stockwindow.h"

namespace vorna {
namespace {

TEST_F(HandlingTest, EveryControlOfTheMainWindowHasANameOfItsOwn) {
    Open();
    for (int k = 1; k <= LayoutCount(); ++k) {
        SCOPED_TRACE("layout " + std::to_string(k));
        // Each layout's page is shown before checking, since a page may be built only when first
        // shown.
        Click(Get(QString("bt%1").arg(k)));
        ExpectNamedOneByOne(*window);
    }
    // The pairs are an object name and the accessible name it must carry. QT_TRANSLATE_NOOP only
    // marks its text for translation tools and yields the literal unchanged.
    const std::pair<const char*, const char*> names[] = {
        {"edScritta2L3", "Testo riga 2"},         {"cbCorpo4L3", "Corpo prefisso riga 3"},
        {"edAltezza", "Altezza"},                 {"edBLat", "Bordo laterale"},
        {"edIntLinea5L1", "Interlinea riga 5"},   {"dtpMortoL1", "Data di morte"},
        {"bt2RightL4", "Allinea a destra riga 2"}, {"dtpMorto2L5", "Data di morte 2"}, {"edIntRighe1L2", QT_TRANSLATE_NOOP("", "Distanza tra le due metà riga 1")},
    };
    // fromUtf8 is needed because some names hold non-ASCII letters, such as "metà".
    for (auto [control, name] : names) EXPECT_EQ(Get(control)->accessibleName(), QString::fromUtf8(name)) << control;
    // The label of the field reads the language file's text for it.
    EXPECT_EQ(Get(QString("lbCorpo4L3"))->property("text").toString(), Text("CorpoPrefisso"));
}

TEST_F(HandlingTest, EveryControlOfTheSideWindowsHasANameOfItsOwnInTheOperatorsLanguage) {
    for (const char* language : {"VORNA.ITA", "VORNA.DEU"}) {
        SCOPED_TRACE(language);
        // A fresh copy of the demo program for each language, so the ini again names VORNA.ITA for
        // UseLanguage to replace.
        fs::remove_all(dir);
        CopyDemoProgram(dir);
        UseLanguage(language);
        Open();
        {
            // Each side window lives in its own block and is destroyed before the next part.
            TfrImposta settings(*dm, window.get());
            settings.show();
            auto* pages = settings.findChild<QTabWidget*>();
            ASSERT_NE(pages, nullptr);
            // Every tab of the settings window is made current in turn, then checked.
            for (int p = 0; p < pages->count(); ++p) {
                SCOPED_TRACE("settings page " + std::to_string(p));
                pages->setCurrentIndex(p);
                ExpectNamedOneByOne(settings);
            }
        }
        {
            TfrMagazzino stock(*dm, window.get());
            stock.show();
            SCOPED_TRACE("stock window");
            ExpectNamedOneByOne(stock);
        }
        // At the design size the main window is checked again, in this language.
        window->resize(1275, 769);
        ExpectNamedOneByOne(*window);
    }
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// Whether the whole of a field lies in the visible part of its page.
bool InSight(QWidget* field, QScrollArea* page) {
    // The field's rectangle, mapped to viewport coordinates, must lie wholly inside the viewport:
    // a field only partly visible counts as out of sight.
    const QRect shown = page->viewport()->rect();
    const QRect at(field->mapTo(page->viewport(), QPoint(0, 0)), field->size());
    return shown.contains(at);
}

TEST_F(HandlingTest, AtTheDesignSizeEveryRowOfEveryLayoutIsShownWholeOrNotAtAll) {
    Open();
    // 1275×769 is the size the test name calls the design size.
    window->resize(1275, 769);
    for (int k = 1; k <= LayoutCount(); ++k) {
        Click(Get(QString("bt%1").arg(k)));
        QApplication::processEvents();
        auto* page = Get<QScrollArea>(QString("ScrollBoxL%1").arg(k));
        QScrollBar* bar = page->verticalScrollBar();
        // The positions tried are the top, one step down, a third, a half, one short of the
        // bottom, and the bottom. With a maximum of 600 they are 0, the step, 200, 300, 599 and
        // 600.
        const int positions[] = {0, bar->singleStep(), bar->maximum() / 3, bar->maximum() / 2, bar->maximum() - 1,
                                 bar->maximum()};
        for (int position : positions) {
            SCOPED_TRACE("layout " + std::to_string(k) + " scrolled to " + std::to_string(position));
            bar->setValue(position);
            QApplication::processEvents();
            // What the operator sees of the page: the view, less what covers the page in it.
            QWidget* view = page->viewport();
            // The visible part starts as the whole view; each visible direct child of the view
            // other than the page itself covers part of it and is subtracted.
            QRegion seen = view->rect();
            for (QWidget* cover : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (cover != page->widget() && cover->isVisible()) seen -= cover->geometry();
            int whole = 0;
            // The rows of the page; a group of rows (the dates) counts row by row.
            QList<QWidget*> rows;
            // A child flagged with RowScrollArea::kRowGroup counts through its own direct
            // children, one row each; any other child is one row.
            for (QWidget* child : page->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->property(RowScrollArea::kRowGroup).toBool())
                    rows << child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                else
                    rows << child;
            for (QWidget* row : rows) {
                if (row->isHidden()) continue;
                const QRect at(row->mapTo(view, QPoint(0, 0)), row->size());
                // The bounding box of the row's visible part. An empty part means the row is not
                // shown at all, which is allowed.
                const QRect part = (seen & at).boundingRect();
                if (part.isEmpty()) continue;
                // Only the top and bottom edges are compared, so a row cut vertically fails while
                // its horizontal extent is not checked.
                EXPECT_TRUE(part.top() == at.top() && part.bottom() == at.bottom())
                    << row->objectName().toStdString() << " at " << at.top() << ".." << at.bottom() << " is cut to "
                    << part.top() << ".." << part.bottom();
                // A row counts as whole only if its visible part is the entire row; the bool adds
                // 0 or 1.
                whole += part == at;
            }
            EXPECT_GE(whole, 3) << "the page shows too little";
            // What covers a row says, in the operator's language, that rows lie beyond it.
            for (QLabel* curtain : view->findChildren<QLabel*>("curtain", Qt::FindDirectChildrenOnly)) {
                if (curtain->isVisible()) {
                    EXPECT_TRUE(curtain->text().endsWith(Text("RigheSopra")) || curtain->text().endsWith(Text("RigheSotto")))
                        << curtain->text().toStdString();
                }
            }
        }
    }
}

TEST_F(HandlingTest, TheFocusedFieldIsAlwaysInSight) {
    Open();
    window->resize(1000, 560);
    Click(Get("bt4"));
    QApplication::processEvents();
    auto* page = Get<QScrollArea>("ScrollBoxL4");
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);

    // Scrolled to the bottom, the operator presses "4": the first prefix
    // takes the focus and comes into sight.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_FALSE(InSight(Get("edPreRiga1L4"), page));
    // Clicking the button of the layout already shown gives the focus to its first prefix field.
    Click(Get("bt4"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Get("edPreRiga1L4"));
    EXPECT_TRUE(InSight(Get("edPreRiga1L4"), page));

    // Any field that takes the focus comes into sight, with its row.
    for (const char* name : {"edScritta5L4", "cbCorpo10L4", "edScritta1L4", "edInterspazio5L4", "edPreRiga2L4"}) {
        SCOPED_TRACE(name);
        Get(name)->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(InSight(Get(name), page));
    }
}

}  // namespace
}  // namespace vorna
