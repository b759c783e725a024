/*
 * Holds the configuration file as lines, each with its own line end, plus any byte-order mark,
 * read once when the object is made. Reads scan that copy section by section. A write reads the
 * file from disk again, changes or adds one line in that fresh copy, and replaces the file whole
 * through WriteFileAtomically. Only once that succeeds does the fresh copy become the one that
 * later reads answer from.
 */
#include "inifile.h"

#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "text.h"

namespace vorna {

namespace {

// Find cuts longer values to this many characters.
constexpr size_t kMaxValue = 2047;

bool IsComment(const std::string& trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// The section name of a "[name]" line.
bool SectionOf(const std::string& trimmed, std::string& name) {
    // Anything after the first "]" is ignored, so "[Main] ; note" gives "Main"; "[]" gives an
    // empty name.
    if (trimmed.size() < 2 || trimmed.front() != '[') return false;
    const size_t close = trimmed.find(']');
    if (close == std::string::npos) return false;
    name = Trim(std::string_view(trimmed).substr(1, close - 1));
    return true;
}

// The split is at the first "=", so "a=b=c" gives key "a" and value "b=c"; a comment line is
// refused even when it holds "=".
bool KeyOf(const std::string& trimmed, std::string& key, std::string& value) {
    const size_t eq = trimmed.find('=');
    if (eq == std::string::npos || IsComment(trimmed)) return false;
    key = Trim(std::string_view(trimmed).substr(0, eq));
    value = Trim(std::string_view(trimmed).substr(eq + 1));
    return !key.empty();
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    std::string content;
    Utf8Text error;
    // A refusal is kept only for a regular file above the limit; a missing or unreadable file
    // leaves no refusal, so reads give fallbacks and writes still go ahead.
    if (ReadWholeFile(path_, content, &error, kIniFileLimit))
        lines_ = SplitTextLines(content, &mark_);
    else if (std::error_code ec; IsRegularFile(path_) && std::filesystem::file_size(path_, ec) > kIniFileLimit && !ec)
        refusal_ = error;
}

// Each header turns the search on or off, so a section that appears again later is searched too;
// the first matching key found wins.
bool IniFile::Find(const std::string& section, const std::string& key, std::string& value) const {
    const std::string wantSection = Trim(section), wantKey = Trim(key);
    bool inSection = false;
    for (const TextLine& line : lines_) {
        const std::string t = Trim(line.text);
        std::string name, k, v;
        if (SectionOf(t, name)) {
            inSection = EqualsNoCase(name, wantSection);
        } else if (inSection && KeyOf(t, k, v) && EqualsNoCase(k, wantKey)) {
            value = v.substr(0, kMaxValue);
            return true;
        }
    }
    return false;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
    std::string v;
    return Find(section, key, v) ? v : fallback;
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
    std::string v;
    int32_t n;
    if (!Find(section, key, v) || !ParseIniInt(v, n)) return fallback;
    return n;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double fallback) const {
    std::string v;
    double d;
    if (!Find(section, key, v) || !ParseUserReal(v, d)) return fallback;
    return d;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // The file as it stands now: a key changed by hand since it was read
    // must not come back to its old value.
    if (!refusal_.empty()) throw IoError(refusal_);
    // The work is done on copies, so a failed read or write leaves mark_ and lines_ untouched.
    std::string mark = mark_;
    std::vector<TextLine> lines = lines_;
    std::error_code ec;
    // When existence cannot be checked, the file is read anyway, and that read failing throws.
    if (std::filesystem::exists(path_, ec) || ec) {
        std::string content;
        if (!ReadWholeFile(path_, content, nullptr, kIniFileLimit))
            throw IoError(OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(path_)}));
        lines = SplitTextLines(content, &mark);
    }

    const std::string wantSection = Trim(section), wantKey = Trim(key);
    const std::string entry = wantKey + "=" + value;
    bool inSection = false, done = false;
    // With "[A]", "x=1", "", "[B]", adding y to A gives sectionEnd 2, so "y=..." goes before the
    // blank line rather than after it.
    ptrdiff_t sectionEnd = -1;  // index after the last non-blank line of the section
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        const std::string t = Trim(lines[i].text);
        std::string name, k, v;
        if (SectionOf(t, name)) {
            // Only the first matching section is edited, since its next header ends the scan.
            if (inSection) break;
            inSection = EqualsNoCase(name, wantSection);
            if (inSection) sectionEnd = static_cast<ptrdiff_t>(i) + 1;
        } else if (inSection) {
            if (KeyOf(t, k, v) && EqualsNoCase(k, wantKey)) {
                lines[i].text = entry;
                done = true;
            } else if (!t.empty()) {
                sectionEnd = static_cast<ptrdiff_t>(i) + 1;
            }
        }
    }
    if (!done) {
        std::vector<TextLine> added;
        size_t at = lines.size();
        if (sectionEnd >= 0) {
            at = static_cast<size_t>(sectionEnd);
        } else {
            // A blank line separates the new section from a non-blank last line.
            if (!lines.empty() && !Trim(lines.back().text).empty()) added.push_back({"", "\r\n"});
            added.push_back({"[" + wantSection + "]", "\r\n"});
        }
        added.push_back({entry, "\r\n"});
        // A last line without its line end gets one before anything follows it.
        if (at > 0 && lines[at - 1].ending.empty()) lines[at - 1].ending = "\r\n";
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), added.begin(), added.end());
    }
    std::string content = mark;
    for (const TextLine& l : lines) content += l.text + l.ending;
    WriteFileAtomically(path_, content);
    // The copy in memory changes only after the write has succeeded.
    mark_ = std::move(mark);
    lines_ = std::move(lines);
}

void IniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    // ReadFloat accepts either a comma or a point, so the value reads back whatever the locale.
    WriteString(section, key, FormatLocaleReal(value));
}

}  // namespace vorna
