/*
 * Reads and writes the program's settings file through file_, which reads strings, integers and
 * floats by section and key with a default for an absent key. Edition, typefaces and styles, scale
 * factors, sheet options, window place and recent files each map to fixed sections and keys.
 * Typeface and style keys are numbered from one, while callers count from zero. Counts are clamped
 * when read, while Refusal reports counts above their limits. Several setters compare with the
 * stored value first and skip the write when it already matches.
 */
#include "config.h"

#include <algorithm>
#include <charconv>

#include "files.h"
#include "paging.h"
#include "text.h"

namespace vorna {

namespace {

constexpr const char* kVorna = "Vorna";
constexpr const char* kMessage = "MESSAGE";
constexpr const char* kScale = "Fattori di Scala";
constexpr const char* kFont = "Font";

// Our own news pages, one per edition.
constexpr const char* kStandardNews = "https://www.vornabrisko.example/novita/brisko.html";
constexpr const char* kCustomisedNews = "https://www.vornabrisko.example/novita/plenor.html";

// Keys and sections are numbered from one: position 0 of "TipoFont" gives "TipoFont1".
std::string Numbered(const char* name, int32_t position) { return name + std::to_string(position + 1); }

std::string StyleSection(int32_t typeface) { return Numbered("TipoFont", typeface); }

}  // namespace

std::filesystem::path ConfigurationFile(const std::filesystem::path& programDirectory) {
    return ResolvePath(programDirectory, "Vorna.ini");
}

VornaConfig::VornaConfig(std::filesystem::path file) : file_(std::move(file)) {}

// The file's own refusal comes first, then the first count above its limit; an empty text means
// the file is accepted. Only the style sections of the first two typefaces are checked, whatever
// NFont holds.
Utf8Text VornaConfig::Refusal() const {
    if (!file_.Refusal().empty()) return file_.Refusal();
    const int32_t typefaces = file_.ReadInteger(kFont, "NFont", 0);
    if (typefaces > kMaxTypefaces)
        return TooManyText(file_.Path(), Utf8Text("NFont=" + std::to_string(typefaces)), kMaxTypefaces);
    for (int32_t t = 0; t < 2; ++t)
        if (const int32_t styles = file_.ReadInteger(StyleSection(t), "NStili", 0); styles > kMaxStyles)
            return TooManyText(file_.Path(), Utf8Text("[" + StyleSection(t) + "] NStili=" + std::to_string(styles)),
                               kMaxStyles);
    return {};
}

std::string VornaConfig::LanguageFile() const { return file_.ReadString(kVorna, "dbMessaggi", "xxx"); }

void VornaConfig::SetLanguageFile(const std::string& name) { file_.WriteString(kVorna, "dbMessaggi", name); }

int32_t VornaConfig::Edition() const { return file_.ReadInteger(kVorna, "Personalizzazione", 0); }

std::string VornaConfig::ProgramTitle() const { return Edition() == 0 ? "Vorna Brisko" : "Vorna Plenor"; }

bool VornaConfig::CustomisedHeights() const { return Edition() != 0; }

std::string VornaConfig::PairViewHeight() const {
    const int32_t edition = Edition();
    // Edition 0 gives "2", edition 1 gives "2.5", and any other edition gives an empty name.
    return edition == 0 ? "2" : edition == 1 ? "2.5" : "";
}

std::string VornaConfig::NewsPage() const {
    const int32_t edition = Edition();
    // Each edition reads its own key with its own default page; editions other than 0 and 1 get an
    // empty text.
    if (edition == 0) return file_.ReadString(kVorna, "PaginaNews", kStandardNews);
    if (edition == 1) return file_.ReadString(kVorna, "PaginaNewsPersonalizzata", kCustomisedNews);
    return "";
}

PrinterScale VornaConfig::ScaleFactors() const {
    return {file_.ReadFloat(kScale, "FattScalaX", 1.0), file_.ReadFloat(kScale, "FattScalaY", 1.0)};
}

void VornaConfig::SetScaleFactors(const PrinterScale& scale) {
    file_.WriteFloat(kScale, "FattScalaX", scale.x);
    file_.WriteFloat(kScale, "FattScalaY", scale.y);
}

std::string VornaConfig::PrinterScaleSection(const std::string& printer) {
    // Brackets and characters below 32 become underscores, so printer "A[1]" gives the section
    // "Fattori di Scala: A_1_".
    std::string section = std::string(kScale) + ": " + printer;
    for (char& c : section)
        if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 32) c = '_';
    return section;
}

bool VornaConfig::HasPrinterScale(const std::string& printer) const {
    if (printer.empty()) return false;
    const std::string section = PrinterScaleSection(printer);
    // A printer has its own factors only when both keys hold text; with one key alone, the general
    // factors stay in use.
    return !file_.ReadString(section, "FattScalaX", "").empty() && !file_.ReadString(section, "FattScalaY", "").empty();
}

PrinterScale VornaConfig::ScaleFactors(const std::string& printer) const {
    const PrinterScale general = ScaleFactors();
    // Each general factor is the default passed for its key in the printer's section.
    if (!HasPrinterScale(printer)) return general;
    const std::string section = PrinterScaleSection(printer);
    return {file_.ReadFloat(section, "FattScalaX", general.x), file_.ReadFloat(section, "FattScalaY", general.y)};
}

void VornaConfig::SetScaleFactors(const std::string& printer, const PrinterScale& scale) {
    // An empty printer name writes the general factors instead of a per-printer section.
    if (printer.empty()) return SetScaleFactors(scale);
    const std::string section = PrinterScaleSection(printer);
    file_.WriteFloat(section, "FattScalaX", scale.x);
    file_.WriteFloat(section, "FattScalaY", scale.y);
}

int32_t VornaConfig::TypefaceCount() const {
    // Clamped to 0..kMaxTypefaces, so a negative or oversized NFont never yields more names than
    // the limit.
    return std::clamp(file_.ReadInteger(kFont, "NFont", 0), 0, kMaxTypefaces);
}

std::string VornaConfig::TypefaceName(int32_t typeface) const {
    return file_.ReadString(kFont, Numbered("TipoFont", typeface), "");
}

std::vector<std::string> VornaConfig::TypefaceNames() const {
    std::vector<std::string> names;
    const int32_t count = TypefaceCount();
    for (int32_t t = 0; t < count; ++t) names.push_back(TypefaceName(t));
    return names;
}

int32_t VornaConfig::StyleCount(int32_t typeface) const {
    return std::clamp(file_.ReadInteger(StyleSection(typeface), "NStili", 0), 0, kMaxStyles);
}

std::string VornaConfig::StyleName(int32_t typeface, int32_t style) const {
    return file_.ReadString(StyleSection(typeface), Numbered("Stile", style), "");
}

std::string VornaConfig::StyleFace(int32_t typeface, int32_t style) const {
    return file_.ReadString(StyleSection(typeface), Numbered("FontStile", style), "");
}

std::string VornaConfig::StyleFolder(int32_t typeface, int32_t style) const {
    return file_.ReadString(StyleSection(typeface), Numbered("DirStile", style), "");
}

TRecStile VornaConfig::Style(int32_t typeface, int32_t style) const {
    return {StyleFace(typeface, style), StyleName(typeface, style), StyleFolder(typeface, style)};
}

// The text names the key as the file places it: typeface 0, style 2 gives "[TipoFont1] DirStile3".
std::string VornaConfig::StyleFolderKey(int32_t typeface, int32_t style) {
    return "[" + StyleSection(typeface) + "] " + Numbered("DirStile", style);
}

std::string VornaConfig::ReportTemplatePrefix() const { return file_.ReadString(kVorna, "StampaMag", ""); }

std::string VornaConfig::ReportLogo() const { return file_.ReadString(kVorna, "ICONA", ""); }

std::string VornaConfig::ReportProgramName() const { return file_.ReadString(kMessage, "MDIVB", ""); }

std::string VornaConfig::ReportCompanyName() const { return file_.ReadString(kMessage, "LBVB", ""); }

// A negative reserve reads as 0.
int32_t VornaConfig::OrderReserve() const { return std::max(0, file_.ReadInteger(kVorna, "RiservaOrdine", 0)); }

bool VornaConfig::SheetMapChosen() const { return file_.ReadInteger(kVorna, "MappaFogli", 0) == 1; }

void VornaConfig::ChooseSheetMap(bool chosen) {
    if (SheetMapChosen() != chosen) file_.WriteString(kVorna, "MappaFogli", chosen ? "1" : "0");
}

double VornaConfig::SheetOverlap() const {
    const double mm = file_.ReadFloat(kVorna, "SovrapposizioneFogli", 0);
    // Values outside 0..kMaxOverlapMM read as 0 rather than being clamped, so both -1 and an
    // oversized value give no overlap.
    return mm >= 0 && mm <= kMaxOverlapMM ? mm : 0;
}

void VornaConfig::ChooseSheetOverlap(double mm) {
    // Compares with the value as SheetOverlap reads it: with -1 stored, choosing 0 writes nothing
    // and the -1 stays in the file.
    if (SheetOverlap() != mm) file_.WriteFloat(kVorna, "SovrapposizioneFogli", mm);
}

std::optional<VornaConfig::WindowPlace> VornaConfig::MainWindowPlace() const {
    // "Finestra" holds "left,top,width,height,maximised". Any field count other than five, a field
    // that is not a whole integer, or a width or height not above zero gives no place;
    // "10,20,800,600,1" gives a maximised 800 by 600 window at 10,20.
    const std::vector<std::string> fields = SplitFields(",", file_.ReadString(kVorna, "Finestra", ""));
    if (fields.size() != 5) return std::nullopt;
    int32_t values[5];
    for (size_t i = 0; i < 5; ++i) {
        // from_chars must consume the whole field, so "12px" or an empty field fails.
        const auto [end, error] = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), values[i]);
        if (error != std::errc() || end != fields[i].data() + fields[i].size()) return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return WindowPlace{values[0], values[1], values[2], values[3], values[4] == 1};
}

void VornaConfig::SetMainWindowPlace(const WindowPlace& place) {
    // A stored text that does not parse gives nullopt, which differs from any place, so it is
    // rewritten.
    if (MainWindowPlace() == place) return;
    file_.WriteString(kVorna, "Finestra",
                      std::to_string(place.left) + "," + std::to_string(place.top) + "," + std::to_string(place.width) +
                          "," + std::to_string(place.height) + "," + (place.maximised ? "1" : "0"));
}

std::vector<std::string> VornaConfig::RecentFiles() const {
    std::vector<std::string> files;
    // Keys File1 up to File<kRecentFiles> are read in order. Empty entries and repeats are
    // dropped, keeping first occurrences, so the list may be shorter than the limit.
    for (size_t i = 1; i <= kRecentFiles; ++i) {
        const std::string file = file_.ReadString("Recenti", "File" + std::to_string(i), "");
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    return files;
}

void VornaConfig::AddRecentFile(const std::string& file) {
    const std::vector<std::string> before = RecentFiles();
    // The new file goes first and the others follow in their order without it, cut to
    // kRecentFiles: with A,B,C and a limit of 3, adding C gives C,A,B.
    std::vector<std::string> after{file};
    for (const std::string& f : before)
        if (f != file && after.size() < kRecentFiles) after.push_back(f);
    // Nothing is written when the file is already first and the rest is unchanged.
    if (after == before) return;
    // Every slot is rewritten and slots beyond the list are emptied, so empty and repeated entries
    // skipped on reading disappear from the file.
    for (size_t i = 0; i < kRecentFiles; ++i)
        file_.WriteString("Recenti", "File" + std::to_string(i + 1), i < after.size() ? after[i] : "");
}

}  // namespace vorna
