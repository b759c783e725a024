/*
 * Provides the custom input widgets: a capitalising line edit, a masked date field with a calendar
 * popup and a wrong-date mark, arrow buttons that step an integer in a line edit, a width gauge in
 * millimetres, a scroll area that curtains rows cut by its edges, and a combo box that begins
 * sizing to its items once shown. The text fields share the large inscription face built by Face.
 * DateEdit switches its input mask on and off through Show as focus and content change. UpdateMark
 * rates the text with CheckDateText. RowScrollArea reacts to scrolling, resizing and relayout of
 * its content to keep the focused row in view and to redraw its curtains.
 */
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <QKeyEvent>

#include "dates.h"
#include "icons.h"

namespace vorna {

namespace {

constexpr int kInscriptionPixels = 43;
// Full scale of a gauge whose row has no positive width limit.
constexpr int kGaugeFullScale = 800;

// Copies the base font, replaces the family only when one is given, and fixes the size in pixels,
// so the base's point size is overridden.
QFont Face(const QFont& base, const QString& family) {
    QFont f = base;
    if (!family.isEmpty()) f.setFamily(family);
    f.setPixelSize(kInscriptionPixels);
    return f;
}

}  // namespace

UpperLineEdit::UpperLineEdit(QWidget* parent) : QLineEdit(parent) {
    setFont(Face(font(), QString()));
    // Typed text turns into capitals at once, the cursor staying after what
    // was typed even where a letter becomes two (ß becomes SS).
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        // Text already in capitals is left alone, so its cursor is never moved.
        if (upper == text) return;
        // The cursor goes after the upper-cased prefix, not at its old index: with "straß" typed
        // and the cursor at 5, the prefix becomes "STRASS" and the cursor lands at 6.
        const int cursor = static_cast<int>(text.left(cursorPosition()).toUpper().size());
        setText(upper);
        setCursorPosition(cursor);
    });
}

void UpperLineEdit::SetFace(const QString& family) { setFont(Face(font(), family)); }

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText("dd-mm-yyyy");
    setFont(Face(font(), QString()));
    setAlignment(Qt::AlignCenter);
    QAction* calendar = addAction(Icon("calendar"), QLineEdit::TrailingPosition);
    calendar->setObjectName(objectName() + "Calendar");
    calendar->setToolTip(tr("Calendar"));
    connect(calendar, &QAction::triggered, this, &DateEdit::PickDate);
    // Every text change, typed or set by code, re-rates the date so the mark follows.
    connect(this, &QLineEdit::textChanged, this, &DateEdit::UpdateMark);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // While the field holds no date, a typed digit starts at the first position of the mask rather
    // than where the cursor happened to be.
    if (!typed.isEmpty() && typed.at(0).isDigit() && !HoldsDate()) {
        deselect();
        setCursorPosition(0);
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving without a date drops the mask and empties the field, so the placeholder shows again.
    if (!HoldsDate()) {
        // The field holds no date before and after: nobody is told of a change.
        const QSignalBlocker quiet(this);
        Show(QString());
    }
    // Called after every focus change because an incomplete date is marked wrong only while the
    // field lacks the focus.
    UpdateMark();
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    // The operator types into the mask.
    if (inputMask().isEmpty()) {
        // The blocker silences textChanged, so UpdateMark is called explicitly below.
        const QSignalBlocker quiet(this);
        Show(kEmptyMask);
    }
    QLineEdit::focusInEvent(event);
    UpdateMark();
}

void DateEdit::Show(const QString& text) {
    // The mask only while there is a date or the operator types one: an
    // empty field left alone shows its placeholder instead of the dashes.
    const bool masked = !text.isEmpty();
    // The mask is set or removed only when its presence has to change.
    if (masked != !inputMask().isEmpty()) setInputMask(masked ? kMask : QString());
    setText(text);
}

void DateEdit::UpdateMark() {
    const DateState state = CheckDateText(displayText().toStdString());
    // An impossible date is always wrong. An incomplete one is wrong only without the focus, so a
    // date being typed is not shown in red.
    const bool wrong = state == DateState::Impossible || (state == DateState::Incomplete && !hasFocus());
    // The style sheet and the signal change only when the verdict flips.
    if (wrong == wrong_) return;
    wrong_ = wrong;
    setStyleSheet(wrong ? "QLineEdit { background: #ffd0d0; color: #a00000; }" : QString());
    emit wrongChanged(wrong);
}

QString DateEdit::DateText() const {
    // The displayed text includes the mask's separators. A text without any digit counts as no
    // date and gives an empty string, while any digit returns the text as shown, complete or not.
    const QString shown = displayText();
    bool digits = false;
    for (const QChar c : shown) digits = digits || c.isDigit();
    return digits ? shown : QString();
}

void DateEdit::SetDateText(const QString& text) {
    const QString trimmed = text.trimmed();
    bool digits = false;
    for (const QChar c : trimmed) digits = digits || c.isDigit();
    // A text without digits shows the empty mask while the field has the focus, so typing can go
    // on, and otherwise shows an empty field with its placeholder.
    Show(digits ? trimmed : hasFocus() ? QString(kEmptyMask) : QString());
}

void DateEdit::SetFace(const QString& family) { setFont(Face(font(), family)); }

void DateEdit::PickDate() {
    // The lambdas capture the popup and this by reference; exec blocks until the popup closes, so
    // they run only while both exist.
    QMenu popup(this);
    auto* calendar = new QCalendarWidget(&popup);
    calendar->setObjectName("calendar");
    calendar->setGridVisible(true);
    // A text that does not parse as dd-MM-yyyy leaves the calendar on its own default date.
    const QDate shown = QDate::fromString(DateText(), "dd-MM-yyyy");
    if (shown.isValid()) calendar->setSelectedDate(shown);
    auto* holder = new QWidgetAction(&popup);
    holder->setDefaultWidget(calendar);
    popup.addAction(holder);
    // Activation (double-click or Enter) and a single click both take the date and close the
    // popup.
    connect(calendar, &QCalendarWidget::activated, &popup, [&](const QDate& date) {
        SetDateText(date.toString("dd-MM-yyyy"));
        popup.close();
    });
    connect(calendar, &QCalendarWidget::clicked, &popup, [&](const QDate& date) {
        SetDateText(date.toString("dd-MM-yyyy"));
        popup.close();
    });
    // The popup opens just below the field's bottom-left corner.
    popup.exec(mapToGlobal(QPoint(0, height())));
}

ArrowButtons::ArrowButtons(int buttonHeight, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setObjectName("Up");
    down_->setObjectName("Down");
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // The buttons repeat while held and never take the focus, so the edit keeps it.
        b->setAutoRepeat(true);
        b->setFixedSize(18, buttonHeight);
        b->setFocusPolicy(Qt::NoFocus);
        box->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

UpDown::UpDown(QLineEdit* edit, int minimum, int maximum, QWidget* parent)
    : ArrowButtons(13, parent), edit_(edit), min_(minimum), max_(maximum) {}

void UpDown::Step(int by) {
    bool ok = false;
    // Text that is not a number counts as 0 before stepping, and the result is clamped. With
    // limits 1 and 10, "abc" stepped up gives "1", and "10" stepped up stays "10".
    int value = edit_->text().trimmed().toInt(&ok);
    if (!ok) value = 0;
    edit_->setText(QString::number(std::clamp(value + by, min_, max_)));
}

Gauge::Gauge(const QString& panelName, const QString& barName, const QString& labelName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(panelName);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(barName);
    bar_->setRange(0, kGaugeFullScale);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(12);
    label_ = new QLabel(this);
    label_->setObjectName(labelName);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setMinimumWidth(48);
    QFont f = label_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label_->setFont(f);
    auto* unit = new QLabel("mm", this);
    box->addWidget(bar_, 1);
    box->addWidget(label_);
    box->addWidget(unit);
}

void Gauge::Show(int widthMM, int limitMM) {
    label_->setText(QString::number(widthMM));
    // The bar is full at the width the row may take.
    const int full = limitMM > 0 ? limitMM : kGaugeFullScale;
    bar_->setMaximum(full);
    bar_->setValue(std::clamp(widthMM, 0, full));
    QPalette p = label_->palette();
    // The label turns red when the width exceeds the limit and otherwise takes the gauge's own
    // text colour.
    p.setColor(QPalette::WindowText, widthMM > limitMM ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    label_->setPalette(p);
}

RowScrollArea::RowScrollArea(QWidget* parent) : QScrollArea(parent) {
    // Each scroll step moves the rows against the edges, so the curtains are redrawn.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RowScrollArea::ShowWholeRows);
    // Each focus change records the focused row and its top, the baseline KeepFocusInSight
    // compares against; the top keeps its old value when no row holds the focus.
    connect(qApp, &QApplication::focusChanged, this, [this] { focusRow_ = FocusRow(focusRowTop_); });
}

bool RowScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The rows move when they are laid out again: once that is done.
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        !pending_) {
        // The flag queues at most one call per burst of events, and the zero-delay timer runs it
        // after the relayout has finished.
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            KeepFocusInSight();
            ShowWholeRows();
        });
    }
    return QScrollArea::eventFilter(watched, event);
}

void RowScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    ShowWholeRows();
}

void RowScrollArea::SetHints(const QString& above, const QString& below) {
    above_ = QString::fromUtf8("\u25B2  ") + above;
    below_ = QString::fromUtf8("\u25BC  ") + below;
    ShowWholeRows();
}

// The visible direct children of the content count as rows, and a child flagged with kRowGroup
// contributes its visible children instead of itself.
QList<QWidget*> RowScrollArea::Rows() const {
    QList<QWidget*> rows;
    if (!widget()) return rows;
    for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden()) continue;
        // A group of rows counts row by row: a row of it that fits is never covered.
        if (child->property(kRowGroup).toBool()) {
            for (QWidget* row : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!row->isHidden()) rows << row;
        } else {
            rows << child;
        }
    }
    return rows;
}

// Returns the row holding the focus widget and writes that row's top, in content coordinates, into
// top. It returns null, with top unchanged, when the focus lies outside the content.
QWidget* RowScrollArea::FocusRow(int& top) const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !widget() || !widget()->isAncestorOf(focus)) return nullptr;
    for (QWidget* row : Rows())
        if (row->isAncestorOf(focus)) {
            top = row->mapTo(widget(), QPoint(0, 0)).y();
            return row;
        }
    return nullptr;
}

void RowScrollArea::KeepFocusInSight() {
    int top = 0;
    QWidget* row = FocusRow(top);
    // Only a row moved by the rows above it (one of them grew) is brought
    // back: a page the operator scrolled stays where it is.
    const bool moved = row && row == focusRow_ && top != focusRowTop_;
    focusRow_ = row;
    focusRowTop_ = top;
    if (!moved) return;
    // The whole row is shown first, then the focus widget itself with an 8-pixel vertical margin.
    ensureWidgetVisible(row, 0, 0);
    ensureWidgetVisible(QApplication::focusWidget(), 0, 8);
}

void RowScrollArea::ShowWholeRows() {
    QWidget* view = viewport();
    if (!widget()) return;
    // A row cut by an edge lies under a curtain the colour of the page that
    // says rows lie beyond it: everything above the lowest row cut by the
    // top, everything below the highest row cut by the bottom.
    const QRect shown = view->rect();
    // Both covers start empty: coverTop at the top edge and coverBottom one past the bottom edge.
    int coverTop = shown.top(), coverBottom = shown.bottom() + 1;
    for (QWidget* row : Rows()) {
        const QRect at(row->mapTo(view, QPoint(0, 0)), row->size());
        // A row taller than the viewport is never covered, since it could not fit anyway.
        if (at.height() > shown.height()) continue;
        // In a viewport 400 pixels high, a row spanning -20 to 29 sets coverTop to 30, and a row
        // spanning 380 to 429 sets coverBottom to 380. The curtains then cover 0–29 and 380–399.
        if (at.top() < shown.top() && at.bottom() >= shown.top()) coverTop = std::max(coverTop, at.bottom() + 1);
        if (at.bottom() > shown.bottom() && at.top() <= shown.bottom()) coverBottom = std::min(coverBottom, at.top());
    }
    // Creates each curtain on first use with the page's background and placeholder text colour,
    // hides it when its area is empty, and raises it above the rows.
    auto cover = [&](QLabel*& curtain, const QRect& area, const QString& hint) {
        if (!curtain) {
            curtain = new QLabel(view);
            curtain->setObjectName("curtain");
            curtain->setBackgroundRole(widget()->backgroundRole());
            curtain->setAutoFillBackground(true);
            curtain->setAlignment(Qt::AlignCenter);
            curtain->setForegroundRole(QPalette::PlaceholderText);
        }
        curtain->setText(hint);
        curtain->setAccessibleName(hint);
        curtain->setGeometry(area);
        curtain->setVisible(!area.isEmpty());
        curtain->raise();
    };
    cover(topCurtain_, QRect(shown.left(), shown.top(), shown.width(), coverTop - shown.top()), above_);
    cover(bottomCurtain_, QRect(shown.left(), coverBottom, shown.width(), shown.bottom() + 1 - coverBottom), below_);
}

ChoiceList::ChoiceList(QWidget* parent) : QComboBox(parent) {
    // Insertions, removals and resets of the item model all count as changes of the items.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model(), signal, this, &ChoiceList::ItemsChanged);
    connect(model(), &QAbstractItemModel::modelReset, this, &ChoiceList::ItemsChanged);
}

void ChoiceList::showEvent(QShowEvent* event) {
    shown_ = true;
    QComboBox::showEvent(event);
}

void ChoiceList::ItemsChanged() {
    // From the first change after it was shown the list follows its items.
    if (shown_ && sizeAdjustPolicy() != QComboBox::AdjustToContents) setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

}  // namespace vorna
