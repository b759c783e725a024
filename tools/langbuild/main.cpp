// Builds a binary language file from its readable source: one
// "key = text" per line in UTF-8; blank lines and lines starting with "#"
// are skipped.
//
//   vorna-langbuild SOURCE.txt OUTPUT
#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "messages.h"
#include "text.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorna-langbuild SOURCE.txt OUTPUT\n");
        return 2;
    }
    std::string content;
    vorna::Utf8Text error;
    if (!vorna::ReadWholeFile(argv[1], content, &error)) {
        std::fprintf(stderr, "vorna-langbuild: %s\n", error.c_str());
        return 1;
    }
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);  // a byte-order mark
    std::vector<vorna::MessageEntry> entries;
    int number = 0;
    for (const std::string& raw : vorna::SplitLines(content)) {
        ++number;
        const std::string line = vorna::Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "vorna-langbuild: %s:%d: expected \"key = text\"\n", argv[1], number);
            return 1;
        }
        entries.push_back({vorna::Trim(line.substr(0, eq)), vorna::Trim(line.substr(eq + 1))});
    }
    try {
        vorna::WriteLanguageFile(argv[2], std::move(entries));
    } catch (const vorna::IoError& e) {
        std::fprintf(stderr, "vorna-langbuild: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
