// Approvals of slabs: when the family approves a proof, the slab's code is
// recorded with the layout file, the moment and who approved it, in a CSV
// journal beside the stock file ("Approvazioni.csv"). The template and the
// DXF drawing of a layout are then made only of the slab that was approved.
//
// The file is text in the program's code page with CR LF line ends, fields
// quoted as the stock journal quotes them; its first line is the header:
//
//   time,layout,code,by
//   2026-12-13 10:15:00,Rossi.LAP,7F3A-19C2,Mario
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

inline constexpr const char* kApprovalsFileName = "Approvazioni.csv";
inline constexpr const char* kApprovalsHeader = "time,layout,code,by";

struct Approval {
    std::string time;    // "YYYY-MM-DD hh:mm:ss", local time
    std::string layout;  // the layout file's name (Windows-1252)
    std::string code;    // the slab code, "7F3A-19C2"
    std::string by;      // who approved it; may be empty

    bool operator==(const Approval&) const = default;
};

// The approvals journal beside a stock file.
std::filesystem::path ApprovalsFileFor(const std::filesystem::path& stockFile);

// Every approval of the journal in file order; nothing when the file does not
// exist. Lines that are not approvals are passed over. Throws IoError when
// the file exists but cannot be read.
std::vector<Approval> ReadApprovals(const std::filesystem::path& file);

// The last approval of a layout file (by its name), if it was ever approved.
std::optional<Approval> LastApproval(const std::filesystem::path& file, const std::string& layout);

// Appends an approval to the journal: read, appended and written whole under
// a lock on "<journal>.lock", so that two workstations approving at once
// both keep theirs. Throws IoError (the old journal stays as it was).
void RecordApproval(const std::filesystem::path& file, const Approval& approval);

// What an output of a layout may do with respect to its approval.
struct ApprovalState {
    bool approved = false;     // the layout was approved once
    bool matches = false;      // ... and its last approval carries the slab's code
    Approval last;             // the last approval, when there is one
};
ApprovalState CheckApproval(const std::filesystem::path& file, const std::string& layout, const std::string& code);
// The same from the layout's last approval, wherever it is kept.
ApprovalState ApprovalStateOf(std::optional<Approval> last, const std::string& code);

// One approval as a line of the journal (without its line end), and back.
std::string FormatApprovalLine(const Approval& approval);
bool ParseApprovalLine(std::string_view line, Approval& approval);

}  // namespace vorna
