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

#include "catalogue.h"
#include "config.h"
#include "filelock.h"
#include "inifile.h"
#include "journal.h"
#include "messages.h"
#include "printlists.h"
#include "records.h"
#include "stock.h"
#include "stockbook.h"
#include "stockstore.h"

namespace vorna {

struct ComposedSlab;
struct CompositionInput;
struct TemplateInput;

// A start-up failure after which the program cannot run; the message is the
// fixed English text to show before ending.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit FatalError(const Utf8Text& message) : std::runtime_error(message.str()) {}
};

// The data module owns the current slab settings, and all the rest.
class TdmVorna {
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

    // --- the slab ---
    // The settings of the slab being composed: its layout type, dimensions
    // and margins.
    SlabSettings& Slab() { return slab_; }
    const SlabSettings& Slab() const { return slab_; }

    // --- printer scale ---
    // The calibrated scale factors the template is printed through.
    PrinterScale& Scale() { return scale_; }
    const PrinterScale& Scale() const { return scale_; }
    // What the placing template is printed from: the slab settings, the
    // print lists and the scale, as the module holds them now.
    TemplateInput Template() const;

    // --- the typeface catalogue: heights, styles, kerning pairs ---
    TypefaceCatalogue& Catalogue() { return catalogue_; }
    const TypefaceCatalogue& Catalogue() const { return catalogue_; }

    // --- composition ---
    // The print lists of the composition.
    PrintLists& Print() { return print_; }
    const PrintLists& Print() const { return print_; }
    // What the slab is composed from: the slab settings, the print lists,
    // the typeface catalogue, the configuration, the messages and the
    // program directory, as the module holds them now.
    CompositionInput Composition();

    // --- the run's print command ---
    // Whether the slab is being printed (the preview then shows its print
    // and DXF buttons, and drawing scales for the printer), not only shown.
    bool bStampa = false;
    // Set when the preview wrote the DXF drawing instead of printing: the
    // print command then asks for no printer.
    bool bNonStampare = false;

    // --- stock ---
    StockBook& Stock() { return stock_; }
    const StockBook& Stock() const { return stock_; }
    std::array<std::string, kStockFileFields> stockCaptions;  // column captions, file order
    std::string sFileScorta = "Scorta.maz";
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

    // --- catalogue ---
    // Reads the printer scale factors of Vorna.ini into Scale(): the
    // named printer's own pair, or the general one (VornaConfig::ScaleFactors).
    void ReadScaleFactors(const std::string& printer = {});
    // Reads the typeface names of Vorna.ini in order and loads the styles
    // and kerning pairs of each; returns the names. Throws IoError when a
    // kerning file cannot be read (what was loaded so far stays).
    std::vector<std::string> LoadTypefaceCatalogue();
    // Appends the styles and kerning pairs of one typeface to its slot's
    // lists; nothing for a name without a slot.
    void LoadStyleCatalogue(const std::string& typefaceName);

    // The kerning file of a style, in its folder as the configuration names it.
    std::filesystem::path KerningFile(int32_t typeface, int32_t style) const {
        return Locate(config_.StyleFolder(typeface, style) + "STRETTE.VRN");
    }

    // --- defaults file ---
    std::filesystem::path DefaultsFile() const { return Locate("DEFAULT.SET"); }

    // --- stock ---
    // The column captions and the minimum row's caption, in the language in
    // use; called again after a change of language.
    void SetStockLabels();
    // How long a save waits for another copy that holds the stock's lock.
    std::chrono::milliseconds stockLockWait = kLockWait;
    std::filesystem::path JournalFile() const { return JournalFileFor(StockFile()); }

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
    // Takes the pieces of a composed slab from the stock, for the layout file
    // it was last opened from or saved to. `onNoStock` receives the "NOMAG"
    // text for each text without a stock row. Throws IoError.
    void ConsumeStock(const ComposedSlab& slab, const std::function<void(const std::string&)>& onNoStock);

private:
    mutable std::shared_ptr<StockStore> sharedStore_;
    std::filesystem::path programDir_;
    bool removeStaleSaves_ = true;
    VornaConfig config_;
    SlabSettings slab_;
    StockBook stock_;
    TypefaceCatalogue catalogue_;
    PrintLists print_;
    PrinterScale scale_;
};

}  // namespace vorna
