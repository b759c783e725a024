/*
 * Loads a language file whole and decodes each 300-byte record's key once. Lookup and Find
 * binary-search these keys and decode only the text they find. OperatorText fills %1 to %9 into a
 * catalogue text, or into the English given when the key has none. WriteLanguageFile builds the
 * same record layout, sorted by search key, so RecordOf can search what it writes.
 */
#include "messages.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "files.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

// Two bytes per code unit, low byte first: 0x41 0x00 gives u'A'.
std::u16string DecodeUnits(const unsigned char* bytes, size_t units) {
    std::u16string s(units, u'\0');
    for (size_t i = 0; i < units; ++i) s[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

// Writes only s.size() units, so a shorter text keeps the buffer's existing zeros as its padding.
void EncodeUnits(const std::u16string& s, unsigned char* bytes) {
    for (size_t i = 0; i < s.size(); ++i) {
        bytes[2 * i] = static_cast<unsigned char>(s[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(s[i] >> 8);
    }
}

// The search key of a record whose key field is at `key`. Keys are plain
// ASCII but for a rare one, which takes the long way.
std::string RecordKey(const unsigned char* key) {
    char ascii[kMessageKeyUnits];
    for (size_t i = 0; i < kMessageKeyUnits; ++i) {
        // A unit with a high byte, or a byte from 0x80, sends the whole key through the
        // Windows-1252 conversion; pure ASCII keys skip it.
        if (key[2 * i + 1] != 0 || key[2 * i] >= 0x80)
            return MessageSearchKey(Trim(Utf16ToCp1252(DecodeUnits(key, kMessageKeyUnits))));
        ascii[i] = static_cast<char>(key[2 * i]);
    }
    std::string k(TrimView(std::string_view(ascii, kMessageKeyUnits)));
    for (char& c : k) c = UpperAscii(c);
    return k;
}

bool SameFileName(const fs::path& a, const fs::path& b) {
    return EqualsNoCase(DisplayName(a).view(), DisplayName(b).view());
}

}  // namespace

std::string MessageSearchKey(const std::string& key) {
    // The key is cut to kMessageKeyUnits before trimming, since a record's key field holds no
    // more: a key of 60 characters finds the record of its first 50.
    std::string k = UpperAscii(Trim(key.substr(0, kMessageKeyUnits)));
    if (k.size() > kMessageKeyUnits) k.resize(kMessageKeyUnits);
    return k;
}

TGestMessaggi::~TGestMessaggi() { Close(); }

bool TGestMessaggi::Open(const fs::path& file) {
    std::error_code ec;
    // A named pipe or a device is no language file: opening one could wait
    // for ever. It is refused as a missing file is.
    if (!fs::exists(file, ec) || !IsRegularFile(file)) return false;
    if (const uintmax_t size = fs::file_size(file, ec); ec || size > kLanguageFileLimit) return false;
    if (open_ && SameFileName(file, name_)) return true;
    // Close comes after every check, so a missing, special or oversized file leaves the open one
    // in use. A read that fails from here on leaves no file open.
    Close();
    std::string bytes;
    if (!ReadWholeFile(file, bytes, nullptr, kLanguageFileLimit)) return false;
    name_ = file;
    open_ = true;
    // 650 bytes keep 600, which is two records.
    bytes.resize(bytes.size() - bytes.size() % kMessageRecordSize);  // a partial last record is ignored
    records_ = std::move(bytes);
    keys_.reserve(records_.size() / kMessageRecordSize);
    for (size_t at = 0; at < records_.size(); at += kMessageRecordSize) {
        // The key field follows the 100-unit text, 200 bytes into the record.
        const auto* key = reinterpret_cast<const unsigned char*>(records_.data() + at + 2 * kMessageTextUnits);
        // keys_[i] belongs to record i; RecordOf returns that index into records_.
        keys_.push_back(RecordKey(key));
    }
    return true;
}

void TGestMessaggi::Close() {
    open_ = false;
    name_.clear();
    records_.clear();
    keys_.clear();
}

std::string TGestMessaggi::RecordText(size_t index) const {
    const auto* text = reinterpret_cast<const unsigned char*>(records_.data() + index * kMessageRecordSize);
    return Trim(Utf16ToCp1252(DecodeUnits(text, kMessageTextUnits)));
}

namespace {
const TGestMessaggi* operatorCatalogue = nullptr;
}  // namespace

const TGestMessaggi* OperatorCatalogue() { return operatorCatalogue; }
void SetOperatorCatalogue(const TGestMessaggi* catalogue) { operatorCatalogue = catalogue; }

Utf8Text FaultReasonText(IoFault fault) {
    switch (fault) {
        case IoFault::DiskFull: return OperatorText(IoFaultKey(fault), "the disk is full");
        case IoFault::NoPermission: return OperatorText(IoFaultKey(fault), "no permission to write in the folder");
        case IoFault::ReadOnlyFile: return OperatorText(IoFaultKey(fault), "the file is read-only");
        case IoFault::ReadOnlyDisk: return OperatorText(IoFaultKey(fault), "the disk is read-only");
        case IoFault::NoFolder: return OperatorText(IoFaultKey(fault), "the folder does not exist");
        case IoFault::DeviceError: return OperatorText(IoFaultKey(fault), "the disk could not be written");
        case IoFault::Unknown: break;
    }
    return {};
}

Utf8Text ErrorText(const std::exception& error) {
    // The program's exceptions carry UTF-8 messages.
    Utf8Text text(error.what());
    const auto* io = dynamic_cast<const IoError*>(&error);
    // Only an IoError with a reason gets the reason appended, after a colon.
    if (!io || io->Reason().empty()) return text;
    return text + ": " + io->Reason();
}

Utf8Text OperatorText(const char* key, const char* english, std::initializer_list<Utf8Text> args) {
    std::string pattern = english;
    // A language file older than the message still tells what failed and
    // where, in English, rather than only the missing key.
    if (const std::optional<std::string> text = operatorCatalogue ? operatorCatalogue->Find(key) : std::nullopt)
        pattern = Cp1252ToUtf8(*text).str();
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // %1 to %9 are replaced only when that argument was given; any other "%" stays. For
        // example, "%1 of %3" with two arguments gives "a.lap of %3".
        if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<size_t>(next - '1') < args.size()) {
            text += (args.begin() + (next - '1'))->view();
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return Utf8Text(std::move(text));
}

Utf8Text CharacterName(unsigned char c) {
    // Blanks, controls, DEL and the no-break space would not show between quotes, so they are
    // named by their code: a blank gives "#32".
    if (c <= ' ' || c == 0x7F || c == 0xA0) return Utf8Text("#" + std::to_string(c));
    return "\"" + Cp1252ToUtf8(std::string(1, static_cast<char>(c))) + "\"";
}

std::optional<size_t> TGestMessaggi::RecordOf(const std::string& search) const {
    // The search relies on keys_ being in std::string::compare order, as WriteLanguageFile sorts
    // them. For an empty file high starts at -1 and the loop never runs.
    long low = 0, high = static_cast<long>(keys_.size()) - 1;
    while (low <= high) {
        const long middle = (low + high) / 2;
        const int cmp = keys_[static_cast<size_t>(middle)].compare(search);
        if (cmp == 0) return static_cast<size_t>(middle);
        if (cmp < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return std::nullopt;
}

std::string TGestMessaggi::Lookup(const std::string& key) const {
    const std::string search = MessageSearchKey(key);
    if (search.empty()) return {};
    if (!open_) return "E - " + search;
    const std::optional<size_t> record = RecordOf(search);
    // A file that is not open and a missing key give the same "E - " marker, which still names the
    // key.
    if (!record) return "E - " + search;
    const std::string text = RecordText(*record);
    // A record that is found but has a blank text is marked "B - " instead.
    return text.empty() ? "B - " + search : text;
}

std::optional<std::string> TGestMessaggi::Find(const std::string& key) const {
    const std::string search = MessageSearchKey(key);
    if (search.empty() || !open_) return std::nullopt;
    const std::optional<size_t> record = RecordOf(search);
    if (!record) return std::nullopt;
    std::string text = RecordText(*record);
    if (text.empty()) return std::nullopt;
    return text;
}

void WriteLanguageFile(const fs::path& file, std::vector<MessageEntry> entries) {
    struct Record {
        std::string sortKey;
        std::u16string key, text;
    };
    std::vector<Record> records;
    for (const MessageEntry& e : entries) {
        std::string keyCp, textCp;
        if (!Utf8ToCp1252Exact(e.key, keyCp)) throw IoError(Utf8Text("Key \"" + e.key + "\" has a character outside Windows-1252"));
        if (!Utf8ToCp1252Exact(e.text, textCp))
            throw IoError(Utf8Text("Text of \"" + e.key + "\" has a character outside Windows-1252"));
        if (IsBlank(keyCp)) throw IoError(Utf8Text("A message has an empty key"));
        // Lengths count Windows-1252 bytes, and each byte becomes one code unit of its field.
        if (keyCp.size() > kMessageKeyUnits) throw IoError(Utf8Text("Key \"" + e.key + "\" is longer than 50 characters"));
        if (textCp.size() > kMessageTextUnits)
            throw IoError(Utf8Text("Text of \"" + e.key + "\" is longer than 100 characters"));
        records.push_back({MessageSearchKey(keyCp), Cp1252ToUtf16(keyCp), Cp1252ToUtf16(textCp)});
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.sortKey < b.sortKey; });
    // Keys that differ only in letter case or surrounding blanks share a search key, and only one
    // of them could be found, so a repeat is refused.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].sortKey == records[i - 1].sortKey)
            throw IoError("Key \"" + Cp1252ToUtf8(records[i].sortKey) + "\" stands twice");
    // The buffer starts all zero, which pads each text and key to the end of its field.
    std::string content(records.size() * kMessageRecordSize, '\0');
    for (size_t i = 0; i < records.size(); ++i) {
        auto* rec = reinterpret_cast<unsigned char*>(content.data() + i * kMessageRecordSize);
        EncodeUnits(records[i].text, rec);
        EncodeUnits(records[i].key, rec + 2 * kMessageTextUnits);
    }
    // Every entry is checked before this write, so a refused entry leaves the file untouched.
    WriteFileAtomically(file, content);
}

}  // namespace vorna
