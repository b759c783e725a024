// Small controls of the editor: inscription edits that hold capitals, a
// date field that may hold no date, a text edit with an up-down, and the
// width gauge of a row.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

namespace vorna {

// A single-line edit whose text is always upper case: typed characters are
// converted as they come.
class UpperLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperLineEdit(QWidget* parent = nullptr);
    // The font face of the style, at the editor's 43 px.
    void SetFace(const QString& family);
};

// A date field in the form dd-MM-yyyy that may hold no date: it then gives
// the empty text and shows its placeholder, the form in the operator's
// language ("gg-mm-aaaa"), or the empty mask "  -  -    " while the
// operator types into it. A calendar next to it picks a date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr const char* kMask = "99-99-9999";
    static constexpr const char* kEmptyMask = "  -  -    ";
    explicit DateEdit(QWidget* parent = nullptr);
    // "dd-MM-yyyy", or the empty text when the field holds no date.
    QString DateText() const;
    // Takes a date text back; the empty text or the empty mask clear the field.
    void SetDateText(const QString& text);
    bool HoldsDate() const { return !DateText().isEmpty(); }
    void SetFace(const QString& family);
    // The field holds something that is not a calendar date: an impossible
    // date at once, an incomplete one once the field is left.
    bool IsWrong() const { return wrong_; }

signals:
    void wrongChanged(bool wrong);

protected:
    // Typing into a field without a date starts at the day, wherever the
    // field was clicked.
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void PickDate();
    void UpdateMark();
    // Shows a date text, the empty mask, or nothing (the placeholder).
    void Show(const QString& text);
    bool wrong_ = false;
};

// Two small arrow buttons, one above the other, named "Up" and "Down";
// held down they repeat. Each click steps by +1 or -1.
class ArrowButtons : public QWidget {
    Q_OBJECT
public:
    QToolButton* Up() const { return up_; }
    QToolButton* Down() const { return down_; }

protected:
    ArrowButtons(int buttonHeight, QWidget* parent);
    virtual void Step(int by) = 0;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// An integer text edit with an up-down beside it: the text may hold
// anything (read as 0 when it is not a number), the arrows step by 1 from
// 0 to 100.
class UpDown : public ArrowButtons {
    Q_OBJECT
public:
    UpDown(QLineEdit* edit, int minimum, int maximum, QWidget* parent = nullptr);

private:
    void Step(int by) override;
    QLineEdit* edit_;
    int min_, max_;
};

// A scroll area of rows, one above the other (the direct children of its
// widget), that shows only whole rows: a row cut by the top or the bottom
// of the view is left out until it is scrolled in whole. A row taller than
// the view is shown as far as it goes.
class RowScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit RowScrollArea(QWidget* parent = nullptr);
    // What the curtains say: that rows lie above, or below, out of sight.
    void SetHints(const QString& above, const QString& below);
    // A child of the widget with this property true holds rows of its own,
    // one above the other, each of them counted as a row.
    static constexpr const char* kRowGroup = "rowGroup";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowWholeRows();
    QList<QWidget*> Rows() const;
    // The row holding the focus, when it moved, comes back into sight.
    void KeepFocusInSight();
    // The row holding the focus, with its top in the widget; null when the focus is elsewhere.
    QWidget* FocusRow(int& top) const;
    QPointer<QWidget> focusRow_;  // the row that held the focus at the last layout, and its top
    int focusRowTop_ = 0;
    bool pending_ = false;
    QLabel* topCurtain_ = nullptr;
    QLabel* bottomCurtain_ = nullptr;
    QString above_ = QString::fromUtf8("\u25B2"), below_ = QString::fromUtf8("\u25BC");
};

// A drop-down list as wide as its longest item, also when its items change
// after it was shown. Until then it is sized once, when first shown: a list
// that follows its items keeps a popup ready from the start, and a window
// of a hundred lists would make them all before it shows.
class ChoiceList : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ItemsChanged();
    bool shown_ = false;
};

// The width gauge of a row: a bar with a full scale of 800 mm and the
// width in whole millimetres, red above 800.
class Gauge : public QWidget {
    Q_OBJECT
public:
    Gauge(const QString& panelName, const QString& barName, const QString& labelName, QWidget* parent = nullptr);
    // The width of a row, red beyond `limitMM`.
    void Show(int widthMM, int limitMM);
    QProgressBar* Bar() const { return bar_; }
    QLabel* Number() const { return label_; }

private:
    QProgressBar* bar_;
    QLabel* label_;
};

}  // namespace vorna
