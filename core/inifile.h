// The main configuration file (Vorna.ini): sections of "key=value" lines.
//
// Section and key names are compared without regard to case; blanks around
// names and values are ignored; a value is read as at most 2047 characters.
// Lines starting with ";" or "#" are comments. When a key stands twice in a
// section, the first one counts. A byte-order mark at the start is skipped.
//
// Reads answer from a copy of the file taken when the object is made and
// taken again at each write, so that the values of one run stay steady
// while windows read them. Writing one key reads the file as it stands on
// disk at that moment, changes that one line (or adds the key, and the
// section, when missing) and keeps every other byte as it was, hand edits
// made while the program runs included; the file is replaced as a whole only
// once the new content has been written completely. The copy in memory is
// then the file as written: a key changed on disk by hand is seen by the
// reads that follow this object's next write (or the next start).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "text.h"

namespace vorna {

// A configuration of a few hundred keys takes a few KB.
constexpr size_t kIniFileLimit = 1024 * 1024;

class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty. A file
    // larger than kIniFileLimit is not read: it reads as empty, Refusal()
    // says why, and no write touches it.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }
    // Why the file was refused (UTF-8), naming it and the limit; empty when
    // it was not.
    const Utf8Text& Refusal() const { return refusal_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Decimal, or hexadecimal after "0x"; an empty or unreadable value gives the fallback.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // A comma or a point as decimal separator, whatever the locale.
    double ReadFloat(const std::string& section, const std::string& key, double fallback) const;

    // Throw IoError("Unable to write to <path>") when the file cannot be
    // read or written; the file and the values in memory then stay as they
    // were. A file that has disappeared since it was read is written anew
    // from the copy in memory with the new value, so that nothing is lost.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // The locale's decimal separator.
    void WriteFloat(const std::string& section, const std::string& key, double value);

private:
    bool Find(const std::string& section, const std::string& key, std::string& value) const;

    std::filesystem::path path_;
    Utf8Text refusal_;
    std::string mark_;             // a byte-order mark before the first line, kept when writing
    std::vector<TextLine> lines_;  // Windows-1252, each with its own line end
};

}  // namespace vorna
