// Shared pieces of the fuzz targets: a private scratch file for readers
// that take a path, and a canvas that draws nothing.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "canvas.h"

namespace vorna::fuzz {

// The scratch directory of this process, removed with everything in it
// when the process ends normally (libFuzzer's -max_total_time and -runs
// end with exit); scripts/fuzz.sh also gives every run a temporary
// directory of its own and removes it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory()
        : path_(std::filesystem::temp_directory_path() / ("vorna-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& ScratchDir() {
    static const ScratchDirectory dir;
    return dir.Path();
}

// A file of this process only, rewritten with the input each time; `name`
// may lead through folders, which are made.
inline std::filesystem::path Scratch(const char* name, const uint8_t* data, size_t size) {
    const std::filesystem::path file = ScratchDir() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return file;
}

inline std::string Bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Texts measured as the fuzzed code would see a real font measure them.
class NullCanvas : public BlankPrintJob {
public:
    int TextWidth(const std::string& t) override { return static_cast<int>(t.size()) * 10; }
    int TextHeight(const std::string&) override { return 20; }
};

}  // namespace vorna::fuzz
