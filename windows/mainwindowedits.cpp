// The main window's history of edits, the questions before work is thrown
// away, and the title that tells of unsaved work.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include "datamodule.h"
#include "helpwindow.h"
#include "layoutfile.h"
#include "mainwindow.h"
#include "messages.h"
#include "prompter.h"
#include "qttext.h"

namespace vorna {

TfrVorna::EditBatch::EditBatch(TfrVorna& w, Mark m) : window(w), mark(m) { ++window.quietEdits_; }

TfrVorna::EditBatch::~EditBatch() {
    // A command inside another (a layout chosen by the settings) marks the outer one's step.
    if (mark != Mark::None) window.innerMark_ = mark;
    if (--window.quietEdits_ > 0) return;
    const Mark marked = window.innerMark_;
    window.innerMark_ = Mark::None;
    if (window.restoring_ > 0) return;
    try {
        window.history_.Record(window.CurrentLayout());
        if (marked == Mark::Fresh) window.history_.MarkFresh();
        if (marked == Mark::Kept) window.history_.MarkKept();
        window.UpdateTitle();
    } catch (const std::exception&) {
        // The history misses one step; the window goes on.
    }
}

void TfrVorna::ConnectRowHistory(Row& row) {
    // Every control of the inscription tells the history of its edits;
    // each connection comes after the control's own handlers, so the state
    // recorded is the one they leave.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{row.text, row.text2, row.prefix, row.birth, row.death,
                                                            row.lineSpacing, row.lineSpacingDeath})
        if (edit) connect(edit, &QLineEdit::textChanged, this, [this, edit] { NoteEdit(edit->objectName()); });
    for (QSpinBox* edit : {row.spacing, row.gap})
        if (edit) connect(edit, &QSpinBox::valueChanged, this, [this, edit] { NoteEdit(edit->objectName()); });
    for (QComboBox* list : {row.font, row.style, row.height, row.prefixHeight})
        if (list) connect(list, &QComboBox::activated, this, [this] { NoteEdit(); });
    if (row.alignment) connect(row.alignment, &QButtonGroup::idClicked, this, [this] { NoteEdit(); });
}

void TfrVorna::ConnectHistory() {
    // The rows' controls are connected as their pages are built.
    for (QSpinBox* edit : {edAltezza_, edLarghezza_, edBSup_, edBInf_, edBLat_})
        connect(edit, &QSpinBox::valueChanged, this, [this, edit] { NoteEdit(edit->objectName()); });
    // Ctrl+Z and Ctrl+Y reach the window from whichever of its fields has
    // the focus, before the field's own undo.
    qApp->installEventFilter(this);
    history_.Start(CurrentLayout());
}

void TfrVorna::ConnectShortcuts() {
    const std::pair<const char*, QKeySequence> keys[] = {
        {"acSalva", QKeySequence::Save}, {"acApri", QKeySequence::Open}, {"acStampa", QKeySequence::Print}};
    for (const auto& [name, key] : keys)
        for (QAction* action : actions_)
            if (action->objectName() == name) action->setShortcut(key);
    BuildRecentMenu();
    // F1: the help page in the operator's language.
    auto* help = new QAction(this);
    help->setObjectName("acAiuto");
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [this] { ShowHelp(dm_, this); });
    addAction(help);
}

void TfrVorna::FollowLanguageEverywhere() {
    const int k = ActiveLayout();
    if (!projectFile_.isEmpty() && k == dm_.Slab().iTipoLastra + 1)
        SetProjectCaption(projectFile_);
    else
        gbLayout_->setTitle(Text(dm_.Messaggi, DescribeLayout(k).caption));
    for (int layout = 1; layout <= LayoutCount(); ++layout)
        for (Row& row : Rows(layout))
            for (DateEdit* date : {row.birth, row.death})
                if (date && date->IsWrong()) date->setToolTip(Text(dm_.Messaggi, "DataKO"));
    RefreshChecks();
    UpdateTitle();
}

void TfrVorna::BuildRecentMenu() {
    auto* button = findChild<QToolButton*>("btApri");
    if (!button) return;
    auto* menu = new QMenu(button);
    menu->setObjectName("mnRecenti");
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const std::string& file : dm_.Config().RecentFiles()) {
            const QString name = FromPath(file);
            QAction* open = menu->addAction(QFileInfo(name).completeBaseName(), this, [this, name] { OpenAsked(name); });
            open->setToolTip(name);
            open->setEnabled(QFileInfo::exists(name));
        }
        if (menu->isEmpty()) menu->addAction(Text(dm_.Messaggi, "NessunRecente"))->setEnabled(false);
    });
}

void TfrVorna::RememberRecent(const QString& fileName) {
    try {
        dm_.Config().AddRecentFile(ToPath(QFileInfo(fileName).absoluteFilePath()).string());
    } catch (const std::exception&) {
        // Vorna.ini cannot be written: the list misses this file, nothing else is lost.
    }
}

void TfrVorna::PlaceWindow() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1275, 769);
    if (const auto place = dm_.Config().MainWindowPlace()) {
        const QRect kept(place->left, place->top, place->width, place->height);
        // A place on a screen that is no longer there is not taken.
        if (QGuiApplication::screenAt(kept.center())) {
            resize(std::min(kept.width(), free.width()), std::min(kept.height(), free.height()));
            move(kept.topLeft());
            if (place->maximised) setWindowState(windowState() | Qt::WindowMaximized);
            return;
        }
    }
    // The rows of the tallest layout, and everything around them. The pages
    // share the window's height: what lies around them does not depend on
    // which is the tallest.
    auto tallestRows = [this] {
        int rows = 0;
        for (int k = 1; k <= LayoutCount(); ++k)
            if (auto* scroll = findChild<QScrollArea*>(QString("ScrollBoxL%1").arg(k)))
                rows = std::max(rows, scroll->widget()->sizeHint().height());
        return rows;
    };
    int rows = tallestRows();
    const int around = centralWidget()->sizeHint().height() - pcLayout_->sizeHint().height();
    // A page already built that fills the screen leaves the tallest one
    // nothing to add: it is built only when the window may grow for it.
    if (rows + around + 24 < free.height()) {
        EnsurePage(TallestLayout());
        rows = tallestRows();
    }
    resize(std::min(1275, free.width()), std::min(std::max(769, rows + around + 24), free.height()));
    move(free.center() - rect().center());
}

void TfrVorna::KeepWindowPlace() {
    // The place is the frame's corner, as move() takes it; the size the window's own.
    const QRect normal = isMaximized() && normalGeometry().isValid() ? normalGeometry() : geometry();
    const QPoint frame = normal.topLeft() - (geometry().topLeft() - frameGeometry().topLeft());
    try {
        dm_.Config().SetMainWindowPlace({frame.x(), frame.y(), normal.width(), normal.height(), isMaximized()});
    } catch (const std::exception&) {
        // Vorna.ini cannot be written: the window opens at its usual place next time.
    }
}

void TfrVorna::NoteEdit(const QString& field) {
    if (quietEdits_ > 0 || restoring_ > 0) return;
    try {
        history_.Record(CurrentLayout(), field.toStdString());
    } catch (const std::exception&) {
        return;
    }
    UpdateTitle();
}

void TfrVorna::UndoEdit() {
    if (auto state = history_.Undo()) RestoreState(*state);
}

void TfrVorna::RedoEdit() {
    if (auto state = history_.Redo()) RestoreState(*state);
}

void TfrVorna::RestoreState(const Layout& state) {
    ++restoring_;
    struct Done {
        TfrVorna* w;
        ~Done() { --w->restoring_; }
    } done{this};
    QWidget* focus = QApplication::focusWidget();
    ApplyLayout(state, projectFile_);
    if (const LayoutDescription* desc = FindLayoutType(state.iTipoLastra); projectFile_.isEmpty() && desc)
        gbLayout_->setTitle(Text(dm_.Messaggi, desc->caption));
    // The focus stays in its field when that field is still in sight.
    if (focus && focus->isVisible() && isAncestorOf(focus)) focus->setFocus();
    UpdateTitle();
}

void TfrVorna::UpdateTitle() {
    QString title = FromCp1252(dm_.Config().ProgramTitle());
    if (!projectFile_.isEmpty()) title += " - " + QFileInfo(projectFile_).fileName();
    setWindowTitle(title + "[*]");
    setWindowModified(history_.Unsaved());
}

bool TfrVorna::WorkMayBeLeft() {
    if (!history_.Unsaved()) return true;
    switch (Prompter::Current().SaveDiscardCancel(this, Text(dm_.Messaggi, "ModificheNonSalvate"))) {
    case Prompter::Keep::Save:
        SaveProject();
        return !history_.Unsaved();  // a cancelled or failed save keeps the command back
    case Prompter::Keep::Discard:
        return true;
    case Prompter::Keep::Cancel:
        break;
    }
    return false;
}

bool TfrVorna::OpenAsked(const QString& fileName) {
    if (!WorkMayBeLeft()) return false;
    return Guarded(this, [&] { OpenProjectFrom(fileName); });
}

bool TfrVorna::FocusNextRow(QWidget* from) {
    auto& rows = Rows(ActiveLayout());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (from != row.text && from != row.text2 && from != row.prefix) continue;
        if (i + 1 >= rows.size()) return true;  // the last row: the focus stays
        const Row& next = rows[i + 1];
        QWidget* field = next.prefix ? static_cast<QWidget*>(next.prefix)
                         : next.text ? static_cast<QWidget*>(next.text)
                                     : static_cast<QWidget*>(next.birth);
        if (field) field->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool TfrVorna::DimensionsAccepted() {
    if (dm_.Slab().iLarghezza >= 1 && dm_.Slab().iAltezza >= 1) return true;
    Prompter::Current().Information(this, Text(dm_.Messaggi, "DimGenKO"));
    return false;
}

void TfrVorna::ProposePrintFile(QPrinter& printer) {
    const QString name = FromCp1252(ProposedFileName(dm_.sFileLayout, ".pdf", dm_.Lookup("NomeLastra")));
    // The job is named after the layout: in the printer's queue, and as the
    // file the print dialog offers when the operator prints to a file.
    printer.setDocName(name);
    if (printer.outputFileName().isEmpty()) return;
    const QString folder = QFileInfo(printer.outputFileName()).absolutePath();
    printer.setOutputFileName(folder + "/" + name);
}

void TfrVorna::OpenFromCommandLine(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments[1].isEmpty()) return;
    OpenAsked(QFileInfo(arguments[1]).absoluteFilePath());
}

bool TfrVorna::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool undo = key->key() == Qt::Key_Z && mods == Qt::ControlModifier;
    const bool redo = (key->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
                      (key->key() == Qt::Key_Y && mods == Qt::ControlModifier);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        return FocusNextRow(widget);
    if (!undo && !redo) return false;
    Guarded(this, [&] { undo ? UndoEdit() : RedoEdit(); });
    return true;
}

}  // namespace vorna
