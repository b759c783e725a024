// The grid of the stock window: a table model over the data module's stock
// table (the core stays free of Qt), the delegate that colours the counts
// against their minimums and edits them, and the table view with the grid's
// keyboard rules.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <string>

class QLineEdit;

namespace vorna {

class TdmVorna;
struct StockRow;

// Columns: the hidden row number, sFont, sStile, sCorpo and the 42 counters
// in counter order. Only the counters can be edited; an empty text clears a
// count. Rows cannot be inserted; removeRows deletes them from the table.
class StockTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnInc = 0;
    static constexpr int kColumnFont = 1;
    static constexpr int kColumnStyle = 2;
    static constexpr int kColumnHeight = 3;
    static constexpr int kFirstCounterColumn = 4;
    static constexpr int kColumnCount = kFirstCounterColumn + 42;
    // The counter index of a column, or -1 for the other columns.
    static int CounterOf(int column) { return column >= kFirstCounterColumn ? column - kFirstCounterColumn : -1; }

    explicit StockTableModel(TdmVorna& dm, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    const StockRow& Row(int row) const;
    // The text a cell shows: a count as a decimal integer, an empty count as
    // the empty text.
    QString DisplayText(int row, int column) const;
    // Whether a row is the minimum row.
    bool IsMinimumRow(int row) const;
    // The counts were changed in the table behind the model's back (reset).
    void CountsChanged();
    // The table was read again (another copy's rows may have come or gone).
    void Reload();
    // The row the row indicator points at.
    void SetIndicatorRow(int row);

signals:
    // A count was written through the model.
    void Edited();

private:
    TdmVorna& dm_;
    int indicator_ = -1;
};

// Paints the minimum row yellow, counts below their minimum red and the
// other counts white, and edits counts in a line edit that takes
// a whole number or nothing.
class StockCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    StockCellDelegate(const TdmVorna& dm, const StockTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The colour a cell is painted with; invalid for the grid's normal look.
    QColor CellColour(const QModelIndex& index) const;
    // Writes the open editor's text to the table and closes it.
    void CommitOpenEditor();

signals:
    // The operator changed the text of an editor: the table is being edited.
    void Editing();
    // Enter in an editor: the value is written, the grid goes to the next cell.
    void EnterPressed();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const TdmVorna& dm_;
    const StockTableModel& model_;
    mutable QPointer<QLineEdit> editor_;
};

// The table view: Enter moves to the next cell, Tab goes from cell to cell,
// Delete (or Ctrl+Delete) asks to delete the selected rows, typing in a text
// column searches that column incrementally, and the header's context menu
// hides and shows columns.
class StockGrid : public QTableView {
    Q_OBJECT
public:
    explicit StockGrid(QWidget* parent = nullptr);
    void MoveToNextCell();

signals:
    void DeleteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ColumnsMenu(const QPoint& at);
};

}  // namespace vorna
