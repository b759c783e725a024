#include "layoutfile.h"

#include <string_view>
#include <vector>

#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "text.h"

namespace vorna {

namespace {

Utf8Text LayoutTypeProblem(int32_t layoutType) {
    return OperatorText("LapTipoKO", "the layout type %1 does not exist",
                        {Utf8Text::Number(static_cast<int64_t>(layoutType) + 1)});
}

bool IsLineSpacingMode(const std::string& firstLine) {
    const std::string mode = Trim(SplitFields("|", firstLine).front());
    return mode == "0" || mode == "1";
}

// Bytes no text file of the program holds: a picture or any other binary
// file renamed to .LAP has them.
bool IsBinary(std::string_view content) {
    for (unsigned char c : content)
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7F) return true;
    return false;
}

// A layout file starts with its line-spacing mode, 0 or 1, and holds its
// layout type as a number on line 4: what does not is some other file.
bool LooksLikeLayoutFile(std::string_view content) {
    if (IsBinary(content)) return false;
    const std::vector<std::string> lines = SplitLines(content);
    if (lines.size() < 4) return !lines.empty() && IsLineSpacingMode(lines[0]);
    int32_t type;
    return IsLineSpacingMode(lines[0]) && ParseInt(lines[3], type);
}

// The lines of a file, one after the other; past the end every line is empty.
class LineReader {
public:
    explicit LineReader(std::string_view content) : lines_(SplitLines(content)) {}

    std::string Text() {
        const size_t at = next_++;
        if (at >= lines_.size()) ended_ = true;
        return at < lines_.size() ? Trim(lines_[at]) : std::string();
    }
    // Whether a line was asked for past the end of the file.
    bool EndedEarly() const { return ended_; }
    int32_t Number() { return IntOr(Text(), 0); }
    void Skip(int count) { next_ += static_cast<size_t>(count); }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool ended_ = false;
};

// Typeface and style: two lines, or in the older files one combined value.
void ReadChoices(LineReader& in, bool older, int32_t& font, int32_t& style) {
    if (!older) {
        font = in.Number();
        style = in.Number();
        return;
    }
    const int32_t combined = in.Number();
    font = combined >= 5 ? 1 : 0;
    style = combined >= 5 ? combined - 5 : combined;
}

// A date field without a date may have stored its empty mask ("  -  -    ");
// whatever holds no digit is no date.
std::string DateText(std::string text) {
    return text.find_first_of("0123456789") == std::string::npos ? std::string() : text;
}

// Every value of a line block as the file holds it.
InscriptionRow ReadBlock(LineReader& in, bool older) {
    InscriptionRow raw;
    raw.text = in.Text();
    ReadChoices(in, older, raw.font, raw.style);
    raw.height = in.Number();
    raw.spacing = in.Number();
    raw.alignment = in.Number();
    raw.prefix = in.Text();
    raw.prefixHeight = in.Number();
    raw.prefixGap = in.Number();
    raw.lineSpacing = in.Text();
    return raw;
}

// The date block of date row `pair`.
void ReadDates(LineReader& in, bool older, LayoutDates& dates) {
    dates.birth = DateText(in.Text());
    ReadChoices(in, older, dates.font, dates.style);
    dates.height = in.Number();
    dates.spacing = in.Number();
    // Both dates share one set of choices: the death date's block only
    // gives the spacing again.
    dates.death = DateText(in.Text());
    int32_t font, style;
    ReadChoices(in, older, font, style);
    in.Skip(1);
    dates.spacing = in.Number();
    dates.lineSpacing = in.Text();
}

class LineWriter {
public:
    void Text(std::string_view text) {
        for (char c : text) out_ += (c == '\r' || c == '\n') ? ' ' : c;
        out_ += "\r\n";
    }
    void Number(int32_t value) { Text(std::to_string(value)); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace

bool ParseLayoutFile(const std::string& content, Layout& layout, Utf8Text& error, bool* incomplete) {
    if (incomplete) *incomplete = false;
    if (!LooksLikeLayoutFile(content)) {
        error = OperatorText("LapNonValido", "this is not a layout file: it was not opened");
        return false;
    }
    layout = Layout{};
    LineReader in(content);

    // The older generation has no "|" behind the line-spacing mode.
    const std::vector<std::string> first = SplitFields("|", in.Text());
    const bool older = first.size() == 1;
    ReadSlabSettingsLine(layout, 1, first[0]);
    for (int n = 2; n <= kSlabSettingsLines; ++n) ReadSlabSettingsLine(layout, n, in.Text());

    const int32_t type = layout.iTipoLastra;
    const LayoutDescription* desc = FindLayoutType(type);
    if (!desc) {
        error = LayoutTypeProblem(type);
        return false;
    }

    // What a line has no place for in the file keeps its default, and the
    // line is taken as the editor shows it (see LineAsShown): a fixed
    // alignment is the editor's, whatever the file holds; the right
    // half-line has only its text.
    std::vector<InscriptionRow> raw;
    raw.reserve(desc->lines.size());
    for (size_t i = 0; i < desc->lines.size(); ++i) raw.push_back(ReadBlock(in, older));
    layout.lines.reserve(desc->lines.size());
    for (size_t i = 0; i < desc->lines.size(); ++i) layout.lines.push_back(desc->LineAsShown(raw, i));
    const size_t pairs = desc->DatesRows().size();
    for (size_t pair = 0; pair < pairs; ++pair) ReadDates(in, older, layout.Dates(pair));
    // Layout 1's last line is always 0 and is not read.
    if (pairs && desc->afterDates == LayoutDescription::AfterDates::HalfLineGap) layout.halfLineGap = in.Text();
    if (incomplete) *incomplete = in.EndedEarly();
    return true;
}

bool ReadLayoutFile(const std::filesystem::path& path, Layout& layout, Utf8Text& error, bool* incomplete) {
    std::string content;
    Utf8Text reason;
    if (incomplete) *incomplete = false;
    if (!ReadWholeFile(path, content, &reason, kLayoutFileLimit)) {
        error = reason;
        return false;
    }
    if (!ParseLayoutFile(content, layout, reason, incomplete)) {
        error = DisplayName(path.filename()) + ": " + reason;
        return false;
    }
    return true;
}

std::string FormatLayoutFile(const Layout& layout) {
    const int32_t type = layout.iTipoLastra;
    const LayoutDescription* desc = FindLayoutType(type);
    if (!desc)
        throw IoError(OperatorText("LapSalvaKO", "The layout cannot be saved: %1", {LayoutTypeProblem(type)}));

    LineWriter out;
    std::vector<std::string> settings = SlabSettingsText(layout);
    settings[0] += "|1";
    for (const std::string& line : settings) out.Text(line);

    for (size_t i = 0; i < desc->lines.size(); ++i) {
        const FileLine& shape = desc->lines[i];
        const InscriptionRow line = desc->LineAsShown(layout.lines, i);
        out.Text(line.text);
        out.Number(line.font);
        out.Number(line.style);
        out.Number(line.height);
        out.Number(line.spacing);
        if (shape.rightHalf) {
            for (int k = 0; k < 5; ++k) out.Number(0);
            continue;
        }
        out.Number(shape.writtenAlignment >= 0 ? shape.writtenAlignment : line.alignment);
        out.Text(line.prefix);
        out.Number(line.prefixHeight);
        out.Number(line.prefixGap);
        out.Text(line.lineSpacing);
    }

    const size_t pairs = desc->DatesRows().size();
    for (size_t pair = 0; pair < pairs; ++pair) {
        const LayoutDates& dates = layout.Dates(pair);
        for (const std::string* date : {&dates.birth, &dates.death}) {
            out.Text(*date);
            out.Number(dates.font);
            out.Number(dates.style);
            out.Number(dates.height);
            out.Number(dates.spacing);
        }
        out.Text(dates.lineSpacing);
    }
    if (pairs) {
        if (desc->afterDates == LayoutDescription::AfterDates::Zero) out.Number(0);
        if (desc->afterDates == LayoutDescription::AfterDates::HalfLineGap) out.Text(layout.halfLineGap);
    }
    return out.Take();
}

void WriteLayoutFile(const std::filesystem::path& path, const Layout& layout) {
    const std::string content = FormatLayoutFile(layout);  // throws before anything is written
    WriteFileAtomically(path, content);
}

std::string ProjectTitle(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("\\/");
    std::string title = Trim(slash == std::string::npos ? std::string_view(fileName)
                                                        : std::string_view(fileName).substr(slash + 1));
    const size_t at = UpperAscii(title).find(".LAP");
    if (at != std::string::npos) title.erase(at, 4);
    return title;
}

std::string ProposedFileName(const std::string& layoutFile, const std::string& extension, const std::string& fallback) {
    const std::string title = ProjectTitle(layoutFile);
    return (title.empty() ? fallback : title) + extension;
}

}  // namespace vorna
