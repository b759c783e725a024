/*
 * Builds and runs the settings dialog, which has four tabs: the program's language, the kerning
 * approach of letter pairs, the current slab's choices and the saved defaults. A toolbar carries a
 * save action for each tab and shows only the one for the visible tab. Each page is saved on its
 * own, into the data module, its configuration, the kerning catalogue or the defaults file. The
 * choices shown at creation or at the last save are kept in attualeShown_ and defaultShown_.
 * UnsavedPages compares each page with those and with the stored data, and reject asks whether to
 * save, discard or stay before the window closes.
 */
#include "settingswindow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "calibrationwindow.h"
#include "catalogue.h"
#include "commandbar.h"
#include "compose.h"
#include "datamodule.h"
#include "decimalupdown.h"
#include "icons.h"
#include "kerningedit.h"
#include "languages.h"
#include "messages.h"
#include "numbers.h"
#include "prompter.h"
#include "qtcanvas.h"
#include "qttext.h"
#include "render.h"
#include "text.h"
#include "widgets.h"
#include "wheelguard.h"

namespace vorna {

namespace {

// The window's fixed client size in pixels, applied once the pages are built.
constexpr int kClientWidth = 462;
constexpr int kClientHeight = 524;
// The size of the panel that shows the drawn pair. The pair picture is laid over it.
constexpr int kPairPanelWidth = 426;
constexpr int kPairPanelHeight = 205;

// A label with only an object name. SetCaptions gives it its text, so a change of language reaches
// it too.
QLabel* Caption(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// A locale's name as its speakers write it: "Deutsch (Deutschland)".
QString LocaleDisplayName(const QLocale& locale) {
    QString language = locale.nativeLanguageName();
    // Only the first character is raised, so "français" becomes "Français" and the rest keeps the
    // locale's own spelling.
    if (!language.isEmpty()) language[0] = language[0].toUpper();
    const QString territory = locale.nativeTerritoryName();
    // Without a territory, only the language shows, with no parentheses.
    return territory.isEmpty() ? language : language + " (" + territory + ")";
}

}  // namespace

// ---------------------------------------------------------------------------
// Radio groups

int TfrImposta::RadioGroup::ItemIndex() const { return buttons->checkedId(); }

// A button is found by the id it was added with, and SetCaptions makes that id the button's
// position in its list.
void TfrImposta::RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item at that index: no item is chosen.
    buttons->setExclusive(false);
    for (QAbstractButton* b : buttons->buttons()) b->setChecked(false);
    buttons->setExclusive(true);
}

// ---------------------------------------------------------------------------
// Building the window

TfrImposta::TfrImposta(TdmVorna& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    GuardWheel();
    setObjectName("frImposta");
    // A fixed-size dialog with a title and a close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildWindow();
    setFixedSize(kClientWidth, kClientHeight);
    // Centred on the primary screen's available area. With no screen, the window stays where Qt
    // puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    // Runs last because FormCreate sets captions and fills lists, so it needs every widget and
    // action already built.
    FormCreate();
}

void TfrImposta::BuildWindow() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    pcImposta_ = new QTabWidget(this);
    pcImposta_->setObjectName("pcImposta");
    // Tabs are added with empty titles, which SetCaptions writes later. Their order, 0 to 3, is
    // the page number that pcImpostaChange, UnsavedPages and reject rely on.
    pcImposta_->addTab(BuildGenerali(), QString());
    pcImposta_->addTab(BuildStrette(), QString());
    // The same builder serves both choice pages, and the ending keeps their object names apart.
    pcImposta_->addTab(BuildChoices(attuale_, "Attuale"), QString());
    pcImposta_->addTab(BuildChoices(default_, "Default"), QString());
    column->addWidget(pcImposta_, 1);

    tbNavigator_ = CommandToolBar(this, 32);
    // Each command calls its handler through a member pointer. The action is returned and kept so
    // that SetCaptions and pcImpostaChange can reach it.
    auto add = [this](const char* name, const char* icon, void (TfrImposta::*handler)()) {
        return AddCommand(tbNavigator_, this, name, icon, QString(), [this, handler] { (this->*handler)(); });
    };
    acTest_ = add("acTest", "taratura", &TfrImposta::acTestExecute);
    acSalvaGenerali_ = add("acSalvaGenerali", "salva", &TfrImposta::acSalvaGeneraliExecute);
    acSalvaStrette_ = add("acSalvaStrette", "salva", &TfrImposta::acSalvaStretteExecute);
    acSalvaAttuale_ = add("acSalvaAttuale", "salva", &TfrImposta::acSalvaAttualeExecute);
    acSalvaDefault_ = add("acSalvaDefault", "salva", &TfrImposta::acSalvaDefaultExecute);
    acEsci_ = add("acEsci", "esci", &TfrImposta::acEsciExecute);
    column->addWidget(tbNavigator_);

    connect(pcImposta_, &QTabWidget::currentChanged, this, [this](int page) { pcImpostaChange(page); });
}

QWidget* TfrImposta::BuildGenerali() {
    auto* page = new QWidget(this);
    page->setObjectName("tsGenerali");
    auto* box = new QVBoxLayout(page);
    lbLingue_ = Caption("lbLingue", page);
    cbLingue_ = new QComboBox(page);
    cbLingue_->setObjectName("cbLingue");
    // Editable so that FillLanguages can show the language in use as edit text while no item is
    // selected. NoInsert keeps typed text out of the list.
    cbLingue_->setEditable(true);
    cbLingue_->setInsertPolicy(QComboBox::NoInsert);
    box->addWidget(lbLingue_);
    box->addWidget(cbLingue_);
    box->addStretch(1);
    // A choice from the list only records the language. Nothing is written until the Generali save
    // action runs.
    connect(cbLingue_, &QComboBox::activated, this, [this](int index) { cbLingueCloseUp(index); });
    return page;
}

QWidget* TfrImposta::BuildStrette() {
    auto* page = new QWidget(this);
    page->setObjectName("tsStrette");
    auto* column = new QVBoxLayout(page);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);

    lbFont1_ = Caption("lbFont1", page);
    cbFont_ = new QComboBox(page);
    cbFont_->setObjectName("cbFont");
    lbStile1_ = Caption("lbStile1", page);
    cbStile_ = new QComboBox(page);
    cbStile_->setObjectName("cbStile");
    grid->addWidget(lbFont1_, 0, 0);
    grid->addWidget(cbFont_, 0, 1, 1, 2);
    grid->addWidget(lbStile1_, 1, 0);
    grid->addWidget(cbStile_, 1, 1, 1, 2);

    lbAvvicinamento_ = Caption("lbAvvicinamento", page);
    edAvvicinamento_ = new QLineEdit("0", page);
    edAvvicinamento_->setObjectName("edAvvicinamento");
    edAvvicinamento_->setMaximumWidth(90);
    UpDownAvv_ = new DecimalUpDown(edAvvicinamento_, -10, 100, page);
    UpDownAvv_->setObjectName("UpDownAvv");
    auto* approach = new QHBoxLayout();
    approach->setSpacing(0);
    approach->addWidget(edAvvicinamento_);
    approach->addWidget(UpDownAvv_);
    approach->addStretch(1);
    grid->addWidget(lbAvvicinamento_, 2, 0);
    grid->addLayout(approach, 2, 1, 1, 2);

    lbCoppia_ = Caption("lbCoppia", page);
    edCoppia_ = new UpperLineEdit(page);
    edCoppia_->setObjectName("edCoppia");
    // A kerning pair is two characters. The save action checks the length again after trimming.
    edCoppia_->setMaxLength(2);
    edCoppia_->setMaximumWidth(140);
    btDisegna_ = new QToolButton(page);
    btDisegna_->setObjectName("btDisegna");
    btDisegna_->setIcon(Icon("disegna"));
    btDisegna_->setIconSize(QSize(36, 36));
    btDisegna_->setAutoRaise(true);
    grid->addWidget(lbCoppia_, 3, 0);
    grid->addWidget(edCoppia_, 3, 1);
    grid->addWidget(btDisegna_, 3, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    pnCoppia_ = new QFrame(page);
    pnCoppia_->setObjectName("pnCoppia");
    pnCoppia_->setFrameShape(QFrame::NoFrame);
    pnCoppia_->setFixedSize(kPairPanelWidth, kPairPanelHeight);
    column->addWidget(pnCoppia_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // An error thrown by the configuration or the catalogue while the lists or the pair are filled
    // is shown by Guarded, and the window stays open.
    connect(cbFont_, &QComboBox::activated, this, [this] { Guarded(this, [&] { cbFontCloseUp(); }); });
    connect(cbStile_, &QComboBox::activated, this, [this] { Guarded(this, [&] { cbStileCloseUp(); }); });
    connect(btDisegna_, &QToolButton::clicked, this, [this] { Guarded(this, [&] { btDisegnaClick(); }); });
    return page;
}

TfrImposta::RadioGroup TfrImposta::BuildRadioGroup(const QString& name, QWidget* parent) {
    RadioGroup group;
    group.box = new QGroupBox(parent);
    group.box->setObjectName(name);
    // The box owns this layout. SetCaptions later adds the radio buttons to it through
    // box->layout().
    new QVBoxLayout(group.box);
    group.buttons = new QButtonGroup(group.box);
    // One choice per group, which ItemIndex reads back as the checked button's id.
    group.buttons->setExclusive(true);
    return group;
}

QWidget* TfrImposta::BuildChoices(ChoicesPage& page, const QString& ending) {
    auto* widget = new QWidget(this);
    widget->setObjectName("ts" + ending);
    auto* grid = new QGridLayout(widget);
    page.interlinea = BuildRadioGroup("rgInterlinea" + ending, widget);
    page.carattere = BuildRadioGroup("rgCarattere" + ending, widget);
    page.tipoLastra = BuildRadioGroup("rgTipoLastra" + ending, widget);
    page.dimensioniLastra = BuildRadioGroup("rgDimensioniLastra" + ending, widget);
    // The slab-dimensions group is built, shown and read like the others, but it is kept hidden.
    page.dimensioniLastra.box->hide();
    page.gbLarghezzaDate = new QGroupBox(widget);
    page.gbLarghezzaDate->setObjectName("gbLarghezzaDate" + ending);
    auto* dateBox = new QHBoxLayout(page.gbLarghezzaDate);
    page.edLargDate = new QSpinBox(page.gbLarghezzaDate);
    page.edLargDate->setObjectName("edLargDate" + ending);
    // Whole millimetres from 0 to 9999.
    page.edLargDate->setRange(0, 9999);
    page.edLargDate->setSuffix(" mm");
    dateBox->addWidget(page.edLargDate);
    dateBox->addStretch(1);

    grid->addWidget(page.interlinea.box, 0, 0);
    grid->addWidget(page.carattere.box, 0, 1);
    grid->addWidget(page.tipoLastra.box, 1, 0);
    grid->addWidget(page.dimensioniLastra.box, 1, 1);
    grid->addWidget(page.gbLarghezzaDate, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return widget;
}

// ---------------------------------------------------------------------------
// Creation

void TfrImposta::FormCreate() {
    // No language has been chosen yet, so the Generali page starts with nothing unsaved.
    chosen_.clear();
    pcImposta_->setCurrentIndex(0);
    // Called directly because the tab widget is already at page 0, so setCurrentIndex(0) emits no
    // currentChanged, yet the toolbar must still match the page.
    pcImpostaChange(0);
    // Comes before the choices are shown, because SetCaptions also creates the radio buttons that
    // ShowChoices checks.
    SetCaptions();

    Guarded(this, [&] {
        for (const std::string& name : dm_.Config().TypefaceNames()) cbFont_->addItem(FromCp1252(name));
        if (cbFont_->count() > 0) cbFont_->setCurrentIndex(0);
        // Called even when no typeface was listed, so the style list is cleared and the pair
        // editor is reset either way.
        cbFontCloseUp();
        if (cbStile_->count() > 0) {
            cbStile_->setCurrentIndex(0);
            cbStileCloseUp();
        }
    });

    // The current page shows the slab settings held by the data module.
    ShowChoices(attuale_, dm_.Slab());

    // Each step is guarded on its own, so an error while reading the defaults does not keep the
    // languages from being listed.
    Guarded(this, [&] { ReadDefaultsPage(); });
    Guarded(this, [&] { FillLanguages(); });
    // Taken last, once both pages show their values, so the window opens with no page counted as
    // changed.
    KeepShownChoices();
}

void TfrImposta::SetCaptions() {
    setWindowTitle(Text(dm_.Messaggi, "Imposta"));
    pcImposta_->setTabText(0, Text(dm_.Messaggi, "Generali"));
    pcImposta_->setTabText(1, Text(dm_.Messaggi, "LettStrette"));
    pcImposta_->setTabText(2, Text(dm_.Messaggi, "Attuale"));
    pcImposta_->setTabText(3, Text(dm_.Messaggi, "Default"));
    lbLingue_->setText(Text(dm_.Messaggi, "Lingua"));
    lbFont1_->setText(Text(dm_.Messaggi, "Font"));
    lbStile1_->setText(Text(dm_.Messaggi, "Stile"));
    lbAvvicinamento_->setText(Text(dm_.Messaggi, "Avvicinamento"));
    lbCoppia_->setText(Text(dm_.Messaggi, "Coppia"));
    // The names assistive tools read.
    cbLingue_->setAccessibleName(Text(dm_.Messaggi, "Lingua"));
    cbFont_->setAccessibleName(Text(dm_.Messaggi, "Font"));
    cbStile_->setAccessibleName(Text(dm_.Messaggi, "Stile"));
    edAvvicinamento_->setAccessibleName(Text(dm_.Messaggi, "Avvicinamento"));
    UpDownAvv_->Up()->setAccessibleName(Text(dm_.Messaggi, "Aumenta") + ": " + Text(dm_.Messaggi, "Avvicinamento"));
    UpDownAvv_->Down()->setAccessibleName(Text(dm_.Messaggi, "Diminuisci") + ": " +
                                          Text(dm_.Messaggi, "Avvicinamento"));
    edCoppia_->setAccessibleName(Text(dm_.Messaggi, "Coppia"));
    btDisegna_->setToolTip(Text(dm_.Messaggi, "Disegna"));
    btDisegna_->setAccessibleName(Text(dm_.Messaggi, "Disegna"));

    acTest_->setText(Text(dm_.Messaggi, "Test"));
    for (QAction* a : {acSalvaGenerali_, acSalvaStrette_, acSalvaAttuale_, acSalvaDefault_})
        a->setText(Text(dm_.Messaggi, "Salva"));
    acEsci_->setText(Text(dm_.Messaggi, "Esci"));

    for (ChoicesPage* page : {&attuale_, &default_}) {
        // Builds a group's buttons on the first call and only renames them afterwards. A button's
        // id is its index in `items`, the value SlabSettings stores.
        auto fill = [&](RadioGroup& group, const char* caption, std::vector<const char*> items, int initial) {
            group.box->setTitle(Text(dm_.Messaggi, caption));
            if (!group.buttons->buttons().isEmpty()) {  // a new language: the captions only
                for (size_t i = 0; i < items.size(); ++i)
                    if (auto* b = group.buttons->button(static_cast<int>(i))) b->setText(Text(dm_.Messaggi, items[i]));
                return;
            }
            for (size_t i = 0; i < items.size(); ++i) {
                auto* button = new QRadioButton(Text(dm_.Messaggi, items[i]), group.box);
                group.box->layout()->addWidget(button);
                group.buttons->addButton(button, static_cast<int>(i));
            }
            // Only a newly built group gets its initial choice, so on a change of language the
            // operator's choice stays.
            group.SetItemIndex(initial);
        };
        fill(page->interlinea, "Int", {"Automatico", "Manuale"}, 1);
        fill(page->carattere, "Car", {"Automatico", "Manuale"}, 1);
        std::vector<const char*> layouts;
        // One button per layout, with layout k at index k-1; the third layout, for example, gets
        // id 2.
        for (int k = 1; k <= LayoutCount(); ++k) layouts.push_back(DescribeLayout(k).caption);
        fill(page->tipoLastra, "TipoLastra", layouts, 0);
        fill(page->dimensioniLastra, "DimL", {"Automatico", "Manuale"}, 1);
        page->gbLarghezzaDate->setTitle(Text(dm_.Messaggi, "LArghDate"));
        page->edLargDate->setAccessibleName(Text(dm_.Messaggi, "LArghDate"));
    }
}

void TfrImposta::ReadDefaultsPage() {
    const auto defaults = LoadDefaults(dm_.DefaultsFile());
    // With no defaults to load, the page keeps the initial choices that SetCaptions gave it.
    if (!defaults) return;
    ShowChoices(default_, *defaults);
}

void TfrImposta::ShowChoices(ChoicesPage& page, const SlabSettings& slab) {
    page.interlinea.SetItemIndex(slab.iInterlinea);
    page.carattere.SetItemIndex(slab.iCarattere);
    page.tipoLastra.SetItemIndex(slab.iTipoLastra);
    page.dimensioniLastra.SetItemIndex(slab.iDimensioniLastra);
    // The spin box clamps the value to its range of 0 to 9999.
    page.edLargDate->setValue(slab.iLargDate);
}

void TfrImposta::TakeChoices(const ChoicesPage& page, SlabSettings& slab) const {
    // A group with no choice gives -1, because ItemIndex returns checkedId.
    slab.iInterlinea = page.interlinea.ItemIndex();
    slab.iCarattere = page.carattere.ItemIndex();
    slab.iTipoLastra = page.tipoLastra.ItemIndex();
    slab.iDimensioniLastra = page.dimensioniLastra.ItemIndex();
    slab.iLargDate = page.edLargDate->value();
}

// ---------------------------------------------------------------------------
// Language

void TfrImposta::FillLanguages() {
    // abbreviations_ stays parallel to the combo's items: entry i holds the abbreviation of item
    // i.
    cbLingue_->clear();
    abbreviations_.clear();

    // The locales the system knows, each once, with the abbreviation that
    // names its language files.
    std::vector<QString> names;
    std::vector<std::string> localeAbbreviations;
    QSet<QString> seen;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        const std::string abbreviation = LocaleAbbreviation(locale.name().toStdString());
        // Each locale name is kept once, and locales without an abbreviation are dropped, so names
        // and localeAbbreviations stay aligned index for index.
        if (abbreviation.empty() || seen.contains(locale.name())) continue;
        seen.insert(locale.name());
        names.push_back(LocaleDisplayName(locale));
        localeAbbreviations.push_back(abbreviation);
    }

    const std::string configured = dm_.Config().LanguageFile();
    QString current;
    for (const LanguageEntry& entry :
         MatchLanguageFiles(LanguageFiles(dm_.ProgramDirectory()), localeAbbreviations, configured)) {
        // The language in use is prefixed with an arrow and the others with two spaces, so the
        // texts line up.
        const QString text = (entry.current ? "->" : "  ") + names[entry.locale];
        cbLingue_->addItem(text);
        abbreviations_.push_back(localeAbbreviations[entry.locale]);
        if (entry.current) current = text;
    }
    // No item is selected, so any choice the operator makes, the current one included, comes
    // through activated. The edit text alone shows the language in use.
    cbLingue_->setCurrentIndex(-1);
    cbLingue_->setEditText(current);
}

void TfrImposta::cbLingueCloseUp(int index) {
    // An index out of range, such as -1, leaves the earlier choice in place.
    if (index >= 0 && static_cast<size_t>(index) < abbreviations_.size())
        chosen_ = abbreviations_[static_cast<size_t>(index)];
}

void TfrImposta::acSalvaGeneraliExecute() {
    // Nothing has been chosen since the last save, so there is nothing to write.
    if (chosen_.empty()) return;
    VornaConfig& config = dm_.Config();
    const std::string value = LanguageFileFor(config.LanguageFile(), chosen_);
    // A language whose file cannot be opened is not taken: the program
    // could not start with it.
    {
        // A separate messages object tries the file, so the messages in use are untouched if
        // opening it fails.
        TGestMessaggi probe;
        if (!probe.Open(dm_.Locate(value))) {
            Prompter::Current().Information(this, Text(dm_.Messaggi, "LINGUAKO"));
            return;
        }
    }
    config.SetLanguageFile(value);
    // The messages in use are closed and reopened on the new file, and the stock labels are then
    // taken from it.
    dm_.Messaggi.Close();
    dm_.Messaggi.Open(dm_.Locate(config.LanguageFile()));
    dm_.SetStockLabels();
    // Cleared so that UnsavedPages no longer counts page 0.
    chosen_.clear();
    // This window and the ones under it speak the new language at once.
    SetCaptions();
    FillLanguages();
    emit languageChanged();
}

// ---------------------------------------------------------------------------
// Kerning pairs

void TfrImposta::cbFontCloseUp() {
    cbStile_->clear();
    // The typeface is identified by its position in the list, which FormCreate filled in the
    // configuration's order.
    const int32_t typeface = cbFont_->currentIndex();
    const int32_t count = dm_.Config().StyleCount(typeface);
    for (int32_t m = 0; m < count; ++m) cbStile_->addItem(FromCp1252(dm_.Config().StyleName(typeface, m)));
    if (cbStile_->count() > 0) {
        cbStile_->setCurrentIndex(0);
        SetPairFace(0);
    }
    // Any choice of typeface or style discards the drawn pair and its approach, so an approach
    // shown for one style is not carried over to another.
    ResetPairEditor();
}

void TfrImposta::cbStileCloseUp() {
    SetPairFace(cbStile_->currentIndex());
    ResetPairEditor();
}

void TfrImposta::SetPairFace(int style) {
    edCoppia_->SetFace(FromCp1252(dm_.Config().StyleFace(cbFont_->currentIndex(), style)));
}

void TfrImposta::ResetPairEditor() {
    // Deleting the label also removes it from the panel. Deleting a null pointer does nothing.
    delete pairPicture_;
    pairPicture_ = nullptr;
    edAvvicinamento_->setText("0");
    // A disabled approach field marks a pair not yet drawn. btDisegnaClick then loads the stored
    // approach, acSalvaStretteExecute refuses to overwrite a stored pair, and UnsavedPages ignores
    // the page.
    edAvvicinamento_->setEnabled(false);
    UpDownAvv_->setEnabled(false);
    edCoppia_->clear();
}

void TfrImposta::btDisegnaClick() {
    if (edCoppia_->text().isEmpty()) return;
    dm_.bStampa = false;
    const int typeface = cbFont_->currentIndex();
    const int style = cbStile_->currentIndex();
    const std::string pair = ToCp1252(edCoppia_->text());
    // Only the first drawing of a pair loads its stored approach, and later drawings keep what the
    // operator typed. For example, a stored 1.5 fills the field at the first drawing, and a 2
    // typed afterwards is drawn as 2.
    if (!edAvvicinamento_->isEnabled()) {
        if (const auto stored = StoredApproach(dm_.Catalogue(), typeface, style, Trim(pair)))
            edAvvicinamento_->setText(FromCp1252(FormatLocaleReal(*stored)));
    }
    edAvvicinamento_->setEnabled(true);
    UpDownAvv_->setEnabled(true);

    double approach = 0;
    // A number that cannot be read is drawn as approach 0.
    if (!FieldNumber(edAvvicinamento_, approach)) approach = 0;
    FillPairPrintList(dm_.Print(), dm_.Config(), dm_.Catalogue(), typeface, style, pair, approach);

    delete pairPicture_;
    pairPicture_ = new QLabel(pnCoppia_);
    pairPicture_->setObjectName("imgCoppia");
    pairPicture_->setGeometry(5, 5, pnCoppia_->width(), pnCoppia_->height());
    pairPicture_->setScaledContents(true);
    pairPicture_->show();

    // Drawn at the screen's resolution, so that a millimetre on the slab is
    // a millimetre on the screen.
    QImage image(pairPicture_->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dpi = logicalDpiX();
    // Dots per metre from dots per inch, with one inch being 0.0254 m. For example, 96 dpi gives
    // 96 / 0.0254 = 3779.5, rounded to 3780.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(logicalDpiY() / 0.0254 + 0.5));
    QPainter painter(&image);
    QtCanvas canvas(painter);
    try {
        RenderPairView(dm_.Print(), dm_.ProgramDirectory(), canvas);
    } catch (...) {
        painter.end();
        pairPicture_->setPixmap(QPixmap::fromImage(image));
        throw;
    }
    painter.end();
    pairPicture_->setPixmap(QPixmap::fromImage(image));
}

void TfrImposta::acSalvaStretteExecute() {
    Prompter& prompter = Prompter::Current();
    // The checks run in order and stop at the first failure, with a message and the focus on the
    // field to mend.
    if (cbFont_->currentText().isEmpty()) {
        prompter.Information(this, Text(dm_.Messaggi, "FONTKO"));
        cbFont_->setFocus();
        return;
    }
    if (cbStile_->currentText().isEmpty()) {
        prompter.Information(this, Text(dm_.Messaggi, "STILEKO"));
        cbStile_->setFocus();
        return;
    }
    if (edAvvicinamento_->text().trimmed().isEmpty()) {
        prompter.Information(this, Text(dm_.Messaggi, "AVVKO"));
        edAvvicinamento_->setFocus();
        return;
    }
    const std::string pair = Trim(ToCp1252(edCoppia_->text()));
    // An empty pair saves nothing and shows no message.
    if (pair.empty()) return;

    const int typeface = cbFont_->currentIndex();
    const int style = cbStile_->currentIndex();
    if (typeface != 0 && typeface != 1) {
        // Only the first two typefaces keep kerning pairs: a save here would
        // only empty the style's kerning file.
        prompter.Information(this, Text(dm_.Messaggi, "STRETTEKO"));
        cbFont_->setFocus();
        return;
    }
    // Counted in CP1252 bytes after trimming, so " AV " passes as "AV" while "A" does not.
    if (pair.size() != 2) {
        prompter.Information(this, Text(dm_.Messaggi, "COPPIAKO"));
        edCoppia_->setFocus();
        return;
    }
    // Before the pair is drawn the approach field shows 0, not what is
    // stored: saving would remove the stored pair unseen.
    if (!edAvvicinamento_->isEnabled() && StoredApproach(dm_.Catalogue(), typeface, style, pair)) {
        prompter.Information(this, Text(dm_.Messaggi, "DISEGNAKO"));
        btDisegna_->setFocus();
        return;
    }
    double approach = 0;
    if (!FieldNumber(edAvvicinamento_, approach)) approach = 0;
    SavePair(dm_.Catalogue(), dm_.KerningFile(typeface, style), typeface, style, pair, approach);
}

// ---------------------------------------------------------------------------
// Current choices and defaults

void TfrImposta::acSalvaAttualeExecute() {
    // The settings are taken into a copy, so the fields this page does not show keep their values
    // in the module.
    SlabSettings slab = dm_.Slab();
    TakeChoices(attuale_, slab);
    dm_.Slab() = slab;
    // The saved choices become the reference that UnsavedPages compares against.
    TakeChoices(attuale_, attualeShown_);
}

void TfrImposta::acSalvaDefaultExecute() {
    // The dimensions of the slab on screen, the choices of the page.
    TRecDefault d;
    d.Slab() = dm_.Slab();
    TakeChoices(default_, d);
    SaveDefaults(dm_.DefaultsFile(), d);
    TakeChoices(default_, defaultShown_);
}

// ---------------------------------------------------------------------------
// Toolbar and pages

void TfrImposta::acTestExecute() {
    // Runs TfrTest modally, with this window as its parent.
    TfrTest test(dm_, this);
    test.exec();
}

// close() on a visible dialog goes through reject, so the question about unsaved changes is asked
// here too.
void TfrImposta::acEsciExecute() { close(); }

void TfrImposta::KeepShownChoices() {
    TakeChoices(attuale_, attualeShown_);
    TakeChoices(default_, defaultShown_);
}

// Page numbers are tab indexes 0 to 3, listed in ascending order; reject uses them to pick each
// page's save.
std::vector<int> TfrImposta::UnsavedPages() const {
    std::vector<int> pages;
    // A chosen language counts only when it would change the configured file, so choosing the
    // language already in use is no change.
    if (!chosen_.empty() && LanguageFileFor(dm_.Config().LanguageFile(), chosen_) != dm_.Config().LanguageFile())
        pages.push_back(0);
    // A pair drawn and given another approach than the one stored.
    if (edAvvicinamento_->isEnabled() && !edCoppia_->text().trimmed().isEmpty()) {
        double approach = 0;
        if (!FieldNumber(edAvvicinamento_, approach)) approach = 0;
        const auto stored = StoredApproach(dm_.Catalogue(), cbFont_->currentIndex(), cbStile_->currentIndex(),
                                           Trim(ToCp1252(edCoppia_->text())));
        // A pair with nothing stored is compared with 0, so drawing a new pair and leaving 0 is
        // not a change.
        if (approach != stored.value_or(0)) pages.push_back(1);
    }
    // Each choices page is read into a copy of its reference, so only the fields the page shows
    // can differ.
    SlabSettings shown = attualeShown_;
    TakeChoices(attuale_, shown);
    if (!(shown == attualeShown_)) pages.push_back(2);
    shown = defaultShown_;
    TakeChoices(default_, shown);
    if (!(shown == defaultShown_)) pages.push_back(3);
    return pages;
}

void TfrImposta::reject() {
    const std::vector<int> pages = UnsavedPages();
    if (!pages.empty()) {
        QStringList names;
        for (int page : pages) names << pcImposta_->tabText(page);
        const QString text = FromUtf8(OperatorText(
            "ImpostaNonSalvate", "These pages have changes that are not saved: %1. Save them?",
            {ToUtf8(names.join(", "))}));
        switch (Prompter::Current().SaveDiscardCancel(this, text)) {
        case Prompter::Keep::Cancel:
            return;
        case Prompter::Keep::Discard:
            break;
        case Prompter::Keep::Save: {
            using Save = void (TfrImposta::*)();
            // Indexed by page number, in tab order.
            const Save saves[4] = {&TfrImposta::acSalvaGeneraliExecute, &TfrImposta::acSalvaStretteExecute,
                                   &TfrImposta::acSalvaAttualeExecute, &TfrImposta::acSalvaDefaultExecute};
            // An error stops the loop at once and keeps the window open, after Guarded has shown
            // it.
            for (int page : pages)
                if (!Guarded(this, [this, save = saves[page]] { (this->*save)(); })) return;
            // A page that could not be saved (a language refused, a pair incomplete) keeps the window open.
            if (!UnsavedPages().empty()) return;
            break;
        }
        }
    }
    // Reached after Discard, after a complete save, or when nothing was unsaved.
    QDialog::reject();
}

void TfrImposta::pcImpostaChange(int page) {
    acTest_->setVisible(page == 0);
    acSalvaGenerali_->setVisible(page == 0);
    acSalvaStrette_->setVisible(page == 1);
    acSalvaAttuale_->setVisible(page == 2);
    acSalvaDefault_->setVisible(page == 3);
    acEsci_->setVisible(true);
}

}  // namespace vorna
