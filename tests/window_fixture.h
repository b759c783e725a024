// What every window test needs: a copy of the demo program directory, a
// prompter that answers the boxes and dialogs from a script and keeps what
// was asked, and the operator's hand: controls found by name, clicked,
// typed into and chosen from.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "datamodule.h"
#include "fixture.h"
#include "mainwindow.h"
#include "prompter.h"
#include "qttext.h"

namespace vorna::test {

// Copies the demo program directory to `to`, without the programs
// themselves, which the windows never read.
inline void CopyDemoProgram(const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(VORNA_DEMO_PROGRAM_DIR)) {
        if (e.is_regular_file() && (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none) continue;
        fs::copy(e.path(), to / e.path().filename(), fs::copy_options::recursive);
    }
}

// A copy of the demo program directory in a private folder.
class DemoProgram {
public:
    DemoProgram() { CopyDemoProgram(dir_.Path()); }
    std::filesystem::path Path() const { return dir_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
};

// Stands in for the operator at every box and dialog while it lives: keeps
// each box shown and each dialog opened, in order, and answers from the
// script: the questions from `answers` (No once it is used up), the file
// dialogs from `files` (cancelled once it is used up), the print dialog
// through `printDialog` (cancelled when there is none).
class FakePrompter : public Prompter {
public:
    struct Shown {
        // plain, information, warning, error, question, plain-question,
        // information-question, save-question, print-dialog, open-file, save-file
        std::string kind;
        QString text;  // empty for the dialogs
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;
    std::deque<QString> files;
    // The answers to the save, discard or cancel questions (Discard once it
    // is used up); these questions are kept as "save-question".
    std::deque<Keep> keeps;
    // A file dialog the script has no name for fails the test.
    bool failUnscriptedFiles = false;
    // The folder the last file dialog started in.
    QString directory;
    std::function<bool(QPrinter&, const QList<QWidget*>& optionTabs)> printDialog;

    FakePrompter() { Install(this); }
    ~FakePrompter() override { Install(nullptr); }
    FakePrompter(const FakePrompter&) = delete;
    FakePrompter& operator=(const FakePrompter&) = delete;

    void Plain(QWidget*, const QString& text) override { shown.push_back({"plain", text}); }
    void Information(QWidget*, const QString& text) override { shown.push_back({"information", text}); }
    void Warning(QWidget*, const QString& text) override { shown.push_back({"warning", text}); }
    void Error(QWidget*, const QString& text) override { shown.push_back({"error", text}); }
    bool Question(QWidget*, const QString& text) override { return Answer("question", text); }
    bool PlainQuestion(QWidget*, const QString& text) override { return Answer("plain-question", text); }
    bool InformationQuestion(QWidget*, const QString& text) override { return Answer("information-question", text); }
    Keep SaveDiscardCancel(QWidget*, const QString& text) override {
        shown.push_back({"save-question", text});
        if (keeps.empty()) return Keep::Discard;
        const Keep keep = keeps.front();
        keeps.pop_front();
        return keep;
    }
    bool ChoosePrinter(QWidget*, QPrinter& printer, const QList<QWidget*>& optionTabs) override {
        shown.push_back({"print-dialog", {}});
        return printDialog && printDialog(printer, optionTabs);
    }
    QString OpenFileName(QWidget*, const QString& folder, const QString&) override {
        return NextFile("open-file", folder);
    }
    QString SaveFileName(QWidget*, const QString& folder, const QString&, const QString&, bool) override {
        return NextFile("save-file", folder);
    }

    // Kinds of boxes.
    using Kinds = std::vector<std::string>;
    static inline const Kinds kErrors{"error"};
    // The boxes that tell without asking, errors aside.
    static inline const Kinds kMessages{"plain", "information", "warning"};
    static inline const Kinds kQuestions{"question", "plain-question", "information-question"};
    // Every box but the error boxes: what was told and what was asked.
    static inline const Kinds kTold{"plain",    "information",    "warning",
                                    "question", "plain-question", "information-question"};

    // The texts of the boxes of the given kinds, in the order shown.
    std::vector<QString> Texts(const Kinds& kinds) const {
        std::vector<QString> texts;
        for (const Shown& s : shown)
            if (std::find(kinds.begin(), kinds.end(), s.kind) != kinds.end()) texts.push_back(s.text);
        return texts;
    }
    std::vector<QString> Errors() const { return Texts(kErrors); }
    std::vector<QString> Messages() const { return Texts(kMessages); }
    std::vector<QString> Questions() const { return Texts(kQuestions); }
    std::vector<QString> Told() const { return Texts(kTold); }
    // How many dialogs of a kind were opened.
    int Dialogs(const std::string& kind) const {
        return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.kind == kind; }));
    }
    // Forgets the boxes of the given kinds shown so far; all of them without kinds.
    void Forget(const Kinds& kinds) {
        std::erase_if(shown, [&](const Shown& s) { return std::find(kinds.begin(), kinds.end(), s.kind) != kinds.end(); });
    }
    void Forget() { shown.clear(); }

private:
    bool Answer(const char* kind, const QString& text) {
        shown.push_back({kind, text});
        if (answers.empty()) return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    QString NextFile(const char* kind, const QString& folder) {
        shown.push_back({kind, {}});
        directory = folder;
        if (files.empty()) {
            if (failUnscriptedFiles) ADD_FAILURE() << "a file dialog nobody expected";
            return {};
        }
        QString name = files.front();
        files.pop_front();
        return name;
    }
};

// The control of `window` named `name`; a missing one ends the test.
template <class T = QWidget>
T* Find(QWidget& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    if (!control) throw std::runtime_error("the window has no control " + name.toStdString());
    return control;
}

// Scrolls a control into sight with its row, as the operator does before
// clicking it.
inline void Reveal(QWidget* control) {
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            QWidget* row = control;
            while (row->parentWidget() && row->parentWidget() != scroll->widget()) row = row->parentWidget();
            scroll->ensureWidgetVisible(row, 0, 0);
            scroll->ensureWidgetVisible(control);
        }
}

// A click in the middle of a control the operator can see and use.
inline void Click(QWidget* control) {
    Reveal(control);
    EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString() << " is not visible";
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString() << " is not enabled";
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}
inline void Click(QWidget& window, const QString& name) { Click(Find(window, name)); }

// Clicks into a field and types over what it held.
inline void Type(QWidget* field, const QString& text) {
    Click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}
inline void Type(QWidget& window, const QString& name, const QString& text) { Type(Find(window, name), text); }

// Opens a drop-down list and picks its entry `index`.
inline void Select(QComboBox* list, int index) {
    if (index < 0 || index >= list->count())
        throw std::runtime_error(list->objectName().toStdString() + " has no entry " + std::to_string(index));
    Reveal(list);
    list->showPopup();
    QAbstractItemView* entries = list->view();
    entries->setCurrentIndex(list->model()->index(index, list->modelColumn(), list->rootModelIndex()));
    QTest::keyClick(entries, Qt::Key_Return);
    EXPECT_EQ(list->currentIndex(), index) << list->objectName().toStdString();
}
inline void Select(QWidget& window, const QString& name, int index) { Select(Find<QComboBox>(window, name), index); }

// Clicks the tab of page `page`.
inline void ShowPage(QWidget& window, const QString& tabs, int page) {
    auto* pages = Find<QTabWidget>(window, tabs);
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    EXPECT_EQ(pages->currentIndex(), page);
    QApplication::processEvents();  // the toolbar shows the page's actions
}

// The controls of a window an operator can reach, with the name an
// assistive tool reads for each: its accessible name, or the text of a button.
inline std::vector<std::pair<QWidget*, QString>> ReachableControls(QWidget& window) {
    std::vector<std::pair<QWidget*, QString>> controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractButton*>(w);
        if (!control) continue;
        // Parts of another control are read through it.
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            part = part || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
                   qobject_cast<QTabBar*>(p) || qobject_cast<QAbstractItemView*>(p);
        if (part) continue;
        QString name = w->accessibleName();
        if (name.isEmpty())
            if (auto* button = qobject_cast<QAbstractButton*>(w)) name = button->text().remove('&');
        controls.emplace_back(w, name);
    }
    return controls;
}

// Every control has a name, and no two in one group share one (radio
// buttons of two groups are told apart by their group).
inline void ExpectNamedOneByOne(QWidget& window) {
    std::map<std::pair<QWidget*, QString>, QString> seen;
    for (const auto& [w, name] : ReachableControls(window)) {
        const std::string who = w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
        EXPECT_FALSE(name.trimmed().isEmpty()) << who << " has no name";
        EXPECT_FALSE(name.startsWith("E - ") || name.startsWith("B - ")) << who << ": " << name.toStdString();
        QWidget* group = qobject_cast<QRadioButton*>(w) ? w->parentWidget() : nullptr;
        auto [it, fresh] = seen.emplace(std::make_pair(group, name), w->objectName());
        EXPECT_TRUE(fresh || name.isEmpty()) << who << " has the name of " << it->second.toStdString() << ": "
                                             << name.toStdString();
    }
}

inline QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Every text of a language file, by key: records of 300 bytes, the text in
// 100 UTF-16LE code units, then the key in 50.
inline std::map<QString, QString> LanguageTexts(const std::filesystem::path& file) {
    const std::string bytes = ReadFile(file);
    std::map<QString, QString> texts;
    auto field = [&](size_t at, size_t units) {
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + at), static_cast<qsizetype>(units));
        return text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0))).trimmed();
    };
    for (size_t at = 0; at + 300 <= bytes.size(); at += 300) texts[field(at + 200, 50)] = field(at, 100);
    return texts;
}

// No text `window` shows (captions, titles, tips, names, the lines of its
// labels) is, or starts with as a whole word, a text of the language file `other` that the
// language file `current` words differently: after a change of language
// nothing of the old one is left.
inline void ExpectNoTextOf(QWidget& window, const std::filesystem::path& other, const std::filesystem::path& current) {
    const auto then = LanguageTexts(other), now = LanguageTexts(current);
    std::vector<QString> stale;
    for (const auto& [key, text] : then) {
        const auto it = now.find(key);
        if (text.size() >= 4 && it != now.end() && it->second != text) stale.push_back(text);
    }
    std::vector<std::pair<QString, QString>> shown;  // where, what
    auto add = [&](QObject* o, const QString& text) {
        for (const QString& line : text.split('\n')) shown.emplace_back(o->objectName(), line.trimmed());
    };
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets << &window;
    for (QWidget* w : widgets) {
        if (w->objectName().startsWith("qt_")) continue;
        add(w, w->windowTitle());
        add(w, w->toolTip());
        add(w, w->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(w)) add(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w)) add(w, box->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w)) add(w, edit->placeholderText());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(w, tabs->tabText(i));
    }
    for (QAction* a : window.findChildren<QAction*>()) add(a, a->text());
    for (const auto& [where, text] : shown)
        for (const QString& old : stale)
            EXPECT_FALSE(text.startsWith(old) && (text.size() == old.size() || !text.at(old.size()).isLetterOrNumber()))
                << where.toStdString() << " still says \"" << text.toStdString() << "\"";
}

// The main window on a copy of the demo program, with the prompter
// standing in for the operator.
class MainWindowTest : public ::testing::Test {
protected:
    TempDir tmp;
    std::filesystem::path dir = tmp / "program";
    FakePrompter prompter;
    std::unique_ptr<TdmVorna> dm;
    std::unique_ptr<TfrVorna> window;

    void SetUp() override { CopyDemoProgram(dir); }
    void TearDown() override {
        window.reset();
        dm.reset();
    }

    // Starts the program on the program directory: data module, window
    // creation, window shown.
    TfrVorna& Open() {
        window.reset();
        dm = std::make_unique<TdmVorna>(dir);
        window = std::make_unique<TfrVorna>(*dm);
        window->FormCreate();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    template <class T = QWidget>
    T* Get(const QString& name) {
        return Find<T>(*window, name);
    }
    // Every layout's page shown once, by its button, and the first again:
    // a page is built the first time it is shown.
    void ShowEveryPage() {
        for (int k = LayoutCount(); k >= 1; --k) Click(Get(QString("bt%1").arg(k)));
    }
    // A text of the operator's language file.
    QString Text(const char* key) const { return FromCp1252(dm->Lookup(key)); }
};

}  // namespace vorna::test
