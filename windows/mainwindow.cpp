/*
 * The main editing window, with one page of rows for each layout type and the slab's dimensions
 * under them. Pages are built from DescribeLayout the first time they are shown or read. The
 * window starts with a single page built, and FormCreate fills the font lists and loads the
 * defaults after construction. Edits of rows and dimensions go into the data module or are read
 * back through CurrentLayout, which is also what files, the history and the checks see;
 * ApplyLayout does the reverse. The counters quietEdits_ and quietChecks_ hold back history and
 * checks while the program itself fills fields. Preview and print run their checks in a fixed
 * order: dimensions, dates, print lists, pieces, fit, then the preview, the printer and the stock.
 */
#include "mainwindow.h"

#include <QApplication>
#include <QHash>
#include <QTimer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalogue.h"
#include "commandbar.h"
#include "compose.h"
#include "dates.h"
#include "datamodule.h"
#include "files.h"
#include "icons.h"
#include "layoutfile.h"
#include "measure.h"
#include "messages.h"
#include "numbers.h"
#include "currentprinter.h"
#include "pdfjob.h"
#include "previewwindow.h"
#include "prompter.h"
#include "qtlanguage.h"
#include "render.h"
#include "sheetmap.h"
#include "sheetstab.h"
#include "settingswindow.h"
#include "slablimits.h"
#include "helpwindow.h"
#include "splashwindow.h"
#include "stockwindow.h"
#include "qttext.h"
#include "text.h"
#include "wheelguard.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

// Defaults for new rows: the letter spacing and the gap in mm for the spin boxes, and the line
// spacing as the text of its line edit.
constexpr int kDefaultSpacing = 6;
constexpr const char* kDefaultLineSpacing = "10";
constexpr int kDefaultGap = 10;
// The pattern lists the extension in three spellings of case, so a case-sensitive file system
// still shows the files.
constexpr const char* kLayoutFilter = "LAP (*LAP *lap *Lap)";

// -1 for a row without that list, the same value an empty list's currentIndex gives.
int IndexOrNone(const QComboBox* list) { return list ? list->currentIndex() : -1; }

// An index outside the list clears the selection and is not passed on. A null list is ignored, so
// a row's optional lists can be passed as they are.
void Select(QComboBox* list, int index) {
    if (list) list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// The alignment as stored in a layout: 0 left, 1 centre, 2 right. Anything else, justify included,
// counts as left. These codes match the ids of the alignment buttons.
int AlignmentCode(const QLineEdit* edit) {
    const Qt::Alignment a = edit->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) return 1;
    if (a & Qt::AlignRight) return 2;
    return 0;
}

// The label is empty until ApplyLanguage or ApplyPageLanguage finds it by its name and sets its
// text from the messages.
QLabel* Caption(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// The captions of a widget by their names, found in one walk over it, not
// one walk for each of the hundreds of them; the first of a name counts.
QHash<QString, QLabel*> LabelsByName(const QWidget& widget) {
    QHash<QString, QLabel*> labels;
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        const QString name = label->objectName();
        // Labels without a name, such as the "mm" units and the date marks, are left out.
        if (!name.isEmpty() && !labels.contains(name)) labels.insert(name, label);
    }
    return labels;
}

// Every list of a row is a ChoiceList with a name and a minimum width.
QComboBox* List(const QString& name, int minimumWidth, QWidget* parent) {
    auto* list = new ChoiceList(parent);
    list->setObjectName(name);
    list->setMinimumWidth(minimumWidth);
    return list;
}

// The range is set before the value because setValue clamps to the current range; QSpinBox's
// default maximum of 99 would otherwise cut a larger starting value.
QSpinBox* IntegerEdit(const QString& name, int minimum, int maximum, int value, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(minimum, maximum);
    edit->setValue(value);
    edit->setSuffix(" mm");
    return edit;
}

}  // namespace

// pieceFiles_ is built once here from the program directory and serves RefreshChecks.
// PiecesAccepted builds its own at each run.
TfrVorna::TfrVorna(TdmVorna& dm, QWidget* parent) : QMainWindow(parent), dm_(dm), pieceFiles_(dm.ProgramDirectory()) {
    GuardWheel();
    FollowLanguage(dm_.Messaggi.FileName());
    setObjectName("frVorna");
    setWindowIcon(Icon("vorna"));
    BuildWindow();
    ConnectHistory();
    // A field that takes the focus, by the keyboard or by the program, is
    // scrolled into sight: typing never goes where the operator cannot see.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to a dialog over this window does not scroll anything here.
        if (now && now->window() == this) ShowField(now);
    });
    PlaceWindow();
}

// ---------------------------------------------------------------------------
// Building the window

void TfrVorna::BuildWindow() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);

    gbLayout_ = new QGroupBox("Tipo Lastra 1", central);
    gbLayout_->setObjectName("gbLayout");
    auto* layoutBox = new QVBoxLayout(gbLayout_);
    pcLayout_ = new QStackedWidget(gbLayout_);  // a page control whose tabs are hidden
    pcLayout_->setObjectName("pcLayout");
    // rows_ gets one entry for each layout. An empty Rows(k) is what EnsurePage takes as a page
    // not built yet.
    rows_.resize(static_cast<size_t>(LayoutCount()));
    for (int k = 1; k <= LayoutCount(); ++k) pcLayout_->addWidget(new QWidget);  // until its page is built
    // Only the first page is built now; EnsurePage builds each other page the first time it is
    // shown or read.
    EnsurePage(1);
    layoutBox->addWidget(pcLayout_);
    // Stretch 1: the layout group takes all the height left over, as the dimensions and the bottom
    // panel have fixed heights.
    column->addWidget(gbLayout_, 1);
    // What the stock holds of the slab being typed, across the whole window.
    lbScorta_ = new QLabel(central);
    lbScorta_->setObjectName("lbScorta");
    lbScorta_->setWordWrap(true);
    // Plain text, so stock texts are never read as markup.
    lbScorta_->setTextFormat(Qt::PlainText);
    lbScorta_->setContentsMargins(8, 0, 8, 0);
    column->addWidget(lbScorta_);

    column->addWidget(BuildDimensions());
    column->addWidget(BuildBottom());
    setCentralWidget(central);
}

// Picks the layout whose rows need the most height, counted in rough units. Each row counts 4,
// plus 1 for a line-spacing strip above it. A death date on a row of its own adds 3, plus 1 for
// its strip. Example: two rows, one with a strip, give 4 + 1 + 4 = 9. Only a strictly greater
// height replaces the one found, so a tie keeps the lower layout number.
int TfrVorna::TallestLayout() const {
    int tallest = 1, most = -1;
    for (int k = 1; k <= LayoutCount(); ++k) {
        int height = 0;
        for (const RowDescription& row : DescribeLayout(k).rows) {
            height += 4 + (row.intLinea ? 1 : 0);
            if (row.kind == RowDescription::Kind::Dates && !row.sideBySide) height += 3 + (row.intLineaDeath ? 1 : 0);
        }
        if (height > most) {
            most = height;
            tallest = k;
        }
    }
    return tallest;
}

void TfrVorna::EnsurePage(int layout) {
    // Nothing is done for a page that is already built. A layout whose description has no rows
    // also keeps its placeholder.
    if (!Rows(layout).empty() || DescribeLayout(layout).rows.empty()) return;
    // A page sits at index layout - 1, where its placeholder is swapped for the real page.
    QWidget* placeholder = pcLayout_->widget(layout - 1);
    // Inserting and removing pages can move the current index, so it is saved here and set back
    // after the swap.
    const int current = pcLayout_->currentIndex();
    QWidget* page = BuildPage(layout);
    // Inserting before removing leaves the new page at layout - 1 once the placeholder, now just
    // after it, is removed.
    pcLayout_->insertWidget(layout - 1, page);
    pcLayout_->removeWidget(placeholder);
    delete placeholder;
    pcLayout_->setCurrentIndex(current);
    // Before FormCreate there are no typeface names yet. FormCreate then fills the font lists of
    // the pages already built itself, through fontLists_.
    if (created_) PreparePage(layout);
}

void TfrVorna::PreparePage(int layout) {
    // Building a page is no edit of the inscription, nor a change to check.
    ++quietEdits_;
    ++quietChecks_;
    // typefaceNames_ was filled in FormCreate, so a page built later gets the same font lists as
    // the pages filled there.
    for (Row& row : Rows(layout)) row.font->addItems(typefaceNames_);
    // Clearing selects the first font and style and fills the style and height lists, as
    // ApplyDefaults does for the pages built before.
    ClearRows(layout);
    // The page follows the last mode set by EnableLineSpacing(bool).
    EnableLineSpacing(layout, lineSpacingEnabled_);
    // Captions and accessible names are set here only after ApplyLanguage has run once. Before
    // that, the first ApplyLanguage sets them for every page that is built.
    if (languageShown_) {
        // LabelsByName walks only this page, not the whole window.
        ApplyPageLanguage(layout, LabelsByName(*pcLayout_->widget(layout - 1)));
        NamePageControls(layout);
    }
    --quietChecks_;
    --quietEdits_;
}

QWidget* TfrVorna::BuildPage(int layout) {
    // The page has no parent yet: insertWidget in EnsurePage gives it one.
    auto* page = new QWidget;
    page->setObjectName(QString("tsL%1").arg(layout));
    auto* pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new RowScrollArea(page);  // no row cut in half at an edge
    scroll->setObjectName(QString("ScrollBoxL%1").arg(layout));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* rowsBox = new QVBoxLayout(inner);
    rowsBox->setSpacing(2);

    const auto& descriptions = DescribeLayout(layout).rows;
    auto& rows = Rows(layout);
    rows.resize(descriptions.size());  // built once: handlers keep pointers to the rows
    for (size_t i = 0; i < descriptions.size(); ++i) {
        Row& row = rows[i];
        // row.desc points into what DescribeLayout returns, so that description has to outlive the
        // row.
        row.desc = &descriptions[i];
        row.layout = layout;
        // A line-spacing strip, when the row has one, stands above the row it spaces.
        if (row.desc->intLinea) rowsBox->addWidget(BuildLineSpacing(row, row.desc->intLinea, false, inner));
        rowsBox->addWidget(BuildRow(row, inner));
        ConnectRowHistory(row);
    }
    // The stretch keeps the rows at the top when they are shorter than the scroll area.
    rowsBox->addStretch(1);
    scroll->setWidget(inner);
    pageBox->addWidget(scroll);
    return page;
}

// Builds a strip with an edit for a line spacing in mm, 0 to 100, its arrows and a caption. It is
// named after the description's number and the layout. The flag death chooses which of the row's
// two edits it becomes: the spacing above the row, or the spacing above the death date's own row.
QWidget* TfrVorna::BuildLineSpacing(Row& row, int number, bool death, QWidget* parent) {
    auto* strip = new QWidget(parent);
    auto* box = new QHBoxLayout(strip);
    box->setContentsMargins(12, 0, 12, 0);
    auto* rule = new QFrame(strip);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    box->addWidget(rule, 1);
    box->addWidget(Caption(Name("lbIntLinea", number, row.layout), strip));
    auto* edit = new QLineEdit(kDefaultLineSpacing, strip);
    edit->setObjectName(Name("edIntLinea", number, row.layout));
    edit->setFixedWidth(48);
    edit->setAlignment(Qt::AlignRight);
    auto* upDown = new UpDown(edit, 0, 100, strip);
    upDown->setObjectName(Name("UpDownIntLinea", number, row.layout));
    box->addWidget(edit);
    box->addWidget(upDown);
    box->addWidget(new QLabel("mm", strip));
    auto* rule2 = new QFrame(strip);
    rule2->setFrameShape(QFrame::HLine);
    rule2->setFrameShadow(QFrame::Sunken);
    rule2->setFixedWidth(24);
    box->addWidget(rule2);
    (death ? row.lineSpacingDeath : row.lineSpacing) = edit;
    // The arrows are kept on the row so that EnableLineSpacing and NamePageControls can reach
    // them. A row with a death date on its own line holds two.
    row.upDowns.push_back(upDown);
    return strip;
}

QWidget* TfrVorna::BuildRow(Row& row, QWidget* parent) {
    const RowDescription& s = *row.desc;
    const int k = row.layout;
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    // The card is numbered by the row's position in its layout, counted from 1 by pointer
    // difference. This relies on the row vector not moving after BuildPage sized it.
    card->setObjectName(QString("row%1L%2").arg(&row - Rows(k).data() + 1).arg(k));
    auto* grid = new QVBoxLayout(card);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setSpacing(4);

    // The texts and the gauge.
    auto* texts = new QHBoxLayout;
    texts->setSpacing(8);
    // Every text field of the row has the same length limit and minimum width, and a name from the
    // description's number and the layout.
    auto textEdit = [&](const char* stem, int number) {
        auto* edit = new UpperLineEdit(card);
        edit->setObjectName(Name(stem, number, k));
        edit->setMaxLength(static_cast<int>(kMaxTextLength));
        edit->setMinimumWidth(120);
        return edit;
    };
    // A dates row has a birth date, with the death date beside it when sideBySide is set.
    // Otherwise the death date is built further down on a row of its own.
    if (s.kind == RowDescription::Kind::Dates) {
        auto date = [&](const char* mark, const char* stem) {
            auto* label = new QLabel("#", card);
            label->setObjectName(DateName(mark, s.dateNumber, k));
            auto* edit = new DateEdit(card);
            edit->setObjectName(DateName(stem, s.dateNumber, k));
            edit->setMinimumWidth(300);
            texts->addWidget(label);
            texts->addWidget(edit);
            return edit;
        };
        row.birth = date("lbNato", "dtpNato");
        if (s.sideBySide) {
            row.death = date("lbMorto", "dtpMorto");
        }
        texts->addStretch(1);
    } else {
        // A non-zero preRiga gives the row a prefix field before the text, taking one share of the
        // width to the text's three.
        if (s.preRiga) {
            row.prefix = textEdit("edPreRiga", s.preRiga);
            texts->addWidget(row.prefix, 1);
        }
        row.text = textEdit("edScritta", s.text);
        texts->addWidget(row.text, 3);
        // Half-lines: the left half is aligned right, toward the second text field that holds the
        // right half.
        if (s.kind == RowDescription::Kind::HalfLines) {
            row.text->setAlignment(Qt::AlignRight);
            row.text2 = textEdit("edScritta", s.text2);
            texts->addWidget(row.text2, 3);
        } else if (!s.align) {
            row.text->setAlignment(s.fixedAlignment == 1 ? Qt::AlignHCenter : s.fixedAlignment == 2 ? Qt::AlignRight
                                                                                                      : Qt::AlignLeft);
        }
    }
    // Only a row with a gauge is measured: Measure returns at once for the others.
    if (s.gauge) {
        row.gauge = new Gauge(Name("pn", s.gauge, k), Name("ScrollBar", s.gauge, k), Name("Label", s.gauge, k), card);
        row.gauge->setFixedWidth(220);
        texts->addWidget(row.gauge);
    }
    grid->addLayout(texts);
    row.pieces = new QLabel(card);
    row.pieces->setObjectName(Name("lbPezzi", static_cast<int>(&row - Rows(k).data()) + 1, k));
    row.pieces->setWordWrap(true);
    row.pieces->setTextFormat(Qt::PlainText);
    row.pieces->setStyleSheet("color: #b00000;");
    // The pieces label stays hidden until RefreshChecks has a problem to show for this row.
    row.pieces->hide();
    grid->addWidget(row.pieces);

    // The choices of the row.
    auto* choices = new QHBoxLayout;
    choices->setSpacing(6);
    choices->addWidget(Caption(Name("lbFont", s.lists, k), card));
    row.font = List(Name("cbFont", s.lists, k), 120, card);
    choices->addWidget(row.font);
    // fontLists_ collects every font list, so FormCreate can fill those on the pages already
    // built.
    fontLists_.push_back(row.font);
    choices->addWidget(Caption(Name("lbStile", s.lists, k), card));
    row.style = List(Name("cbStile", s.lists, k), 120, card);
    choices->addWidget(row.style);
    choices->addWidget(Caption(Name("lbCorpo", s.corpo, k), card));
    row.height = List(Name("cbCorpo", s.corpo, k), 64, card);
    choices->addWidget(row.height);
    // A row whose prefix has a height of its own gets a second height list.
    if (s.corpoPrefix) {
        choices->addWidget(Caption(Name("lbCorpo", s.corpoPrefix, k), card));
        row.prefixHeight = List(Name("cbCorpo", s.corpoPrefix, k), 64, card);
        choices->addWidget(row.prefixHeight);
    }
    choices->addWidget(Caption(Name("lbInterspazio", s.lists, k), card));
    row.spacing = IntegerEdit(Name("edInterspazio", s.lists, k), 0, 100, kDefaultSpacing, card);
    choices->addWidget(row.spacing);
    if (s.intRighe) {
        auto* gapMark = new QLabel(QString::fromUtf8("\u2194"), card);
        choices->addWidget(gapMark);
        // The gap between prefix and text, or between the two half-lines, is 0 to 999 mm.
        row.gap = IntegerEdit(Name("edIntRighe", s.intRighe, k), 0, 999, kDefaultGap, card);
        choices->addWidget(row.gap);
    }
    choices->addStretch(1);
    if (s.align) {
        row.alignment = new QButtonGroup(card);
        row.alignment->setExclusive(true);
        const char* names[3] = {"Left", "Center", "Right"};
        const char* icons[3] = {"align-left", "align-center", "align-right"};
        const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int a = 0; a < 3; ++a) {
            auto* button = new QToolButton(card);
            button->setObjectName(QString("bt%1%2L%3").arg(s.align).arg(names[a]).arg(k));
            button->setCheckable(true);
            button->setIcon(Icon(icons[a]));
            button->setAutoRaise(true);
            // Button ids 0, 1 and 2 match the alignment codes, so ApplyLayout can click
            // button(line.alignment).
            row.alignment->addButton(button, a);
            choices->addWidget(button);
            // The row is captured by reference, which holds because rows never move once built.
            // The click only sets the text's alignment, and ReadRow reads it back from the field,
            // not from the buttons.
            connect(button, &QToolButton::clicked, this, [this, &row, alignment = alignments[a]] {
                row.text->setAlignment(alignment);
            });
        }
        row.alignment->button(0)->setChecked(true);  // Left pressed at start
    }
    grid->addLayout(choices);

    if (s.kind == RowDescription::Kind::Dates && !s.sideBySide) {
        // The death date stands on a row of its own with the spacing above it.
        auto* holder = new QWidget(parent);
        // The holder carries RowScrollArea's row-group property, for the card, the strip and the
        // death card inside it.
        holder->setProperty(RowScrollArea::kRowGroup, true);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        box->addWidget(card);
        // Passing true stores this strip's edit as the row's lineSpacingDeath.
        box->addWidget(BuildLineSpacing(row, s.intLineaDeath, true, holder));
        auto* deathCard = new QFrame(holder);
        deathCard->setFrameShape(QFrame::StyledPanel);
        auto* deathBox = new QHBoxLayout(deathCard);
        deathBox->setContentsMargins(10, 6, 10, 6);
        auto* label = new QLabel("#", deathCard);
        label->setObjectName(DateName("lbMorto", s.dateNumber, k));
        row.death = new DateEdit(deathCard);
        row.death->setObjectName(DateName("dtpMorto", s.dateNumber, k));
        row.death->setMinimumWidth(300);
        deathBox->addWidget(label);
        deathBox->addWidget(row.death);
        deathBox->addStretch(1);
        box->addWidget(deathCard);
        // ConnectChoices connects row.death, so it runs only after the death date has been built.
        ConnectChoices(row);
        return holder;
    }
    ConnectChoices(row);
    return card;
}

void TfrVorna::ConnectChoices(Row& row) {
    // The close-up of a list is the operator's choice; choices made by the
    // program run no handler.
    connect(row.font, &QComboBox::activated, this, [this, &row] {
        // Filling lists from the catalogue runs under Guarded: an error is shown and the window
        // goes on.
        Guarded(this, [&] {
            FontCloseUp(row);
            ChoiceMade(row);
        });
    });
    connect(row.style, &QComboBox::activated, this, [this, &row] {
        Guarded(this, [&] {
            StyleCloseUp(row);
            // A style chosen on the first row is copied to the others, within CopyStyle's own
            // conditions.
            if (IsMaster(row)) CopyStyle(row);
            ChoiceMade(row);
        });
    });
    connect(row.height, &QComboBox::activated, this, [this, &row] {
        // The height handler runs without Guarded; CopyHeight only selects indexes in lists
        // already filled.
        if (IsMaster(row)) CopyHeight(row);
        ChoiceMade(row);
    });
    if (row.prefixHeight) connect(row.prefixHeight, &QComboBox::activated, this, [this, &row] { ChoiceMade(row); });
    // Dates rows have no text to measure. Their edits only refresh the checks, and the tooltip
    // says when a date is wrong.
    if (row.desc->kind == RowDescription::Kind::Dates) {
        for (DateEdit* date : {row.birth, row.death}) {
            connect(date, &QLineEdit::textChanged, this, [this] { RefreshChecks(); });
            connect(date, &DateEdit::wrongChanged, this,
                    [this, date](bool wrong) { date->setToolTip(wrong ? Text(dm_.Messaggi, "DataKO") : QString()); });
        }
        // The text, spacing and gap handlers below are for text rows only.
        return;
    }
    // Spacing and gap change the row's width, so only the gauge is measured again; the checks are
    // not run for them.
    connect(row.spacing, &QSpinBox::valueChanged, this, [this, &row] { Measure(row); });
    if (row.gap) connect(row.gap, &QSpinBox::valueChanged, this, [this, &row] { Measure(row); });
    // A missing second half or prefix gives a null field, which the test below skips.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(row.text), static_cast<QLineEdit*>(row.text2),
                            static_cast<QLineEdit*>(row.prefix)})
        if (edit)
            connect(edit, &QLineEdit::textChanged, this, [this, &row] {
                Measure(row);
                RefreshChecks();
            });
}

void TfrVorna::ChoiceMade(Row& row) {
    // A choice of the first row may have been copied to every row of the layout.
    for (Row& r : Rows(row.layout)) Measure(r);
    // The checks run once, after every row of the layout has been measured.
    RefreshChecks();
}

QWidget* TfrVorna::BuildDimensions() {
    gbDimGenerali_ = new QGroupBox("*Dimensioni Generali", this);
    gbDimGenerali_->setObjectName("gbDimGenerali");
    gbDimGenerali_->setFixedHeight(99);
    auto* box = new QHBoxLayout(gbDimGenerali_);
    box->setSpacing(10);
    // Each entry ties a spin box to the SlabSettings field it writes, through a pointer to member.
    struct Dimension {
        QSpinBox** edit;
        const char* name;
        const char* caption;
        const char* unit;
        int32_t SlabSettings::*field;
    };
    const Dimension dims[] = {
        {&edAltezza_, "edAltezza", "lbAltezza", "lbMMAlt", &SlabSettings::iAltezza},
        {&edLarghezza_, "edLarghezza", "lbLarghezza", "lbMMLarg", &SlabSettings::iLarghezza},
        {&edBSup_, "edBSup", "lbBSup", "lbMMBSup", &SlabSettings::iBSup},
        {&edBInf_, "edBInf", "lbBInf", "lbMMBInf", &SlabSettings::iBInf},
        {&edBLat_, "edBLat", "lbBLat", "lbMMBLat", &SlabSettings::iBLat},
    };
    for (const Dimension& d : dims) {
        box->addWidget(Caption(d.caption, gbDimGenerali_));
        auto* edit = new QSpinBox(gbDimGenerali_);
        edit->setObjectName(d.name);
        edit->setRange(0, kMaxLengthMM);
        edit->setMinimumWidth(80);
        *d.edit = edit;
        box->addWidget(edit);
        box->addWidget(Caption(d.unit, gbDimGenerali_));
        box->addSpacing(12);
        // This connection is made before the one below, and Qt calls slots in the order of their
        // connections. So the module holds the new value when the rows are measured.
        connect(edit, &QSpinBox::valueChanged, this, [dm = &dm_, field = d.field](int value) { dm->Slab().*field = value; });
        // The gauges and the fit follow the slab's width and margins.
        connect(edit, &QSpinBox::valueChanged, this, [this] {
            // The rows of every built layout are measured, not only those of the page shown.
            for (int k = 1; k <= LayoutCount(); ++k)
                for (Row& row : Rows(k))
                    if (row.gauge && !row.gauge->Number()->text().isEmpty()) Measure(row);  // a row measured before
            RefreshChecks();
        });
    }
    box->addStretch(1);
    lbInterlinea_ = Caption("lbInterlinea", gbDimGenerali_);
    QFont f = lbInterlinea_->font();
    f.setItalic(true);
    lbInterlinea_->setFont(f);
    box->addWidget(lbInterlinea_);
    return gbDimGenerali_;
}

QWidget* TfrVorna::BuildLayoutButtons(QWidget* parent) {
    auto* buttons = new QWidget(parent);
    auto* grid = new QGridLayout(buttons);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    layoutButtons_ = new QButtonGroup(this);
    layoutButtons_->setExclusive(true);
    // Two rows of buttons. For example, with 9 layouts columns is 5: buttons 1 to 5 stand on the
    // first row and 6 to 9 on the second.
    const int columns = (LayoutCount() + 1) / 2;
    for (int k = 1; k <= LayoutCount(); ++k) {
        auto* b = new QToolButton(buttons);
        b->setObjectName(QString("bt%1").arg(k));
        b->setText(QString::number(k));
        b->setCheckable(true);
        b->setFixedSize(50, 50);
        QFont f = b->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.6);
        b->setFont(f);
        // Each button's id is its layout number, which ActiveLayout and ShowLayout use.
        layoutButtons_->addButton(b, k);
        grid->addWidget(b, (k - 1) / columns, (k - 1) % columns);
        connect(b, &QToolButton::clicked, this, [this, k] {
            // A layout chosen anew starts with empty rows: unsaved work is asked about first.
            if (!WorkMayBeLeft()) {
                // The click has already checked the new button; checking the active one again puts
                // the exclusive group back as it was.
                layoutButtons_->button(ActiveLayout())->setChecked(true);
                return;
            }
            Guarded(this, [&] { SelectLayout(k); });
        });
    }
    // Layout 1 starts checked, matching the page shown at start.
    layoutButtons_->button(1)->setChecked(true);
    return buttons;
}

QWidget* TfrVorna::BuildBottom() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pnBottom");
    panel->setFixedHeight(113);
    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);

    QWidget* buttons = BuildLayoutButtons(panel);
    box->addWidget(buttons);
    box->addSpacing(12);

    struct ActionDescription {
        const char* name;
        const char* caption;
        const char* icon;
        std::function<void()> run;
    };
    const ActionDescription descriptions[] = {
        {"acAnteprima", "*Anteprima", "anteprima", [this] { AnteprimaExecute(); }},
        {"acImposta", "*Imposta", "imposta", [this] { ImpostaExecute(); }},
        {"acStampa", "*Stampa", "stampa", [this] { StampaExecute(); }},
        {"acScarta", "*Scarta", "scarta", [this] { if (WorkMayBeLeft()) ApplyDefaults(); }},
        {"acMagazzino", "*Magazzino", "magazzino", [this] { MagazzinoExecute(); }},
        {"acApri", "*Apri", "apri", [this] { OpenProject(); }},
        {"acSalva", "*Salva", "salva", [this] { SaveProject(); }},
        {"acEsci", "*Esci", "esci", [this] { close(); }},
        {"acAbout", "*About", "about", [this] { AboutExecute(); }},
    };
    for (const ActionDescription& desc : descriptions) {
        // desc.name + 2 skips "ac": "acSalva" gives the button "btSalva", the name ApplyLanguage
        // looks for.
        QToolButton* button = CommandButton(this, panel, desc.name, QString("bt") + (desc.name + 2), desc.icon,
                                            desc.caption, desc.run);
        // actions_ keeps each action. ApplyLanguage finds them again by their object names.
        actions_.push_back(button->defaultAction());
        box->addWidget(button);
    }
    box->addStretch(1);
    ConnectShortcuts();
    return panel;
}

// ---------------------------------------------------------------------------
// Creation and captions

void TfrVorna::FormCreate() {
    // The first page is shown whatever page was current while building.
    pcLayout_->setCurrentIndex(0);
    // From here on, a page built for the first time is prepared at once by EnsurePage.
    created_ = true;
    try {
        dm_.ReadScaleFactors();
        // Each typeface name goes into typefaceNames_, for pages built later, and into every font
        // list built so far. Its style catalogue is loaded in the same order, so a list index is
        // the name's position in TypefaceNames.
        for (const std::string& name : dm_.Config().TypefaceNames()) {
            typefaceNames_ << FromCp1252(name);
            for (QComboBox* list : fontLists_) list->addItem(typefaceNames_.back());
            dm_.LoadStyleCatalogue(name);
        }
        // ApplyDefaults clears every built layout and loads the defaults file, when there is one.
        ApplyDefaults();
    } catch (const std::exception& e) {
        Prompter::Current().Error(this, FromUtf8(ErrorText(e)));
    }
    // The history starts from the slab the program opens with.
    history_.Start(CurrentLayout());
    UpdateTitle();
    // The operator learns of damaged stock lines before any save drops them.
    if (const QString skipped = SkippedStockLinesText(dm_); !skipped.isEmpty())
        Prompter::Current().Warning(this, skipped);
    // Damaged kerning pairs were left out: the rows measure without them.
    if (!dm_.Catalogue().lstStretteScartate.empty()) {
        QStringList texts;
        for (const Utf8Text& text : dm_.Catalogue().lstStretteScartate) texts << FromUtf8(text);
        Prompter::Current().Warning(this, texts.join('\n'));
    }
    // A shared stock whose server is out of reach: the layouts can be edited
    // all the same; the stock is read as soon as the server answers.
    if (!dm_.Stock().Unavailable().empty()) Prompter::Current().Warning(this, FromCp1252(dm_.Stock().Unavailable()));
    // The stock line under the rows follows what other copies of the program
    // and other workstations take and save, within a second or two. A window
    // over this one (the stock window) follows it itself.
    auto* follow = new QTimer(this);
    follow->setObjectName("tmScortaAltrui");
    connect(follow, &QTimer::timeout, this, [this] {
        // Ticks are skipped while any modal window is open.
        if (QApplication::activeModalWidget()) return;
        bool changed = false;
        try {
            // Follow reports whether the stock changed. The checks run again only then, so an idle
            // tick composes nothing.
            changed = dm_.Stock().Follow();
        } catch (const std::exception&) {
            return;  // tried again at the next tick; the stock line says what it knows
        }
        // A change seen from another copy refreshes the stock line at once.
        if (changed) RefreshChecks();
    });
    // The stock is followed once a second.
    follow->start(1000);
}

void TfrVorna::setVisible(bool visible) {
    // FormShow runs each time the window goes from hidden to shown, before it is shown, so the
    // captions are set before it is painted.
    if (visible && !isVisible()) FormShow();
    QMainWindow::setVisible(visible);
}

void TfrVorna::FormShow() {
    ApplyLanguage();
    UpdateTitle();
}

void TfrVorna::ApplyLanguage() {
    // Qt's own texts follow the language file in use.
    FollowLanguage(dm_.Messaggi.FileName());
    // One walk over the whole window finds the labels for every page and for the dimensions.
    const QHash<QString, QLabel*> labels = LabelsByName(*this);
    auto set = [&](const QString& name, const char* key) {
        if (QLabel* label = labels.value(name)) label->setText(Text(dm_.Messaggi, key));
    };
    // Pages not built yet are skipped; PreparePage captions them once they are built.
    for (int k = 1; k <= LayoutCount(); ++k) ApplyPageLanguage(k, labels);
    gbDimGenerali_->setTitle(Text(dm_.Messaggi, "DimGen"));
    set("lbAltezza", "Alt");
    set("lbLarghezza", "Largh");
    set("lbBSup", "BSup");
    set("lbBInf", "BInf");
    set("lbBLat", "BLat");
    lbScorta_->setAccessibleName(Text(dm_.Messaggi, "Magazzino"));
    // The caption says whether line spacing is manual (iInterlinea non-zero) or automatic.
    lbInterlinea_->setText(Text(dm_.Messaggi, dm_.Slab().iInterlinea != 0 ? "IntMan" : "intAutomatica"));
    for (const char* unit : {"lbMMAlt", "lbMMLarg", "lbMMBSup", "lbMMBInf", "lbMMBLat"}) set(unit, "MM");
    const std::pair<const char*, const char*> actions[] = {
        {"acAnteprima", "Anteprima"}, {"acImposta", "Imposta"}, {"acStampa", "Stampa"},
        {"acScarta", "Default"},      {"acApri", "Apri"},       {"acSalva", "Salva"},
        {"acEsci", "Esci"},           {"acMagazzino", "Magazzino"}, {"acAbout", "About"}};
    // Each action is found by its object name. Its button's accessible name is the action's new
    // text.
    for (auto [name, key] : actions)
        if (auto* action = findChild<QAction*>(name)) {
            action->setText(Text(dm_.Messaggi, key));
            if (auto* button = findChild<QToolButton*>(QString("bt") + (name + 2))) button->setAccessibleName(action->text());
        }
    NameControls();
    // From now on, pages built later are captioned by PreparePage as they are built.
    languageShown_ = true;
    FollowLanguageEverywhere();
}

void TfrVorna::ApplyPageLanguage(int k, const QHash<QString, QLabel*>& labels) {
    if (Rows(k).empty()) return;  // captioned when built
    auto set = [&](const QString& name, const char* key) {
        if (QLabel* label = labels.value(name)) label->setText(Text(dm_.Messaggi, key));
    };
    for (const Row& row : Rows(k)) {
        const RowDescription& s = *row.desc;
        set(Name("lbFont", s.lists, k), "Font");
        set(Name("lbStile", s.lists, k), "Stile");
        set(Name("lbInterspazio", s.lists, k), "Interspazio");
        set(Name("lbCorpo", s.corpo, k), "Corpo");
        // A row may have two line-spacing strips, one above it and one above its death date; 0
        // means there is none.
        for (int n : {s.intLinea, s.intLineaDeath})
            if (n) set(Name("lbIntLinea", n, k), "IntR");
        row.pieces->setAccessibleName(Text(dm_.Messaggi, "PezziKO"));
        // The prefix's own height list says whose it is.
        if (row.prefixHeight) {
            set(Name("lbCorpo", s.corpoPrefix, k), "CorpoPrefisso");
            row.prefixHeight->setToolTip(Text(dm_.Messaggi, "CorpoPrefisso"));
        }
    }
    // The scroll area gets its hint texts for rows out of sight above and below.
    if (auto* scroll = findChild<RowScrollArea*>(QString("ScrollBoxL%1").arg(k)))
        scroll->SetHints(Text(dm_.Messaggi, "RigheSopra"), Text(dm_.Messaggi, "RigheSotto"));
}

void TfrVorna::NameControls() {
    // Every control gets a name of its own for screen readers and other
    // assistive tools: its caption and, on the layout pages, its row.
    for (int k = 1; k <= LayoutCount(); ++k) {
        // Each layout button is named after its layout's caption, as the button only shows a
        // number.
        layoutButtons_->button(k)->setAccessibleName(Text(dm_.Messaggi, DescribeLayout(k).caption));
        NamePageControls(k);
    }
    const std::pair<QSpinBox*, const char*> dimensions[] = {
        {edAltezza_, "Alt"}, {edLarghezza_, "Largh"}, {edBSup_, "BSup"}, {edBInf_, "BInf"}, {edBLat_, "BLat"}};
    // The dimension edits may not exist yet, and a null one is skipped.
    for (auto [edit, key] : dimensions)
        if (edit) edit->setAccessibleName(Text(dm_.Messaggi, key));
}

void TfrVorna::NamePageControls(int k) {
    auto name = [](QWidget* control, const QString& text) {
        if (control) control->setAccessibleName(text);
    };
    const QString riga = Text(dm_.Messaggi, "Riga");
    int shown = 0;  // rows as the page shows them, a death date on a row of its own counted
    for (Row& row : Rows(k)) {
        const RowDescription& s = *row.desc;
        // Example: the third row shown gets " " + the Riga message + " 3", so its font list is
        // named with the Font message followed by that.
        const QString of = " " + riga + " " + QString::number(++shown);
        auto caption = [&](const char* key) { return Text(dm_.Messaggi, key) + of; };
        // The arrows of a strip are found by sharing the edit's parent widget, the strip, as a row
        // may hold the arrows of two strips.
        auto lineSpacing = [&](QLineEdit* edit, const QString& suffix) {
            if (!edit) return;
            const QString text = Text(dm_.Messaggi, "IntR") + suffix;
            name(edit, text);
            for (UpDown* u : row.upDowns)
                if (u->parentWidget() == edit->parentWidget()) {
                    name(u->Up(), Text(dm_.Messaggi, "Aumenta") + ": " + text);
                    name(u->Down(), Text(dm_.Messaggi, "Diminuisci") + ": " + text);
                }
        };
        // The strip above the row takes the row's own number.
        lineSpacing(row.lineSpacing, of);
        name(row.font, caption("Font"));
        name(row.style, caption("Stile"));
        name(row.height, caption("Corpo"));
        name(row.prefixHeight, caption("CorpoPrefisso"));
        name(row.spacing, caption("Interspazio"));
        name(row.prefix, caption("Prefisso"));
        if (s.kind == RowDescription::Kind::HalfLines) {
            name(row.text, caption("MetaSinistra"));
            name(row.text2, caption("MetaDestra"));
            name(row.gap, caption("DistMeta"));
        } else {
            name(row.text, caption("Testo"));
            name(row.gap, caption("DistPrefisso"));
        }
        // The gauge is named by its scroll bar, the part the operator moves.
        if (row.gauge) name(row.gauge->Bar(), caption("Largh"));
        if (row.alignment) {
            const char* keys[3] = {"AllSinistra", "AllCentro", "AllDestra"};
            for (int a = 0; a < 3; ++a) name(row.alignment->button(a), caption(keys[a]));
        }
        const char* dateKeys[2] = {"DataNascita", "DataMorte"};
        DateEdit* dates[2] = {row.birth, row.death};
        // Where a page has more than one date row, each says its number.
        const QString dateNumber = s.dateNumber ? " " + QString::number(s.dateNumber) : QString();
        // Null dates are skipped: a text row has none, and a dates row always has both.
        for (int d = 0; d < 2; ++d) {
            if (!dates[d]) continue;
            name(dates[d], Text(dm_.Messaggi, dateKeys[d]) + dateNumber);
            dates[d]->setPlaceholderText(Text(dm_.Messaggi, "DataVuota"));  // the form, while it holds no date
            for (QAction* pick : dates[d]->actions()) pick->setToolTip(Text(dm_.Messaggi, "Calendario"));
            for (QToolButton* pick : dates[d]->findChildren<QToolButton*>())
                name(pick, Text(dm_.Messaggi, "Calendario") + ": " + Text(dm_.Messaggi, dateKeys[d]) + dateNumber);
        }
        // A death date on its own row counts as the next row, and its strip takes that number. The
        // following row is then numbered one further.
        if (row.death && !s.sideBySide) lineSpacing(row.lineSpacingDeath, " " + riga + " " + QString::number(++shown));
    }
}

// ---------------------------------------------------------------------------
// Lists of a row

void TfrVorna::FillStyles(QComboBox* font, QComboBox* style, QComboBox* heights) {
    // The lists are cleared first, so a font other than the first two leaves style and height
    // empty.
    style->clear();
    if (heights) heights->clear();
    const int typeface = font->currentIndex();
    // Style catalogues are only read for typefaces 0 and 1.
    if (typeface != 0 && typeface != 1) return;
    for (const TRecStile& s : dm_.Catalogue().Stili(typeface)) style->addItem(FromCp1252(s.sStile));
    if (style->count() > 0) {
        style->setCurrentIndex(0);
        // The first style is selected, which fills the heights from that style's folder.
        SelectStyle(font, style, heights);
    }
}

// Returns the face of the chosen style, or an empty face when the font or the style index is out
// of range. When given a height list it refills it from the style's folder.
QString TfrVorna::SelectStyle(QComboBox* font, QComboBox* style, QComboBox* heights) {
    QString face;
    fs::path directory;
    const int typeface = font->currentIndex();
    const int index = style->currentIndex();
    if ((typeface == 0 || typeface == 1) && index >= 0 && static_cast<size_t>(index) < dm_.Catalogue().Stili(typeface).size()) {
        const TRecStile& s = dm_.Catalogue().Stili(typeface)[static_cast<size_t>(index)];
        face = FromCp1252(s.sFontStile);
        directory = dm_.Locate(s.sDirStile);
    }
    if (!heights) return face;
    heights->clear();
    // Without a valid style the height list is left empty.
    if (!directory.empty()) {
        heights->addItems(HeightNames(directory));
        if (heights->count() > 0) heights->setCurrentIndex(0);
    }
    return face;
}

QStringList TfrVorna::HeightNames(const fs::path& styleDirectory) {
    // The folders of a style are the program's own and do not change while
    // it runs: each is listed once.
    const QString key = FromPath(styleDirectory);
    auto it = heightNames_.find(key);
    if (it != heightNames_.end()) return it->second;
    std::vector<Utf8Text> names;
    std::error_code ec;
    // A listing error ends the loop quietly. A missing or unreadable folder gives the names found
    // so far, possibly none, and that list is cached as well.
    for (fs::directory_iterator dir(styleDirectory, ec), end; !ec && dir != end; dir.increment(ec))
        if (dir->is_directory(ec)) names.push_back(DisplayName(dir->path().filename()));
    std::sort(names.begin(), names.end());
    QStringList list;
    for (const Utf8Text& n : names) list << FromUtf8(n);
    heightNames_[key] = list;
    return list;
}

// The face of the typeface's first style: rows refilled by CopyFont stand at style 0, so this is
// their face.
QString TfrVorna::FaceOfFirstStyle(int typeface) const {
    if (typeface != 0 && typeface != 1) return {};
    const auto& styles = dm_.Catalogue().Stili(typeface);
    return styles.empty() ? QString() : FromCp1252(styles.front().sFontStile);
}

// The prefix may have a face of its own; every other text of the row, dates included, takes the
// text face.
void TfrVorna::SetFaces(Row& row, const QString& textFace, const QString& prefixFace) {
    if (row.text) row.text->SetFace(textFace);
    if (row.text2) row.text2->SetFace(textFace);
    if (row.birth) row.birth->SetFace(textFace);
    if (row.death) row.death->SetFace(textFace);
    if (row.prefix) row.prefix->SetFace(prefixFace);
}

// The master is the first row of its layout. Its choices are the ones copied to the other rows.
bool TfrVorna::IsMaster(const Row& row) const { return &row == &Rows(row.layout).front(); }

// A new font refills the style and height lists. With a prefix height list, the second FillStyles
// clears the style list and refills it again at style 0 before StyleCloseUp picks the faces.
void TfrVorna::FontCloseUp(Row& row) {
    FillStyles(row.font, row.style, row.height);
    if (row.prefixHeight) FillStyles(row.font, row.style, row.prefixHeight);
    StyleCloseUp(row);
    if (IsMaster(row)) CopyFont(row);
}

void TfrVorna::StyleCloseUp(Row& row) {
    const QString face = SelectStyle(row.font, row.style, row.height);
    const QString prefixFace = row.prefixHeight ? SelectStyle(row.font, row.style, row.prefixHeight) : face;
    SetFaces(row, face, prefixFace);
}

void TfrVorna::CopyFont(Row& master) {
    // A non-zero iCarattere stops the font copy altogether. CopyStyle and CopyHeight still copy
    // under it when the layout has copyAlways.
    if (dm_.Slab().iCarattere != 0) return;
    // The other rows are refilled at style 0, so one face, that of the first style, serves them
    // all.
    const QString face = FaceOfFirstStyle(master.font->currentIndex());
    for (Row& row : Rows(master.layout)) {
        if (&row == &master) continue;
        row.font->setCurrentIndex(master.font->currentIndex());
        FillStyles(row.font, row.style, row.height);
        if (row.prefixHeight) FillStyles(row.font, row.style, row.prefixHeight);
        SetFaces(row, face, face);
    }
}

void TfrVorna::CopyStyle(Row& master) {
    const LayoutDescription& desc = DescribeLayout(master.layout);
    if (dm_.Slab().iCarattere != 0 && !desc.copyAlways) return;
    for (Row& row : Rows(master.layout)) {
        if (&row == &master) continue;
        // Select clears a row's style when the master's index is beyond that row's list, and
        // SelectStyle then returns no face.
        Select(row.style, master.style->currentIndex());
        const QString face = SelectStyle(row.font, row.style, row.height);
        // Where the prefix keeps its height list it takes the text's face.
        const QString prefixFace = row.prefixHeight && desc.prefixHeightsFollowStyle
                                       ? SelectStyle(row.font, row.style, row.prefixHeight)
                                       : face;
        SetFaces(row, face, prefixFace);
    }
}

void TfrVorna::CopyHeight(Row& master) {
    if (dm_.Slab().iCarattere != 0 && !DescribeLayout(master.layout).copyAlways) return;
    const int index = master.height->currentIndex();
    for (Row& row : Rows(master.layout)) {
        // The master's own prefix height follows its text height as well: only the text height
        // skips the master.
        if (&row != &master) Select(row.height, index);
        if (row.prefixHeight) Select(row.prefixHeight, index);
    }
}

// With rightHalf the text and alignment are read from text2. Font, style, height, spacing and
// prefix always come from the row's own fields.
InscriptionRow TfrVorna::ReadRow(const Row& row, bool rightHalf) const {
    const UpperLineEdit* text = rightHalf ? row.text2 : row.text;
    InscriptionRow line;
    // Texts go into the layout converted with ToCp1252.
    line.text = ToCp1252(text->text());
    line.font = IndexOrNone(row.font);
    line.style = IndexOrNone(row.style);
    line.height = IndexOrNone(row.height);
    line.spacing = row.spacing->value();
    line.alignment = AlignmentCode(text);
    if (row.prefix) {
        line.prefix = ToCp1252(row.prefix->text());
        line.prefixHeight = IndexOrNone(row.prefixHeight);
        line.prefixGap = row.gap->value();
    }
    return line;
}

void TfrVorna::Measure(Row& row) {
    // Rows without a gauge are never measured.
    if (!row.gauge) return;
    const InscriptionRow line = ReadRow(row);
    int32_t width;
    // The half-lines count together only while their layout is shown.
    if (row.text2 && row.layout == ActiveLayout()) {
        const std::string right = ToCp1252(row.text2->text());
        const RightHalfLine rightHalf{right, row.gap->value()};
        // The right half and its gap are measured together with the left half, giving one width
        // for the whole line.
        width = MeasureRow(dm_.Catalogue(), line, &rightHalf);
    } else {
        width = MeasureRow(dm_.Catalogue(), line);
    }
    // Red beyond the width between the slab's side margins.
    row.gauge->Show(width, UsableWidth(dm_.Slab()));
}

// ---------------------------------------------------------------------------
// Layouts

void TfrVorna::ClearLayouts() {
    // Clearing changes every field, so the checks are held until all is cleared and then run once.
    ++quietChecks_;
    for (int k = 1; k <= LayoutCount(); ++k) ClearRows(k);
    --quietChecks_;
    RefreshChecks();
}

// First pass: each row's font, style and faces are reset, with the master copying its style on,
// and height index 1 is selected. Second pass: the texts and dates are emptied.
void TfrVorna::ClearRows(int layout) {
    for (Row& row : Rows(layout)) {
        Select(row.font, 0);
        FontCloseUp(row);
        Select(row.style, 0);
        StyleCloseUp(row);
        if (IsMaster(row)) CopyStyle(row);
        // Index 1 is the second height of the list; a list with fewer than two heights is left
        // with none selected.
        Select(row.height, 1);
        Select(row.prefixHeight, 1);
    }
    for (Row& row : Rows(layout)) {
        if (row.text) row.text->clear();
        if (row.text2) row.text2->clear();
        if (row.prefix) row.prefix->clear();
        // An empty text empties the date.
        if (row.birth) row.birth->SetDateText({});
        if (row.death) row.death->SetDateText({});
    }
}

void TfrVorna::EnableLineSpacing(bool enabled) {
    // The mode is kept for pages built later, which PreparePage enables alike.
    lineSpacingEnabled_ = enabled;
    for (int k = 1; k <= LayoutCount(); ++k) EnableLineSpacing(k, enabled);
}

void TfrVorna::EnableLineSpacing(int layout, bool enabled) {
    for (Row& row : Rows(layout)) {
        for (QLineEdit* e : {row.lineSpacing, row.lineSpacingDeath})
            if (e) e->setEnabled(enabled);
        for (UpDown* u : row.upDowns) u->setEnabled(enabled);
    }
}

QLineEdit* TfrVorna::LineSpacingEdit(int layout, int number) const {
    // The rows hold their edits: no search through the window on every keystroke.
    for (const Row& row : Rows(layout)) {
        // The numbers of strips above a row are looked at first, then those above a death date.
        if (row.desc->intLinea == number && row.lineSpacing) return row.lineSpacing;
        if (row.desc->intLineaDeath == number && row.lineSpacingDeath) return row.lineSpacingDeath;
    }
    return nullptr;
}

// Layouts are numbered from 1 and pages from 0.
int TfrVorna::ActiveLayout() const { return pcLayout_->currentIndex() + 1; }

// Shows a layout without clearing it and without changing iTipoLastra, unlike SelectLayout.
void TfrVorna::ShowLayout(int layout) {
    EnsurePage(layout);
    pcLayout_->setCurrentIndex(layout - 1);
    gbLayout_->setTitle(Text(dm_.Messaggi, DescribeLayout(layout).caption));
    layoutButtons_->button(layout)->setChecked(true);
}

void TfrVorna::SelectLayout(int layout) {
    EditBatch batch(*this, EditBatch::Mark::Fresh);
    projectFile_.clear();  // empty rows are no file's
    EnsurePage(layout);
    pcLayout_->setCurrentIndex(layout - 1);
    gbLayout_->setTitle(Text(dm_.Messaggi, DescribeLayout(layout).caption));
    // The data module counts layout types from 0.
    dm_.Slab().iTipoLastra = layout - 1;
    layoutButtons_->button(layout)->setChecked(true);
    // Every layout is cleared, not only the one chosen.
    ClearLayouts();
    Row& first = Rows(layout).front();
    // The first row's prefix takes the focus, or its text when it has no prefix.
    QWidget* field = first.prefix ? static_cast<QWidget*>(first.prefix) : first.text;
    field->setFocus();
    ShowField(field);
}

void TfrVorna::ShowField(QWidget* field) {
    if (!field) return;
    // Each layout's scroll area is looked up by its name, and only the one holding the field
    // scrolls.
    for (int k = 1; k <= LayoutCount(); ++k)
        if (auto* scroll = findChild<QScrollArea*>(QString("ScrollBoxL%1").arg(k)))
            if (scroll->widget() && scroll->widget()->isAncestorOf(field)) {
                // The whole row of the field comes into sight where it can.
                QWidget* row = field;
                while (row->parentWidget() && row->parentWidget() != scroll->widget()) row = row->parentWidget();
                // The whole row comes first, with no margin. Then the field itself, with an
                // 8-pixel vertical margin, so a row too tall for the area still leaves the field
                // in sight.
                scroll->ensureWidgetVisible(row, 0, 0);
                scroll->ensureWidgetVisible(field, 0, 8);
            }
}

void TfrVorna::ApplyDefaults() {
    EditBatch batch(*this, EditBatch::Mark::Fresh);
    projectFile_.clear();  // empty rows are no file's
    ClearLayouts();
    const auto defaults = LoadDefaults(dm_.DefaultsFile());
    // Without defaults the layouts stay cleared and the slab settings stay as they were.
    if (!defaults) return;
    // Exclusivity is off for a moment: an exclusive group does not let its checked button be
    // unchecked.
    layoutButtons_->setExclusive(false);
    for (QAbstractButton* b : layoutButtons_->buttons()) b->setChecked(false);
    layoutButtons_->setExclusive(true);

    dm_.Slab() = *defaults;
    // The line-spacing mode comes from the defaults' own flag.
    ShowSlabSettings(defaults->bInterlineaAbilitata);
}

void TfrVorna::ShowSlabSettings(bool lineSpacingEnabled) {
    // An unknown layout type leaves the page shown as it was.
    if (FindLayoutType(dm_.Slab().iTipoLastra)) ShowLayout(dm_.Slab().iTipoLastra + 1);
    // Each edit writes what it shows back into the module.
    const SlabSettings slab = dm_.Slab();
    edAltezza_->setValue(slab.iAltezza);
    edLarghezza_->setValue(slab.iLarghezza);
    edBSup_->setValue(slab.iBSup);
    edBInf_->setValue(slab.iBInf);
    edBLat_->setValue(slab.iBLat);
    // Line spacing is enabled or disabled on every layout, built or not.
    EnableLineSpacing(lineSpacingEnabled);
    lbInterlinea_->setText(Text(dm_.Messaggi, dm_.Slab().iInterlinea != 0 ? "IntMan" : "intAutomatica"));
}

// ---------------------------------------------------------------------------
// The layout as a description, and back

Layout TfrVorna::CurrentLayout() const {
    // The layout number, counted from 1, of the type held in the module.
    const int k = dm_.Slab().iTipoLastra + 1;
    Layout layout;
    layout.Slab() = dm_.Slab();
    // An unknown type gives the slab settings with no lines.
    if (!FindLayoutType(dm_.Slab().iTipoLastra)) return layout;

    // A page not built yet holds what a built one holds when cleared: it is
    // built to be read.
    const_cast<TfrVorna*>(this)->EnsurePage(k);
    const auto& rows = Rows(k);
    // A line-spacing number of 0, or one with no edit, is written as "0".
    auto spacingText = [&](int number) {
        if (!number) return std::string("0");
        const auto* edit = LineSpacingEdit(k, number);
        return edit ? ToCp1252(edit->text()) : std::string("0");
    };
    const LayoutDescription& desc = DescribeLayout(k);
    // The lines follow the description's order, not the rows'. A half-line row gives two lines,
    // the right half marked with rightHalf.
    for (const FileLine& f : desc.lines) {
        const Row& row = rows[static_cast<size_t>(f.row)];
        InscriptionRow line = ReadRow(row, f.rightHalf);
        line.lineSpacing = spacingText(f.lineSpacing);
        layout.lines.push_back(line);
    }
    // Each dates row fills the next dates pair of the layout, in the description's order.
    const std::vector<int> datesRows = desc.DatesRows();
    for (size_t pair = 0; pair < datesRows.size(); ++pair) {
        const Row& row = rows[static_cast<size_t>(datesRows[pair])];
        LayoutDates& dates = layout.Dates(pair);
        dates.birth = ToCp1252(row.birth->DateText());
        dates.death = ToCp1252(row.death->DateText());
        dates.font = IndexOrNone(row.font);
        dates.style = IndexOrNone(row.style);
        dates.height = IndexOrNone(row.height);
        dates.spacing = row.spacing->value();
        dates.lineSpacing = spacingText(desc.DatesLineSpacing(pair));
    }
    // Each half-line row writes the same field, so the last such row's gap is the one kept.
    for (const Row& row : rows)
        if (row.desc->kind == RowDescription::Kind::HalfLines) layout.halfLineGap = std::to_string(row.gap->value());
    return layout;
}

void TfrVorna::ApplyLayout(const Layout& layout, const QString& fileName) {
    // Checks are held while the fields are filled. The destructor of done runs them once on every
    // way out, the early return included.
    ++quietChecks_;
    struct Done {
        TfrVorna* w;
        ~Done() {
            --w->quietChecks_;
            w->RefreshChecks();
        }
    } done{this};
    const int32_t shown = dm_.Slab().iTipoLastra;
    // The module takes the slab settings the layout carries.
    dm_.Slab() = layout;
    // An unknown layout type leaves the page, and the type that goes with
    // it, as they were: saving and printing go on with the page shown.
    if (!FindLayoutType(layout.iTipoLastra)) dm_.Slab().iTipoLastra = shown;
    // The line-spacing edits follow the mode the file was saved in.
    ShowSlabSettings(layout.iInterlinea != 0);
    // An unknown type fills no rows.
    if (!FindLayoutType(layout.iTipoLastra)) return;
    const int k = layout.iTipoLastra + 1;
    EnsurePage(k);

    auto& rows = Rows(k);
    // The same order as ClearRows: the font with its lists refilled, then the style, the faces and
    // the master's copy. The height is chosen only after this, as choosing fills the height list
    // anew.
    auto choose = [&](Row& row, int32_t font, int32_t style) {
        Select(row.font, font);
        FontCloseUp(row);
        Select(row.style, style);
        StyleCloseUp(row);
        if (IsMaster(row)) CopyStyle(row);
    };
    auto setSpacing = [&](int number, const std::string& text) {
        if (auto* edit = LineSpacingEdit(k, number)) edit->setText(FromCp1252(text));
    };
    const LayoutDescription& desc = DescribeLayout(k);
    // The loop stops at the shorter of the description and the file, so a short file leaves the
    // other rows as they were.
    for (size_t i = 0; i < desc.lines.size() && i < layout.lines.size(); ++i) {
        const FileLine& f = desc.lines[i];
        const InscriptionRow& line = layout.lines[i];
        Row& row = rows[static_cast<size_t>(f.row)];
        // The right half shares its row's lists and spacing, which the left half's line sets.
        if (f.rightHalf) {  // the second half-line keeps only its text
            row.text2->setText(FromCp1252(line.text));
            continue;
        }
        row.text->setText(FromCp1252(line.text));
        choose(row, line.font, line.style);
        Select(row.height, line.height);
        row.spacing->setValue(line.spacing);
        // Clicking the button, rather than just checking it, runs its handler, which aligns the
        // text. Codes outside 0 to 2 are ignored.
        if (row.alignment && line.alignment >= 0 && line.alignment <= 2) row.alignment->button(line.alignment)->click();
        if (row.prefix) {
            row.prefix->setText(FromCp1252(line.prefix));
            Select(row.prefixHeight, line.prefixHeight);
            row.gap->setValue(line.prefixGap);
        }
        if (f.lineSpacing) setSpacing(f.lineSpacing, line.lineSpacing);
    }
    const std::vector<int> datesRows = desc.DatesRows();
    for (size_t pair = 0; pair < datesRows.size(); ++pair) {
        Row& row = rows[static_cast<size_t>(datesRows[pair])];
        const LayoutDates& dates = layout.Dates(pair);
        row.birth->SetDateText(FromCp1252(dates.birth));
        row.death->SetDateText(FromCp1252(dates.death));
        choose(row, dates.font, dates.style);
        Select(row.height, dates.height);
        row.spacing->setValue(dates.spacing);
        setSpacing(desc.DatesLineSpacing(pair), dates.lineSpacing);
    }
    for (Row& row : rows)
        if (row.desc->kind == RowDescription::Kind::HalfLines) row.gap->setValue(IntOr(layout.halfLineGap, 0));
    // Every gauge shows the width of what was read.
    for (Row& row : rows) Measure(row);
    SetProjectCaption(fileName);
}

// Builds the module's print lists from the current layout; the piece and fit checks read those
// lists.
void TfrVorna::BuildPrintLists() { vorna::BuildPrintLists(dm_.Print(), dm_.Slab(), dm_.Catalogue(), CurrentLayout()); }

// ---------------------------------------------------------------------------
// Layout files

void TfrVorna::SetProjectCaption(const QString& fileName) {
    // The caption gets the file's title only for a known layout type.
    const LayoutDescription* desc = FindLayoutType(dm_.Slab().iTipoLastra);
    if (!desc) return;
    gbLayout_->setTitle(Text(dm_.Messaggi, desc->caption) + " - " + FromCp1252(ProjectTitle(ToCp1252(fileName))));
}

void TfrVorna::SaveProjectTo(const QString& fileName) {
    // If WriteLayoutFile throws, the caption, the file name, the history and the recent list stay
    // as they were.
    WriteLayoutFile(ToPath(fileName), CurrentLayout());
    SetProjectCaption(fileName);
    // sFileLayout keeps only the file's name, without its folder.
    dm_.sFileLayout = Utf8ToCp1252Reversible(QFileInfo(fileName).fileName().toStdString());
    projectFile_ = fileName;
    // The saved layout is recorded and marked as kept in the history, so the next unsaved-work
    // check starts from it.
    history_.Record(CurrentLayout());
    history_.MarkKept();
    UpdateTitle();
    RememberRecent(fileName);
}

void TfrVorna::OpenProjectFrom(const QString& fileName) {
    // The file opened is one step of the history: undo goes back to what was there.
    EditBatch batch(*this);
    // The texts enter the window in capitals, as typed ones do, and values
    // no slab can have within the limits (the operator is told); a date that
    // is not a calendar date enters as no date, and the operator is told.
    OpenedLayout opened = OpenLayoutFile(ToPath(fileName));
    Layout& layout = opened.layout;
    const bool incomplete = opened.incomplete;
    // Impossible dates are cleared before anything is applied, and kept to be listed to the
    // operator at the end.
    const std::vector<DateProblem> cleared = ClearImpossibleDates(layout);
    if (!opened.read) {
        // The header of a file with an unknown layout type still applies;
        // a file that is no layout file leaves everything as it was.
        if (!layout.lines.empty() || !FindLayoutType(layout.iTipoLastra)) ApplyLayout(layout, fileName);
        // Throwing ends the open: projectFile_, sFileLayout and the recent list stay as they were.
        throw IoError(opened.error);
    }
    const bool bounded = opened.bounded;
    ApplyLayout(layout, fileName);
    dm_.sFileLayout = Utf8ToCp1252Reversible(QFileInfo(fileName).fileName().toStdString());
    projectFile_ = fileName;
    // Values brought within the limits differ from the file: they are unsaved work.
    if (!bounded) batch.mark = EditBatch::Mark::Kept;
    RememberRecent(fileName);
    // The operator is told after the layout is shown, so the values brought within bounds can be
    // seen.
    if (bounded) Prompter::Current().Information(this, Text(dm_.Messaggi, "FuoriLimiti"));
    if (!cleared.empty()) {
        QString text = Text(dm_.Messaggi, "DataFileKO");
        for (const DateProblem& p : cleared)
            text += "\n" + FromCp1252(DateFieldName(dm_.Messaggi, p.field, p.number)) + ": " + FromCp1252(p.text);
        Prompter::Current().Warning(this, text);
    }
    if (incomplete)
        Prompter::Current().Information(
            this, FromUtf8(OperatorText("LapIncompleto", "The file %1 ended early: what was missing is empty",
                                        {ToUtf8(QFileInfo(fileName).fileName())})));
}

// A date that is no date at all stops the save or print, with a warning listing every such date.
// Any other date problem only asks, about the first one, and the operator may go on.
bool TfrVorna::DatesAccepted() {
    const std::vector<DateProblem> problems = CheckLayoutDates(CurrentLayout());
    if (problems.empty()) return true;
    if (HasRefusedDate(problems)) {
        QStringList lines;
        for (const DateProblem& p : problems)
            if (p.kind == DateProblem::Kind::NotADate) lines << FromCp1252(DateProblemText(dm_.Messaggi, p));
        Prompter::Current().Warning(this, lines.join("\n"));
        return false;
    }
    return Prompter::Current().Question(this, FromCp1252(DateProblemText(dm_.Messaggi, problems.front())));
}

bool TfrVorna::PiecesAccepted() {
    PieceFiles files(dm_.ProgramDirectory());  // the folders as they are now
    const std::vector<PieceProblem> problems =
        CheckPieces(SlabRuns(dm_.Print(), dm_.Slab().iTipoLastra), dm_.Catalogue(), dm_.Config(), files);
    if (problems.empty()) return true;
    QString text = Text(dm_.Messaggi, "PezziKO");
    for (const PieceProblem& p : problems)
        text += "\n" + FromCp1252(PieceProblemText(dm_.Messaggi, dm_.Slab().iTipoLastra, dm_.ProgramDirectory(), p));
    return Prompter::Current().Question(this, text + "\n\n" + Text(dm_.Messaggi, "PezziContinua"));
}

// Maps a place on the slab to a row of the layout shown. Birth and death places count among the
// dates rows, any other part among the file's lines. Null when the place is out of range.
TfrVorna::Row* TfrVorna::RowOf(const SlabPlace& place) {
    const int k = ActiveLayout();
    const LayoutDescription& desc = DescribeLayout(k);
    int index = -1;
    if (place.part == SlabPlace::Part::Birth || place.part == SlabPlace::Part::Death) {
        const std::vector<int> datesRows = desc.DatesRows();
        if (place.line < datesRows.size()) index = datesRows[place.line];
    }
    else if (place.line < desc.lines.size())
        index = desc.lines[place.line].row;
    if (index < 0 || static_cast<size_t>(index) >= Rows(k).size()) return nullptr;
    return &Rows(k)[static_cast<size_t>(index)];
}

void TfrVorna::RefreshChecks() {
    // Nothing happens while quietChecks_ is positive, nor while the window is built and the stock
    // label does not exist yet.
    if (quietChecks_ > 0 || !lbScorta_) return;
    const int k = ActiveLayout();
    // Several problems of one row are joined in that row's one label.
    std::map<Row*, QStringList> perRow;
    QStringList stockLines;
    bool shortOrMissing = false;
    try {
        // A date that is not a calendar date is refused on its own: here it counts as none.
        const SlabReport report =
            CheckSlab(dm_.Catalogue(), dm_.Config(), dm_.Messaggi, dm_.Stock(), CurrentLayout(), pieceFiles_);
        for (const PieceProblem& p : report.pieces)
            if (Row* row = RowOf(p.place))
                perRow[row] << FromCp1252(
                    PieceProblemText(dm_.Messaggi, dm_.Slab().iTipoLastra, dm_.ProgramDirectory(), p));
        for (const FitProblem& p : report.fit)
            if (Row* row = RowOf(p.place))
                perRow[row] << FromCp1252(FitProblemText(dm_.Messaggi, dm_.Slab().iTipoLastra, p));
        // The stock lines are shown only when the slab could be composed and the stock could be
        // read.
        if (report.composed && report.stockUnavailable.empty()) {
            const StockCheck& stock = report.stock;
            shortOrMissing = !stock.AllThere();
            for (const std::string& line :
                 StockCheckLines(dm_.Messaggi, dm_.Slab().iTipoLastra, dm_.Stock().Table(), stock))
                stockLines << FromCp1252(line);
            if (!stock.AllThere()) stockLines.prepend(Text(dm_.Messaggi, "ScortaManca"));
        }
        // A stock that could not be read is not "all there": the line says why, as a warning.
        if (!report.stockUnavailable.empty()) {
            stockLines << FromCp1252(report.stockUnavailable);
            shortOrMissing = true;
        }
    } catch (const std::exception&) {
        // A layout that cannot be composed yet (no height chosen) has nothing to check.
    }
    // Labels are only touched when what they say changes: a keystroke that
    // changes nothing costs no new layout.
    for (Row& row : Rows(k)) {
        // perRow[&row] gives an empty list for a row with no problem, and so an empty text that
        // hides its label.
        const QString text = perRow[&row].join("\n");
        if (row.pieces->text() != text) row.pieces->setText(text);
        if (row.pieces->isHidden() != text.isEmpty()) row.pieces->setVisible(!text.isEmpty());
    }
    // The bottom panel has room for a few lines; the tip holds them all.
    constexpr int kShown = 4;
    // Example: 6 stock lines show the first 4 and an ellipsis, while the tooltip holds all 6.
    QStringList shown = stockLines.mid(0, kShown);
    if (stockLines.size() > kShown) shown << QString::fromUtf8("\u2026");
    const QString text = shown.join("\n");
    if (lbScorta_->text() != text) {
        lbScorta_->setText(text);
        lbScorta_->setToolTip(stockLines.join("\n"));
    }
    // Red for a stock that is short or unreadable, green otherwise. The style sheet is set only
    // when it changes.
    const char* colour = shortOrMissing ? "color: #b00000;" : "color: #006000;";
    if (lbScorta_->styleSheet() != colour) lbScorta_->setStyleSheet(colour);
}

void TfrVorna::SaveProject() {
    // Dates are checked before the file dialog opens.
    if (!DatesAccepted()) return;
    const QString name = Prompter::Current().SaveFileName(this, FromPath(dm_.ProgramDirectory()), kLayoutFilter, "LAP");
    // An empty name means the dialog was cancelled.
    if (!name.isEmpty()) SaveProjectTo(name);
}

void TfrVorna::OpenProject() {
    // Opening replaces the layout, so unsaved work is asked about first.
    if (!WorkMayBeLeft()) return;
    const QString name = Prompter::Current().OpenFileName(this, FromPath(dm_.ProgramDirectory()), kLayoutFilter);
    if (!name.isEmpty()) OpenProjectFrom(name);
}

// ---------------------------------------------------------------------------
// Preview and print

void TfrVorna::AnteprimaExecute() {
    // The order is needed: dimensions and dates are checked on the fields, then the print lists
    // are built, then the pieces and the fit are checked on those lists.
    if (!DimensionsAccepted() || !DatesAccepted()) return;
    // bStampa is false for the preview and true in StampaExecute.
    dm_.bStampa = false;
    BuildPrintLists();
    if (!PiecesAccepted()) return;
    QStringList fit;
    if (!FitAccepted(fit)) return;
    TfrAnteprima preview(dm_, this);
    // The fit problems the operator already accepted go with the preview.
    preview.SetAcceptedFit(fit);
    preview.exec();
    // Changes made in the preview come back into the editor even when it was only closed.
    TakeBackPreview(preview);
}

void TfrVorna::TakeBackPreview(TfrAnteprima& preview) {
    // What was changed in the preview is what was shown, printed and
    // proofed: the editor takes it, so that saving keeps that slab.
    preview.TakeMargins();
    Layout layout = CurrentLayout();
    // layout takes the module's margins after TakeMargins and the spacing values of the preview.
    TakeSpacingRows(layout, preview.SpacingValues());
    // What the editor shows: its margins as its own fields hold them.
    Layout shown = CurrentLayout();
    shown.iBSup = edBSup_->value();
    shown.iBInf = edBInf_->value();
    shown.iBLat = edBLat_->value();
    // A difference in margins or spacings is the only way layout and shown differ here.
    if (layout == shown) return;  // nothing was changed there
    const QString title = gbLayout_->title();  // the same layout file
    // Applying with no file name refills the fields from the taken slab. The title is then put
    // back, since the layout still belongs to the same file.
    ApplyLayout(layout, QString());
    gbLayout_->setTitle(title);
}

bool TfrVorna::FitAccepted(QStringList& problems) {
    problems.clear();
    try {
        const ComposedSlab slab = vorna::ComposeSlab(dm_.Composition());
        for (const FitProblem& p : CheckFit(dm_.Print(), slab))
            problems << FromCp1252(FitProblemText(dm_.Messaggi, dm_.Slab().iTipoLastra, p));
    } catch (const std::exception&) {
        return true;  // the preview tells why the slab cannot be composed
    }
    // No fit problem: nothing to ask.
    if (problems.isEmpty()) return true;
    return Prompter::Current().Question(
        this, Text(dm_.Messaggi, "NonCiSta") + "\n" + problems.join("\n") + "\n\n" + Text(dm_.Messaggi, "Continuare"));
}

void TfrVorna::StampaExecute() {
    if (!DimensionsAccepted() || !DatesAccepted()) return;
    dm_.bStampa = true;
    // bNonStampare is cleared before each print run, so only this run's preview can set it.
    dm_.bNonStampare = false;
    BuildPrintLists();
    if (!PiecesAccepted()) return;
    QStringList fit;
    if (!FitAccepted(fit)) return;
    int result;
    ComposedSlab slab;
    {
        TfrAnteprima preview(dm_, this);
        preview.SetAcceptedFit(fit);
        result = preview.exec();
        slab = preview.Slab();
        TakeBackPreview(preview);
    }
    // Only an accepted preview goes on to print.
    if (result != QDialog::Accepted) return;

    // The printer chosen in a print dialog stays the current one for the run.
    QPrinter& printer = CurrentPrinter();
    // 600 dpi, with the page's origin at its corner and no printer margins.
    printer.setResolution(600);
    printer.setFullPage(true);
    // The dialog's own tab: the assembly map, the overlap and the sheets to print.
    TsFogli sheets(dm_);
    ProposePrintFile(printer);
    // After a DXF export nothing is printed: no print dialog, the stock question all the same.
    if (!dm_.bNonStampare && !Prompter::Current().ChoosePrinter(this, printer, {&sheets})) return;
    bool sheetMap = false;
    SheetChoice choice;
    if (!dm_.bNonStampare && !sheets.Accept(this, sheetMap, choice)) return;
    // The chosen printer's own calibration, or the general one.
    dm_.ReadScaleFactors(printer.outputFileName().isEmpty() ? ToCp1252(printer.printerName()) : std::string());
    if (!dm_.bNonStampare) {
        // A piece without an outline is left out: the template is whole without it.
        ComposedSlab printed = slab;
        PieceFiles files(dm_.ProgramDirectory());
        LeaveOutMissingOutlines(printed, files);
        // The print job draws on the current printer.
        QtPrintJob job(printer);
        const auto warn = [this](const Utf8Text& text) { Prompter::Current().Warning(this, FromUtf8(text)); };
        // The sheets carry the code of the slab as composed, the one approved.
        PrintSlabTemplate(dm_.Messaggi, printed, dm_.Scale(), dm_.ProgramDirectory(), job, warn, choice, sheetMap,
                          SlabCode(slab));
    }
    // Sheets printed again take no pieces: the slab's were taken already.
    if (!choice.only.empty()) return;
    QString question = Text(dm_.Messaggi, "ScalaLett");
    // The needs come from the composed slab, the one printed.
    const StockCheck stock = CheckStock(dm_.Stock(), ComputeStockNeeds(dm_.Catalogue(), dm_.Stock(), slab));
    if (!stock.AllThere()) {
        question += "\n\n" + Text(dm_.Messaggi, "ScortaManca");
        for (const std::string& line :
             StockCheckLines(dm_.Messaggi, dm_.Slab().iTipoLastra, dm_.Stock().Table(), stock))
            question += "\n" + FromCp1252(line);
    }
    // Declining takes nothing from the stock.
    if (!Prompter::Current().InformationQuestion(this, question)) return;
    try {
        // Errors met while taking are shown through this callback as they come.
        dm_.ConsumeStock(slab, [this](const std::string& text) { Prompter::Current().Error(this, FromCp1252(text)); });
        RefreshChecks();  // the stock line tells what the stock holds now
    } catch (const IoError& e) {
        // A count that would leave its bounds: nothing was taken.
        Prompter::Current().Error(this, FromUtf8(ErrorText(e)));
    }
}

void TfrVorna::closeEvent(QCloseEvent* event) {
    if (!WorkMayBeLeft()) {
        event->ignore();
        return;
    }
    // The window's place is kept even when the stock question below stops the close.
    KeepWindowPlace();
    // The stock is saved only when it changed and the operator agrees. Declining still closes,
    // leaving the changes unsaved.
    if (dm_.Stock().Changed() && Prompter::Current().Question(this, Text(dm_.Messaggi, "ScortaNonSalvata"))) {
        try {
            if (!SaveStockAsked(dm_, this)) {
                // The other copy's file stays; this copy stays open with its stock.
                event->ignore();
                return;
            }
        } catch (const std::exception& e) {
            // The stock stays in memory and the window open: nothing is lost.
            Prompter::Current().Error(this, FromUtf8(ErrorText(e)));
            event->ignore();
            return;
        }
    }
    // Accepted only when there is no unsaved work left or the operator let it go, and the stock
    // was saved, not changed, or declined.
    event->accept();
}

// ---------------------------------------------------------------------------
// The settings window

void TfrVorna::ImpostaExecute() {
    // The type is remembered so that a type changed in the settings selects its layout anew.
    const int32_t tipoLastraBefore = dm_.Slab().iTipoLastra;
    {
        TfrImposta settings(dm_, this);
        // A language saved there is spoken here at once, under the settings window.
        connect(&settings, &TfrImposta::languageChanged, this, [this] { ApplyLanguage(); });
        settings.exec();
    }
    // Runs once the settings window has been destroyed.
    SettingsClosed(tipoLastraBefore);
}

void TfrVorna::SettingsClosed(int32_t tipoLastraBefore) {
    EditBatch batch(*this);
    // The line-spacing edits are enabled only when iInterlinea is 1.
    EnableLineSpacing(dm_.Slab().iInterlinea == 1);
    // A changed type clears the layouts through SelectLayout, as its button would, but without
    // asking about unsaved work.
    if (dm_.Slab().iTipoLastra != tipoLastraBefore && FindLayoutType(dm_.Slab().iTipoLastra))
        SelectLayout(dm_.Slab().iTipoLastra + 1);
    ApplyLanguage();
    // The gauge of every built row is measured again after the settings.
    MeasureRows();
}

void TfrVorna::MeasureRows() {
    for (int k = 1; k <= LayoutCount(); ++k)
        for (Row& row : Rows(k)) Measure(row);
}

// ---------------------------------------------------------------------------
// The stock window

void TfrVorna::MagazzinoExecute() {
    // The stock line under the rows follows every change made in the stock window.
    ShowStockWindow(dm_, this, [this] { RefreshChecks(); });
    // The checks run once more after the stock window closes.
    RefreshChecks();
}

void TfrVorna::AboutExecute() {
    TfrSplash about(dm_.ProgramDirectory(), this);
    bool help = false;
    // Choosing help only sets the flag; the about box closes first.
    about.OfferHelp(Text(dm_.Messaggi, "Aiuto"), [&help] { help = true; });
    about.exec();
    // The help page comes once the about box is gone.
    if (help) ShowHelp(dm_, this);
}

}  // namespace vorna
