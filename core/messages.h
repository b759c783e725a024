// The message catalogue: every caption and message the operator sees is
// looked up by a short key in a language file.
//
// A language file is a sequence of 300-byte records without header: the
// text as 100 UTF-16LE code units, then the key as 50 code units, both
// padded with zeros or blanks. The records are sorted by key after
// conversion to Windows-1252, trimming and upper-casing of a to z, compared
// byte by byte. The file is read whole when it is opened, its keys decoded
// once; lookups binary-search them and decode the text found.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <initializer_list>
#include <string>
#include <vector>

#include "text.h"

namespace vorna {

constexpr size_t kMessageRecordSize = 300;
constexpr size_t kMessageTextUnits = 100;
constexpr size_t kMessageKeyUnits = 50;
// A language file of every key the program has takes under 100 KB.
constexpr size_t kLanguageFileLimit = 16 * 1024 * 1024;

class TGestMessaggi {
public:
    TGestMessaggi() = default;
    ~TGestMessaggi();
    TGestMessaggi(const TGestMessaggi&) = delete;
    TGestMessaggi& operator=(const TGestMessaggi&) = delete;

    // True when the named file is open afterwards. A file that does not
    // exist, or is larger than kLanguageFileLimit, leaves the open one in use; the open file's own name (letter
    // case aside) keeps it open without reopening.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return open_; }
    const std::filesystem::path& FileName() const { return name_; }

    // The text of a key (Windows-1252), "E - KEY" when there is none,
    // "B - KEY" when its text is blank, the empty text for a blank key.
    std::string Lookup(const std::string& key) const;
    // The text of a key when the open file has one that is not blank;
    // nothing otherwise, so that the caller can say it another way.
    std::optional<std::string> Find(const std::string& key) const;

private:
    // The text of record `index`, trimmed.
    std::string RecordText(size_t index) const;
    // The record of a search key (MessageSearchKey), if the file has one.
    std::optional<size_t> RecordOf(const std::string& search) const;

    std::filesystem::path name_;
    bool open_ = false;
    std::string records_;            // the file's bytes (a partial last record left out)
    std::vector<std::string> keys_;  // the records' search keys (MessageSearchKey), in file order
};

// The catalogue the operator reads errors in: the data module's, while one
// exists (the last one created). Null when there is none.
const TGestMessaggi* OperatorCatalogue();
void SetOperatorCatalogue(const TGestMessaggi* catalogue);

// The text of an error for the operator (UTF-8): its message and, for a file
// that could not be written, the reason in the operator's catalogue.
Utf8Text ErrorText(const std::exception& error);

// A message of the program for the operator (UTF-8): the text of `key` in
// the operator's catalogue, or `english` while none is open (the
// command-line tool) or the open one lacks the key, with %1, %2, ...
// replaced by `args` (UTF-8 as well) in order.
Utf8Text OperatorText(const char* key, const char* english, std::initializer_list<Utf8Text> args = {});

// A character of an inscription as the operator reads it (UTF-8), in quotes:
// "A", "À"; a blank or a control character by its code.
Utf8Text CharacterName(unsigned char c);

// The search form of a key: at most 50 characters, trimmed, a to z
// upper-cased, again at most 50 characters.
std::string MessageSearchKey(const std::string& key);

// One entry of a language file to be written; key and text are UTF-8.
struct MessageEntry {
    std::string key;
    std::string text;
};

// Writes a language file from entries in any order, sorted as lookups
// expect. Throws IoError for a key or text that is too long, holds a
// character outside Windows-1252, is blank (keys) or stands twice, and when
// the file cannot be written.
void WriteLanguageFile(const std::filesystem::path& file, std::vector<MessageEntry> entries);

}  // namespace vorna
