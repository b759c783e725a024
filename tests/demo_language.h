// The demo program directory speaking another language, for tests that
// look at what the program writes in each: the demo's files linked, its
// configuration copied with the language file changed.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"
#include "text.h"

namespace vorna::test {

class DemoInLanguage {
public:
    explicit DemoInLanguage(const std::string& language = "VORNA.ITA") {
        namespace fs = std::filesystem;
        const fs::path demo = VORNA_DEMO_PROGRAM_DIR;
        for (const fs::directory_entry& e : fs::directory_iterator(demo))
            if (e.path().filename() != "Vorna.ini") fs::create_symlink(e.path(), dir_ / e.path().filename().string());
        std::ifstream in(demo / "Vorna.ini", std::ios::binary);
        std::stringstream ini;
        ini << in.rdbuf();
        std::ofstream(dir_ / "Vorna.ini", std::ios::binary) << ReplaceAll(ini.str(), "VORNA.ITA", language);
    }
    std::filesystem::path Path() const { return dir_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
};

}  // namespace vorna::test
