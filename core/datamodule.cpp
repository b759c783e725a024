/*
 * Builds the data module at start-up and serves every later read of the configuration, the
 * typeface catalogue and the stock. The constructor checks the configuration and the language
 * file, then installs the message catalogue as the operator catalogue. After that it builds the
 * height tables, sets the stock captions and loads the stock, putting the earlier catalogue back
 * if any of those steps throws. The stock store is chosen from the Magazzino/Server key on each
 * call: a file store is made anew every time, while a server store is connected once and kept in
 * sharedStore_ until the stock book's second callback resets it.
 */
#include "datamodule.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <system_error>

#include "advances.h"
#include "catalogue.h"
#include "compose.h"
#include "files.h"
#include "layout.h"
#include "messages.h"
#include "numbers.h"
#include "pgstockstore.h"
#include "render.h"
#include "slabcheck.h"
#include "stockstore.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

// config_ is built from programDir_; this works because programDir_ is declared before config_ in
// the class, so reordering the members would hand it an empty path.
TdmVorna::TdmVorna(fs::path programDirectory, Start start)
    : programDir_(std::move(programDirectory)),
      removeStaleSaves_(start.removeStaleSaves),
      config_(ConfigurationFile(programDir_)),
      stock_(StockStoreSource{[this] { return OpenStockStore(); }, [this] { sharedStore_.reset(); }}) {
    sFileScorta = "Scorta.maz";
    // A configuration larger than any can be is refused before anything is
    // read by it (in English: the language file is named inside it).
    if (!config_.File().Refusal().empty()) throw IoError(config_.File().Refusal());

    const fs::path language = Locate(config_.LanguageFile());
    std::error_code ec;
    // exists() with an error code reports false on failure, so a directory that cannot be checked
    // also stops here with Error #1.
    if (!fs::exists(language, ec) || !IsRegularFile(language))
        throw FatalError("Error #1: Language file not found");
    // When file_size fails it returns the largest uintmax_t and sets ec; the !ec test keeps a
    // failed size query from reading as a file that is too large.
    if (fs::file_size(language, ec) > kLanguageFileLimit && !ec)
        throw FatalError(TooLargeText(language, kLanguageFileLimit));
    if (!Messaggi.Open(language)) throw FatalError("Error #2: Unable to open language file");

    // Kept so that the catch below can restore it; from the next line on, refusals are shown in
    // the operator's language.
    const TGestMessaggi* before = OperatorCatalogue();
    SetOperatorCatalogue(&Messaggi);
    try {
        // Counts beyond any sane one are refused, in the operator's language,
        // before anything is read by them.
        if (const Utf8Text refusal = config_.Refusal(); !refusal.empty()) throw IoError(refusal);
        // Saves of an earlier run killed at the wrong moment.
        if (removeStaleSaves_) RemoveStaleTemporaryFiles(programDir_);

        print_.dIntRighe = 0;
        // Editions other than 0 get the customised heights.
        catalogue_.BuildHeightTables(config_.CustomisedHeights());
        SetStockLabels();
        if (start.loadStock) {
            try {
                stock_.Load();
            } catch (const IoError& e) {
                // A server out of reach holds up the stock, not the editing of layouts.
                if (!SharedStock()) throw;
                stock_.HoldBack(Utf8ToCp1252(ErrorText(e)));
            }
        }
    } catch (...) {
        // The catalogue goes with the module that is not made.
        SetOperatorCatalogue(before);
        throw;
    }
}

TdmVorna::~TdmVorna() {
    // Cleared only while it still points at this module's catalogue, so a catalogue installed
    // since then is left in place.
    if (OperatorCatalogue() == &Messaggi) SetOperatorCatalogue(nullptr);
}

fs::path TdmVorna::Locate(const std::string& relativeCp1252) const { return ResolvePath(programDir_, relativeCp1252); }

TemplateInput TdmVorna::Template() const { return {Slab(), print_, scale_}; }

CompositionInput TdmVorna::Composition() { return {Slab(), print_, catalogue_, config_, Messaggi, programDir_}; }

void TdmVorna::ReadScaleFactors(const std::string& printer) { scale_ = config_.ScaleFactors(printer); }

std::vector<std::string> TdmVorna::LoadTypefaceCatalogue() {
    std::vector<std::string> names;
    for (const std::string& name : config_.TypefaceNames()) {
        names.push_back(name);
        LoadStyleCatalogue(name);
    }
    return names;
}

void TdmVorna::LoadStyleCatalogue(const std::string& typefaceName) {
    // A name without a slot adds nothing, though LoadTypefaceCatalogue still returns it.
    const int slot = TypefaceCatalogue::SlotOf(typefaceName);
    if (slot < 0) return;
    // A slot takes its styles from the typeface of its own position.
    auto& styles = catalogue_.StiliOrSecond(slot);
    auto& pairs = catalogue_.StretteOrSecond(slot);
    const int32_t count = config_.StyleCount(slot);
    for (int32_t m = 1; m <= count; ++m) {
        styles.push_back(config_.Style(slot, m - 1));
        const fs::path kerning = Locate(styles[static_cast<size_t>(m - 1)].sDirStile + "STRETTE.VRN");
        std::error_code ec;
        // The kerning file is saved in the style's folder.
        if (removeStaleSaves_) RemoveStaleTemporaryFiles(kerning.parent_path());
        // A style without a kerning file simply has no pairs.
        if (fs::exists(kerning, ec)) {
            size_t leftOut = 0;
            // leftOut counts the pairs the loader refused; one message per file records how many
            // there were.
            const auto loaded = LoadKerningFile(kerning, m - 1, &leftOut);
            pairs.insert(pairs.end(), loaded.begin(), loaded.end());
            if (leftOut > 0)
                catalogue_.lstStretteScartate.push_back(Utf8Text(
                    OperatorText("StretteScartate", "%1: %2 pairs left out, their approach is not a number from -100 to 100 mm",
                                 {DisplayNameIn(programDir_, kerning), Utf8Text::Number(leftOut)})));
        }
    }
}

void TdmVorna::SetStockLabels() {
    // Captions are in file order: a blank one, then "Car" and "Corpo", then from index 3 one
    // single-character caption per stock counter.
    stockCaptions[0] = " ";
    stockCaptions[1] = Lookup("Car");
    stockCaptions[2] = Lookup("Corpo");
    for (int k = 0; k < kStockCounters; ++k) stockCaptions[3 + k] = std::string(1, StockCounterChars()[k]);
    stock_.SetMinimumCaption(Lookup("QtaMin"));
}

// A Server value made only of spaces counts as no server, so the stock stays in its file.
bool TdmVorna::SharedStock() const { return !Trim(iniConfig().ReadString("Magazzino", "Server", "")).empty(); }

ApprovalState TdmVorna::CheckApproval(const std::string& layout, const std::string& code) const {
    // With no layout name the default state is returned and no store is opened.
    if (layout.empty()) return {};
    return ApprovalStateOf(OpenStockStore()->LastApproval(layout), code);
}

void TdmVorna::RecordApproval(const Approval& approval) { OpenStockStore()->RecordApproval(approval); }

std::shared_ptr<StockStore> TdmVorna::OpenStockStore() const {
    const std::string server = Trim(iniConfig().ReadString("Magazzino", "Server", ""));
    if (server.empty()) return std::make_shared<FileStockStore>(StockFile(), stockLockWait);
    // Once made, the server store is returned for every later call, even if the Server key
    // changes, until the stock book resets it.
    if (!sharedStore_) sharedStore_ = std::make_shared<PgStockStore>(server, stockLockWait);
    return sharedStore_;
}

void TdmVorna::ConsumeStock(const ComposedSlab& slab, const std::function<void(const std::string&)>& onNoStock) {
    // Runs before the needs are computed, because ComputeStockNeeds reads stock_.
    stock_.Ensure();
    const StockNeeds needs = ComputeStockNeeds(catalogue_, stock_, slab);
    // One call per missing entry, each with the same NOMAG text; a null callback drops them.
    for (size_t i = 0; i < needs.missing.size(); ++i)
        if (onNoStock) onNoStock(Lookup("NOMAG"));
    stock_.Take(needs.rows, sFileLayout.empty() ? std::string(kManualMovement) : sFileLayout);
}

}  // namespace vorna
