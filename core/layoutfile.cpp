#include "layoutfile.h"

#include <string_view>
#include <vector>

#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "text.h"

namespace vorna {

namespace {

// What a line block of a layout type holds besides its text and choices.
struct BlockShape {
    bool rowSpacing = true;         // line 10 is the row spacing above the line
    int32_t fixedAlignment = -1;    // the editor's fixed alignment; -1: the file's value
    int32_t writtenAlignment = -1;  // the value the block always holds; -1: the line's own
    bool halfLine = false;          // layout 2's right half-line: only its text is its own
};

BlockShape ShapeOf(int32_t layoutType, int index) {
    BlockShape shape;
    if (layoutType == 1) {
        // The alignments of layout 2 are fixed in the editor. Its file has
        // always held 0 for the row with a prefix, although that row is
        // centred; the value is never read back.
        static constexpr int32_t kFixed[] = {2, 0, 1, 1};
        static constexpr int32_t kWritten[] = {2, 0, 0, 1};
        shape.fixedAlignment = kFixed[index];
        shape.writtenAlignment = kWritten[index];
        shape.halfLine = index == 1;
        shape.rowSpacing = index != 1;
    } else if (layoutType == 2 || layoutType == 3) {
        shape.rowSpacing = index != 0;  // the first line of layouts 3 and 4 has no spacing above it
    }
    return shape;
}

std::string LayoutTypeProblem(int32_t layoutType) {
    return OperatorText("LapTipoKO", "the layout type %1 does not exist",
                        {std::to_string(static_cast<int64_t>(layoutType) + 1)});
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
LayoutLine ReadBlock(LineReader& in, bool older) {
    LayoutLine raw;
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

void ReadDates(LineReader& in, bool older, int32_t layoutType, Layout& layout) {
    LayoutDates& dates = layout.dates;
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
    if (layoutType == 1) layout.halfLineGap = in.Text();
    // Layout 1's last line is always 0 and is not read.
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

bool ParseLayoutFile(const std::string& content, Layout& layout, std::string& error, bool* incomplete) {
    if (incomplete) *incomplete = false;
    if (!LooksLikeLayoutFile(content)) {
        error = OperatorText("LapNonValido", "this is not a layout file: it was not opened");
        return false;
    }
    layout = Layout{};
    LineReader in(content);

    const std::vector<std::string> first = SplitFields("|", in.Text());
    const bool older = first.size() == 1;
    layout.iInterlinea = IntOr(first[0], 0);
    layout.iCarattere = in.Number();
    in.Skip(1);
    layout.iTipoLastra = in.Number();
    layout.iDimensioniLastra = in.Number();
    layout.iAltezza = in.Number();
    layout.iLarghezza = in.Number();
    layout.iBSup = in.Number();
    layout.iBInf = in.Number();
    layout.iBLat = in.Number();
    in.Skip(1);
    layout.iLargDate = in.Number();

    const int32_t type = layout.iTipoLastra;
    const int count = LayoutLineCount(type);
    if (count == 0) {
        error = LayoutTypeProblem(type);
        return false;
    }

    layout.lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const BlockShape shape = ShapeOf(type, i);
        const LayoutLine raw = ReadBlock(in, older);
        LayoutLine line;
        line.text = raw.text;
        const LayoutLine& choices = shape.halfLine ? layout.lines[0] : raw;
        line.font = choices.font;
        line.style = choices.style;
        line.height = choices.height;
        line.spacing = choices.spacing;
        line.alignment = shape.fixedAlignment >= 0 ? shape.fixedAlignment : raw.alignment;
        if (LayoutLineHasPrefix(type, i)) {
            line.prefix = raw.prefix;
            line.prefixHeight = raw.prefixHeight;
            line.prefixGap = raw.prefixGap;
        }
        if (shape.rowSpacing) line.lineSpacing = raw.lineSpacing;
        layout.lines.push_back(std::move(line));
    }
    if (LayoutHasDates(type)) ReadDates(in, older, type, layout);
    if (incomplete) *incomplete = in.EndedEarly();
    return true;
}

bool ReadLayoutFile(const std::filesystem::path& path, Layout& layout, std::string& error, bool* incomplete) {
    std::string content, reason;
    if (incomplete) *incomplete = false;
    if (!ReadWholeFile(path, content, &reason)) {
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
    const int count = LayoutLineCount(type);
    if (count == 0)
        throw IoError(OperatorText("LapSalvaKO", "The layout cannot be saved: %1", {LayoutTypeProblem(type)}));

    LineWriter out;
    out.Text(std::to_string(layout.iInterlinea) + "|1");
    out.Number(layout.iCarattere);
    out.Number(0);
    out.Number(type);
    out.Number(layout.iDimensioniLastra);
    out.Number(layout.iAltezza);
    out.Number(layout.iLarghezza);
    out.Number(layout.iBSup);
    out.Number(layout.iBInf);
    out.Number(layout.iBLat);
    out.Text("");
    out.Number(layout.iLargDate);

    const LayoutLine missing;
    auto lineAt = [&](int i) -> const LayoutLine& {
        return static_cast<size_t>(i) < layout.lines.size() ? layout.lines[static_cast<size_t>(i)] : missing;
    };
    for (int i = 0; i < count; ++i) {
        const BlockShape shape = ShapeOf(type, i);
        const LayoutLine& line = lineAt(i);
        const LayoutLine& choices = shape.halfLine ? lineAt(0) : line;
        out.Text(line.text);
        out.Number(choices.font);
        out.Number(choices.style);
        out.Number(choices.height);
        out.Number(choices.spacing);
        if (shape.halfLine) {
            for (int k = 0; k < 5; ++k) out.Number(0);
            continue;
        }
        out.Number(shape.writtenAlignment >= 0 ? shape.writtenAlignment : line.alignment);
        if (LayoutLineHasPrefix(type, i)) {
            out.Text(line.prefix);
            out.Number(line.prefixHeight);
            out.Number(line.prefixGap);
        } else {
            out.Text("");
            out.Number(0);
            out.Number(0);
        }
        if (shape.rowSpacing) out.Text(line.lineSpacing);
        else out.Number(0);
    }

    if (LayoutHasDates(type)) {
        const LayoutDates& dates = layout.dates;
        for (const std::string* date : {&dates.birth, &dates.death}) {
            out.Text(*date);
            out.Number(dates.font);
            out.Number(dates.style);
            out.Number(dates.height);
            out.Number(dates.spacing);
        }
        out.Text(dates.lineSpacing);
        if (type == 0) out.Number(0);
        if (type == 1) out.Text(layout.halfLineGap);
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

}  // namespace vorna
