// The proof of a slab for the family: one A4 page with the slab drawn to a
// standard scale, its pieces as they will be placed, the slab's and the
// margins' dimensions, the workshop's heading, whom and which order it is
// for, whether it is a draft or approved, the slab's code and a line to sign
// and date. The page is laid out here in millimetres; the drawing layer
// paints it. No text stands over another or over a line, and nothing leaves
// the page: the sizes of texts are measured here from the widths of the
// page's font, a little wider than they are drawn.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "approval.h"
#include "canvas.h"
#include "text.h"

namespace vorna {

class TGestMessaggi;
class VornaConfig;
struct SlabSettings;

// The smallest scale 1:n of the series 1, 2, 5, 10, 20, 50, ... with n at
// least `ratio` (at least 1).
int StandardScale(double ratio);

// A text of the language with "%1", "%2", ... replaced by the arguments.
std::string FillIn(std::string text, const std::vector<std::string>& arguments);

// The date in the form of the language's "FormatoData" ("%d/%m/%Y": day,
// month and year with two, two and four digits).
std::string FormatDate(const TGestMessaggi& messages, int year, int month, int day);

// A piece as the composition placed it: slab mm.
struct ProofPiece {
    std::filesystem::path picture;
    std::string outline;  // as the print list names it
    double x = 0, top = 0, width = 0, height = 0;
};

// The longest customer's name and order number a proof takes, characters.
constexpr size_t kProofCustomerChars = 100;
constexpr size_t kProofOrderChars = 40;

// True when the page can print every character of a text from the
// operator (UTF-8): each has a Windows-1252 byte and none is a control
// character. `cp1252` receives the text, without spaces at its ends.
bool ProofTextFrom(const Utf8Text& utf8, std::string& cp1252);

// What the proof says besides the slab, texts in Windows-1252; an empty
// text is not printed.
struct ProofDetails {
    std::string customer;    // whom the slab is for
    std::string order;       // the workshop's order number
    std::string code;        // the slab's code, "7F3A-19C2"
    bool approved = false;   // false: a draft for approval
    std::string approvedOn;  // the date of the approval, as the page shows dates
};

struct ComposedSlab;

// The pieces of a composed slab, as the proof draws them.
std::vector<ProofPiece> ProofPieces(const ComposedSlab& slab);
// The slab's code into `details`, and, when `approvalOf` says that the last
// approval of the slab's layout file carries that code, that it was
// approved and when (a date as `messages` write dates). Approvals that
// cannot be looked at (`approvalOf` throws IoError) leave a draft.
void SetProofApproval(const TGestMessaggi& messages, const ComposedSlab& slab,
                      const std::function<ApprovalState(const std::string& code)>& approvalOf, ProofDetails& details);

struct ProofLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // page mm
    double width = 0.2;                      // mm
};

struct ProofText {
    enum class Align { Left, Centre, Right };
    double x = 0, y = 0;  // page mm of the anchor: the baseline's left end, centre or right end
    double points = 9;    // font size
    bool bold = false;
    Align align = Align::Left;
    bool vertical = false;  // turned a quarter to the left, to read from below
    std::string text;       // Windows-1252
};

// A rectangle of the page, mm.
struct ProofBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    // True when the two share more than an edge.
    bool Meets(const ProofBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Inside(const ProofBox& other) const {
        return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
    }
};

struct ProofPage {
    double width = 297, height = 210;  // mm, A4 landscape or portrait
    int scale = 1;                     // 1:scale
    // The slab and its margin rectangle on the page, mm.
    double slabLeft = 0, slabTop = 0, slabWidth = 0, slabHeight = 0;
    double marginLeft = 0, marginTop = 0, marginWidth = 0, marginHeight = 0;
    std::vector<ProofLine> lines;  // rules, dimension and extension lines, ticks
    std::vector<ProofText> texts;
    std::vector<ProofPiece> pieces;

    // Slab mm to page mm.
    double X(double slabX) const { return slabLeft + slabX / scale; }
    double Y(double slabY) const { return slabTop + slabY / scale; }
    // The slab and every piece on the page.
    ProofBox Drawn() const;
};

// How wide a text is drawn, mm, or a little more: the advances of the
// page's font (DejaVu Sans) with room for the rounding of small sizes.
double TextWidthMM(const std::string& text, double points, bool bold = false);
// Where a text is drawn on the page: every mark of it, accents and
// descenders included, lies inside.
ProofBox TextBox(const ProofText& text);
// Where a line is drawn, its width included.
ProofBox LineBox(const ProofLine& line);

// Lays out the proof of a slab (its dimensions and margins) with the pieces
// placed by its composition (slab mm, also beyond the slab's edge), the date
// of the day (as FormatDate gives it) and the details, captioned from
// `messages` under the program's and the company's names of `config`. The scale is
// the smallest standard one at which the slab, every piece and the
// dimensions fit; landscape when all that is at least as wide as tall.
// Throws IoError with "DimGenKO" for a slab smaller than 1 mm.
ProofPage LayoutProof(const TGestMessaggi& messages, const VornaConfig& config, const SlabSettings& slab,
                      std::vector<ProofPiece> pieces, const std::string& date, const ProofDetails& details = {});

}  // namespace vorna
