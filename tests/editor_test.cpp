// The main window as an editor the operator trusts: no command throws
// typed work away without asking, undo and redo across rows, layouts and
// files, upper-casing that keeps the cursor, and the stock line that follows
// the stock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTextBrowser>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>

#include "datamodule.h"
#include "layout.h"
#include "mainwindow.h"
#include "qttext.h"
#include "rows.h"
#include "stock.h"
#include "stockwindow.h"
#include "widgets.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Click;
using test::FakePrompter;
using test::Find;
using test::Q;
using test::Type;
using Keep = Prompter::Keep;

// The base fixture supplies window, prompter, dm, dir, Open, Get and Name as they are used below.
class EditorTest : public test::MainWindowTest {
protected:
    QString TextOf(const char* name) { return Get<QLineEdit>(name)->text(); }
    // The stacked widget counts from 0 and layouts from 1, so page 0 is layout 1.
    int Layout() { return Get<QStackedWidget>("pcLayout")->currentIndex() + 1; }
    // The count runs since the fake prompter was last cleared with Forget.
    int SaveQuestions() { return prompter.Dialogs("save-question"); }
    void Key(int key, Qt::KeyboardModifiers modifiers) {
        // Keys go to the focused widget, so shortcuts are tested from wherever the operator is
        // typing, and to the window when nothing has focus.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), static_cast<Qt::Key>(key), modifiers);
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
};

// Each command that would throw typed work away: what the operator does.
struct Discarding {
    const char* name;
    std::function<void(EditorTest&, TfrVorna&)> run;
};

TEST_F(EditorTest, EveryCommandThatDiscardsUnsavedWorkAsksAndCancelKeepsEverything) {
    const QString rossi = Q(dir / "Rossi.LAP");
    const Discarding commands[] = {
        {"layout 2", [](EditorTest&, TfrVorna& w) { Click(w, "bt2"); }},
        {"Predefiniti", [](EditorTest&, TfrVorna& w) { Click(w, "btScarta"); }},
        {"Apri", [](EditorTest&, TfrVorna& w) { Click(w, "btApri"); }},
        {"Esci", [](EditorTest&, TfrVorna& w) { Click(w, "btEsci"); }},
        {"Ctrl+O", [](EditorTest&, TfrVorna& w) { QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier); }},
        {"the command line", [rossi](EditorTest&, TfrVorna& w) { w.OpenAsked(rossi); }},
    };
    for (const Discarding& c : commands) {
        SCOPED_TRACE(c.name);
        // Each pass opens a new unmodified window, and Forget clears the dialog counts left by the
        // pass before.
        Open();
        prompter.Forget();
        EXPECT_FALSE(window->isWindowModified());
        Type(Get("edScritta1L1"), "SEMPRE");
        EXPECT_TRUE(window->isWindowModified());
        // Qt replaces the [*] placeholder in the title with the modified mark.
        EXPECT_TRUE(window->windowTitle().contains("[*]"));

        prompter.keeps = {Keep::Cancel};
        // With failUnscriptedFiles set, any file dialog fails the test, so Cancel must stop each
        // command before it asks for a file.
        prompter.failUnscriptedFiles = true;
        c.run(*this, *window);
        prompter.failUnscriptedFiles = false;
        // One question and nothing changed, whether layout, text or window, shows that Cancel kept
        // everything.
        ASSERT_EQ(SaveQuestions(), 1);
        EXPECT_EQ(prompter.Texts({"save-question"})[0], Text("ModificheNonSalvate"));
        EXPECT_EQ(TextOf("edScritta1L1"), "SEMPRE");
        EXPECT_EQ(Layout(), 1);
        EXPECT_TRUE(Get<QAbstractButton>("bt1")->isChecked());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindowModified());

        // Discard lets the command go on.
        prompter.keeps = {Keep::Discard};
        // The scripted file lets the open commands finish, and the count of 2 is cumulative since
        // Forget.
        prompter.files = {rossi};
        c.run(*this, *window);
        EXPECT_EQ(SaveQuestions(), 2);
        // Esci closes the window, so only the other commands can be checked by the replaced text.
        if (std::string(c.name) == "Esci")
            EXPECT_FALSE(window->isVisible());
        else
            EXPECT_NE(TextOf("edScritta1L1"), "SEMPRE");
    }
}

TEST_F(EditorTest, SaveAtTheQuestionSavesFirstAndACancelledSaveKeepsTheWork) {
    Open();
    Type(Get("edScritta1L1"), "SEMPRE");
    // With no file scripted the save dialog returns nothing, so the switch to layout 2 is
    // abandoned and the text stays.
    prompter.keeps = {Keep::Save};  // the file dialog cancelled
    Click(Get("bt2"));
    EXPECT_EQ(Layout(), 1);
    EXPECT_EQ(TextOf("edScritta1L1"), "SEMPRE");

    const fs::path file = dir / "Sempre.LAP";
    prompter.keeps = {Keep::Save};
    prompter.files = {Q(file)};
    // With a file scripted, the save happens before the switch and clears the modified mark.
    Click(Get("bt2"));
    EXPECT_EQ(Layout(), 2);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(test::ReadFile(file).find("SEMPRE"), std::string::npos);
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(EditorTest, NothingIsAskedWhenNoWorkWouldBeLost) {
    Open();
    Click(Get("bt2"));  // nothing typed
    Click(Get("bt3"));
    // Name builds the field's object name from the first row's text number and the layout, so the
    // test follows whatever layout 3 describes.
    Type(Get(Name("edScritta", DescribeLayout(3).rows.front().text, 3)), "ROSSI");
    prompter.files = {Q(dir / "R.LAP")};
    Click(Get("btSalva"));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->windowTitle().contains("R.LAP")) << window->windowTitle().toStdString();
    // After the save nothing is unsaved, so this reset and the open after it ask nothing, and
    // neither does the close at the end.
    Click(Get("btScarta"));  // saved: nothing lost
    prompter.files = {Q(dir / "Rossi.LAP")};
    Click(Get("btApri"));  // the defaults: nothing lost
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(SaveQuestions(), 0);
}

TEST_F(EditorTest, UndoAndRedoGoAcrossRowsLayoutsDefaultsAndAFileOpened) {
    Open();
    Type(Get("edScritta1L1"), "ROSSI");
    Type(Get("edScritta2L1"), "MARIO");
    Click(Get("bt2"));  // discarded at the question
    ASSERT_EQ(Layout(), 2);
    // The first undo brings back layout 1 with both rows as typed, still modified because that
    // work was never saved.
    Undo();
    EXPECT_EQ(Layout(), 1);
    EXPECT_TRUE(Get<QAbstractButton>("bt1")->isChecked());
    EXPECT_EQ(TextOf("edScritta1L1"), "ROSSI");
    EXPECT_EQ(TextOf("edScritta2L1"), "MARIO");
    EXPECT_TRUE(window->isWindowModified());
    Undo();  // the word typed last, at once
    EXPECT_EQ(TextOf("edScritta2L1"), "");
    EXPECT_EQ(TextOf("edScritta1L1"), "ROSSI");
    Redo();
    EXPECT_EQ(TextOf("edScritta2L1"), "MARIO");
    // Ctrl+Y is a second redo key that takes the layout switch back, and the following Undo
    // returns to layout 1 for the checks below.
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Layout(), 2);
    Undo();

    // A spacing and an alignment are steps of their own.
    auto* spacing = Get<QSpinBox>("edInterspazio1L1");
    const int before = spacing->value();
    // One undo restores the spin box and leaves the second row's text, which shows the spacing
    // change was a step of its own.
    Type(spacing, QString::number(before + 3));
    Undo();
    EXPECT_EQ(spacing->value(), before);
    EXPECT_EQ(TextOf("edScritta2L1"), "MARIO");

    Click(Get("btScarta"));
    EXPECT_EQ(TextOf("edScritta1L1"), "");
    Undo();
    EXPECT_EQ(TextOf("edScritta1L1"), "ROSSI");

    prompter.files = {Q(dir / "Famiglia Ricci.LAP")};
    // The opened file shows layout 4 unmodified, undo returns to the unsaved work and redo brings
    // the file back as it was read.
    Click(Get("btApri"));
    EXPECT_EQ(Layout(), 4);
    EXPECT_FALSE(window->isWindowModified());
    Undo();
    EXPECT_EQ(Layout(), 1);
    EXPECT_EQ(TextOf("edScritta1L1"), "ROSSI");
    Redo();
    EXPECT_EQ(Layout(), 4);
    EXPECT_FALSE(window->isWindowModified());  // as the file holds it
    EXPECT_TRUE(prompter.Errors().empty());
}

TEST_F(EditorTest, ALayoutChosenInTheSettingsIsAFreshStartAndCanBeUndone) {
    Open();
    Type(Get("edScritta1L1"), "ROSSI");
    prompter.keeps = {Keep::Save};
    prompter.files = {Q(dir / "Impostata.LAP")};
    Click(Get("btSalva"));
    // The layout type is changed directly on the data module, and SettingsClosed is told the old
    // type, as the settings window would do.
    const int32_t before = dm->Slab().iTipoLastra;
    dm->Slab().iTipoLastra = before == 2 ? 1 : 2;
    window->SettingsClosed(before);  // as the settings window leaves it
    EXPECT_FALSE(window->isWindowModified());
    Click(Get("bt1"));
    EXPECT_EQ(SaveQuestions(), 0);
    // Two undos cross the layout click and the settings change, back to the saved text.
    Undo();
    Undo();
    EXPECT_EQ(TextOf("edScritta1L1"), "ROSSI");
}

TEST_F(EditorTest, UpperCasingKeepsTheCursorAfterWhatWasTyped) {
    Open();
    auto* edit = Get<QLineEdit>("edScritta1L1");
    // ß upper-cases to SS, so the eight typed characters become nine and the cursor lands at 9,
    // after the added letter.
    Type(edit, QString::fromUtf8("großmann"));
    EXPECT_EQ(edit->text(), "GROSSMANN");
    EXPECT_EQ(edit->cursorPosition(), 9);
    // The result shows Type replaces the text: six typed characters become seven and the cursor
    // ends at 7.
    Type(edit, QString::fromUtf8("straße"));
    EXPECT_EQ(edit->text(), "STRASSE");
    EXPECT_EQ(edit->cursorPosition(), 7);
    // In the middle of a word the cursor stays after the letters typed.
    Type(edit, "ROE");
    // With the cursor between the second and third letters, ß inserts SS there and the cursor ends
    // at 4, after both S.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QString::fromUtf8("ß"));
    EXPECT_EQ(edit->text(), "ROSSE");
    EXPECT_EQ(edit->cursorPosition(), 4);
}

TEST_F(EditorTest, TheStockLineFollowsEveryChangeOfTheStockWindowAtOnce) {
    Open();
    auto* line = Get<QLabel>("lbScorta");
    Type(Get("edScritta1L1"), "A");
    ASSERT_EQ(line->text(), Text("ScortaOK"));
    // The stock row is found from the font, style and height the catalogue gives for the first
    // row's body combo.
    const StockKey key = dm->Catalogue().StockKeyFor(0, 0, Get<QComboBox>("cbCorpo1L1")->currentIndex());
    const int row = static_cast<int>(*dm->Stock().Table().Locate(key.font, key.style, key.height));
    const int a = StockCounterFor('A');
    QString whileOpen, afterReset;
    // btMagazzino opens the stock window modally and blocks, so the checks inside it run from a
    // zero-time timer once its event loop starts.
    QTimer::singleShot(0, [&] {
        auto* stock = qobject_cast<TfrMagazzino*>(QApplication::activeModalWidget());
        ASSERT_NE(stock, nullptr);
        StockTableModel* model = stock->Model();
        // Zeroing the counter for A makes the stock short while the window is still open, and the
        // label must follow at once.
        model->setData(model->index(row, StockTableModel::kFirstCounterColumn + a), "0");
        whileOpen = line->text();
        prompter.answers = {true, false};  // reset: yes; stay to save: no
        // The two answers reset the counters and then leave without saving.
        stock->acAzzeraExecute();
        afterReset = line->text();
        stock->acEsciExecute();
    });
    // Returns only once acEsciExecute has closed the stock window.
    Click(Get("btMagazzino"));
    EXPECT_TRUE(whileOpen.startsWith(Text("ScortaManca"))) << whileOpen.toStdString();
    EXPECT_TRUE(afterReset.startsWith(Text("ScortaManca")));
    // Left without saving: the stock is as it was, and so is the line.
    EXPECT_EQ(line->text(), Text("ScortaOK"));
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

class DesktopHabitsTest : public EditorTest {};

TEST_F(DesktopHabitsTest, EnterInARowsTextGoesToTheFirstFieldOfTheNextRow) {
    Open();
    const auto& rows1 = DescribeLayout(1).rows;
    Type(Get(Name("edScritta", rows1[0].text, 1)), "ROSSI");
    QTest::keyClick(Get(Name("edScritta", rows1[0].text, 1)), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Get(Name("edScritta", rows1[1].text, 1)));
    EXPECT_EQ(TextOf(Name("edScritta", rows1[0].text, 1).toUtf8().constData()), "ROSSI");
    // In layout 4 the next row starts at its prefix.
    Click(Get("bt4"));
    const auto& rows4 = DescribeLayout(4).rows;
    // Layout 4's second row must have a prefix field, which is where Enter should land.
    ASSERT_GT(rows4[1].preRiga, 0);
    Click(Get(Name("edScritta", rows4[0].text, 4)));
    // Key_Enter is the keypad key and Key_Return the main one, and both move the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), Get(Name("edPreRiga", rows4[1].preRiga, 4)));
}

TEST_F(DesktopHabitsTest, CtrlSAndCtrlOSaveAndOpen) {
    Open();
    Type(Get("edScritta1L1"), "ROSSI");
    prompter.files = {Q(dir / "Tasti.LAP")};
    // The shortcut is sent to a text field, so it must work while the focus is inside a row.
    QTest::keyClick(Get("edScritta1L1"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(fs::exists(dir / "Tasti.LAP"));
    EXPECT_FALSE(window->isWindowModified());
    prompter.files = {Q(dir / "Rossi.LAP")};
    // The work was just saved, so Ctrl+O only shows the open dialog.
    QTest::keyClick(Get("edScritta1L1"), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(prompter.Dialogs("open-file"), 1);
    EXPECT_EQ(SaveQuestions(), 0);
}

TEST_F(DesktopHabitsTest, ALayoutFileOnTheCommandLineOpensAndJoinsTheRecentFiles) {
    Open();
    // An argument list with only the program name opens nothing.
    window->OpenFromCommandLine({"vorna"});
    window->OpenFromCommandLine({"vorna", Q(dir / "Famiglia Ricci.LAP")});
    EXPECT_EQ(Layout(), 4);
    // The title joins the configured program title, converted from CP1252, with the file name.
    EXPECT_TRUE(window->windowTitle().startsWith(FromCp1252(dm->Config().ProgramTitle()) + " - Famiglia Ricci.LAP"))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(Get<QGroupBox>("gbLayout")->title().endsWith("Famiglia Ricci"));
    window->OpenFromCommandLine({"vorna", Q(dir / "Nessuno.LAP")});
    EXPECT_EQ(prompter.Errors().size(), 1u);  // told, and the slab stays
    EXPECT_EQ(Layout(), 4);

    prompter.files = {Q(dir / "Rossi.LAP")};
    Click(Get("btApri"));
    auto* recent = Get<QMenu>("mnRecenti");
    // The recent menu fills when it is about to show, newest first, and the missing file is not
    // listed.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text(), "Rossi");
    EXPECT_EQ(recent->actions()[1]->text(), "Famiglia Ricci");
    // A recent entry opens without a file dialog, so the open-file count stays at the one from
    // btApri.
    recent->actions()[1]->trigger();
    EXPECT_EQ(Layout(), 4);
    EXPECT_EQ(prompter.Dialogs("open-file"), 1);
}

TEST_F(DesktopHabitsTest, TheWindowOpensWhereAndAsLargeAsItWasLeft) {
    Open();
    // Size and position are changed and processed, and Open after a close must restore them
    // exactly.
    window->resize(window->width(), window->height() - 40);
    window->move(30, 20);
    QApplication::processEvents();
    const QRect left = window->geometry();
    EXPECT_TRUE(window->close());
    Open();
    EXPECT_EQ(window->geometry(), left);
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(window->close());
    Open();
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(DesktopHabitsTest, ARowThatFitsIsNeverCoveredAndTheFocusedRowStaysInSight) {
    Open();
    window->showNormal();
    // A fixed size makes the check of which rows fit repeatable.
    window->resize(1275, 769);
    QApplication::processEvents();
    auto* page = Get<QScrollArea>("ScrollBoxL1");
    QWidget* view = page->viewport();
    // A row is covered when a visible curtain label, a direct child of the viewport, overlaps its
    // rectangle in viewport coordinates.
    auto covered = [&](QWidget* row) {
        const QRect at(row->mapTo(view, QPoint(0, 0)), row->size());
        for (QLabel* curtain : view->findChildren<QLabel*>("curtain", Qt::FindDirectChildrenOnly))
            if (curtain->isVisible() && curtain->geometry().intersects(at)) return true;
        return false;
    };
    int whole = 0;
    // Row cards are the visible StyledPanel frames, and only those wholly inside the viewport must
    // be uncovered.
    for (QFrame* card : page->widget()->findChildren<QFrame*>()) {
        if (card->frameShape() != QFrame::StyledPanel || !card->isVisible()) continue;
        const QRect at(card->mapTo(view, QPoint(0, 0)), card->size());
        if (!view->rect().contains(at)) continue;
        ++whole;
        EXPECT_FALSE(covered(card)) << card->objectName().toStdString() << " fits but is covered";
    }
    EXPECT_GE(whole, 3) << "the rows of layout 1 are not in sight";

    // A row above that grows does not push the row being typed out of sight.
    window->resize(1000, 560);
    QApplication::processEvents();
    int lastText = 0;
    for (const RowDescription& row : DescribeLayout(1).rows)
        if (row.text) lastText = row.text;
    QWidget* last = Get(Name("edScritta", lastText, 1));
    Click(last);
    QApplication::processEvents();
    auto* pieces = Get<QLabel>("lbPezzi1L1");
    // Eight lines in the first row's pieces label make a row above the focused field grow.
    pieces->setText("1\n2\n3\n4\n5\n6\n7\n8");
    pieces->show();
    QApplication::processEvents();
    // A second round of events lets any layout and scrolling queued by the first run before the
    // check.
    QApplication::processEvents();
    const QRect at(last->mapTo(view, QPoint(0, 0)), last->size());
    EXPECT_TRUE(view->rect().contains(at));
    EXPECT_FALSE(covered(last));
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST_F(DesktopHabitsTest, F1ShowsTheHelpPageInTheOperatorsLanguage) {
    Open();
    QString shown;
    // The help dialog is modal, so its checks run from a timer set before F1 and end by clicking
    // btChiudi.
    QTimer::singleShot(0, [&] {
        QWidget* help = QApplication::activeModalWidget();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->objectName(), "frAiuto");
        EXPECT_EQ(help->windowTitle(), Text("Aiuto"));
        shown = Find<QTextBrowser>(*help, "tbAiuto")->toPlainText();
        Click(*help, "btChiudi");
    });
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_TRUE(shown.contains("Tarare la stampante")) << shown.toStdString();

    // Without any help page the operator is told which one is missing.
    for (const char* page : {"Aiuto.ITA.html", "Aiuto.ENU.html"}) fs::remove(dir / page);
    // The window is made active again after the help dialog so that F1 reaches it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_TRUE(prompter.Messages()[0].startsWith(Text("AiutoKO"))) << prompter.Messages()[0].toStdString();
    // The message names the Italian page, the one for the operator's language.
    EXPECT_TRUE(prompter.Messages()[0].endsWith("Aiuto.ITA.html"));
}

}  // namespace
}  // namespace vorna
