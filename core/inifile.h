// The main configuration file (Vorna.ini): sections of "key=value" lines.
//
// Section and key names are compared without regard to case; blanks around
// names and values are ignored; a value is read as at most 2047 characters.
// Lines starting with ";" or "#" are comments. When a key stands twice in a
// section, the first one counts. Writing a value changes that one line (or
// adds the key, and the section, when missing) and leaves every other line
// as it was; the file is replaced as a whole only once the new content has
// been written completely.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorna {

class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Decimal, or hexadecimal after "0x"; an empty or unreadable value gives the fallback.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // A comma or a point as decimal separator, whatever the locale.
    double ReadFloat(const std::string& section, const std::string& key, double fallback) const;

    // Throw IoError("Unable to write to <path>") when the file cannot be
    // written; the file and the values in memory then stay as they were.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // The locale's decimal separator.
    void WriteFloat(const std::string& section, const std::string& key, double value);

private:
    bool Find(const std::string& section, const std::string& key, std::string& value) const;

    std::filesystem::path path_;
    std::vector<std::string> lines_;  // Windows-1252, without line ends
};

}  // namespace vorna
