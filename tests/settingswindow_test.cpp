// The settings window driven through its controls: the pair editor, the
// kerning files it writes, the language list and a change of language,
// the current choices and the defaults, and the toolbar of each page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "calibrationwindow.h"
#include "catalogue.h"
#include "datamodule.h"
#include "inifile.h"
#include "mainwindow.h"
#include "numbers.h"
#include "qttext.h"
#include "rows.h"
#include "settingswindow.h"
#include "splashwindow.h"
#include "window_fixture.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::Click;
using test::CrLf;
using test::DemoProgram;
using test::FakePrompter;
using test::Find;
using test::ReadFile;
using test::Select;
using test::ShowPage;
using test::Type;
using test::WriteFile;

// Indexes of the pages of pcImposta, in the order ShowPage selects them.
enum Page { kGenerali, kStrette, kAttuale, kDefault };

// Clicks the radio button at `item` within the named group, in findChildren order, 5 pixels in and
// at half height; a group that is not found makes it do nothing.
void ClickItem(QWidget& window, const QString& group, int item) {
    auto* box = Find<QWidget>(window, group);
    if (!box) return;
    const auto buttons = box->findChildren<QRadioButton*>();
    ASSERT_LT(item, buttons.size()) << group.toStdString();
    QTest::mouseClick(buttons[item], Qt::LeftButton, {}, QPoint(5, buttons[item]->height() / 2));
}

// Returns the index of the first checked radio button of the group, in the same order ClickItem
// uses, or -1 when none is checked.
int CheckedItem(QWidget& window, const QString& group) {
    const auto buttons = Find<QWidget>(window, group)->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked()) return i;
    return -1;
}

// Counts pixels darker than gray 128 in the label's pixmap, a measure of whether the pair was
// drawn.
int DarkPixels(const QLabel* picture) {
    const QImage image = picture->pixmap().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// Keeps the pairs of one style in list order, the form in which the style's kerning file is
// compared.
std::vector<TRecStrette> OfStyle(const std::vector<TRecStrette>& list, int style) {
    std::vector<TRecStrette> pairs;
    for (const TRecStrette& p : list)
        if (p.iStile == style) pairs.push_back(p);
    return pairs;
}

// Turns pairs into text such as "AV=2.20 " with two decimals, so two lists compare as strings and
// print readably on failure.
std::string Describe(const std::vector<TRecStrette>& pairs) {
    std::string s;
    for (const TRecStrette& p : pairs) s += p.sCoppia + "=" + FormatFixed(p.dAvvicinamento, 2) + " ";
    return s;
}

// Each test works on its own demo program directory; the module and the window are built on demand
// so a test can first change Vorna.ini.
class SettingsWindowTest : public ::testing::Test {
protected:
    // The data module on the program directory as it is now, with the
    // catalogue the main window loads.
    TdmVorna& Module() {
        // Created on first use and then kept; tests that change Vorna.ini after it was built reset
        // dm_ so the next call reads the file again.
        if (!dm_) {
            dm_ = std::make_unique<TdmVorna>(program.Path());
            // Loads the typeface catalogue, so pair approaches and character advances can be
            // looked up.
            dm_->LoadTypefaceCatalogue();
        }
        return *dm_;
    }
    TfrImposta& Open() {
        // Each call replaces the previous window, destroying it, and builds a new one on the
        // current module.
        window_ = std::make_unique<TfrImposta>(Module());
        // Shown so that visibility, geometry and focus checks apply to a real window.
        window_->show();
        return *window_;
    }
    void SetIni(const std::string& section, const std::string& key, const std::string& value) {
        // Writes straight into the program's Vorna.ini on disk; a module created afterwards reads
        // the change.
        IniFile(program / "Vorna.ini").WriteString(section, key, value);
    }
    // The message text for `key` in the module's current language, converted from Windows-1252, so
    // expectations follow a change of language.
    QString Text(const char* key) { return FromCp1252(Module().Lookup(key)); }

    // Types a pair, draws it, types its approach and saves it.
    void SavePair(TfrImposta& w, const QString& pair, const QString& approach) {
        // Drawing comes before typing the approach because drawing puts the stored approach into
        // the field, and a stored pair saved before it was drawn is refused.
        Type(w, "edCoppia", pair);
        Click(w, "btDisegna");
        Type(w, "edAvvicinamento", approach);
        Click(w, "btSalvaStrette");
    }

    // Members are destroyed in reverse order, so window_ goes before dm_, on which it was built,
    // and both before the program directory.
    DemoProgram program;
    // Records the messages, errors and dialogs shown, and answers save questions from its keeps
    // list.
    FakePrompter prompter;
    std::unique_ptr<TdmVorna> dm_;
    std::unique_ptr<TfrImposta> window_;
};

TEST_F(SettingsWindowTest, PairEditorGoesFromResetToDrawnAndBack) {
    TfrImposta& w = Open();
    ShowPage(w, "pcImposta", kStrette);
    auto* approach = Find<QLineEdit>(w, "edAvvicinamento");
    auto* upDown = Find<QWidget>(w, "UpDownAvv");
    auto* pair = Find<QLineEdit>(w, "edCoppia");
    // The reset editor: approach 0 and disabled with its up-down, no pair typed, and no picture
    // label created.
    auto expectReset = [&] {
        EXPECT_EQ(approach->text(), "0");
        EXPECT_FALSE(approach->isEnabled());
        EXPECT_FALSE(upDown->isEnabled());
        EXPECT_TRUE(pair->text().isEmpty());
        EXPECT_EQ(w.findChild<QLabel*>("imgCoppia"), nullptr);
    };
    expectReset();

    // Drawing the stored pair AV of Romano Classico shows its approach.
    Type(w, "edCoppia", "av");
    // The pair field upper-cases what is typed.
    EXPECT_EQ(pair->text(), "AV");
    Click(w, "btDisegna");
    EXPECT_TRUE(approach->isEnabled());
    EXPECT_TRUE(upDown->isEnabled());
    // The approach stored for AV in style 0 of typeface 0.
    EXPECT_EQ(approach->text(), "2.2");
    auto* picture = w.findChild<QLabel*>("imgCoppia");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    // The picture label is placed at 5, 5 and sized 426 x 205 pixels within its parent.
    EXPECT_EQ(picture->geometry(), QRect(5, 5, 426, 205));
    EXPECT_GT(DarkPixels(picture), 100);

    TdmVorna& dm = Module();
    // The advance of A at typeface, style and body 0, where the second glyph is placed from.
    const double w1 = dm.Catalogue().CharAdvance(0, 0, 0, 'A');
    ASSERT_GT(w1, 0);
    ASSERT_EQ(dm.Print().lstStampa.size(), 2u);
    // Outline files are found by typeface folder, style folder, height folder and character code:
    // 65 is A and 86 is V.
    EXPECT_EQ(dm.Print().lstStampa[0].sFileSagoma, "Romano\\Classico\\2\\65.STA");
    EXPECT_EQ(dm.Print().lstStampa[1].sFileSagoma, "Romano\\Classico\\2\\86.STA");
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[0].dX, 0);
    // V starts at A's advance less the approach: with an advance of 10, V would start at 7.8.
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[1].dX, w1 - 2.2);
    // The drawing height is the millimetre height of the catalogue's first body.
    EXPECT_EQ(dm.Print().lstStampa[1].dAltezza, dm.Catalogue().lstCorpi1[0].iAltezzaMM);
    EXPECT_FALSE(dm.bStampa);

    // Another approach is drawn with, and not stored.
    Type(w, "edAvvicinamento", "4");
    // Drawing again uses the typed 4 instead of the stored value, moving V to w1 - 4, while the
    // catalogue still holds 2.2.
    Click(w, "btDisegna");
    EXPECT_EQ(approach->text(), "4");
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[1].dX, w1 - 4);
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(0, 0, 0, "AV"), 2.2);
    // The up-down steps the field by 1.
    QTest::mouseClick(upDown->findChild<QToolButton*>("Up"), Qt::LeftButton);
    EXPECT_EQ(approach->text(), "5");

    // Another style resets the editor, and so does another typeface.
    Select(w, "cbStile", 1);
    expectReset();
    Type(w, "edCoppia", "AV");
    Click(w, "btDisegna");
    EXPECT_EQ(approach->text(), "1.8");  // Lapidario's own AV
    EXPECT_EQ(dm.Print().lstStampa[0].sFileSagoma, "Romano\\Lapidario\\2\\65.STA");
    // A different typeface resets the editor too and lists that typeface's styles, the first one
    // selected.
    Select(w, "cbFont", 1);
    expectReset();
    EXPECT_EQ(Find<QComboBox>(w, "cbStile")->currentText(), "Bastone");
    Type(w, "edCoppia", "AV");
    Click(w, "btDisegna");
    EXPECT_EQ(dm.Print().lstStampa[0].sFileSagoma, "Mirage\\Bastone\\2.5\\65.STA");
    EXPECT_EQ(approach->text(), "2.4");
    // A pair that is not stored draws with 0.
    Select(w, "cbFont", 0);
    // OV has no stored approach, so the field shows 0 and V starts at the full advance of O.
    Type(w, "edCoppia", "OV");
    Click(w, "btDisegna");
    EXPECT_EQ(approach->text(), "0");
    EXPECT_DOUBLE_EQ(dm.Print().lstStampa[1].dX, dm.Catalogue().CharAdvance(0, 0, 0, 'O'));
    // No outline was missing for any of the drawings.
    EXPECT_TRUE(prompter.Errors().empty()) << prompter.Errors().front().toStdString();
}

TEST_F(SettingsWindowTest, SavedPairsRewriteTheKerningFileOfTheirStyle) {
    const fs::path classico = program / "Romano/Classico/STRETTE.VRN";
    const fs::path lapidario = program / "Romano/Lapidario/STRETTE.VRN";
    const std::string lapidarioBefore = ReadFile(lapidario);
    TfrImposta& w = Open();
    ShowPage(w, "pcImposta", kStrette);
    TdmVorna& dm = Module();
    // Copies the list before saving, to find AT's index and compare it at the end.
    const std::vector<TRecStrette> before = dm.Catalogue().lstStrette1;
    const auto atBefore = std::find_if(before.begin(), before.end(), [](auto& p) { return p.sCoppia == "AT"; });
    ASSERT_NE(atBefore, before.end());

    // The steps run in order on the same list, each starting from what the previous one left.
    const struct {
        const char* pair;
        const char* approach;
        double stored;   // the approach afterwards
        bool present;    // the pair is in the list afterwards
        bool last;       // ... at the end of the list
    } steps[] = {
        {"OV", "2", 2, true, true},        // a new pair goes to the end
        {"OV", "3.5", 3.5, true, true},    // a stored one takes the new approach in place
        {"AT", "0.7", 0.7, true, false},   // ... wherever it stands
        {"OV", "0", 0, false, false},      // 0 removes it
        {"KO", "0", 0, true, true},        // a new pair with 0 is kept with 0
        {"KO", "-1.5", -1.5, true, true},  // moving apart
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.pair) + " " + step.approach);
        SavePair(w, step.pair, step.approach);
        const auto& list = dm.Catalogue().lstStrette1;
        // Looks only at style 0 pairs, those of Romano Classico.
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const TRecStrette& p) { return p.iStile == 0 && p.sCoppia == step.pair; });
        // A pair saved with 0 is removed if it was stored but added if it was new, so presence
        // depends on the step.
        ASSERT_EQ(at != list.end(), step.present) << Describe(list);
        if (step.present) {
            EXPECT_DOUBLE_EQ(at->dAvvicinamento, step.stored);
            EXPECT_EQ(at + 1 == list.end(), step.last) << Describe(list);
        }
        // The file holds the style's pairs in list order; the other
        // style's file is left alone.
        EXPECT_EQ(Describe(LoadKerningFile(classico, 0)), Describe(OfStyle(list, 0)));
        // Lapidario's file must stay byte for byte as before.
        EXPECT_EQ(ReadFile(lapidario), lapidarioBefore);
    }
    // AT kept its place and the pairs measure with what was saved.
    const auto& list = dm.Catalogue().lstStrette1;
    // AT was updated in place, so its index is the one it had before the steps.
    EXPECT_EQ(std::find_if(list.begin(), list.end(), [](auto& p) { return p.sCoppia == "AT"; }) - list.begin(),
              atBefore - before.begin());
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(0, 0, 0, "AT"), 0.7);
    // A pair no longer stored measures with an approach of 0.
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(0, 0, 0, "OV"), 0);
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_TRUE(prompter.Errors().empty());
}

TEST_F(SettingsWindowTest, APairWhoseFileCannotBeWrittenIsNotKeptEither) {
    TfrImposta& w = Open();
    ShowPage(w, "pcImposta", kStrette);
    const auto before = Module().Catalogue().lstStrette1;
    // The kerning file's name is taken by a folder: it cannot be replaced.
    const fs::path file = program / "Romano/Classico/STRETTE.VRN";
    // With a folder in the file's place the file cannot be replaced, so the save fails.
    fs::remove(file);
    fs::create_directory(file);
    SavePair(w, "AV", "3");
    // Exactly one error is shown, and it names the file.
    ASSERT_EQ(prompter.Errors().size(), 1u);
    EXPECT_TRUE(prompter.Errors()[0].contains("STRETTE.VRN")) << prompter.Errors()[0].toStdString();
    // The list and the stored AV approach stay as they were, so memory and disk agree after the
    // failure.
    EXPECT_EQ(Describe(Module().Catalogue().lstStrette1), Describe(before));
    EXPECT_DOUBLE_EQ(Module().Catalogue().PairApproach(0, 0, 0, "AV"), 2.2);
    // The folder is not removed to make room for the file.
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SettingsWindowTest, PairsThatCannotBeKeptAreRefusedWithoutTouchingAnyFile) {
    // A third typeface on the folder of a style that has pairs.
    SetIni("Font", "NFont", "3");
    SetIni("Font", "TipoFont3", "Esperia");
    SetIni("TipoFont3", "NStili", "1");
    SetIni("TipoFont3", "Stile1", "Bastone");
    SetIni("TipoFont3", "FontStile1", "Sans");
    SetIni("TipoFont3", "DirStile1", "Mirage\\Bastone\\");
    const struct {
        int typeface;
        const char* pair;
        const char* message;
        const char* focus;
    } cases[] = {
        {2, "AV", "STRETTEKO", "cbFont"},
        {0, "A", "COPPIAKO", "edCoppia"},
        {1, "V", "COPPIAKO", "edCoppia"},
    };
    // Each case snapshots the three kerning files, opens a fresh window and tries one save that
    // must be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pair) + " of typeface " + std::to_string(c.typeface));
        std::vector<std::string> files;
        for (const char* style : {"Romano/Classico", "Romano/Lapidario", "Mirage/Bastone"})
            files.push_back(ReadFile(program / style / "STRETTE.VRN"));
        TfrImposta& w = Open();
        ShowPage(w, "pcImposta", kStrette);
        // Typeface index 2 is the third typeface: saving its pairs is refused with STRETTEKO and
        // focus goes to the typeface list, while one-letter pairs are refused with COPPIAKO and
        // focus goes to the pair field.
        Select(w, "cbFont", c.typeface);
        // Copies both pair lists to show the refusal changed neither.
        const auto pairs1 = Module().Catalogue().lstStrette1, pairs2 = Module().Catalogue().lstStrette2;
        // Clears earlier messages so exactly the refusal is counted.
        prompter.Forget(FakePrompter::kMessages);
        SavePair(w, c.pair, "2");

        ASSERT_EQ(prompter.Messages().size(), 1u);
        EXPECT_EQ(prompter.Messages()[0], Text(c.message));
        EXPECT_FALSE(prompter.Messages()[0].startsWith("E - "));
        EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(w, c.focus));
        EXPECT_EQ(Describe(Module().Catalogue().lstStrette1), Describe(pairs1));
        EXPECT_EQ(Describe(Module().Catalogue().lstStrette2), Describe(pairs2));
        // Compares each kerning file with its snapshot, in the order they were read.
        size_t i = 0;
        for (const char* style : {"Romano/Classico", "Romano/Lapidario", "Mirage/Bastone"})
            EXPECT_EQ(ReadFile(program / style / "STRETTE.VRN"), files[i++]) << style;
    }
}

TEST_F(SettingsWindowTest, AStoredPairIsNotRemovedBeforeItsApproachWasShown) {
    const std::string file = ReadFile(program / "Romano/Classico/STRETTE.VRN");
    TfrImposta& w = Open();
    ShowPage(w, "pcImposta", kStrette);
    // Saved without drawing, the field shows 0, not the stored 2.2.
    Type(w, "edCoppia", "AV");
    // The field still shows 0 and saving 0 would remove the stored 2.2, so the save is refused
    // with DISEGNAKO instead.
    Click(w, "btSalvaStrette");
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0], Text("DISEGNAKO"));
    EXPECT_DOUBLE_EQ(Module().Catalogue().PairApproach(0, 0, 0, "AV"), 2.2);
    EXPECT_EQ(ReadFile(program / "Romano/Classico/STRETTE.VRN"), file);

    // A pair that is not stored is added with 0, drawn or not.
    Type(w, "edCoppia", "OV");
    Click(w, "btSalvaStrette");
    EXPECT_EQ(prompter.Messages().size(), 1u);
    const auto& list = Module().Catalogue().lstStrette1;
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().sCoppia, "OV");
    EXPECT_EQ(list.back().dAvvicinamento, 0);
}

TEST_F(SettingsWindowTest, SavingWithoutTypefaceStyleOrApproachTellsWhatIsMissing) {
    // Each case rewrites Vorna.ini and overwrites the previous case's values: the third restores
    // two typefaces and two styles.
    const struct {
        const char* nFont;
        const char* nStili;
        const char* approach;  // typed after drawing; null: not drawn
        const char* message;
        const char* focus;
    } cases[] = {
        {"0", "2", nullptr, "FONTKO", "cbFont"},
        {"1", "0", nullptr, "STILEKO", "cbStile"},
        {"2", "2", "", "AVVKO", "edAvvicinamento"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SetIni("Font", "NFont", c.nFont);
        SetIni("TipoFont1", "NStili", c.nStili);
        // Dropping the module makes Open build a new one from the changed Vorna.ini.
        dm_.reset();
        const std::string file = ReadFile(program / "Romano/Classico/STRETTE.VRN");
        TfrImposta& w = Open();
        ShowPage(w, "pcImposta", kStrette);
        prompter.Forget(FakePrompter::kMessages);
        Type(w, "edCoppia", "OV");
        // Only the last case draws and then empties the approach field, so the missing approach is
        // what is reported.
        if (c.approach) {
            Click(w, "btDisegna");
            Type(w, "edAvvicinamento", c.approach);
        }
        Click(w, "btSalvaStrette");
        ASSERT_EQ(prompter.Messages().size(), 1u);
        EXPECT_EQ(prompter.Messages()[0], Text(c.message));
        // Focus moves to the control that must be filled in.
        EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(w, c.focus));
        EXPECT_EQ(ReadFile(program / "Romano/Classico/STRETTE.VRN"), file);
    }
}

TEST_F(SettingsWindowTest, EditionChoosesTheHeightFolderOfThePairView) {
    const struct {
        const char* edition;
        int typeface;
        const char* first;
        bool drawn;  // the outlines are there
    } cases[] = {
        {"0", 0, "Romano\\Classico\\2\\65.STA", true},
        {"1", 0, "Romano\\Classico\\2.5\\65.STA", true},
        {"2", 0, "Romano\\Classico\\65.STA", false},
        {"0", 1, "Mirage\\Bastone\\2.5\\65.STA", true},
        {"1", 1, "Mirage\\Bastone\\2.5\\65.STA", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("edition ") + c.edition + ", typeface " + std::to_string(c.typeface));
        SetIni("Vorna", "Personalizzazione", c.edition);
        dm_.reset();
        // Errors are cleared per case because the outcome is judged by whether any error was
        // shown.
        prompter.Forget(FakePrompter::kErrors);
        TfrImposta& w = Open();
        ShowPage(w, "pcImposta", kStrette);
        Select(w, "cbFont", c.typeface);
        Type(w, "edCoppia", "AV");
        Click(w, "btDisegna");
        ASSERT_EQ(Module().Print().lstStampa.size(), 2u);
        EXPECT_EQ(Module().Print().lstStampa[0].sFileSagoma, c.first);
        // A missing outline is told as an error; the editor is drawn anyway.
        EXPECT_EQ(prompter.Errors().empty(), c.drawn);
        EXPECT_TRUE(Find<QLineEdit>(w, "edAvvicinamento")->isEnabled());
    }
}

TEST_F(SettingsWindowTest, LanguageListShowsEveryLanguageFileWithTheCurrentOneMarked) {
    TfrImposta& w = Open();
    auto* list = Find<QComboBox>(w, "cbLingue");
    // One abbreviation per language file, in alphabetical order.
    EXPECT_EQ(w.LanguageAbbreviations(), (std::vector<std::string>{"DEU", "ENU", "ITA"}));
    ASSERT_EQ(list->count(), 3);
    const char* names[] = {"deutsch", "english", "italiano"};
    for (int i = 0; i < 3; ++i) {
        // The current language, Italian, is marked with "->" and the others start with two spaces,
        // so the names line up.
        EXPECT_EQ(list->itemText(i).left(2), i == 2 ? "->" : "  ") << i;
        EXPECT_TRUE(list->itemText(i).toLower().contains(names[i])) << list->itemText(i).toStdString();
    }
    // Nothing is picked: the list only shows the current language.
    EXPECT_EQ(list->currentIndex(), -1);
    // The combo shows the marked item's text while its index stays -1.
    EXPECT_EQ(list->currentText(), list->itemText(2));
    // ChosenLanguage stays empty until an item is picked.
    EXPECT_TRUE(w.ChosenLanguage().empty());
    // Saving with nothing picked changes nothing.
    Click(w, "btSalvaGenerali");
    // dbMessaggi still names the Italian file.
    EXPECT_EQ(IniFile(program / "Vorna.ini").ReadString("Vorna", "dbMessaggi", ""), "VORNA.ITA");
}

TEST_F(SettingsWindowTest, ALanguageWhoseFileCannotBeOpenedIsNotTaken) {
    // "VORNA.FRA.bak" lists French, whose file VORNA.FRA is not there.
    WriteFile(program / "VORNA.FRA.bak", "");
    const QString font = Text("Font");
    TfrImposta& w = Open();
    // The list comes from file names, so the stray .bak file adds FRA in its alphabetical place.
    ASSERT_EQ(w.LanguageAbbreviations(), (std::vector<std::string>{"DEU", "ENU", "FRA", "ITA"}));
    // Index 2 is FRA in that list.
    Select(w, "cbLingue", 2);
    EXPECT_EQ(w.ChosenLanguage(), "FRA");
    Click(w, "btSalvaGenerali");
    ASSERT_EQ(prompter.Messages().size(), 1u);
    // The missing file is reported with LINGUAKO, still in Italian.
    EXPECT_EQ(prompter.Messages()[0], Text("LINGUAKO"));
    EXPECT_EQ(IniFile(program / "Vorna.ini").ReadString("Vorna", "dbMessaggi", ""), "VORNA.ITA");
    // Texts are still looked up in the Italian file.
    EXPECT_EQ(Text("Font"), font);
}

TEST_F(SettingsWindowTest, ADiskThatFillsUpWhileSavingKeepsTheFilesAndSaysSo) {
    // The defaults and the language choice of Vorna.ini, each saved while
    // the disk fills up after a few bytes.
    WriteFile(program / "DEFAULT.SET", CrLf({"0", "1", "0", "3", "0", "600", "800", "60", "60", "50", "", "75"}));
    const std::string defaults = ReadFile(program / "DEFAULT.SET");
    const std::string ini = ReadFile(program / "Vorna.ini");
    const QString caption = Text("Anteprima");
    TfrImposta& w = Open();
    const struct {
        const char* file;
        std::function<void()> save;
    } cases[] = {
        {"DEFAULT.SET",
         [&] {
             ShowPage(w, "pcImposta", kDefault);
             ClickItem(w, "rgTipoLastraDefault", 1);
             Click(w, "btSalvaDefault");
         }},
        {"Vorna.ini",
         [&] {
             ShowPage(w, "pcImposta", kGenerali);
             Select(w, "cbLingue", 0);
             Click(w, "btSalvaGenerali");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Errors are cleared so each case must show exactly one.
        prompter.Forget(FakePrompter::kErrors);
        {
            // Writes fail once 20 bytes are exceeded, so each save fails partway; the limit ends
            // with the scope.
            test::DiskFullAfter full(20);
            ASSERT_TRUE(full.Ok());
            c.save();
        }
        ASSERT_EQ(prompter.Errors().size(), 1u);
        // The error names the file being saved.
        EXPECT_TRUE(prompter.Errors()[0].contains(c.file)) << prompter.Errors()[0].toStdString();
    }
    // Both files keep their contents from before the failed saves.
    EXPECT_EQ(ReadFile(program / "DEFAULT.SET"), defaults);
    EXPECT_EQ(ReadFile(program / "Vorna.ini"), ini);
    EXPECT_EQ(Text("Anteprima"), caption) << "the language changed all the same";
}

TEST_F(SettingsWindowTest, ChoicesOfThePagesAreAppliedAndSaved) {
    TdmVorna& dm = Module();
    // Set before the window opens, so the Attuale page shows these values.
    dm.Slab().iInterlinea = 1;
    dm.Slab().iCarattere = 0;
    dm.Slab().iTipoLastra = 1;
    dm.Slab().iDimensioniLastra = 1;
    dm.Slab().iLargDate = 40;
    WriteFile(program / "DEFAULT.SET", CrLf({"0", "1", "0", "3", "0", "600", "800", "60", "60", "50", "", "75"}));
    TfrImposta& w = Open();

    // Each page starts from its source: the module, and DEFAULT.SET.
    EXPECT_EQ(CheckedItem(w, "rgInterlineaAttuale"), 1);
    EXPECT_EQ(CheckedItem(w, "rgCarattereAttuale"), 0);
    EXPECT_EQ(CheckedItem(w, "rgTipoLastraAttuale"), 1);
    EXPECT_EQ(Find<QSpinBox>(w, "edLargDateAttuale")->value(), 40);
    EXPECT_EQ(CheckedItem(w, "rgInterlineaDefault"), 0);
    EXPECT_EQ(CheckedItem(w, "rgCarattereDefault"), 1);
    EXPECT_EQ(CheckedItem(w, "rgTipoLastraDefault"), 3);
    EXPECT_EQ(CheckedItem(w, "rgDimensioniLastraDefault"), 0);
    EXPECT_EQ(Find<QSpinBox>(w, "edLargDateDefault")->value(), 75);
    // The slab size group is not shown on the Attuale page, so the value 1 set above cannot change
    // there.
    EXPECT_FALSE(Find<QWidget>(w, "rgDimensioniLastraAttuale")->isVisibleTo(&w));

    ShowPage(w, "pcImposta", kAttuale);
    ClickItem(w, "rgInterlineaAttuale", 0);
    ClickItem(w, "rgCarattereAttuale", 1);
    ClickItem(w, "rgTipoLastraAttuale", 2);
    Type(w, "edLargDateAttuale", "120");
    const std::string defaults = ReadFile(program / "DEFAULT.SET");
    // Saving the Attuale page changes the module only.
    Click(w, "btSalvaAttuale");
    EXPECT_EQ(dm.Slab().iInterlinea, 0);
    EXPECT_EQ(dm.Slab().iCarattere, 1);
    EXPECT_EQ(dm.Slab().iTipoLastra, 2);
    // iDimensioniLastra keeps 1, since its group is hidden.
    EXPECT_EQ(dm.Slab().iDimensioniLastra, 1);
    EXPECT_EQ(dm.Slab().iLargDate, 120);
    EXPECT_EQ(ReadFile(program / "DEFAULT.SET"), defaults);  // nothing written

    // The defaults take the module's slab, not anything shown here.
    dm.Slab().iAltezza = 700;
    dm.Slab().iLarghezza = 900;
    dm.Slab().iBSup = 70;
    dm.Slab().iBInf = 80;
    dm.Slab().iBLat = 40;
    ShowPage(w, "pcImposta", kDefault);
    ClickItem(w, "rgInterlineaDefault", 1);
    ClickItem(w, "rgTipoLastraDefault", 1);
    Type(w, "edLargDateDefault", "95");
    Click(w, "btSalvaDefault");
    EXPECT_EQ(ReadFile(program / "DEFAULT.SET"),
              CrLf({"1", "1", "0", "1", "0", "700", "900", "70", "80", "40", "", "95"}));
    EXPECT_EQ(dm.Slab().iInterlinea, 0);  // the module keeps its current choices
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_TRUE(prompter.Errors().empty());
}

TEST_F(SettingsWindowTest, ToolbarShowsTheActionsOfThePage) {
    const struct {
        Page page;
        std::vector<const char*> visible;
    } cases[] = {
        {kGenerali, {"acTest", "acSalvaGenerali", "acEsci"}},
        {kStrette, {"acSalvaStrette", "acEsci"}},
        {kAttuale, {"acSalvaAttuale", "acEsci"}},
        {kDefault, {"acSalvaDefault", "acEsci"}},
        {kGenerali, {"acTest", "acSalvaGenerali", "acEsci"}},
    };
    TfrImposta& w = Open();
    // All six actions: each is checked on every page and must be visible only where listed.
    const char* all[] = {"acTest", "acSalvaGenerali", "acSalvaStrette", "acSalvaAttuale", "acSalvaDefault", "acEsci"};
    for (const auto& c : cases) {
        ShowPage(w, "pcImposta", c.page);
        for (const char* name : all) {
            const bool expected = std::find(c.visible.begin(), c.visible.end(), std::string_view(name)) != c.visible.end();
            EXPECT_EQ(Find<QAction>(w, name)->isVisible(), expected) << name << " on page " << c.page;
            // Each action has a button named bt plus the action's name without its "ac" prefix,
            // shown and hidden with it.
            EXPECT_EQ(Find<QWidget>(w, QString("bt") + (name + 2))->isVisible(), expected) << name;
        }
    }
    EXPECT_EQ(Find<QAction>(w, "acSalvaDefault")->text(), Text("Salva"));
    EXPECT_EQ(w.windowTitle(), Text("Imposta"));
}

TEST_F(SettingsWindowTest, TestOpensTheCalibrationWindowAndEsciCloses) {
    TfrImposta& w = Open();
    bool opened = false;
    // Clicking btTest opens the calibration window modally and does not return until it closes, so
    // the check and the close are queued before the click and run inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* test = qobject_cast<TfrTest*>(QApplication::activeModalWidget());
        opened = test != nullptr;
        if (test) Click(*test, "btEsci");
    });
    Click(w, "btTest");
    EXPECT_TRUE(opened);
    // Closing the calibration window leaves the settings window open.
    EXPECT_TRUE(w.isVisible());
    Click(w, "btEsci");
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SettingsWindowTest, LeavingWithAChoiceNotSavedOnAnotherPageAsks) {
    TfrImposta& w = Open();
    // The opposite of the current line spacing, so the click is a real change.
    const int32_t mode = Module().Slab().iInterlinea == 0 ? 1 : 0;
    ShowPage(w, "pcImposta", kAttuale);
    ClickItem(w, "rgInterlineaAttuale", mode);
    ShowPage(w, "pcImposta", kDefault);
    ClickItem(w, "rgTipoLastraDefault", 2);
    Click(w, "btSalvaDefault");  // this page's choices only

    // The prompter answers the next two save questions with Cancel, one for Esci and one for
    // Escape.
    prompter.keeps = {Prompter::Keep::Cancel, Prompter::Keep::Cancel};
    Click(w, "btEsci");
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter.Dialogs("save-question"), 1);
    const QString asked = prompter.Texts({"save-question"})[0];
    // The question names only the Attuale page, since the Default page was saved.
    EXPECT_TRUE(asked.contains(Text("Attuale"))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(Text("Default"))) << asked.toStdString();
    QTest::keyClick(&w, Qt::Key_Escape);  // cancelled again: Escape asks the same
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.Dialogs("save-question"), 2);

    // Save applies the Attuale page's choice and lets the window close.
    prompter.keeps = {Prompter::Keep::Save};
    Click(w, "btEsci");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Module().Slab().iInterlinea, mode);
    // The Default page's earlier save is in the defaults file.
    EXPECT_EQ(LoadDefaults(Module().DefaultsFile())->iTipoLastra, 2);
}

TEST_F(SettingsWindowTest, DiscardingLeavesEveryChoiceAsItWasAndNothingChangedAsksNothing) {
    const int32_t before = Module().Slab().iInterlinea;
    TfrImposta& w = Open();
    // Nothing changed, so the window closes without a question.
    Click(w, "btEsci");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(prompter.Dialogs("save-question"), 0);

    TfrImposta& again = Open();
    ShowPage(again, "pcImposta", kAttuale);
    ClickItem(again, "rgInterlineaAttuale", before == 0 ? 1 : 0);
    // Discard closes without applying the changed line spacing.
    prompter.keeps = {Prompter::Keep::Discard};
    Click(again, "btEsci");
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(prompter.Dialogs("save-question"), 1);
    EXPECT_EQ(Module().Slab().iInterlinea, before);
}

// The main window opens the settings window as the program does, and takes
// up what changed there when it closes.
class SettingsFromMainWindowTest : public SettingsWindowTest {
protected:
    // The main window is built on the same module and initialised with FormCreate before it is
    // shown.
    void SetUp() override {
        main_ = std::make_unique<TfrVorna>(Module());
        main_->FormCreate();
        main_->show();
    }
    // Opens the settings window from the main window, lets `work` operate
    // it, and closes it with Esci.
    void WithSettings(const std::function<void(TfrImposta&)>& work) {
        // Clicking btImposta does not return while the modal settings window is open, so `work`
        // and the closing click run from a timer queued first; if no settings window is active,
        // work is skipped and opened stays false.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* settings = qobject_cast<TfrImposta*>(QApplication::activeModalWidget());
            opened = settings != nullptr;
            if (!settings) return;
            work(*settings);
            Click(*settings, "btEsci");
        });
        Click(*main_, "btImposta");
        EXPECT_TRUE(opened);
    }
    // The text of a main window action, which follows the language.
    QString MainCaption(const char* action) { return Find<QAction>(*main_, action)->text(); }

    std::unique_ptr<TfrVorna> main_;
};

TEST_F(SettingsFromMainWindowTest, AboutShowsTheSplashWindowModally) {
    // No news page: the window shows its pictures at once.
    SetIni("Vorna", "PaginaNews", "");
    SetIni("Vorna", "PaginaNewsPersonalizzata", "");
    bool shown = false;
    // The about box is modal, so it is found and closed from a timer queued before the click.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TfrSplash*>(QApplication::activeModalWidget());
        shown = about != nullptr;
        if (about) about->done(QDialog::Accepted);
    });
    Click(*main_, "btAbout");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompter.Messages().empty()) << "the window was not there";
}

TEST_F(SettingsFromMainWindowTest, TheAboutWindowLeadsToTheHelpPage) {
    SetIni("Vorna", "PaginaNews", "");
    SetIni("Vorna", "PaginaNewsPersonalizzata", "");
    // Runs twice, reaching help once by F1 and once by the button.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "F1" : "the button");
        QString helpTitle, button;
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<TfrSplash*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            // The help page opens once the about box has gone.
            QTimer::singleShot(0, [&] {
                QWidget* help = QApplication::activeModalWidget();
                ASSERT_NE(help, nullptr);
                helpTitle = help->objectName();
                Click(*help, "btChiudi");
            });
            // The button's accessible name is compared with the Aiuto text once the about box has
            // closed.
            button = Find<QPushButton>(*about, "btAiuto")->accessibleName();
            // It waits while the mouse is over it, time to reach the button.
            auto* timer = Find<QTimer>(*about, "Timer");
            // Entering stops the about box's timer and leaving starts it again.
            QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
            QApplication::sendEvent(about, &enter);
            EXPECT_FALSE(timer->isActive());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(about, &leave);
            EXPECT_TRUE(timer->isActive());
            if (byKey)
                QTest::keyClick(about, Qt::Key_F1);
            else
                Click(*about, "btAiuto");
        });
        Click(*main_, "btAbout");
        EXPECT_EQ(button, Text("Aiuto"));
        EXPECT_EQ(helpTitle, "frAiuto");
        // Nothing modal is left once help is closed.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(SettingsFromMainWindowTest, LanguageChangesToGermanAndBack) {
    const QString italian = MainCaption("acImposta");
    // Switches to the language with the given abbreviation from inside the settings window, first
    // checking that the marked current entry is the language `marked`.
    auto switchTo = [&](const char* abbreviation, const char* marked) {
        WithSettings([&](TfrImposta& settings) {
            const auto& abbreviations = settings.LanguageAbbreviations();
            const auto at = std::find(abbreviations.begin(), abbreviations.end(), abbreviation);
            ASSERT_NE(at, abbreviations.end());
            auto* list = Find<QComboBox>(settings, "cbLingue");
            EXPECT_TRUE(list->currentText().startsWith("->"));
            EXPECT_TRUE(list->currentText().toLower().contains(marked)) << list->currentText().toStdString();
            // The abbreviations are in list order, so the found position is the combo index.
            Select(settings, "cbLingue", static_cast<int>(at - abbreviations.begin()));
            Click(settings, "btSalvaGenerali");
            // This window and the main window under it speak the new language at once.
            EXPECT_EQ(settings.windowTitle(), Text("Imposta"));
            EXPECT_EQ(MainCaption("acImposta"), Text("Imposta"));
            EXPECT_EQ(Find<QWidget>(settings, "rgTipoLastraAttuale")->findChildren<QRadioButton*>()[0]->text(),
                      Text("TLastra1"));
            EXPECT_TRUE(Find<QGroupBox>(*main_, "gbLayout")->title().startsWith(Text("TLastra4") + " - "))
                << Find<QGroupBox>(*main_, "gbLayout")->title().toStdString();
            EXPECT_TRUE(Find<QLabel>(*main_, "lbScorta")->text().startsWith(Text("ScortaManca")));
            const fs::path now = program / ("VORNA." + std::string(abbreviation));
            // When switching to DEU the language left is Italian, otherwise German.
            const fs::path before = program / (std::string(abbreviation) == "DEU" ? "VORNA.ITA" : "VORNA.DEU");
            test::ExpectNoTextOf(settings, before, now);
            test::ExpectNoTextOf(*main_, before, now);
        });
    };
    // A layout 4 opened from its file, with a piece the stock lacks.
    main_->OpenProjectFrom(test::Q(program / "Famiglia Ricci.LAP"));
    // Sets every counter of every row that is not a minimum row to 0.
    for (size_t r = 0; r < Module().Stock().Table().Size(); ++r)
        if (!Module().Stock().Table().Row(r).bMinimum)
            for (int k = 0; k < kStockCounters; ++k) Module().Stock().SetCount(r, k, 0);
    // Types ANNA into the text field of layout 4's first row.
    Type(*main_, Name("edScritta", DescribeLayout(4).rows.front().text, 4), "ANNA");

    // The report's footer changed by hand in the file while the program runs
    // stays as it was edited: the language is written into the file as it
    // stands on disk.
    const std::string edited = ReplaceAll(ReadFile(program / "Vorna.ini"), "LBVB=Marmi e Bronzi Esempio", "LBVB=Marmi Nuovi");
    ASSERT_NE(edited.find("LBVB=Marmi Nuovi"), std::string::npos);
    test::WriteFile(program / "Vorna.ini", edited);
    switchTo("DEU", "italiano");
    // After the switch the file equals the hand-edited one with only dbMessaggi changed, so the
    // hand edit was kept.
    EXPECT_EQ(ReadFile(program / "Vorna.ini"), ReplaceAll(edited, "dbMessaggi=VORNA.ITA", "dbMessaggi=VORNA.DEU"));
    // The module's own settings read the edited footer too.
    EXPECT_EQ(Module().iniConfig().ReadString("MESSAGE", "LBVB", ""), "Marmi Nuovi");
    EXPECT_TRUE(Module().Messaggi.IsOpen());
    const QString german = MainCaption("acImposta");
    EXPECT_NE(german, italian);
    EXPECT_EQ(german, Text("Imposta"));
    EXPECT_FALSE(german.startsWith("E - "));
    EXPECT_EQ(Find<QLabel>(*main_, "lbAltezza")->text(), Text("Alt"));

    // The stock's minimum row follows the language and is still saved as such.
    const auto minimum = std::find_if(Module().Stock().Table().Rows().begin(), Module().Stock().Table().Rows().end(),
                                      [](const StockRow& r) { return r.bMinimum; });
    ASSERT_NE(minimum, Module().Stock().Table().Rows().end());
    // The minimum row shows the text of QtaMin in the new language.
    EXPECT_EQ(minimum->sFont, Module().Lookup("QtaMin"));
    Module().Stock().Save();
    // On disk the minimum row is saved under the key QtaMin, not under the translated text.
    EXPECT_EQ(ReadFile(program / "Scorta.maz").rfind("QtaMin|", 0), 0u);
    // A fresh module reading that file finds the same minimums.
    EXPECT_EQ(TdmVorna(program.Path()).Stock().Minimums(), Module().Stock().Minimums());

    // Back to Italian, with German now the marked entry.
    switchTo("ITA", "deutsch");
    EXPECT_EQ(IniFile(program / "Vorna.ini").ReadString("Vorna", "dbMessaggi", ""), "VORNA.ITA");
    EXPECT_EQ(MainCaption("acImposta"), italian);
    EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(SettingsFromMainWindowTest, CurrentLayoutTypeAndLineSpacingReachTheMainWindow) {
    auto* layouts = Find<QStackedWidget>(*main_, "pcLayout");
    const int before = layouts->currentIndex();
    // A layout type other than the current one: 2, or 3 if 2 is already shown.
    const int wanted = before == 2 ? 3 : 2;
    WithSettings([&](TfrImposta& settings) {
        ShowPage(settings, "pcImposta", kAttuale);
        ClickItem(settings, "rgTipoLastraAttuale", wanted);
        ClickItem(settings, "rgInterlineaAttuale", 1);
        Click(settings, "btSalvaAttuale");
    });
    EXPECT_EQ(Module().Slab().iTipoLastra, wanted);
    // Once the settings window closes, the main window shows the layout page of the chosen type.
    EXPECT_EQ(layouts->currentIndex(), wanted);
    EXPECT_EQ(Find<QLabel>(*main_, "lbInterlinea")->text(), Text("IntMan"));
}

TEST_F(SettingsFromMainWindowTest, ASavedPairChangesTheGaugeOfARow) {
    // The first row of layout 1 is in Romano Classico after the layout is chosen.
    Click(*main_, "bt1");
    const RowDescription& first = DescribeLayout(1).rows.front();
    ASSERT_GT(first.gauge, 0);
    // OVO contains the pair OV.
    Type(*main_, Name("edScritta", first.text, 1), "OVO");
    // The gauge label of that row.
    auto* gauge = Find<QLabel>(*main_, Name("Label", first.gauge, 1));
    ASSERT_NE(gauge, nullptr);
    const QString before = gauge->text();
    ASSERT_FALSE(before.isEmpty());

    WithSettings([&](TfrImposta& settings) {
        ShowPage(settings, "pcImposta", kStrette);
        SavePair(settings, "OV", "9");
    });
    EXPECT_DOUBLE_EQ(Module().Catalogue().PairApproach(0, 0, 0, "OV"), 9);
    // Approach 9 on OV lowers the number the row's gauge shows.
    EXPECT_LT(gauge->text().toInt(), before.toInt());
}

}  // namespace
}  // namespace vorna
