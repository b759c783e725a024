/*
 * Previews a slab's composition in a dialog. The constructor builds a top bar of margin edits and
 * zoom controls, a left stack with one page of spacing edits per layout, a scrolled dark
 * background holding the slab panel, and a bottom row of commands. On first show the edits are
 * filled from dm_.Slab() and the print lists. ComposeSlab then has composer_ place each picture as
 * a PlacedPicture in lstImmagini_, which PictureLayer paints at the scale dScala_ set by
 * PlaceSlab. Zooming and resizing only rescale, through PlaceSlab and PlacePictures, while
 * Recompose copies margins and spacings back and composes again. ownBox_ marks message boxes
 * raised by the dialog itself, so the activation handler does not recompose when they close.
 */
#include "previewwindow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "approval.h"
#include "commandbar.h"
#include "journal.h"
#include "datamodule.h"
#include "rows.h"
#include "dxf.h"
#include "files.h"
#include "numbers.h"
#include "outline.h"
#include "proof.h"
#include "proofdialog.h"
#include "proofdrawing.h"
#include "messages.h"
#include "layoutfile.h"
#include "prompter.h"
#include "text.h"
#include "qtcanvas.h"
#include "qttext.h"
#include "render.h"
#include "slabcheck.h"
#include "widgets.h"
#include "wheelguard.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

// A null edit yields 0. Otherwise the text is converted with ToCp1252 and handed to IntOr with 0
// as its second argument.
int WholeNumber(const QLineEdit* edit) { return edit ? IntOr(ToCp1252(edit->text()), 0) : 0; }

// The spacing rows of a layout's page, one per entry of lstInterlinee: the
// numbers of the row's spacing edit and of the line-spacing edit under it
// (0: none).
struct SpacingRow {
    int spacing = 0;
    int gap = 0;
};
// Keeps only rows with previewSpacing, in the layout's own order. BuildLeft, ApplyLanguage,
// ShowSpacingPage and SpacingValues all call this with the same layout number, so the r-th entry
// matches the r-th widget group and lstInterlinee[r].
std::vector<SpacingRow> SpacingRows(int layout) {
    std::vector<SpacingRow> rows;
    for (const RowDescription& row : DescribeLayout(layout).rows)
        if (row.previewSpacing) rows.push_back({row.lists, row.previewGap});
    return rows;
}

// The dashed maroon rectangle of the margins.
class MarginShape : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Fills the margin area with the application's window colour, so the region inside the
        // margins stands apart from the stone colour of the SlabPanel beneath.
        p.fillRect(rect(), QGuiApplication::palette().color(QPalette::Window));
        QPen pen(QColor(128, 0, 0));
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        // The rectangle is shrunk by one pixel because the pen's right and bottom edges would
        // otherwise fall outside the widget and be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Draws every placed character's picture stretched into its box, or its
// outline when the picture cannot be read.
class PictureLayer : public QWidget {
public:
    // Holds references, not copies, of the list and the scale, so every repaint shows the dialog's
    // current lstImmagini_ and dScala_. Being transparent for mouse events, the layer never takes
    // clicks from the panels beneath it.
    PictureLayer(const TdmVorna& dm, const std::vector<PlacedPicture>& pictures, const double& scale, QWidget* parent)
        : QWidget(parent), dm_(dm), pictures_(pictures), scale_(scale) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        QtCanvas canvas(p);
        const DeviceTransform screen = DeviceTransform::Screen(scale_);
        for (const PlacedPicture& placed : pictures_) {
            // Skips pictures whose box lies outside the region being repainted.
            if (!event->rect().intersects(placed.box)) continue;
            if (placed.picture) {
                // QRect's right() and bottom() are inclusive, hence the +1. A box QRect(10, 20,
                // 30, 40) has right() 39 and bottom() 59, so the call gets 40 and 60.
                DrawPicture(*placed.picture, canvas, placed.box.left(), placed.box.top(), placed.box.right() + 1,
                            placed.box.bottom() + 1);
            } else {
                canvas.SetPen({40, 40, 40}, 0, true);
                canvas.SetBrush({255, 255, 255}, false);
                try {
                    // A null picture, which LoadPicture returns when a file could not be read,
                    // falls back to the outline file. The outline is drawn in millimetres through
                    // a screen transform at scale_, with its base at top + height.
                    DrawOutlineFile(dm_.Locate(placed.outline), canvas, screen, placed.x, placed.top + placed.height);
                } catch (const std::exception&) {
                    // Any std::exception from locating or drawing the outline leaves a plain
                    // rectangle of the box instead.
                    canvas.Rectangle(placed.box.left(), placed.box.top(), placed.box.right(), placed.box.bottom());
                }
            }
        }
    }

private:
    const TdmVorna& dm_;
    const std::vector<PlacedPicture>& pictures_;
    const double& scale_;
};

// The slab itself: a stone-coloured panel.
class SlabPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 233, 226));
        p.setPen(QColor(150, 145, 135));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

TfrAnteprima::TfrAnteprima(TdmVorna& dm, QWidget* parent) : QDialog(parent), dm_(dm), composer_(dm.Composition()) {
    GuardWheel();
    setObjectName("frAnteprima");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTop());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildLeft());
    // The slab lies on a dark background that scrolls when the slab is
    // zoomed past the view.
    sbAnteprima_ = new QScrollArea(this);
    sbAnteprima_->setObjectName("sbAnteprima");
    sbAnteprima_->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the size PlaceSlab gives pnSfondoAnteprima_ becomes the scrollable extent.
    // If the scroll area resized the background to fit the viewport, a zoomed slab could not be
    // scrolled.
    sbAnteprima_->setWidgetResizable(false);
    sbAnteprima_->setFocusPolicy(Qt::StrongFocus);
    QPalette bg = sbAnteprima_->palette();
    bg.setColor(QPalette::Window, QColor(96, 102, 108));
    sbAnteprima_->setPalette(bg);
    sbAnteprima_->viewport()->setAutoFillBackground(true);
    sbAnteprima_->viewport()->setPalette(bg);
    // Filters the scroll area for key presses, and the viewport for wheel turns and clicks; see
    // eventFilter.
    sbAnteprima_->installEventFilter(this);
    sbAnteprima_->viewport()->installEventFilter(this);
    pnSfondoAnteprima_ = new QWidget;
    pnSfondoAnteprima_->setObjectName("pnSfondoAnteprima");
    pnSfondoAnteprima_->setAutoFillBackground(true);
    pnSfondoAnteprima_->setPalette(bg);
    sbAnteprima_->setWidget(pnSfondoAnteprima_);
    // pnAnteprima_ and its children have no layout; PlaceSlab sets their geometry by hand.
    pnAnteprima_ = new SlabPanel(pnSfondoAnteprima_);
    pnAnteprima_->setObjectName("pnAnteprima");
    margineLapide_ = new MarginShape(pnAnteprima_);
    // The slab shows once a composition has placed it: a slab that cannot
    // be composed leaves no empty margin behind.
    pnAnteprima_->hide();
    margineLapide_->setObjectName("MargineLapide");
    // The layer keeps references to lstImmagini_ and dScala_, which the dialog owns and changes in
    // ComposeSlab, PlaceSlab and PlacePictures.
    pictureLayer_ = new PictureLayer(dm_, lstImmagini_, dScala_, pnAnteprima_);
    middle->addWidget(sbAnteprima_, 1);
    column->addLayout(middle, 1);
    column->addWidget(BuildBottom());
    // Opens at its design size; it can be made larger, or maximised, to look
    // at a large slab closely.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(900, 480);
    resize(1174, 638);

    // Creation: captions, and the print and DXF commands only for printing.
    ApplyLanguage();
    // Relies on BuildBottom having created buttons named btPrint and btDXF.
    findChild<QToolButton*>("btPrint")->setVisible(dm_.bStampa);
    findChild<QToolButton*>("btDXF")->setVisible(dm_.bStampa);
    // Centres the dialog over its parent, using the size set by resize above.
    if (parent) move(parent->geometry().center() - rect().center());
}

QWidget* TfrAnteprima::BuildTop() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(61);
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(12, 6, 12, 6);
    struct Margin {
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* unit;
    };
    // Each entry ties a member pointer to the object names that ApplyLanguage and showEvent later
    // look up. Renaming only one side would leave a caption or an edit unfound.
    const Margin margins[] = {{&edBSup_, "edBSup", "lbBSup", "lbMMBSup"},
                              {&edBInf_, "edBInf", "lbBInf", "lbMMBInf"},
                              {&edBLat_, "edBLat", "lbBLat", "lbMMBLat"}};
    for (const Margin& m : margins) {
        auto* label = new QLabel(bar);
        label->setObjectName(m.label);
        auto* edit = new QLineEdit(bar);
        edit->setObjectName(m.name);
        edit->setFixedWidth(64);
        edit->setAlignment(Qt::AlignRight);
        auto* unit = new QLabel(bar);
        unit->setObjectName(m.unit);
        *m.edit = edit;
        box->addWidget(label);
        box->addWidget(edit);
        box->addWidget(unit);
        box->addSpacing(18);
    }
    box->addWidget(BuildZoom(bar));
    box->addStretch(1);
    // The slab's code: the same on the proof, the template and the drawing.
    lbCodice_ = new QLabel(bar);
    lbCodice_->setObjectName("lbCodiceLastra");
    lbCodice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = lbCodice_->font();
    bold.setBold(true);
    lbCodice_->setFont(bold);
    box->addWidget(lbCodice_);
    return bar;
}

QWidget* TfrAnteprima::BuildZoom(QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* box = new QHBoxLayout(group);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    struct Command {
        const char* action;
        const char* caption;
        QKeySequence keys;
        std::function<void()> run;
    };
    // Zooming out divides and zooming in multiplies by kZoomStep; SetZoom then clamps and rounds
    // the result. acAdatta returns to 1, the fitted size, and its empty caption is filled in by
    // ApplyLanguage.
    const Command commands[] = {
        {"acRiduci", "\u2212", QKeySequence(QKeySequence::ZoomOut), [this] { SetZoom(zoom_ / kZoomStep); }},
        {"acIngrandisci", "+", QKeySequence(QKeySequence::ZoomIn), [this] { SetZoom(zoom_ * kZoomStep); }},
        {"acAdatta", "", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetZoom(1); }},
    };
    for (const Command& c : commands) {
        auto* action = new QAction(this);
        action->setObjectName(c.action);
        action->setShortcut(c.keys);
        // Window scope lets the shortcuts work wherever the focus is inside the dialog.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, c.run);
        addAction(action);
        action->setText(QString::fromUtf8(c.caption));
        auto* button = new QToolButton(group);
        // The button's name is the action's with its first two characters replaced: "acRiduci"
        // becomes "btRiduci". ApplyLanguage uses the same rule to find it.
        button->setObjectName(QString(c.action).replace(0, 2, "bt"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(28);
        box->addWidget(button);
    }
    // Ctrl+= is where Ctrl++ lies on many keyboards.
    auto* zoomIn = findChild<QAction*>("acIngrandisci");
    // Replaces the single shortcut set in the loop. shortcut() still returns ZoomIn first, which
    // is the one ApplyLanguage shows in the tooltip.
    zoomIn->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    lbZoom_ = new QLabel(group);
    lbZoom_->setObjectName("lbZoom");
    lbZoom_->setMinimumWidth(48);
    lbZoom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(lbZoom_);
    return group;
}

QWidget* TfrAnteprima::BuildLeft() {
    pcLeft_ = new QStackedWidget(this);
    pcLeft_->setObjectName("pcLeft");
    pcLeft_->setFixedWidth(261);
    // Page k-1 holds layout k. ShowSpacingPage selects index iTipoLastra, so layout numbers are
    // iTipoLastra + 1.
    for (int k = 1; k <= LayoutCount(); ++k) {
        auto* page = new QWidget(pcLeft_);
        page->setObjectName(QString("TabSheet%1").arg(k));
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(10, 10, 10, 10);
        grid->setVerticalSpacing(4);
        int line = 0;
        for (const SpacingRow& row : SpacingRows(k)) {
            // Each widget's name is made by Name from a prefix, the row's number and the layout.
            // ApplyLanguage, ShowSpacingPage and SpacingValues rebuild the same names to find
            // these widgets.
            auto add = [&](const char* label, const char* edit, const char* upDown, int number, const char* text) {
                auto* l = new QLabel(page);
                l->setObjectName(Name(label, number, k));
                l->setWordWrap(true);
                auto* e = new QLineEdit(text, page);
                e->setObjectName(Name(edit, number, k));
                e->setFixedWidth(56);
                e->setAlignment(Qt::AlignRight);
                auto* u = new UpDown(e, 0, 100, page);
                u->setObjectName(Name(upDown, number, k));
                grid->addWidget(l, line, 0);
                grid->addWidget(e, line, 1);
                grid->addWidget(u, line, 2);
                ++line;
            };
            // The texts 6 and 10 are placeholders until ShowSpacingPage writes the stored values.
            add("lbInterspazio", "edInterspazio", "UpDownInterspazio", row.spacing, "6");
            if (row.gap) add("lbIntLinea", "edIntLinea", "UpDownIntLinea", row.gap, "10");
            // An empty row ten pixels high separates one spacing group from the next.
            grid->setRowMinimumHeight(line++, 10);
        }
        // Stretching the row after the last group keeps the groups at the top of the page.
        grid->setRowStretch(line, 1);
        pcLeft_->addWidget(page);
    }
    return pcLeft_;
}

QWidget* TfrAnteprima::BuildBottom() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(113);
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(12, 6, 12, 6);
    struct Command {
        const char* action;
        const char* button;
        const char* icon;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"acAnteprima", "btAnteprima", "anteprima", [this] { Recompose(); }},
        {"acBozza", "btBozza", "disegna", [this] { SaveProof(); }},
        {"acApprova", "btApprova", "salva", [this] { Approve(); }},
        {"acDXTEXP", "btDXF", "salva", [this] { ExportDxf(); }},
        {"acPrint", "btPrint", "stampa", [this] { Print(); }},
        {"acEsci", "btEsci", "esci", [this] { reject(); }},
    };
    // The leading stretch pushes the buttons to the right.
    box->addStretch(1);
    for (const Command& c : commands) {
        // Each command runs through Reported, so an exception shows as an error box instead of
        // leaving the Qt slot. run is captured by value because commands is a local array
        // destroyed when this returns.
        box->addWidget(CommandButton(this, bar, c.action, c.button, c.icon, QString(), [this, run = c.run] { Reported(run); }));
    }
    return bar;
}

void TfrAnteprima::ApplyLanguage() {
    setWindowTitle(Text(dm_.Messaggi, "Anteprima"));
    findChild<QAction*>("acAnteprima")->setText(Text(dm_.Messaggi, "Anteprima"));
    findChild<QAction*>("acEsci")->setText(Text(dm_.Messaggi, "Esci"));
    findChild<QAction*>("acPrint")->setText(Text(dm_.Messaggi, "Stampa"));
    findChild<QAction*>("acDXTEXP")->setText(FromUtf8(OperatorText("DXFExport", "DXF Export")));
    findChild<QAction*>("acBozza")->setText(Text(dm_.Messaggi, "Bozza"));
    findChild<QToolButton*>("btBozza")->setAccessibleName(Text(dm_.Messaggi, "Bozza"));
    findChild<QAction*>("acApprova")->setText(Text(dm_.Messaggi, "Approva"));
    findChild<QToolButton*>("btApprova")->setAccessibleName(Text(dm_.Messaggi, "Approva"));
    // Only acAdatta gets its text from the messages; the other two keep the − and + from
    // BuildZoom. All three get a tooltip such as "Key (Ctrl++)".
    for (auto [action, key] : {std::pair{"acRiduci", "Riduci"}, std::pair{"acIngrandisci", "Ingrandisci"},
                               std::pair{"acAdatta", "Adatta"}}) {
        auto* a = findChild<QAction*>(action);
        if (std::string_view(key) == "Adatta") a->setText(Text(dm_.Messaggi, key));
        a->setToolTip(Text(dm_.Messaggi, key) + " (" + a->shortcut().toString(QKeySequence::NativeText) + ")");
        findChild<QToolButton*>(QString(action).replace(0, 2, "bt"))->setAccessibleName(Text(dm_.Messaggi, key));
    }
    lbZoom_->setAccessibleName(Text(dm_.Messaggi, "Ingrandimento"));
    sbAnteprima_->setAccessibleName(Text(dm_.Messaggi, "Anteprima"));
    // Refreshes the code label, which stays empty until a composition has pieces.
    ShowCode();
    const std::pair<const char*, const char*> labels[] = {
        {"lbBSup", "BSup"}, {"lbBInf", "BInf"}, {"lbBLat", "BLat"}, {"lbMMBSup", "MM"}, {"lbMMBInf", "MM"}, {"lbMMBLat", "MM"}};
    for (auto [name, key] : labels) findChild<QLabel*>(name)->setText(Text(dm_.Messaggi, key));
    // Each spacing names the row it belongs to, each gap the two rows it
    // keeps apart; the edits and their arrows are named alike for
    // assistive tools.
    const QString riga = Text(dm_.Messaggi, "Riga");
    for (int k = 1; k <= LayoutCount(); ++k) {
        const std::vector<SpacingRow> rows = SpacingRows(k);
        for (size_t r = 0; r < rows.size(); ++r) {
            auto caption = [&](const char* label, const char* edit, const char* upDown, int number, const QString& text) {
                findChild<QLabel*>(Name(label, number, k))->setText(text);
                Edit(Name(edit, number, k))->setAccessibleName(text);
                auto* arrows = findChild<UpDown*>(Name(upDown, number, k));
                arrows->Up()->setAccessibleName(Text(dm_.Messaggi, "Aumenta") + ": " + text);
                arrows->Down()->setAccessibleName(Text(dm_.Messaggi, "Diminuisci") + ": " + text);
            };
            caption("lbInterspazio", "edInterspazio", "UpDownInterspazio", rows[r].spacing,
                    Text(dm_.Messaggi, "Interspazio") + " " + riga + " " + QString::number(r + 1));
            if (rows[r].gap)
                caption("lbIntLinea", "edIntLinea", "UpDownIntLinea", rows[r].gap,
                        FromUtf8(OperatorText("IntTra", "Line spacing between lines %1 and %2",
                                              {Utf8Text::Number(r + 1), Utf8Text::Number(r + 2)})));
        }
    }
    for (auto [name, key] : {std::pair{"edBSup", "BSup"}, std::pair{"edBInf", "BInf"}, std::pair{"edBLat", "BLat"}})
        if (auto* edit = findChild<QLineEdit*>(name)) edit->setAccessibleName(Text(dm_.Messaggi, key));
}

QLineEdit* TfrAnteprima::Edit(const QString& name) const { return findChild<QLineEdit*>(name); }

void TfrAnteprima::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads the margins and spacings from the stored slab. Later shows keep
    // whatever the operator typed.
    if (shownOnce_) return;
    shownOnce_ = true;
    edBSup_->setText(QString::number(dm_.Slab().iBSup));
    edBInf_->setText(QString::number(dm_.Slab().iBInf));
    edBLat_->setText(QString::number(dm_.Slab().iBLat));
    ShowSpacingPage();
    // The first composition, with the window at its size.
    layout()->activate();
    Reported([this] { ComposeSlab(); });
}

// ownBox_ is used once: any activation that does not compose clears it. An Inform sets ownBox_ and
// its box takes the activation away. When the box closes, the reactivation sees ownBox_, skips
// composing and clears the flag. This covers boxes raised from within ComposeSlab too.
bool TfrAnteprima::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        deactivated_ = true;
    } else if (event->type() == QEvent::WindowActivate) {
        // Coming back from another window composes again; coming back from
        // one of this window's own message boxes does not, or the message
        // would come back without end.
        if (deactivated_ && !ownBox_ && shownOnce_) {
            Reported([this] { ComposeSlab(); });
        } else {
            ownBox_ = false;
        }
        deactivated_ = false;
    }
    return QDialog::event(event);
}

// Catches only std::exception. ownBox_ is set before the error box so its closing does not trigger
// a new composition.
void TfrAnteprima::Reported(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        ownBox_ = true;
        Prompter::Current().Error(this, FromUtf8(ErrorText(e)));
    }
}

void TfrAnteprima::Inform(const QString& text) {
    ownBox_ = true;
    Prompter::Current().Information(this, text);
}

int TfrAnteprima::ToPixels(double mm) const { return static_cast<int>(RoundHalfEven(mm * dScala_)); }

void TfrAnteprima::ShowSpacingPage() {
    // An unknown layout type leaves the page and its edits untouched.
    if (!FindLayoutType(dm_.Slab().iTipoLastra)) return;
    const int k = dm_.Slab().iTipoLastra + 1;
    pcLeft_->setCurrentIndex(k - 1);
    const std::vector<SpacingRow> rows = SpacingRows(k);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Rows past the end of lstInterlinee use a value-initialised entry instead of reading out
        // of range.
        const TRecInterlinea entry = r < dm_.Print().lstInterlinee.size() ? dm_.Print().lstInterlinee[r] : TRecInterlinea{};
        // An absent row hides its label, edit and arrows, but the edit still gets its value, which
        // SpacingValues reads all the same.
        const bool present = entry.bPresente;
        auto show = [&](const char* label, const char* edit, const char* upDown, int number, int value) {
            findChild<QLabel*>(Name(label, number, k))->setVisible(present);
            QLineEdit* e = Edit(Name(edit, number, k));
            e->setText(QString::number(value));
            e->setVisible(present);
            findChild<QWidget*>(Name(upDown, number, k))->setVisible(present);
        };
        show("lbInterspazio", "edInterspazio", "UpDownInterspazio", rows[r].spacing, entry.iInterspazio);
        if (rows[r].gap) {
            show("lbIntLinea", "edIntLinea", "UpDownIntLinea", rows[r].gap, entry.iIntLinea);
            // With automatic line spacing the gaps follow the slab: they are
            // shown, not typed.
            const bool automatic = dm_.Slab().iInterlinea == 0;
            Edit(Name("edIntLinea", rows[r].gap, k))->setReadOnly(automatic);
            findChild<QWidget*>(Name("UpDownIntLinea", rows[r].gap, k))->setEnabled(!automatic);
        }
    }
}

// Caches by path, failures included. A file that fails to read is stored as null, so later
// requests return null without reading again until ComposeSlab clears the cache. The Picture is
// shared only when ReadPicture succeeds.
std::shared_ptr<const Picture> TfrAnteprima::LoadPicture(const fs::path& file) {
    auto it = pictures_.find(file);
    if (it != pictures_.end()) return it->second;
    auto picture = std::make_shared<Picture>();
    Utf8Text error;
    std::shared_ptr<const Picture> result;
    if (ReadPicture(file, *picture, error)) result = picture;
    pictures_[file] = result;
    return result;
}

void TfrAnteprima::ComposeSlab() {
    // slab_ and the code label are cleared first, so an early return leaves no pieces, and the
    // output commands stop.
    slab_ = {};
    ShowCode();
    if (dm_.Slab().iLarghezza < 1 || dm_.Slab().iAltezza < 1) {
        Inform(Text(dm_.Messaggi, "DimGenKO"));
        return;
    }
    // -1 means no automatic spacing. Any other value is written into every edIntLinea edit on
    // every page, not only the current one.
    const int32_t gap = AutoLineSpacing(dm_.Print(), dm_.Slab(), dm_.Catalogue());
    if (gap != -1)
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e->objectName().startsWith("edIntLinea")) e->setText(QString::number(gap));
    lstImmagini_.clear();

    // PlaceSlab runs before composing, so dScala_ is current when the callback computes each box
    // through BoxOf.
    PlaceSlab();
    pnAnteprima_->show();
    // Cleared after the old boxes are gone and before composing, so each composition reads the
    // picture files afresh.
    pictures_.clear();  // pictures are read again at every composition

    composer_.ComposeLayout(
        [this](const fs::path& picture, const std::string& outline, double x, double top, double a, double height) {
            PlacedPicture placed;
            placed.picture = LoadPicture(picture);
            placed.outline = outline;
            placed.x = x, placed.top = top, placed.height = height;
            placed.advance = a;
            placed.pictureFile = picture;
            placed.box = BoxOf(placed);
            lstImmagini_.push_back(std::move(placed));
        },
        [this](const std::string& text) { Inform(FromCp1252(text)); });
    // The code label shows the code only when the taken slab has pieces.
    slab_ = composer_.Slab();
    ShowCode();
    pictureLayer_->update();
}

QRect TfrAnteprima::BoxOf(const PlacedPicture& placed) const {
    // At a scale of 2, x 20, top 10, advance 30 and height 40 give QRect(40, 20, 60, 80).
    return QRect(ToPixels(placed.x), ToPixels(placed.top), ToPixels(placed.advance), ToPixels(placed.height));
}

void TfrAnteprima::PlaceSlab() {
    // maximumViewportSize is the viewport without scroll bars, so at zoom 1 the whole slab fits
    // with no scrolling.
    const QSize view = sbAnteprima_->maximumViewportSize();
    if (dm_.Slab().iLarghezza < 1 || dm_.Slab().iAltezza < 1) {
        pnSfondoAnteprima_->resize(view);
        return;
    }
    const double w = view.width(), h = view.height();
    // For a view of 800 × 400 and a slab of 1000 × 500 mm, the scale is min(0.8, 0.8) = 0.8 pixels
    // per millimetre, and 1.6 at zoom 2.
    dScala_ = std::min(w / dm_.Slab().iLarghezza, h / dm_.Slab().iAltezza) * zoom_;
    const int panelW = ToPixels(dm_.Slab().iLarghezza), panelH = ToPixels(dm_.Slab().iAltezza);
    // Zoomed past the view, the slab keeps a border of background around it.
    const int border = zoom_ > 1 ? 12 : 0;
    // At zoom 1 the panel fits, so the background equals the view. Above 1 it grows to the panel
    // plus 24 pixels when that is larger.
    const int backgroundW = std::max(view.width(), panelW + 2 * border);
    const int backgroundH = std::max(view.height(), panelH + 2 * border);
    pnSfondoAnteprima_->resize(backgroundW, backgroundH);
    // Centres the panel on the background. When the background equals the panel plus its borders,
    // this leaves the 12-pixel border on each side.
    pnAnteprima_->setGeometry(static_cast<int>(RoundHalfEven((backgroundW - panelW) / 2.0)),
                              static_cast<int>(RoundHalfEven((backgroundH - panelH) / 2.0)), panelW, panelH);
    // The margin rectangle is inset by the top and lateral margins, with the lateral one taken off
    // both sides, and its height also loses the bottom margin.
    margineLapide_->setGeometry(ToPixels(dm_.Slab().iBLat), ToPixels(dm_.Slab().iBSup),
                                panelW - ToPixels(2.0 * dm_.Slab().iBLat),
                                panelH - ToPixels(dm_.Slab().iBSup) - ToPixels(dm_.Slab().iBInf));
    pictureLayer_->setGeometry(0, 0, panelW, panelH);
    // Shows the zoom in whole percents: 1.25 becomes "125 %".
    if (lbZoom_) lbZoom_->setText(QString::number(static_cast<int>(RoundHalfEven(zoom_ * 100))) + " %");
}

void TfrAnteprima::PlacePictures() {
    // Recomputes every box at the new scale without composing again.
    for (PlacedPicture& placed : lstImmagini_) placed.box = BoxOf(placed);
    pictureLayer_->update();
}

void TfrAnteprima::SetZoom(double zoom, std::optional<QPoint> anchor) {
    // Never below the fitted size 1 or above kMaxZoom.
    zoom = std::clamp(zoom, 1.0, kMaxZoom);
    // Snapped to whole percents, so that stepping in and out comes back to 100 %.
    zoom = RoundHalfEven(zoom * 100) / 100;
    // Zooming out at 1 clamps back to 1 and returns here without moving anything.
    if (zoom == zoom_) return;
    QWidget* view = sbAnteprima_->viewport();
    const QPoint at = anchor.value_or(view->rect().center());
    // Where the anchor lies on the slab, as fractions of its size.
    const QPoint onSlab = pnAnteprima_->mapFrom(view, at);
    const double fx = pnAnteprima_->width() > 0 ? double(onSlab.x()) / pnAnteprima_->width() : 0.5;
    const double fy = pnAnteprima_->height() > 0 ? double(onSlab.y()) / pnAnteprima_->height() : 0.5;
    zoom_ = zoom;
    PlaceSlab();
    PlacePictures();
    const QPoint slabAt = pnAnteprima_->geometry().topLeft() +
                          QPoint(static_cast<int>(fx * pnAnteprima_->width()), static_cast<int>(fy * pnAnteprima_->height()));
    // Scrolls so that the same point of the slab comes back under the anchor; the scroll bars
    // clamp values outside their range.
    sbAnteprima_->horizontalScrollBar()->setValue(slabAt.x() - at.x());
    sbAnteprima_->verticalScrollBar()->setValue(slabAt.y() - at.y());
}

void TfrAnteprima::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before the first show there is nothing placed yet; showEvent does the first placement.
    if (!shownOnce_) return;
    // The slab follows the window's size at once; its pieces are not composed again.
    layout()->activate();
    PlaceSlab();
    PlacePictures();
}

bool TfrAnteprima::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sbAnteprima_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A wheel notch is 120 units, so 240 gives two steps and zoom × kZoomStep². Smaller
            // deltas truncate to 0 and are swallowed without zooming.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0) SetZoom(zoom_ * std::pow(kZoomStep, steps), wheel->position().toPoint());
            // Any Ctrl+wheel is consumed, so the scroll area does not scroll as well.
            return true;
        }
    } else if (watched == sbAnteprima_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys act only while the scroll area has the focus. Key_Equal accepts + typed
        // without Shift.
        if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
            SetZoom(zoom_ * kZoomStep);
            return true;
        }
        if (key == Qt::Key_Minus) {
            SetZoom(zoom_ / kZoomStep);
            return true;
        }
    } else if (watched == sbAnteprima_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click on the slab gives it the focus, for + and -.
        sbAnteprima_->setFocus(Qt::MouseFocusReason);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrAnteprima::ShowCode() {
    if (!lbCodice_) return;
    // An empty text when there are no pieces. Otherwise the "CodiceLastra" message is filled in
    // with SlabCode.
    const QString text = slab_.pieces.empty() ? QString() : FromCp1252(FillIn(dm_.Lookup("CodiceLastra"), {SlabCode(slab_)}));
    lbCodice_->setText(text);
    lbCodice_->setAccessibleName(text);
}

std::vector<SpacingRowValues> TfrAnteprima::SpacingValues() const {
    std::vector<SpacingRowValues> values;
    const int k = dm_.Slab().iTipoLastra + 1;
    // Returns an empty vector for an unknown layout. Otherwise there is one entry per spacing row,
    // in order, with 0 for rows that have no gap edit.
    if (!FindLayoutType(dm_.Slab().iTipoLastra)) return values;
    for (const SpacingRow& row : SpacingRows(k))
        values.push_back({WholeNumber(Edit(Name("edInterspazio", row.spacing, k))),
                          row.gap ? WholeNumber(Edit(Name("edIntLinea", row.gap, k))) : 0});
    return values;
}

void TfrAnteprima::TakeMargins() {
    // Text that WholeNumber cannot read becomes a margin of 0.
    dm_.Slab().iBSup = WholeNumber(edBSup_);
    dm_.Slab().iBInf = WholeNumber(edBInf_);
    dm_.Slab().iBLat = WholeNumber(edBLat_);
}

bool TfrAnteprima::OutputAccepted() {
    // A slab that does not fit, or that is not the one the family approved,
    // reaches the template or the cutting machine only when the operator says so.
    QStringList fit;
    // Collects one text per fit problem of the current slab_.
    for (const FitProblem& p : CheckFit(dm_.Print(), slab_))
        fit << FromCp1252(FitProblemText(dm_.Messaggi, dm_.Slab().iTipoLastra, p));
    // The question is asked only when the list differs from the one last accepted. Once the
    // operator accepts a list, the same problems do not ask again, but a changed list does.
    if (!fit.isEmpty() && fit != acceptedFit_) {
        const QString text = Text(dm_.Messaggi, "NonCiSta") + "\n" + fit.join("\n");
        ownBox_ = true;
        if (!Prompter::Current().Question(this, text + "\n\n" + Text(dm_.Messaggi, "Continuare"))) return false;
        acceptedFit_ = fit;
    }
    ApprovalState approval;
    try {
        // Only IoError is caught here; any other exception reaches Reported.
        approval = dm_.CheckApproval(dm_.sFileLayout, SlabCode(slab_));
    } catch (const IoError& e) {
        // Approvals out of reach: the operator decides, knowing why.
        ownBox_ = true;
        const QString text = FromUtf8(ErrorText(e));
        // The answer is returned as it stands, so the check for a changed approved slab is skipped
        // in this case.
        return Prompter::Current().Question(this, text + "\n\n" + Text(dm_.Messaggi, "Continuare"));
    }
    // A slab never approved passes without a question. Only an approved code that differs from the
    // current one asks.
    if (approval.approved && !approval.matches) {
        ownBox_ = true;
        const QString text = FromCp1252(FillIn(dm_.Lookup("LastraCambiata"), {approval.last.code, SlabCode(slab_)}));
        if (!Prompter::Current().Question(this, text + "\n\n" + Text(dm_.Messaggi, "Continuare"))) return false;
    }
    return true;
}

void TfrAnteprima::Approve() {
    Recompose();
    // An empty slab has already been reported by the composition.
    if (slab_.pieces.empty()) return;
    // Approval needs the layout saved to a file, since the approval records dm_.sFileLayout.
    if (dm_.sFileLayout.empty()) {
        Inform(Text(dm_.Messaggi, "ApprovaSalvaPrima"));
        return;
    }
    const std::string code = SlabCode(slab_);
    ownBox_ = true;
    if (!Prompter::Current().Question(this, FromCp1252(FillIn(dm_.Lookup("ApprovaDomanda"), {code, dm_.sFileLayout}))))
        return;
    Approval approval;
    approval.time = JournalTime(std::time(nullptr));
    approval.layout = dm_.sFileLayout;
    approval.code = code;
    // The one who approves at this workstation: its user.
    approval.by = ToCp1252(qEnvironmentVariable("USER"));
    dm_.RecordApproval(approval);
    Inform(FromCp1252(FillIn(dm_.Lookup("Approvata"), {code})));
}

void TfrAnteprima::Recompose() {
    // Clearing and repainting first removes stale pictures even when ComposeSlab returns early.
    lstImmagini_.clear();
    pictureLayer_->update();
    dm_.Slab().iBSup = WholeNumber(edBSup_);
    dm_.Slab().iBInf = WholeNumber(edBInf_);
    dm_.Slab().iBLat = WholeNumber(edBLat_);
    if (FindLayoutType(dm_.Slab().iTipoLastra))
        RespacePrintLists(dm_.Print(), dm_.Slab().iTipoLastra, composer_, SpacingValues());
    ComposeSlab();
}

QString TfrAnteprima::ProposedName(const char* extension) const {
    // Named after the layout file, in the program's folder.
    return FromPath(dm_.ProgramDirectory() /
                    ToPath(FromCp1252(ProposedFileName(dm_.sFileLayout, extension, dm_.Lookup("NomeLastra")))));
}

void TfrAnteprima::ExportDxf() {
    Recompose();
    if (slab_.pieces.empty() || !OutputAccepted()) return;
    ownBox_ = true;
    const QString name = Prompter::Current().SaveFileName(this, ProposedName(".dxf"), "DXF (*DXF *dxf)", "DXF", false);
    // An empty name means the save dialog was cancelled. Either way the dialog closes below, with
    // bNonStampare set.
    if (!name.isEmpty()) {
        // A piece without an outline is left out: the drawing is whole without it.
        ComposedSlab drawing = slab_;
        PieceFiles files(dm_.ProgramDirectory());
        LeaveOutMissingOutlines(drawing, files);
        WriteDxfFile(drawing, ToPath(name), files.Outlines());
    }
    dm_.bNonStampare = true;
    accept();
}

void TfrAnteprima::SaveProof() {
    Recompose();
    // Only the size is checked, not the pieces, so a proof can be written for a slab without
    // pieces.
    if (dm_.Slab().iLarghezza < 1 || dm_.Slab().iAltezza < 1) return;  // told by the composition
    ownBox_ = true;
    ProofDetails details;
    if (!ProofDetailsDialog::Ask(dm_, this, details)) return;
    // Set again because the proof details dialog's activation has already used up the first one.
    ownBox_ = true;
    const QString name =
        Prompter::Current().SaveFileName(this, ProposedName(".pdf"), "PDF (*.pdf);;PNG (*.png)", "pdf");
    if (name.isEmpty()) return;
    const fs::path file = ToPath(name);
    // The proof's approval is worked out through a callback that checks approval for a given code
    // against dm_.sFileLayout.
    SetProofApproval(
        dm_.Messaggi, slab_, [this](const std::string& code) { return dm_.CheckApproval(dm_.sFileLayout, code); },
        details);
    WriteProof(dm_.ProgramDirectory(),
               LayoutProof(dm_.Messaggi, dm_.Config(), dm_.Slab(), ProofPieces(slab_), TodayForProof(dm_.Messaggi),
                           details),
               file);
    Inform(FromCp1252(FillIn(dm_.Lookup("BozzaScritta"), {Utf8ToCp1252(DisplayName(file))})));
}

void TfrAnteprima::Print() {
    Recompose();
    // Closes with accept() only for a slab with pieces that OutputAccepted lets through.
    if (slab_.pieces.empty() || !OutputAccepted()) return;
    accept();
}

}  // namespace vorna
