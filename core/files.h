// File access of the core: case-insensitive lookup of the program's files,
// whole-file reads, and writes that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorna {

// An input/output failure that ends the running operation; the message is
// ready to be shown to the operator (UTF-8).
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves a path relative to `dir` whose components may be separated by
// "\" or "/" and are Windows-1252 bytes, as the program's files and
// configuration write them. A component that does not exist with its exact
// spelling is matched against the directory's entries without regard to
// letter case; a component with no match is kept as written, so that the
// result names the missing file.
std::filesystem::path ResolvePath(const std::filesystem::path& dir, std::string_view relativeCp1252);

// A file's name for messages, as UTF-8.
std::string DisplayName(const std::filesystem::path& path);

// Whether `path` names a regular file (after symbolic links). Named pipes,
// devices and sockets are not: reading one could wait for ever or never end,
// so every reader refuses them as it refuses a missing file.
bool IsRegularFile(const std::filesystem::path& path);

// Reads a whole file; false when it does not exist, is not a regular file or
// cannot be read, with the reason in `error`.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content, std::string* error = nullptr);

// Writes `content` to a new file beside `path` and renames it over `path`
// only when every byte was written and flushed. On failure the old file is
// left as it was, the new one is removed, and IoError carries `message`
// (or "Unable to write to <path>" when `message` is empty).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         const std::string& message = {});

}  // namespace vorna
