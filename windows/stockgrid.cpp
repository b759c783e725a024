/*
 * Shows the data module's stock table in a Qt table view. StockTableModel maps each table row to
 * columns: a hidden row number, the three name fields, then one column per counter.
 * StockCellDelegate colours the counter cells by the mark the stock gives them and edits them in a
 * QLineEdit checked by CountValidator. StockGrid adds the keyboard rules and the column menu. An
 * edit runs from the editor through setModelData to setData, which writes with Stock().SetCount
 * and emits dataChanged and Edited. The model's only state of its own is indicator_, the row the
 * vertical header marks, which removeRows and Reload keep in step with the table.
 */
#include "stockgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QValidator>

#include "datamodule.h"
#include "qttext.h"
#include "stock.h"

namespace vorna {

namespace {

// A count as the operator types it: a whole number with an optional sign,
// or nothing (the count is cleared).
class CountValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Empty input is Acceptable so that a count can be cleared. A lone sign is Intermediate, so
    // the operator can go on typing, but setModelData and Enter reject it. For example, "-" is
    // Intermediate, "-12" goes on to the range check, and "1a" is Invalid.
    State validate(QString& input, int&) const override {
        const QString t = input.trimmed();
        if (t.isEmpty()) return Acceptable;
        if (t == "-" || t == "+") return Intermediate;
        qsizetype i = t[0] == '-' || t[0] == '+' ? 1 : 0;
        // isDigit also accepts non-ASCII digits such as Arabic-Indic ones, so the added code-point
        // check keeps only 0 to 9.
        for (; i < t.size(); ++i)
            if (!t[i].isDigit() || t[i].unicode() > '9') return Invalid;
        // toInt fails on a number too large for int, so a long run of digits is Invalid before
        // WithinStockLimit is even asked.
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok && WithinStockLimit(v) ? Acceptable : Invalid;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The model

StockTableModel::StockTableModel(TdmVorna& dm, QObject* parent)
    : QAbstractTableModel(parent), dm_(dm) {}

// The table is flat: a valid parent has no children, and the top level has one row per stock table
// row.
int StockTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(dm_.Stock().Table().Size());
}

int StockTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

// Does no bounds check; every caller checks the row against rowCount first.
const StockRow& StockTableModel::Row(int row) const { return dm_.Stock().Table().Row(static_cast<size_t>(row)); }

bool StockTableModel::IsMinimumRow(int row) const { return vorna::IsMinimumRow(Row(row)); }

// The name fields are stored as Cp1252 and converted for display. A counter column maps through
// CounterOf; for example, column 4 is counter 0. An index outside kStockCounters, or an empty
// optional, gives the empty text.
QString StockTableModel::DisplayText(int row, int column) const {
    const StockRow& r = Row(row);
    switch (column) {
        case kColumnInc: return QString::number(r.iAtuoInc);
        case kColumnFont: return FromCp1252(r.sFont);
        case kColumnStyle: return FromCp1252(r.sStile);
        case kColumnHeight: return FromCp1252(r.sCorpo);
        default: break;
    }
    const int k = CounterOf(column);
    if (k < 0 || k >= kStockCounters || !r.counters[static_cast<size_t>(k)]) return {};
    return QString::number(*r.counters[static_cast<size_t>(k)]);
}

QVariant StockTableModel::data(const QModelIndex& index, int role) const {
    // The row check covers indexes that outlived a shrinking table.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return DisplayText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            // Counter columns are right-aligned like numbers, and the name columns are
            // left-aligned.
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (CounterOf(index.column()) >= 0 ? Qt::AlignRight : Qt::AlignLeft));
        default: return {};
    }
}

// Accepts only EditRole on counter columns. Anything else returns false and leaves the table
// unchanged.
bool StockTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int k = CounterOf(index.column());
    if (role != Qt::EditRole || !index.isValid() || k < 0 || index.row() >= rowCount()) return false;
    const QString text = value.toString().trimmed();
    std::optional<int32_t> count;
    // Empty text leaves count as nullopt, so SetCount clears the counter instead of writing zero.
    if (!text.isEmpty()) {
        bool ok = false;
        // Checked again even after CountValidator, because setData can be called without the
        // editor.
        const int v = text.toInt(&ok, 10);
        if (!ok || !WithinStockLimit(v)) return false;
        count = v;
    }
    dm_.Stock().SetCount(static_cast<size_t>(index.row()), k, count);
    // A minimum changed colours its whole column at once.
    if (IsMinimumRow(index.row()))
        emit dataChanged(this->index(0, index.column()), this->index(rowCount() - 1, index.column()),
                         {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
    else
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // Edited comes after dataChanged, so the window's listeners see the view already showing the
    // new value.
    emit Edited();
    return true;
}

// Only counter columns are editable, which is the same test as CounterOf(column) >= 0 in setData.
Qt::ItemFlags StockTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (CounterOf(index.column()) >= 0) f |= Qt::ItemIsEditable;
    return f;
}

// The vertical header carries only the row indicator: a triangle on indicator_ and nothing on the
// other rows.
QVariant StockTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The row indicator: a mark at the focused row.
        if (role == Qt::DisplayRole) return section == indicator_ ? QString::fromUtf8("\u25B6") : QString();
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
        return {};
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole || section < 0 || section >= kColumnCount) return {};
    // The hidden column shows its field name. The other columns read dm_.stockCaptions at section
    // - 1, so column 1 uses entry 0; the window fills entries 0 to 2 with the Car, Stile and Corpo
    // captions.
    if (section == kColumnInc) return QString("iAtuoInc");
    // The display labels of the table's fields.
    return FromCp1252(dm_.stockCaptions[static_cast<size_t>(section - 1)]);
}

bool StockTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Rejects empty or out-of-range ranges before anything is deleted. beginRemoveRows takes an
    // inclusive last row.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    beginRemoveRows(parent, row, row + count - 1);
    dm_.Stock().DeleteRows(static_cast<size_t>(row), static_cast<size_t>(count));
    endRemoveRows();
    // Keeps the indicator on the same table row. For example, removing rows 2 to 4 (count 3) moves
    // an indicator at 6 to 3, clears one at 3 to -1, and leaves one at 1 unchanged.
    if (indicator_ >= row + count)
        indicator_ -= count;
    else if (indicator_ >= row)
        indicator_ = -1;
    return true;
}

// Announces a change to every counter cell without a reset, so the current cell, the selection and
// an open editor survive. This is only correct when the number of rows has not changed.
void StockTableModel::CountsChanged() {
    if (rowCount() == 0) return;
    emit dataChanged(index(0, kFirstCounterColumn), index(rowCount() - 1, kColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

// A full reset, because the row count may differ. The indicator is cleared since its old row
// number may now point at another row.
void StockTableModel::Reload() {
    beginResetModel();
    indicator_ = -1;
    endResetModel();
}

// Repaints only the two header sections involved. A row outside the table is stored but not
// signalled.
void StockTableModel::SetIndicatorRow(int row) {
    if (row == indicator_) return;
    const int old = indicator_;
    indicator_ = row;
    if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

// ---------------------------------------------------------------------------
// The delegate

StockCellDelegate::StockCellDelegate(const TdmVorna& dm, const StockTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), dm_(dm), model_(model) {}

// The counter index passed to Mark is -1 for the name columns. Normal, or an invalid index, gives
// an invalid colour, and paint takes that to mean the default look.
QColor StockCellDelegate::CellColour(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= model_.rowCount()) return {};
    switch (dm_.Stock().Mark(static_cast<size_t>(index.row()), StockTableModel::CounterOf(index.column()))) {
        case StockCellMark::Minimum: return QColor(255, 255, 0);
        case StockCellMark::Below: return QColor(255, 0, 0);
        case StockCellMark::Enough: return QColor(255, 255, 255);
        case StockCellMark::Normal: break;
    }
    return {};
}

void StockCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QColor colour = CellColour(index);
    // Cells without a mark of their own are painted by the style, selection highlight included.
    if (!colour.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own colour and black text, selected or not.
    QStyleOptionViewItem opt(option);
    // initStyleOption fills in the text, font and alignment that the custom drawing below uses.
    initStyleOption(&opt, index);
    painter->save();
    painter->fillRect(opt.rect, colour);
    painter->setPen(Qt::black);
    painter->setFont(opt.font);
    // A 3-pixel inset on each side keeps the text off the grid lines. The text is elided to fit
    // the narrowed width.
    const QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, static_cast<int>(opt.displayAlignment) | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
    // The style's focus frame is not drawn on this path, so a dotted rectangle marks the focused
    // cell instead.
    if (opt.state & QStyle::State_HasFocus) {
        QPen focus(Qt::black, 1, Qt::DotLine);
        painter->setPen(focus);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QWidget* StockCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
    // Every counter edit uses this editor, because flags makes only counter columns editable.
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setFont(option.font);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new CountValidator(edit));
    // The table enters its editing state when the operator changes the text.
    connect(edit, &QLineEdit::textEdited, this, &StockCellDelegate::Editing);
    // Remembered so that CommitOpenEditor can write a value still being typed. The QPointer
    // becomes null on its own once the editor is destroyed.
    editor_ = edit;
    return edit;
}

void StockCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(index.data(Qt::EditRole).toString());
}

void StockCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !edit->isModified()) return;  // nothing typed: the count stays as it is
    if (!edit->hasAcceptableInput()) return;   // a lone sign: the count stays as it is
    // The text goes through setData, which repeats the parse and the limit check.
    model->setData(index, edit->text(), Qt::EditRole);
}

// editor_ is cleared before the signals are emitted, so a second call, made while the editor is
// closing, does nothing.
void StockCellDelegate::CommitOpenEditor() {
    if (!editor_) return;
    QLineEdit* edit = editor_;
    editor_ = nullptr;
    // commitData makes the view call setModelData, which skips editors the operator has not
    // modified.
    emit commitData(edit);
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
}

bool StockCellDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* edit = qobject_cast<QLineEdit*>(object);
            if (!edit) return QStyledItemDelegate::eventFilter(object, event);
            // A lone sign swallows Enter: the editor stays open and the grid does not move.
            if (!edit->hasAcceptableInput()) return true;
            editor_ = nullptr;
            emit commitData(edit);
            emit closeEditor(edit, QAbstractItemDelegate::NoHint);
            // Sent after the commit and the close, so the move to the next cell happens with the
            // editor already closed.
            emit EnterPressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------------------
// The view

StockGrid::StockGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed opens an editor as soon as the operator types on a cell, so typing a digit
    // starts entering a count.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->setVisible(true);  // the row indicator
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Wide enough for the indicator triangle alone.
    verticalHeader()->setFixedWidth(18);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // The header's custom context menu is the only way to bring back a column the operator hid.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &StockGrid::ColumnsMenu);
}

void StockGrid::MoveToNextCell() {
    // MoveNext follows the same order as Tab. An invalid index, at the last cell, leaves the
    // current cell where it is.
    const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
    if (next.isValid()) setCurrentIndex(next);
}

void StockGrid::keyPressEvent(QKeyEvent* event) {
    // While editing, Enter belongs to the delegate's event filter and Delete to the editor. Only
    // in browsing state does the grid act on these keys.
    if (state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                MoveToNextCell();
                event->accept();
                return;
            case Qt::Key_Delete:
                // Delete with other modifiers, such as Shift, falls through to the default
                // handling.
                if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ControlModifier) {
                    emit DeleteRequested();
                    event->accept();
                    return;
                }
                break;
            default: break;
        }
    }
    QTableView::keyPressEvent(event);
}

// Builds one checkable action per column from the model's header captions, except the row number
// column. Toggling an action hides or shows its column. exec blocks until the menu closes, and the
// actions go away with the menu.
void StockGrid::ColumnsMenu(const QPoint& at) {
    if (!model()) return;
    QMenu menu(this);
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (c == StockTableModel::kColumnInc) continue;  // the row number stays hidden
        QAction* a = menu.addAction(model()->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool shown) { setColumnHidden(c, !shown); });
    }
    menu.exec(horizontalHeader()->mapToGlobal(at));
}

}  // namespace vorna
