/*
 * Runs the stock dialog. A StockGrid shows the stock table, and below it a table lists the
 * movements of the current row, with navigator buttons and a command toolbar. Edits reach
 * dm_.Stock() through the delegate and the model; bModificato records unsaved changes and
 * stockChanged tells the caller. KeepStock takes a snapshot (kept_) when the window opens and
 * after each save, and Esci restores it when changes are dropped. A one-second timer merges in
 * what other copies saved. ShowStockWindow makes sure the stock is read and runs the dialog
 * modally; SaveStockAsked and SkippedStockLinesText serve save and load reports.
 */
#include "stockwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "commandbar.h"
#include "datamodule.h"
#include "icons.h"
#include "prompter.h"
#include "qttext.h"
#include "reportpreview.h"
#include "stock.h"
#include "stockreport.h"
#include "files.h"
#include "journal.h"
#include "text.h"
#include "wheelguard.h"

namespace vorna {

namespace {

// Sizes in pixels keep the grid's rows the same height whatever the screen's DPI setting.
QFont Arial(bool bold) {
    QFont f("Arial");
    f.setPixelSize(13);
    f.setBold(bold);
    return f;
}

}  // namespace

TfrMagazzino::TfrMagazzino(TdmVorna& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    GuardWheel();
    setObjectName("frMagazzino");
    setWindowIcon(Icon("magazzino"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    // Creation.
    bModificato = false;
    // The snapshot is taken before any change, so dropping changes at Esci returns to the stock as
    // the window opened it.
    KeepStock();
    // headerData reads these captions, so they must be set before BuildWindow attaches the model
    // to the grid.
    dm_.stockCaptions[0] = dm_.Lookup("Car");
    dm_.stockCaptions[1] = dm_.Lookup("Stile");
    dm_.stockCaptions[2] = dm_.Lookup("Corpo");
    BuildWindow();
    setWindowTitle(Text(dm_.Messaggi, "Magazzino"));

    // The design size is shrunk to the screen's free area and centred. On a 1024x768 work area,
    // for example, the window becomes 1024x768.
    resize(1069, 781);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        resize(std::min(width(), free.width()), std::min(height(), free.height()));
        move(free.center() - rect().center());
    }
}

void TfrMagazzino::BuildWindow() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    // The grid and its table view, bound to the stock table.
    model_ = new StockTableModel(dm_, this);
    // What other copies of the program, or other workstations on the shared
    // stock, save shows within a second or two (not while a cell is edited).
    auto* watch = new QTimer(this);
    watch->setObjectName("tmScortaAltrui");
    // Runs every second for the dialog's whole life.
    connect(watch, &QTimer::timeout, this, [this] {
        QWidget* focused = QApplication::focusWidget();
        // Skips while a widget inside the grid other than the grid itself has focus, which is an
        // open cell editor. A reset would otherwise throw the typed value away.
        if (!isVisible() || (focused && grid_->isAncestorOf(focused) && focused != grid_)) return;  // a cell edited
        try {
            // The model is reset only when Follow returns true. A read error leaves the grid as it
            // was.
            if (!dm_.Stock().Follow()) return;
        } catch (const std::exception&) {
            return;  // the table as it is; the save tells what is wrong
        }
        // Reload clears the indicator and may move the current cell, so the navigator and the
        // movements are brought up to date after it.
        model_->Reload();
        UpdateNavigator();
        UpdateMovements();
    });
    watch->start(1000);
    model_->setObjectName("dsMag");
    delegate_ = new StockCellDelegate(dm_, *model_, this);
    grid_ = new StockGrid(this);
    grid_->setObjectName("cxgrMag");
    grid_->setFont(Arial(false));
    grid_->horizontalHeader()->setFont(Arial(true));
    grid_->verticalHeader()->setFont(Arial(false));
    grid_->setModel(model_);
    grid_->setItemDelegate(delegate_);
    // The row height is the font's line height plus 6 pixels of padding.
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(Arial(false)).height() + 6);
    // The row number column stays hidden, and ColumnsMenu leaves it out so it cannot be shown
    // again.
    grid_->setColumnHidden(StockTableModel::kColumnInc, true);
    grid_->setColumnWidth(StockTableModel::kColumnFont, 144);
    grid_->setColumnWidth(StockTableModel::kColumnHeight, 60);
    for (int c = StockTableModel::kFirstCounterColumn; c < StockTableModel::kColumnCount; ++c) grid_->setColumnWidth(c, 50);
    // The movements of the focused row, under the grid; the operator hides
    // and shows them with "Movimenti".
    movements_ = new QTableWidget(0, 6, this);
    movements_->setObjectName("grMovimenti");
    movements_->setAccessibleName(Text(dm_.Messaggi, "Movimenti"));
    movements_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    movements_->setSelectionBehavior(QAbstractItemView::SelectRows);
    movements_->verticalHeader()->setVisible(false);
    movements_->horizontalHeader()->setStretchLastSection(true);
    movements_->setFont(Arial(false));
    QStringList captions;
    for (const char* key : {"MovQuando", "MovTipo", "MovCarattere", "MovVariazione", "MovDopo", "MovLastra"})
        captions << Text(dm_.Messaggi, key);
    movements_->setHorizontalHeaderLabels(captions);
    movements_->setColumnWidth(0, 150);
    movements_->setColumnWidth(1, 130);
    auto* panes = new QSplitter(Qt::Vertical, this);
    panes->setObjectName("spMagazzino");
    panes->addWidget(grid_);
    panes->addWidget(movements_);
    // The grid gets four fifths of the height and the movements one fifth. Neither pane can be
    // collapsed to nothing.
    panes->setStretchFactor(0, 4);
    panes->setStretchFactor(1, 1);
    panes->setChildrenCollapsible(false);
    column->addWidget(panes, 1);

    // Change tracking: the table enters its editing state through this window.
    connect(delegate_, &StockCellDelegate::Editing, this, [this] { bModificato = true; });
    // A committed count marks the window changed and tells the caller at once, without waiting for
    // a save.
    connect(model_, &StockTableModel::Edited, this, [this] {
        bModificato = true;
        emit stockChanged();
    });
    connect(delegate_, &StockCellDelegate::EnterPressed, grid_, &StockGrid::MoveToNextCell);
    connect(grid_, &StockGrid::DeleteRequested, this, [this] { DeleteSelectedRows(); });
    // The current row drives three things: the header indicator, the navigator's enabled buttons
    // and the movements list.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                model_->SetIndicatorRow(current.isValid() ? current.row() : -1);
                UpdateNavigator();
                UpdateMovements();
            });
    connect(model_, &StockTableModel::Edited, this, [this] { UpdateMovements(); });
    // After a deletion the row count and possibly the current row have changed, so the navigator
    // and the movements are refreshed.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        UpdateNavigator();
        UpdateMovements();
    });

    column->addWidget(BuildNavigator());

    // The toolbar.
    toolbar_ = CommandToolBar(this, 32);
    // The name is the action's object name: the findChild lookup of "acMovimenti" below depends on
    // it.
    struct ActionDescription {
        const char* name;
        const char* key;
        const char* icon;
        void (TfrMagazzino::*run)();
    };
    const ActionDescription descriptions[] = {
        {"acAzzera", "Annulla", "azzera", &TfrMagazzino::acAzzeraExecute},
        {"acSalva", "Salva", "salva", &TfrMagazzino::acSalvaExecute},
        {"acStampa", "Stampa", "stampa", &TfrMagazzino::acStampaExecute},
        {"acRimetti", "Rimetti", "rimetti", &TfrMagazzino::acRimettiExecute},
        {"acOrdine", "Ordine", "ordine", &TfrMagazzino::acOrdineExecute},
        {"acMovimenti", "Movimenti", "movimenti", &TfrMagazzino::acMovimentiExecute},
        {"acEsci", "Esci", "esci", &TfrMagazzino::acEsciExecute},
    };
    for (const ActionDescription& desc : descriptions) {
        QAction* action = AddCommand(toolbar_, this, desc.name, desc.icon, Text(dm_.Messaggi, desc.key),
                                     [this, run = desc.run] { (this->*run)(); });
        if (QWidget* button = toolbar_->widgetForAction(action)) button->setMinimumWidth(80);
    }
    // Checked from the start to match the movements pane, which starts out visible.
    if (auto* shown = findChild<QAction*>("acMovimenti")) {
        shown->setCheckable(true);
        shown->setChecked(true);
    }
    column->addWidget(toolbar_);

    // Starts on the first row's font column when the table has rows. Otherwise no row is current
    // and the indicator is -1.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, StockTableModel::kColumnFont));
    model_->SetIndicatorRow(grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1);
    UpdateNavigator();
    UpdateMovements();
}

void TfrMagazzino::UpdateMovements() {
    // The last movements say enough; the journal file holds them all.
    constexpr size_t kShown = 50;
    // The list is emptied first, so every early return leaves it blank instead of showing another
    // row's movements.
    movements_->setRowCount(0);
    const QModelIndex current = grid_->currentIndex();
    // Skipped when the pane is hidden. Before the window is shown (during construction) it is
    // filled anyway, since the pane is not yet visible either.
    if (!movements_->isVisible() && isVisible()) return;
    if (!current.isValid() || current.row() >= model_->rowCount()) return;
    // Asks for at most kShown movements of the current stock row.
    const auto movements = dm_.Stock().MovementsOf(model_->Row(current.row()), kShown);
    movements_->setRowCount(static_cast<int>(movements.size()));
    for (int i = 0; i < static_cast<int>(movements.size()); ++i) {
        const StockMovement& m = movements[static_cast<size_t>(i)];
        static const std::pair<MovementKind, const char*> kinds[] = {
            {MovementKind::Taken, "MovPrelievo"}, {MovementKind::Edited, "MovModifica"},
            {MovementKind::Reset, "MovAzzera"},   {MovementKind::Deleted, "MovElimina"},
            {MovementKind::Undone, "MovRimesso"}};
        QString kind;
        // A kind missing from the table shows as empty text.
        for (const auto& [k, key] : kinds)
            if (k == m.kind) kind = Text(dm_.Messaggi, key);
        // A positive change gets an explicit plus: +3 or -2. A missing change shows empty.
        const QString change = m.change ? (*m.change > 0 ? "+" : "") + QString::number(*m.change) : QString();
        const QString cells[] = {QString::fromStdString(m.time),
                                 kind,
                                 FromCp1252(m.character),
                                 change,
                                 m.after ? QString::number(*m.after) : QString(),
                                 m.layout == kManualMovement
                                     ? Text(dm_.Messaggi, "MovManuale")
                                     : QString::fromStdString(Cp1252ReversibleToUtf8(m.layout))};
        // Columns 2 to 4 (the character, the change and the count after it) are right-aligned.
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2 && c <= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            movements_->setItem(i, c, item);
        }
    }
}

QWidget* TfrMagazzino::BuildNavigator() {
    auto* bar = new QWidget(this);
    bar->setObjectName("cxNavigatore");
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    const char* names[4] = {"btFirst", "btPrior", "btNext", "btLast"};
    const char* icons[4] = {"nav-first", "nav-prior", "nav-next", "nav-last"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(bar);
        b->setObjectName(names[i]);
        b->setIcon(Icon(icons[i]));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        // The buttons never take focus, so clicking one leaves focus in the grid.
        b->setFocusPolicy(Qt::NoFocus);
        static const char* const keys[4] = {"NavPrimo", "NavPrecedente", "NavSuccessivo", "NavUltimo"};
        b->setToolTip(Text(dm_.Messaggi, keys[i]));
        b->setAccessibleName(b->toolTip());
        navButtons_[i] = b;
        box->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            const int rows = model_->rowCount();
            const int current = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
            // Buttons 0 to 3 are first, prior, next and last, clamped into the table. With 10 rows
            // and no current row (-1), prior gives -2, clamped to 0. With no rows everything
            // clamps to 0 and GoToRow ignores it.
            const int target = i == 0 ? 0 : i == 1 ? current - 1 : i == 2 ? current + 1 : rows - 1;
            GoToRow(std::clamp(target, 0, std::max(rows - 1, 0)));
        });
    }
    box->addStretch(1);
    return bar;
}

void TfrMagazzino::GoToRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // A value still being typed is written before the current cell changes, so it is not lost.
    delegate_->CommitOpenEditor();
    // Keeps the operator's column when moving between rows, or uses the font column when there is
    // no current cell.
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : StockTableModel::kColumnFont;
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(grid_->currentIndex());
}

// With 5 rows and no current row (-1), prior is disabled while first, next and last stay enabled.
void TfrMagazzino::UpdateNavigator() {
    const int rows = model_->rowCount();
    const int current = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    navButtons_[0]->setEnabled(rows > 0 && current != 0);
    navButtons_[1]->setEnabled(rows > 0 && current > 0);
    navButtons_[2]->setEnabled(rows > 0 && current < rows - 1);
    navButtons_[3]->setEnabled(rows > 0 && current != rows - 1);
}

void TfrMagazzino::acAzzeraExecute() {
    // An open editor is committed first, so the question and the reset see its value.
    delegate_->CommitOpenEditor();
    if (!Prompter::Current().Question(this, Text(dm_.Messaggi, "AzzeraDomanda"))) return;
    dm_.Stock().Reset();
    // A reset changes counts but not rows, so the model is refreshed without a reset.
    model_->CountsChanged();
    bModificato = true;
    UpdateMovements();
    emit stockChanged();
}

void TfrMagazzino::acSalvaExecute() {
    delegate_->CommitOpenEditor();
    if (!Prompter::Current().PlainQuestion(this, Text(dm_.Messaggi, "DatMag"))) return;
    // The row count before the save tells whether rows from other copies came or went.
    const size_t rows = dm_.Stock().Table().Size();
    // False when the operator declines the clash question: nothing is written and the window stays
    // changed.
    if (!SaveStockAsked(dm_, this)) return;
    bModificato = false;
    // The saved stock becomes the new state that dropping changes returns to.
    KeepStock();
    // The save brought in what other copies changed meanwhile.
    if (dm_.Stock().Table().Size() != rows)
        model_->Reload();
    else
        model_->CountsChanged();
    UpdateMovements();
}

void TfrMagazzino::acEsciExecute() {
    delegate_->CommitOpenEditor();
    if (bModificato) {
        // A yes to this question keeps the window open with its changes. Any other answer drops
        // them and closes.
        if (Prompter::Current().PlainQuestion(this, Text(dm_.Messaggi, "ModNoSalvate"))) return;
        DropChanges();
    }
    close();
}

void TfrMagazzino::KeepStock() { kept_ = dm_.Stock().Keep(); }

void TfrMagazzino::DropChanges() {
    // The window closes straight after: its grid never shows the table put back.
    dm_.Stock().Restore(kept_);
    bModificato = false;
    emit stockChanged();
}

// Only StockTemplateMissing is handled here; any other exception from prepare reaches the caller.
// When set, onShowReport takes the place of the preview.
void TfrMagazzino::ShowReport(const std::function<report::PreparedReport()>& prepare, const char* missingKey,
                              const char* titleKey) {
    delegate_->CommitOpenEditor();
    report::PreparedReport prepared;
    try {
        prepared = prepare();
    } catch (const StockTemplateMissing& missing) {
        // Nothing to print: the operator is told which file is missing.
        Prompter::Current().Information(this, Text(dm_.Messaggi, missingKey) + "\n" + missing.File());
        return;
    }
    if (onShowReport)
        onShowReport(prepared);
    else
        ShowReportPreview(this, prepared, Text(dm_.Messaggi, titleKey));
}

void TfrMagazzino::acStampaExecute() {
    ShowReport([this] { return PrepareStockReport(dm_.Messaggi, dm_.Config(), dm_.Stock().Table()); },
               "NoStampaMag", "Magazzino");
}

void TfrMagazzino::acOrdineExecute() {
    ShowReport([this] { return PrepareOrderReport(dm_.Messaggi, dm_.Config(), dm_.Stock()); },
               "NoStampaOrdine", "OrdineTitolo");
}

void TfrMagazzino::acRimettiExecute() {
    delegate_->CommitOpenEditor();
    // The movements of the most recent taking. An empty list means there is nothing to put back.
    const std::vector<StockMovement> taking = dm_.Stock().LastTaking();
    if (taking.empty()) {
        Prompter::Current().Information(this, Text(dm_.Messaggi, "NienteDaRimettere"));
        return;
    }
    // What was taken, when and for which slab, row by row.
    const StockMovement& first = taking.front();
    QString text = Text(dm_.Messaggi, "RimettiDomanda") + "\n" + QString::fromStdString(first.time) + "  " +
                   (first.layout == kManualMovement ? Text(dm_.Messaggi, "MovManuale")
                                                    : QString::fromStdString(Cp1252ReversibleToUtf8(first.layout)));
    QString row;
    // Consecutive movements of the same stock row share one line. For example, takings recorded as
    // -2 of A and -1 of B from one row show as "row: A ×2, B ×1".
    for (const StockMovement& m : taking) {
        const QString name = FromCp1252(m.sFont + " " + m.sStile + " " + m.sCorpo);
        const QString piece = FromCp1252(m.character) + QString::fromUtf8(" \u00D7") +
                              QString::number(m.change ? -qint64{*m.change} : 0);  // "A ×2"
        if (name != row)
            text += "\n" + name + ": " + piece, row = name;
        else
            text += ", " + piece;
    }
    if (!Prompter::Current().Question(this, text)) return;
    std::vector<StockMovement> notPutBack;
    // UndoLastTaking returns what it put back. An empty result means none of it could be put back;
    // notPutBack lists the pieces left out.
    if (dm_.Stock().UndoLastTaking(&notPutBack).empty()) {
        Prompter::Current().Information(this, Text(dm_.Messaggi, "RimessiNessuno"));
    } else if (!notPutBack.empty()) {
        // Pieces whose row was deleted since: the operator puts them back by hand.
        QString missed = Text(dm_.Messaggi, "NonRimessi");
        for (const StockMovement& m : notPutBack)
            missed += "\n" + FromCp1252(m.sFont + " " + m.sStile + " " + m.sCorpo) + ": " + FromCp1252(m.character) +
                      " " + QString::number(m.change ? -qint64{*m.change} : 0);
        Prompter::Current().Information(this, missed);
    }
    // Putting pieces back changes counts only, so the model is refreshed without a reset.
    model_->CountsChanged();
    bModificato = true;
    UpdateMovements();
    emit stockChanged();
}

// The pane follows the check state of the action, and the list is filled again in case it was
// skipped while the pane was hidden.
void TfrMagazzino::acMovimentiExecute() {
    auto* shown = findChild<QAction*>("acMovimenti");
    movements_->setVisible(shown && shown->isChecked());
    UpdateMovements();
}

void TfrMagazzino::DeleteSelectedRows() {
    delegate_->CommitOpenEditor();
    std::set<int> rows;
    // Row selection puts every cell of a row in the selection, so the set removes the duplicates.
    for (const QModelIndex& index : grid_->selectionModel()->selectedIndexes()) rows.insert(index.row());
    if (rows.empty() && grid_->currentIndex().isValid()) rows.insert(grid_->currentIndex().row());
    if (rows.empty()) return;
    if (!Prompter::Current().Question(this, Text(dm_.Messaggi, rows.size() == 1 ? "CancRiga" : "CancRighe"))) return;
    // From the last row up, so that the row numbers still to go stay right.
    for (auto it = rows.rbegin(); it != rows.rend();) {
        int last = *it, first = last;
        for (++it; it != rows.rend() && *it == first - 1; ++it) first = *it;
        model_->removeRows(first, last - first + 1);
    }
    const int remaining = model_->rowCount();
    // When the current row went with the deletion, the cursor goes to the first deleted row's
    // position. Removing rows 8 and 9 of 10, for example, leaves 8 rows and selects row min(8, 7)
    // = 7.
    if (remaining > 0 && !grid_->currentIndex().isValid())
        grid_->setCurrentIndex(model_->index(std::min(*rows.begin(), remaining - 1), StockTableModel::kColumnFont));
    UpdateNavigator();
    emit stockChanged();
}

void ShowStockWindow(TdmVorna& dm, QWidget* parent, const std::function<void()>& onChange) {
    // What other copies of the program saved since: the window shows the
    // stock as it is, with this copy's unsaved changes on top.
    // A stock that could not be read at start (its server out of reach) is
    // read now; without it there is nothing to show.
    try {
        // Failing to read the stock ends here with an error message, and no window is shown.
        dm.Stock().Ensure();
    } catch (const IoError& e) {
        Prompter::Current().Error(parent, FromUtf8(ErrorText(e)));
        return;
    }
    try {
        dm.Stock().Refresh();
    } catch (const IoError&) {
        // The table as it is; the save will tell what is wrong.
    }
    TfrMagazzino window(dm, parent);
    // The window is the connection's context, so the callback lives only as long as the window
    // does.
    if (onChange) QObject::connect(&window, &TfrMagazzino::stockChanged, &window, onChange);
    // Modal and on the stack: the window is destroyed when exec returns.
    window.exec();
}

bool SaveStockAsked(TdmVorna& dm, QWidget* parent) {
    // Counts set by hand here that another copy set by hand meanwhile: whose
    // count stands is the operator's call. Everything else is merged.
    if (dm.Stock().EditsClash() && !Prompter::Current().Question(parent, Text(dm.Messaggi, "ScortaCambiata")))
        return false;
    // A non-empty path from Save is shown to the operator by its file name.
    const std::filesystem::path copy = dm.Stock().Save();
    if (!copy.empty())
        Prompter::Current().Information(parent, Text(dm.Messaggi, "ScortaCopia") + "\n" + FromPath(copy.filename()));
    return true;
}

// Empty when no line was skipped. Otherwise the first kShown lines are listed with their non-blank
// names; 14 skipped lines, for example, give 10 entries followed by "... (14)".
QString SkippedStockLinesText(const TdmVorna& dm) {
    if (dm.Stock().SkippedLines().empty()) return {};
    // A damaged file may have many bad lines: the first ones say enough.
    constexpr size_t kShown = 10;
    QString text = Text(dm.Messaggi, "ScortaRigheKO");
    for (size_t i = 0; i < dm.Stock().SkippedLines().size() && i < kShown; ++i) {
        const SkippedStockLine& line = dm.Stock().SkippedLines()[i];
        QString names;
        for (const std::string* name : {&line.sFont, &line.sStile, &line.sCorpo})
            if (!IsBlank(*name)) names += " " + FromCp1252(*name);
        text += "\n" + Text(dm.Messaggi, "Riga") + " " + QString::number(line.line) + ":" + names;
    }
    if (dm.Stock().SkippedLines().size() > kShown)
        text += "\n... (" + QString::number(dm.Stock().SkippedLines().size()) + ")";
    return text + "\n" + Text(dm.Messaggi, "ScortaRigheCopia");
}

}  // namespace vorna
