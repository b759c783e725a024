// The configuration of the program, Vorna.ini, key by key: the one place
// that knows its sections and keys, the type and default of each value and
// what each value means. Everything else reads and writes the configuration
// through these accessors, never by a key's name.
//
// Every read follows IniFile's rules: a missing key, and a number that is
// empty or cannot be read, give the default stated here; a text key that is
// present and empty reads as empty. Texts are Windows-1252.
//
// Typefaces and styles are positions counted from 0: typeface t is the
// name "TipoFont" t+1 of section "Font" and keeps its styles in section
// "TipoFont" t+1, where style s is "Stile", "FontStile" and "DirStile" s+1.
// A position out of range reads a key that does not exist, so it gives the
// default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "inifile.h"
#include "records.h"
#include "text.h"

namespace vorna {

// The configuration file of a program directory.
std::filesystem::path ConfigurationFile(const std::filesystem::path& programDirectory);

// The printer's scale factors, horizontal and vertical.
struct PrinterScale {
    double x = 1.0;
    double y = 1.0;
};

// More typefaces, or styles of one typeface, than any workshop has: a count
// beyond it comes from a damaged file.
constexpr int32_t kMaxTypefaces = 100;
constexpr int32_t kMaxStyles = 100;

class VornaConfig {
public:
    // Reads the file; a missing or unreadable one reads as empty.
    explicit VornaConfig(std::filesystem::path file);

    // Why the configuration cannot be used (UTF-8), naming the file and the
    // limit it goes past: larger than a configuration can be, or a count of
    // typefaces or of the styles of the two typefaces with styles beyond
    // kMaxTypefaces or kMaxStyles. Empty when it can be used.
    Utf8Text Refusal() const;

    // The file itself, for what has no accessor (tests, raw reads).
    IniFile& File() { return file_; }
    const IniFile& File() const { return file_; }

    // --- language ---
    // The language file, relative to the program directory ("VORNA.ITA").
    // "xxx" when the key is missing: a name no language file has, so that
    // the start-up stops with "Language file not found".
    std::string LanguageFile() const;
    // Throws IoError when the file cannot be written (as every write here).
    void SetLanguageFile(const std::string& name);

    // --- edition ---
    // The edition switch: 0 the standard edition, 1 the customised one; 0
    // when missing. Other values are customised editions without a news
    // page and with their own pair view. What the edition changes, each
    // effect by one rule:
    int32_t Edition() const;
    // The title of the main and splash windows: "Vorna Brisko" for the
    // standard edition, "Vorna Plenor" for every other value.
    std::string ProgramTitle() const;
    // Whether the first typeface offers the customised heights only (2.5,
    // 3, 4, 5 instead of 2, 2.5, 3, 3.5, 4, 5): every value but 0.
    bool CustomisedHeights() const;
    // The height folder the kerning pair view takes the first typeface's
    // outlines from: "2" for 0, "2.5" for 1, empty for any other value (the
    // style folder itself). Every other typeface is drawn in "2.5".
    std::string PairViewHeight() const;
    // The news page the splash window offers: for 0 "PaginaNews", for 1
    // "PaginaNewsPersonalizzata" (our own pages when missing; an empty value
    // turns the page off); empty for any other value.
    std::string NewsPage() const;

    // --- printer ---
    // The general scale factors; 1 each when missing.
    PrinterScale ScaleFactors() const;
    // Writes the horizontal factor, then the vertical one.
    void SetScaleFactors(const PrinterScale& scale);
    // The scale factors of a printer by its name (Windows-1252): its own
    // pair when the file has one, else the general pair. An empty name
    // is the general pair.
    PrinterScale ScaleFactors(const std::string& printer) const;
    // Whether the file keeps a pair of the printer's own.
    bool HasPrinterScale(const std::string& printer) const;
    // Writes the printer's own pair (the general pair for an empty name).
    void SetScaleFactors(const std::string& printer, const PrinterScale& scale);
    // The section that keeps a printer's own pair: "Fattori di Scala: "
    // and its name, with the characters a section name cannot hold ([ ] and
    // control characters) as "_".
    static std::string PrinterScaleSection(const std::string& printer);

    // --- typefaces and styles ---
    // How many typefaces there are; 0 when missing, at most kMaxTypefaces.
    int32_t TypefaceCount() const;
    // The display name of a typeface; empty when missing.
    std::string TypefaceName(int32_t typeface) const;
    // The names of every typeface, in order: the order every typeface list
    // offers them in.
    std::vector<std::string> TypefaceNames() const;
    // How many styles a typeface has; 0 when missing, at most kMaxStyles.
    int32_t StyleCount(int32_t typeface) const;
    // A style's display name, the system font face its text is shown in,
    // and its folder relative to the program directory (ending with a
    // separator: "DirStile" s of section "TipoFont" t, with typeface t and
    // style s counted from 0 here); each empty when missing.
    std::string StyleName(int32_t typeface, int32_t style) const;
    std::string StyleFace(int32_t typeface, int32_t style) const;
    std::string StyleFolder(int32_t typeface, int32_t style) const;
    // The three of them as a style entry.
    TRecStile Style(int32_t typeface, int32_t style) const;
    // How the style folder's key is named to the operator: "[TipoFont1] DirStile1".
    static std::string StyleFolderKey(int32_t typeface, int32_t style);

    // --- stock report, order list and proof ---
    // The path prefix of the report templates (taken as written, so a
    // relative one is relative to the working directory); empty when missing.
    std::string ReportTemplatePrefix() const;
    // The picture shown as the report's logo; empty when missing.
    std::string ReportLogo() const;
    // The program's and the company's names of the heading; empty when missing.
    std::string ReportProgramName() const;
    std::string ReportCompanyName() const;
    // The pieces ordered beyond the minimum; 0 when missing or not positive.
    int32_t OrderReserve() const;

    // --- printing ---
    // Whether the operator chose labelled sheets with an assembly map: only
    // the value 1. Choosing writes 1 or 0, and only when the choice changes.
    bool SheetMapChosen() const;
    void ChooseSheetMap(bool chosen);
    // The overlap of neighbouring template sheets in mm, "SovrapposizioneFogli":
    // 0 when missing or not a number from 0 to kMaxOverlapMM. Choosing
    // writes it only when it changes.
    double SheetOverlap() const;
    void ChooseSheetOverlap(double mm);

    // --- the main window ---
    // Where the operator left the main window ("Finestra" in section
    // [Vorna]: left, top, width, height and 1 when maximised); nothing when
    // missing or not five numbers with a positive size.
    struct WindowPlace {
        int32_t left = 0, top = 0, width = 0, height = 0;
        bool maximised = false;
        bool operator==(const WindowPlace&) const = default;
    };
    std::optional<WindowPlace> MainWindowPlace() const;
    void SetMainWindowPlace(const WindowPlace& place);
    // The layout files last opened or saved, newest first (keys "File1" to
    // "File6" of section [Recenti]); written only when the list changes.
    static constexpr size_t kRecentFiles = 6;
    std::vector<std::string> RecentFiles() const;
    void AddRecentFile(const std::string& file);

private:
    IniFile file_;
};

}  // namespace vorna
