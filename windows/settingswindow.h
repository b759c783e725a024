// The settings window: the language of the program, the kerning pairs of
// each style with a drawing of the pair, the current layout choices and the
// defaults the main window applies. One save action per page on the
// toolbar, besides the printer calibration and the exit.
#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "records.h"

namespace vorna {

class TdmVorna;
class UpperLineEdit;
class DecimalUpDown;

class TfrImposta : public QDialog {
    Q_OBJECT
public:
    explicit TfrImposta(TdmVorna& dm, QWidget* parent = nullptr);

    // The abbreviation of each entry of the language list, in list order.
    const std::vector<std::string>& LanguageAbbreviations() const { return abbreviations_; }
    // The language picked in the list; empty until the operator picks one.
    const std::string& ChosenLanguage() const { return chosen_; }

signals:
    // The language was saved: the windows under this one follow it now.
    void languageChanged();

protected:
    // Leaving (Esci, the title bar, Escape) with a choice not saved on any
    // page asks to save, discard or stay.
    void reject() override;

private:
    // A radio group: a captioned box of exclusive choices.
    struct RadioGroup {
        QGroupBox* box = nullptr;
        QButtonGroup* buttons = nullptr;
        int ItemIndex() const;
        void SetItemIndex(int index);
    };
    // The controls of page "Attuale" or "Default".
    struct ChoicesPage {
        RadioGroup interlinea, carattere, tipoLastra, dimensioniLastra;
        QGroupBox* gbLarghezzaDate = nullptr;
        QSpinBox* edLargDate = nullptr;
    };

    void BuildWindow();
    QWidget* BuildGenerali();
    QWidget* BuildStrette();
    QWidget* BuildChoices(ChoicesPage& page, const QString& ending);
    RadioGroup BuildRadioGroup(const QString& name, QWidget* parent);

    void FormCreate();
    void SetCaptions();
    void FillLanguages();
    void ReadDefaultsPage();
    // The slab settings a page of choices shows, and takes.
    void ShowChoices(ChoicesPage& page, const SlabSettings& slab);
    void TakeChoices(const ChoicesPage& page, SlabSettings& slab) const;

    // Handlers.
    void cbLingueCloseUp(int index);
    void cbFontCloseUp();
    void cbStileCloseUp();
    void btDisegnaClick();
    void acTestExecute();
    void acSalvaGeneraliExecute();
    void acSalvaStretteExecute();
    void acSalvaAttualeExecute();
    void acSalvaDefaultExecute();
    void acEsciExecute();
    void pcImpostaChange(int page);

    // The pages whose choices were changed and not saved, by page number.
    std::vector<int> UnsavedPages() const;
    // What every page of choices shows when nothing is unsaved.
    void KeepShownChoices();
    void ResetPairEditor();
    void SetPairFace(int style);

    TdmVorna& dm_;
    std::vector<std::string> abbreviations_;
    std::string chosen_;

    QTabWidget* pcImposta_ = nullptr;
    QToolBar* tbNavigator_ = nullptr;
    QAction* acTest_ = nullptr;
    QAction* acSalvaGenerali_ = nullptr;
    QAction* acSalvaStrette_ = nullptr;
    QAction* acSalvaAttuale_ = nullptr;
    QAction* acSalvaDefault_ = nullptr;
    QAction* acEsci_ = nullptr;

    QLabel* lbLingue_ = nullptr;
    QComboBox* cbLingue_ = nullptr;

    QLabel* lbFont1_ = nullptr;
    QComboBox* cbFont_ = nullptr;
    QLabel* lbStile1_ = nullptr;
    QComboBox* cbStile_ = nullptr;
    QLabel* lbAvvicinamento_ = nullptr;
    QLineEdit* edAvvicinamento_ = nullptr;
    DecimalUpDown* UpDownAvv_ = nullptr;
    QLabel* lbCoppia_ = nullptr;
    UpperLineEdit* edCoppia_ = nullptr;
    QToolButton* btDisegna_ = nullptr;
    QFrame* pnCoppia_ = nullptr;
    QLabel* pairPicture_ = nullptr;  // the drawn pair, or none

    ChoicesPage attuale_, default_;
    SlabSettings attualeShown_, defaultShown_;
};

}  // namespace vorna
