// The data module: everything that lives for the whole run of the program
// and that every window shares: the configuration file, the message
// catalogue, the catalogue lists of the two typeface slots, the slab
// settings, the composition lists and the stock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config.h"
#include "filelock.h"
#include "inifile.h"
#include "journal.h"
#include "messages.h"
#include "records.h"
#include "stock.h"
#include "stockstore.h"

namespace vorna {

struct ComposedSlab;

// A start-up failure after which the program cannot run; the message is the
// fixed English text to show before ending.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data module is the current slab settings (SlabSettings), and all the rest.
class TdmVorna : public SlabSettings {
public:
    // Creates the data module for a program directory: opens Vorna.ini and
    // the language file it names, builds the height tables, sets the stock
    // captions and loads the stock. Throws FatalError with "Error #1:
    // Language file not found" or "Error #2: Unable to open language file",
    // and IoError when the stock file exists but cannot be read.
    //
    // What a start does besides: a command that only reads (a lookup, a
    // measurement, a composition) leaves out what it does not need.
    struct Start {
        // The stock read from its store (file or server).
        bool loadStock = true;
        // Temporary files of saves that a killed run left behind removed
        // from the program directory and the style folders; only a run that
        // may write there needs it.
        bool removeStaleSaves = true;
    };
    explicit TdmVorna(std::filesystem::path programDirectory) : TdmVorna(std::move(programDirectory), Start{}) {}
    TdmVorna(std::filesystem::path programDirectory, Start start);
    ~TdmVorna();
    TdmVorna(const TdmVorna&) = delete;
    TdmVorna& operator=(const TdmVorna&) = delete;

    // --- files of the program directory ---
    const std::filesystem::path& ProgramDirectory() const { return programDir_; }
    // A file of the program directory named as the configuration names it
    // ("\" or "/" separators, any letter case).
    std::filesystem::path Locate(const std::string& relativeCp1252) const;

    // --- printer scale ---
    double dFattScalaY = 1.0;
    double dFattScalaX = 1.0;

    // --- catalogue lists of the two typeface slots ---
    std::vector<TRecCorpi> lstCorpi1, lstCorpi2;
    std::vector<TRecStile> lstStili1, lstStili2;
    std::vector<TRecStrette> lstStrette1, lstStrette2;

    // --- composition ---
    std::vector<PrintLine> lstRighe;
    std::vector<TRecDateStampa> lstDate;
    std::vector<TRecInterlinea> lstInterlinee;
    std::vector<TRecStampa> lstStampa;
    double dIntRighe = 0;
    bool bStampa = false;
    bool bNonStampare = false;

    // --- output ---
    double dPixMMVideo = 0;
    double dPixMMStampante = 0;

    // --- stock ---
    StockTable tbMag;
    std::vector<std::string> lstQtaMin;
    std::array<std::string, kStockFileFields> stockCaptions;  // column captions, file order
    std::string sFileScorta = "Scorta.maz";
    // The stock table holds changes that were not saved to the stock file
    // (pieces taken by a print, a reset, edits in the stock window).
    bool bScortaModificata = false;
    // Lines of the stock file that held no row when it was loaded; the next
    // save would drop them, so it keeps the old file as a dated copy first.
    std::vector<SkippedStockLine> lstScortaScartate;
    // For every kerning file that held damaged pairs (left out when it was
    // read), the message that says so (UTF-8).
    std::vector<Utf8Text> lstStretteScartate;
    // Movements of the stock since it was last saved; the save writes them
    // to the journal beside the stock file.
    std::vector<StockMovement> lstMovimenti;
    // The layout file the inscription was last opened from or saved to
    // (its name, Windows-1252); empty when it never was. Names the slab in
    // the journal when its pieces are taken.
    std::string sFileLayout;

    // --- configuration and messages ---
    IniFile& iniConfig() { return config_.File(); }
    const IniFile& iniConfig() const { return config_.File(); }
    // The configuration's values, key by key.
    VornaConfig& Config() { return config_; }
    const VornaConfig& Config() const { return config_; }
    TGestMessaggi Messaggi;
    std::string Lookup(const std::string& key) const { return Messaggi.Lookup(key); }

    // --- setters ---
    void SetAltezza(int32_t v) { iAltezza = v; }
    void SetLarghezza(int32_t v) { iLarghezza = v; }
    void SetBSup(int32_t v) { iBSup = v; }
    void SetBInf(int32_t v) { iBInf = v; }
    void SetBLat(int32_t v) { iBLat = v; }
    void SetInterlinea(int32_t v) { iInterlinea = v; }
    void SetCarattere(int32_t v) { iCarattere = v; }
    void SetDimensioniLastra(int32_t v) { iDimensioniLastra = v; }
    void SetLargDate(int32_t v) { iLargDate = v; }
    void SetTipoLastra(int32_t v) { iTipoLastra = v; }
    void SetFattScalaX(double v) { dFattScalaX = v; }
    void SetFattScalaY(double v) { dFattScalaY = v; }
    void SetIntRighe(double v) { dIntRighe = v; }
    void SetStampa(bool v) { bStampa = v; }
    void SetNonStampare(bool v) { bNonStampare = v; }
    void SetPixMMVideo(double v) { dPixMMVideo = v; }
    void SetPixMMStampante(double v) { dPixMMStampante = v; }

    // --- catalogue ---
    // Reads the printer scale factors of Vorna.ini into dFattScalaX/Y: the
    // named printer's own pair, or the general one (VornaConfig::ScaleFactors).
    void ReadScaleFactors(const std::string& printer = {});
    // Reads the typeface names of Vorna.ini in order and loads the styles
    // and kerning pairs of each; returns the names. Throws IoError when a
    // kerning file cannot be read (what was loaded so far stays).
    std::vector<std::string> LoadTypefaceCatalogue();
    // Appends the styles and kerning pairs of one typeface to its slot's
    // lists; nothing for a name without a slot.
    void LoadStyleCatalogue(const std::string& typefaceName);
    // The slot of a typeface name: 0 for "Romano", 1 for "Mirage" and
    // "Esperia", -1 for any other.
    static int SlotOf(const std::string& typefaceName);

    // The lists of a typeface index, by one of two rules. Corpi and Stili:
    // typeface 0 has the first slot's lists, 1 the second's, any other none
    // (empty lists). The ...OrSecond lists: typeface 0 has the first slot's,
    // every other the second's (the composition, the stock keys, the live
    // checks and the kerning pairs read a typeface beyond the two so).
    const std::vector<TRecCorpi>& Corpi(int32_t typeface) const;
    const std::vector<TRecStile>& Stili(int32_t typeface) const;
    const std::vector<TRecCorpi>& CorpiOrSecond(int32_t typeface) const;
    std::vector<TRecStile>& StiliOrSecond(int32_t typeface);
    const std::vector<TRecStile>& StiliOrSecond(int32_t typeface) const;
    std::vector<TRecStrette>& StretteOrSecond(int32_t typeface);
    const std::vector<TRecStrette>& StretteOrSecond(int32_t typeface) const;
    // The height in mm at a height index; 0 outside the list.
    int32_t HeightMM(int32_t typeface, int32_t heightIndex) const;

    // --- defaults file ---
    std::filesystem::path DefaultsFile() const { return Locate("DEFAULT.SET"); }

    // --- measurement ---
    double CharAdvance(int32_t typeface, int32_t style, int32_t heightIndex, unsigned char character) const;
    double PairApproach(int32_t typeface, int32_t style, int32_t heightIndex, const std::string& pair) const;

    // The automatic gap between rows, written into every line and date
    // record; -1 when line spacing is manual.
    int32_t AutoLineSpacing();

    // --- stock ---
    // The column captions and the minimum row's caption, in the language in
    // use; called again after a change of language.
    void SetStockLabels();
    // Reads the stock file (completing first a change that a killed copy of
    // the program left unfinished).
    void LoadStock();
    void ResetStock();
    // Saves this copy's movements (lstMovimenti) into the stock file and its
    // journal, in one step under the stock's lock: when the file is still as
    // this copy read it, the table is written as it is; when another copy
    // changed it meanwhile, the movements are applied to the stock as it is
    // on disk now (a taking changes counts, an edit sets one) and the table
    // becomes the result. When the file had lines that hold no row, it is
    // first kept as a dated copy beside it, once; the copy's path is
    // returned (empty when none was made). Throws IoError ("Unable to write
    // to ...", the lock held too long by another copy, a count beyond
    // kStockCountLimit) and keeps the table and the movements as they are.
    std::filesystem::path SaveStock();
    // The movements the last SaveStock wrote to the journal (an undoing
    // that another copy made meanwhile is not among them).
    const std::vector<StockMovement>& SavedMovements() const { return savedMovements_; }
    // Brings the table to the stock as it is on disk now, with this copy's
    // unsaved movements applied on top; nothing when the file did not change
    // or when counts set by hand wait to be saved. True when the table
    // changed. Throws IoError.
    bool RefreshStock();
    // RefreshStock, when the store's sign says that the stock changed since
    // the last call (without reading it otherwise): for a window that follows
    // what other copies and other workstations do. Throws IoError.
    bool FollowStock();
    // Why the stock could not be read when the program started (the shared
    // stock's server unreachable), in the operator's language; empty when it
    // was read. The editing of layouts goes on without the stock; every use
    // of the stock reads it first (EnsureStock) and tells when it still cannot.
    const std::string& StockUnavailable() const { return stockUnavailable_; }
    // Reads the stock when it could not be read before; throws IoError when
    // it still cannot.
    void EnsureStock();
    // Whether saving now would set by hand a count that another copy also
    // set by hand since this copy read the stock: the operator is asked first.
    bool StockEditsClash() const;
    // How long a save waits for another copy that holds the stock's lock.
    std::chrono::milliseconds stockLockWait = kLockWait;
    // Movements of the stock window: a count changed (from `before`), a row
    // about to be deleted.
    void NoteStockEdit(size_t row, int counter, std::optional<int32_t> before);
    void NoteStockRowDeleted(size_t row);
    // The pieces of the last printed slab that were taken and not put back
    // yet, saved or not; empty when there are none.
    std::vector<StockMovement> LastTaking() const;
    // Puts the pieces of the last taking back and notes it as a movement;
    // returns the movements of putting back. The lines of the taking that
    // could not be put back (their row was deleted since, or the count would
    // go past what a count can hold) are passed over and, when `notPutBack`
    // is given, listed there. Nothing when there is no taking to undo.
    std::vector<StockMovement> UndoLastTaking(std::vector<StockMovement>* notPutBack = nullptr);
    // The movements of a row, newest first, at most `limit`: those saved in
    // the journal and those not saved yet.
    std::vector<StockMovement> MovementsOf(const StockRow& row, size_t limit) const;
    std::filesystem::path JournalFile() const { return JournalFileFor(StockFile()); }

    // Whether the stock file on disk is no longer the one this program loaded
    // or last saved (another copy of the program saved it meanwhile).
    bool StockFileChangedOnDisk() const;
    std::filesystem::path StockFile() const { return Locate(sFileScorta); }
    // The store the stock lives in: the database that the key Server of the
    // section Magazzino of Vorna.ini names (connected once, kept), else the
    // stock file (sFileScorta) with its journal. Throws IoError when the
    // server cannot be reached.
    std::shared_ptr<StockStore> OpenStockStore() const;
    // Whether the stock is kept on a server.
    bool SharedStock() const;
    // The approvals of slabs, kept in the stock's store (every workstation
    // that shares the stock knows them). Throw IoError.
    ApprovalState CheckApproval(const std::string& layout, const std::string& code) const;
    void RecordApproval(const Approval& approval);
    struct StockKey {
        std::string font, style, height;
    };
    StockKey StockKeyFor(int32_t typeface, int32_t style, int32_t heightIndex) const;
    // Takes the pieces of a composed slab from the stock.
    // `onNoStock` receives the "NOMAG" text for each text without a stock row.
    void ConsumeStock(const ComposedSlab& slab, const std::function<void(const std::string&)>& onNoStock);

private:
    void BuildHeightTables();
    void BuildAdvanceColumns();

    StockMovement Movement(MovementKind kind, const StockRow& row, const std::string& layout) const;
    // The journal's movements, read again only when the file changed (the
    // stock window asks at every row the operator moves to).
    const std::vector<StockMovement>& Journal() const;
    struct JournalCache {
        bool read = false;
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        std::vector<StockMovement> movements;
    };
    mutable JournalCache journal_;
    // The stamp of the stock as this copy last read or wrote it, the stock
    // then, and the journal's mark then: what changed since is another
    // copy's doing. The stock then is kept as its text, read again only
    // when hand edits are to be compared with it: a large stock is not
    // copied at every load and save.
    std::string stockStamp_;
    std::string stockBaseText_;
    uintmax_t journalMark_ = 0;
    std::vector<StockMovement> savedMovements_;
    void MarkStockBase(StockStore& store, std::string stockText);
    mutable std::shared_ptr<StockStore> sharedStore_;
    std::string stockUnavailable_;  // Windows-1252
    std::string stockSignal_;

    std::filesystem::path programDir_;
    bool removeStaleSaves_ = true;
    VornaConfig config_;
    // Advance of every character code per slot and height index, filled from
    // the table by height name when the height lists are built.
    std::array<std::vector<std::array<double, 256>>, 2> advances_;
};

}  // namespace vorna
