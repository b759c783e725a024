// Test fixtures: a private temporary directory per test, and a small
// program directory made in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compose.h"
#include "stockbook.h"
#include "messages.h"

namespace vorna {
class TdmVorna;
}

namespace vorna::test {

// A fresh directory that is removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);
// Joins lines with CR LF after each.
std::string CrLf(const std::vector<std::string>& lines);

// A program directory with a Vorna.ini (from `iniLines`, or a default one
// naming Romano with two styles and Mirage with one) and a language file
// VORNA.ITA holding `messages` (UTF-8).
struct ProgramDir {
    TempDir dir;
    explicit ProgramDir(const std::vector<std::string>& iniLines = DefaultIni(),
                        const std::vector<MessageEntry>& messages = DefaultMessages());
    std::filesystem::path Path() const { return dir.Path(); }

    static std::vector<std::string> DefaultIni();
    static std::vector<MessageEntry> DefaultMessages();
};

// Temporarily switches LC_ALL; restores the previous locale on destruction.
class LocaleScope {
public:
    explicit LocaleScope(const char* name);
    ~LocaleScope();
    bool Ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_;
};

// Files of this process may grow to `bytes` and no further, as on a disk
// that fills up: a write past it fails (EFBIG) instead of ending the process.
// Restores the limit on destruction.
class DiskFullAfter {
public:
    explicit DiskFullAfter(unsigned long bytes);
    ~DiskFullAfter();
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;
    bool Ok() const { return ok_; }

private:
    unsigned long oldCurrent_ = 0;
    void (*oldSignal_)(int) = nullptr;
    bool ok_ = false;
};

// The pieces of one text of a slab: its characters, of one typeface, style
// and height.
struct Run {
    int32_t font = 0, style = 0, height = 0;
    std::string text;
};

// A slab of runs, each its own line, the pieces as the composition would
// name them (their positions do not matter to the stock).
ComposedSlab SlabOf(const TdmVorna& dm, const std::vector<Run>& runs);

// Sets a count as if the stock had been read so, without a movement: a
// fixture's stock, or a count only a damaged file can hold.
void SetCountAsRead(StockBook& stock, size_t row, int counter, std::optional<int32_t> count);

}  // namespace vorna::test
