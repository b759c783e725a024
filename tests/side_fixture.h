// Helpers of the settings, calibration and splash window tests: a copy of
// the demo program directory, a prompter that answers for the operator,
// and clicks on controls found by name.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "prompter.h"

namespace vorna::test {

// The demo program directory copied into a private folder: Vorna.ini,
// DEFAULT.SET, the language files, the stock, and of each style its
// kerning file and the outlines of its first heights ("2" and "2.5").
class DemoProgram {
public:
    DemoProgram() {
        namespace fs = std::filesystem;
        const fs::path demo = VORNA_DEMO_PROGRAM_DIR;
        for (const char* name : {"Vorna.ini", "DEFAULT.SET", "VORNA.ITA", "VORNA.ENU", "VORNA.DEU", "Scorta.maz",
                                 "ImgLogo.png", "ImgSplash.jpg"})
            if (fs::exists(demo / name)) fs::copy_file(demo / name, dir_ / name);
        for (const char* style : {"Romano/Classico", "Romano/Lapidario", "Mirage/Bastone"}) {
            fs::create_directories(dir_ / style);
            if (fs::exists(demo / style / "STRETTE.VRN"))
                fs::copy_file(demo / style / "STRETTE.VRN", dir_ / style / "STRETTE.VRN");
            for (const char* height : {"2", "2.5"})
                if (fs::exists(demo / style / height))
                    fs::copy(demo / style / height, dir_ / style / height, fs::copy_options::recursive);
        }
    }
    std::filesystem::path Path() const { return dir_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
};

// Answers every box and dialog, and remembers what was shown.
class AnsweringPrompter : public Prompter {
public:
    std::vector<QString> information, errors, warnings;
    QString saveAnswer;  // the file name the save dialog gives; empty: cancelled
    int saveDialogs = 0;

    AnsweringPrompter() { Install(this); }
    ~AnsweringPrompter() override { Install(nullptr); }

    void Plain(QWidget*, const QString& text) override { information.push_back(text); }
    void Information(QWidget*, const QString& text) override { information.push_back(text); }
    void Warning(QWidget*, const QString& text) override { warnings.push_back(text); }
    void Error(QWidget*, const QString& text) override { errors.push_back(text); }
    bool Question(QWidget*, const QString&) override { return false; }
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, bool = true) override {
        ++saveDialogs;
        return saveAnswer;
    }
};

template <typename T>
T* Find(QWidget& window, const QString& name) {
    T* w = window.findChild<T*>(name);
    if (!w) ADD_FAILURE() << "no control " << name.toStdString();
    return w;
}

inline void Click(QWidget& window, const QString& name) {
    QWidget* w = Find<QWidget>(window, name);
    if (!w) return;
    EXPECT_TRUE(w->isVisible()) << name.toStdString() << " is not visible";
    EXPECT_TRUE(w->isEnabled()) << name.toStdString() << " is not enabled";
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Clicks into a field and types, as the operator does.
inline void Type(QWidget& window, const QString& name, const QString& text, bool clearFirst = true) {
    QWidget* w = Find<QWidget>(window, name);
    if (!w) return;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    if (clearFirst) {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
    }
    QTest::keyClicks(w, text);
}

inline void ShowPage(QWidget& window, const QString& tabs, int page) {
    auto* pages = Find<QTabWidget>(window, tabs);
    if (!pages) return;
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    EXPECT_EQ(pages->currentIndex(), page);
    QApplication::processEvents();  // the toolbar shows the page's actions
}

}  // namespace vorna::test
