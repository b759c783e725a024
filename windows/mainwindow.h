// The main window: the inscription of a slab in one of the layouts (their
// pages and buttons built from the layouts' description), the slab's
// dimensions, and the actions of the button bar.
#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QHash>
#include <QMainWindow>
#include <QPrinter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <array>
#include <filesystem>
#include <map>
#include <functional>
#include <vector>

#include "edithistory.h"
#include "layout.h"
#include "rows.h"
#include "slabcheck.h"
#include "widgets.h"

namespace vorna {

class TfrAnteprima;

class TdmVorna;

class TfrVorna : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrVorna(TdmVorna& dm, QWidget* parent = nullptr);

    // Creation: typeface lists, style catalogue, defaults. An input/output
    // error (an unreadable kerning file) is shown and the window opens
    // with what was loaded so far.
    void FormCreate();
    // Captions from the language file, then the title by edition.
    void FormShow();
    void ApplyLanguage();
    // The names assistive tools read, in the operator's language.
    void NameControls();
    // The captions, hints and names of one layout's page.
    void ApplyPageLanguage(int layout, const QHash<QString, QLabel*>& labels);
    void NamePageControls(int layout);
    // Opens the settings window modally, then takes up what changed there.
    void ImpostaExecute();
    // After the settings window: the line-spacing mode, the layout type
    // when it changed (given the one before), the captions in the
    // language now chosen, and every gauge measured with the pairs now
    // stored.
    void SettingsClosed(int32_t tipoLastraBefore);
    void MeasureRows();

    void ClearLayouts();
    // The rows of one layout to their first choices and empty texts.
    void ClearRows(int layout);
    void EnableLineSpacing(bool enabled);
    void EnableLineSpacing(int layout, bool enabled);
    void ApplyDefaults();
    // After new slab settings in the data module: the page of their layout
    // type (an unknown type leaves the page as it is), the dimension edits
    // and the line-spacing mode.
    void ShowSlabSettings(bool lineSpacingEnabled);
    void SelectLayout(int layout);  // 1..LayoutCount(), as its button does

    // The active layout as its controls hold it, and back (a layout file
    // opened), running the handlers each value calls for.
    Layout CurrentLayout() const;
    void ApplyLayout(const Layout& layout, const QString& fileName);
    // Fills the print records of the active layout.
    void BuildPrintLists();

    void SaveProject();
    void OpenProject();
    // Write and read a layout file; throw IoError.
    void SaveProjectTo(const QString& fileName);
    void OpenProjectFrom(const QString& fileName);

    // The preview and print actions.
    void AnteprimaExecute();
    void StampaExecute();

    // Open the stock window and the about window modally.
    void MagazzinoExecute();
    void AboutExecute();

    TdmVorna& Module() { return dm_; }

    // The history of the inscription's edits: Ctrl+Z, and Ctrl+Shift+Z or
    // Ctrl+Y, step through it.
    void UndoEdit();
    void RedoEdit();
    const EditHistory& History() const { return history_; }
    // Before a command throws the inscription away: when it holds unsaved
    // work the operator saves it, discards it or cancels the command.
    // False: the command does not go on.
    bool WorkMayBeLeft();
    // Opens a layout file as "Apri" does once its name is known (the
    // command line, a recent file): asks first about unsaved work, tells
    // of an error. False when nothing was opened.
    bool OpenAsked(const QString& fileName);
    // The program's arguments: the first one after the program's name is a
    // layout file to open, relative to the current folder.
    void OpenFromCommandLine(const QStringList& arguments);

    // The live checks of the slab being typed: the pieces that cannot be
    // made, on their rows, and what the stock lacks, under the buttons.
    void RefreshChecks();
    // Before a preview, a print or a save: dates that are not calendar dates
    // are refused, a death before the birth is asked about. False: go back.
    bool DatesAccepted();
    // Before a preview or a print, on the print records: the pieces that
    // cannot be made are listed and the operator goes on or back.
    bool PiecesAccepted();
    // Asks before going on with a slab that does not fit between its
    // margins; `problems` gets what was accepted.
    bool FitAccepted(QStringList& problems);
    // Takes the margins and spacings left in the preview into the editor.
    void TakeBackPreview(TfrAnteprima& preview);
    // Before a preview or a print: a slab smaller than 1 mm is refused
    // ("DimGenKO") before any window opens. False: go back.
    bool DimensionsAccepted();

    // Each time the window is shown it takes the captions first (FormShow):
    // the window is laid out once, with the texts it shows.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Pieces taken from the stock but never saved are not lost silently.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        const RowDescription* desc = nullptr;
        int layout = 0;
        QComboBox* font = nullptr;
        QComboBox* style = nullptr;
        QComboBox* height = nullptr;
        QComboBox* prefixHeight = nullptr;
        UpperLineEdit* text = nullptr;
        UpperLineEdit* text2 = nullptr;
        UpperLineEdit* prefix = nullptr;
        DateEdit* birth = nullptr;
        DateEdit* death = nullptr;
        QSpinBox* spacing = nullptr;
        QSpinBox* gap = nullptr;
        QLineEdit* lineSpacing = nullptr;
        QLineEdit* lineSpacingDeath = nullptr;
        std::vector<UpDown*> upDowns;
        QButtonGroup* alignment = nullptr;
        Gauge* gauge = nullptr;
        QLabel* pieces = nullptr;  // the characters of the row that cannot be made
    };

    void BuildWindow();
    QWidget* BuildPage(int layout);
    // The page of a layout is built the first time it is shown or read: a
    // window starts with the page it shows, and the tallest when the window
    // is sized for it (see PlaceWindow). A page built later is given what
    // the others were: the typefaces, the cleared rows, the line-spacing
    // mode and the language.
    void EnsurePage(int layout);
    void PreparePage(int layout);
    // The layout whose page is likely the tallest: the most rows, cards
    // counting more than the line-spacing strips between them.
    int TallestLayout() const;
    // The layout buttons, two rows of them.
    QWidget* BuildLayoutButtons(QWidget* parent);
    QWidget* BuildRow(Row& row, QWidget* page);
    void ConnectChoices(Row& row);
    QWidget* BuildLineSpacing(Row& row, int number, bool death, QWidget* parent);
    QWidget* BuildDimensions();
    QWidget* BuildBottom();

    // The rows of a layout; none while its page is not built.
    std::vector<Row>& Rows(int layout) { return rows_[layout - 1]; }
    const std::vector<Row>& Rows(int layout) const { return rows_[layout - 1]; }
    bool IsMaster(const Row& row) const;

    // Handlers of one row.
    void FontCloseUp(Row& row);
    void StyleCloseUp(Row& row);
    // A row's controls as an inscription row: its text (with `rightHalf`,
    // the split top row's right half-line and its alignment), choices,
    // alignment and, for a row with a prefix, the prefix, its height and the
    // gap. The row-spacing text is no control of the row: it stays "0".
    InscriptionRow ReadRow(const Row& row, bool rightHalf = false) const;
    void Measure(Row& row);
    // The master row's choices go to the other rows of its layout.
    void CopyFont(Row& master);
    void CopyStyle(Row& master);
    void CopyHeight(Row& master);

    void FillStyles(QComboBox* font, QComboBox* style, QComboBox* heights);
    QString SelectStyle(QComboBox* font, QComboBox* style, QComboBox* heights);
    QString FaceOfFirstStyle(int typeface) const;
    // The height folders of a style folder, in name order.
    QStringList HeightNames(const std::filesystem::path& styleDirectory);
    void SetFaces(Row& row, const QString& textFace, const QString& prefixFace);

    // A choice of a row that may change the width of every row of its layout.
    void ChoiceMade(Row& row);
    // The row that shows a place of the slab in the active layout.
    Row* RowOf(const SlabPlace& place);
    // The line-spacing edit edIntLinea{number}L{layout}.
    QLineEdit* LineSpacingEdit(int layout, int number) const;
    // Scrolls the page so that a field of it, with its row, is in sight.
    void ShowField(QWidget* field);
    void ShowLayout(int layout);  // page, caption and button, nothing cleared
    int ActiveLayout() const;
    void SetProjectCaption(const QString& fileName);

    // The inscription changed by the operator in `field` (empty for a
    // choice or a command): one more state in the history, and the title.
    void NoteEdit(const QString& field = {});
    void ConnectHistory();
    void ConnectRowHistory(Row& row);
    // Opens where the operator left the window, or as large as the largest
    // layout needs where the screen allows; keeps the place on leaving.
    void PlaceWindow();
    void KeepWindowPlace();
    // The texts made from the language that are not captions: the layout's
    // caption, the live checks, the date fields' notes, the title.
    void FollowLanguageEverywhere();
    // The keys of the commands a desktop program has: Ctrl+S, Ctrl+O, Ctrl+P.
    void ConnectShortcuts();
    // The list of the layout files last opened or saved, under "Apri".
    void BuildRecentMenu();
    // A printer that writes a file is offered a name from the layout file's,
    // in the folder of the last one, instead of the last file itself.
    void ProposePrintFile(QPrinter& printer);
    // Enter in a row's text: the first field of the next row takes the
    // focus. False when `from` is no text of a row.
    bool FocusNextRow(QWidget* from);
    void RememberRecent(const QString& fileName);
    // Shows a state of the history: the layout, its rows and dimensions.
    void RestoreState(const Layout& state);
    // The title: the program, the layout file, and a mark for unsaved work.
    void UpdateTitle();
    // A command that sets many controls at once is one step of the history,
    // recorded when the outermost one ends, and marked as it says.
    struct EditBatch {
        enum class Mark { None, Fresh, Kept };
        EditBatch(TfrVorna& window, Mark mark = Mark::None);
        ~EditBatch();
        EditBatch(const EditBatch&) = delete;
        EditBatch& operator=(const EditBatch&) = delete;
        TfrVorna& window;
        Mark mark;
    };

    TdmVorna& dm_;
    EditHistory history_;
    int quietEdits_ = 0;  // commands under way: their changes are one step
    int restoring_ = 0;   // a state of the history is being shown
    EditBatch::Mark innerMark_ = EditBatch::Mark::None;  // the mark of the step under way
    QString projectFile_;  // the layout file last opened or saved, or empty
    std::vector<std::vector<Row>> rows_;  // of each layout
    std::vector<QComboBox*> fontLists_;
    QStringList typefaceNames_;      // the font lists' items, for pages built later
    bool created_ = false;           // FormCreate has filled the lists and cleared the rows
    bool languageShown_ = false;     // the captions are the language's
    bool lineSpacingEnabled_ = true;  // the line-spacing edits may be typed in
    std::map<QString, QStringList> heightNames_;

    QGroupBox* gbLayout_ = nullptr;
    QStackedWidget* pcLayout_ = nullptr;
    QGroupBox* gbDimGenerali_ = nullptr;
    QSpinBox* edAltezza_ = nullptr;
    QSpinBox* edLarghezza_ = nullptr;
    QSpinBox* edBSup_ = nullptr;
    QSpinBox* edBInf_ = nullptr;
    QSpinBox* edBLat_ = nullptr;
    QLabel* lbInterlinea_ = nullptr;
    QButtonGroup* layoutButtons_ = nullptr;
    std::vector<QAction*> actions_;
    QLabel* lbScorta_ = nullptr;
    // Files of the style folders, looked up once for the live checks.
    PieceFiles pieceFiles_;
    // While many controls are set at once the checks wait for the end.
    int quietChecks_ = 0;
};

}  // namespace vorna
