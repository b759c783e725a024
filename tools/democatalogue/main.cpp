// Fills the style directories of a program directory for the demo
// catalogue: for every style named in its Vorna.ini, one subdirectory per
// height of the style's typeface holding an outline file per character, a
// picture per character and, unless the style already has one, a
// kerning-pair file STRETTE.VRN made from a readable source.
//
// The shapes are glyphs of the font that fontconfig finds for the style's
// "FontStile" value, scaled into the boxes of the pieces. They are program
// files and are made anew on every run; the kerning files belong to the
// operator and are only seeded.
//
//   vorna-democatalogue PROGRAM_DIR KERNING_SOURCES_DIR
//
// A kerning source is named after the style directory with its separators
// turned into "-" ("Romano\Classico\" -> Romano-Classico.txt) and holds one
// "PAIR = approach" per line (UTF-8, approach in mm with a point); blank
// lines and lines starting with "#" are skipped.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "advances.h"
#include "catalogue.h"
#include "datamodule.h"
#include "files.h"
#include "config.h"
#include "numbers.h"
#include "styleshapes.h"
#include "text.h"

namespace fs = std::filesystem;
using namespace vorna;

namespace {

std::vector<TRecStrette> ReadKerningSource(const fs::path& source, int32_t style) {
    std::string content;
    Utf8Text error;
    if (!ReadWholeFile(source, content, &error)) throw IoError(error);
    std::vector<TRecStrette> pairs;
    int number = 0;
    for (const std::string& raw : SplitLines(content)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        double approach = 0;
        const std::string pair = eq == std::string::npos ? std::string() : Utf8ToCp1252(Trim(line.substr(0, eq)));
        if (pair.size() != 2 || !ParsePointReal(line.substr(eq + 1), approach))
            throw IoError(DisplayName(source) + ":" + Utf8Text::Number(number) + ": expected \"PAIR = approach\"");
        pairs.push_back({style, pair, approach});
    }
    return pairs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorna-democatalogue PROGRAM_DIR KERNING_SOURCES_DIR\n");
        return 2;
    }
    const fs::path program = argv[1], sources = argv[2];
    try {
        const VornaConfig config(ConfigurationFile(program));
        const bool customised = config.CustomisedHeights();
        for (const std::string& name : config.TypefaceNames()) {
            const int slot = TypefaceCatalogue::SlotOf(name);
            if (slot < 0) continue;
            // A slot takes its styles from the typeface of its own position.
            const int32_t styles = config.StyleCount(slot);
            for (int32_t m = 1; m <= styles; ++m) {
                const std::string dir = config.StyleFolder(slot, m - 1);
                if (IsBlank(dir)) {
                    // Its files would land in the program directory itself.
                    std::fprintf(stderr, "vorna-democatalogue: %s is empty; style skipped\n",
                                 VornaConfig::StyleFolderKey(slot, m - 1).c_str());
                    continue;
                }
                const std::string font = config.StyleFace(slot, m - 1);
                for (const std::string& warning :
                     democatalogue::WriteStyleShapes(program, dir, font, slot, HeightList(slot, customised)))
                    std::fprintf(stderr, "vorna-democatalogue: %s\n", warning.c_str());
                const fs::path kerning = ResolvePath(program, dir + "STRETTE.VRN");
                std::string sourceName = ReplaceAll(ReplaceAll(Trim(dir), "\\", "-"), "/", "-");
                while (!sourceName.empty() && sourceName.back() == '-') sourceName.pop_back();
                const fs::path source = sources / Utf8Path(Cp1252ToUtf8(sourceName) + ".txt");
                std::error_code ec;
                if (!fs::exists(kerning, ec) && fs::exists(source, ec))
                    SaveKerningFile(kerning, ReadKerningSource(source, m - 1));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorna-democatalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
