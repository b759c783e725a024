// What a slab can be, for every layout however it was made: the window and
// vorna-cli bring a layout file within these limits (and tell the operator
// when they had to), and no print job starts that would need more sheets
// than a workshop would ever print for one slab.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorna {

class PrintJob;
class SheetObserver;
class TdmVorna;
struct Layout;

// Dimensions, margins, the fixed date width, character spacings, prefix
// gaps and row spacings: 0 to 99,999 mm (a slab of almost a hundred
// metres). None of them may be negative.
constexpr int32_t kMaxLengthMM = 99999;
// A text of a slab (a line, a prefix, a date): 250 characters, several
// metres of the narrowest pieces, far more than any slab carries.
constexpr size_t kMaxTextLength = 250;
// The sheets of one print job.
constexpr int kMaxPrintSheets = 2000;

// Brings every value of a layout within the limits above: lengths outside
// 0..kMaxLengthMM become the nearest bound (a row spacing that is no number
// stays as it is: it counts 0), texts are cut after kMaxTextLength
// characters. True when something had to change.
bool BoundLayout(Layout& layout);

// The sheets the module's print list would take on the paper of `paper`,
// counted by running the print job without printing; the list is left as
// it was. Counting stops past `limit`, which then gives limit + 1. Throws
// IoError as the print job would (an outline file that cannot be read).
// An observer follows the sheets as the job would print them.
int CountPrintSheets(TdmVorna& dm, const PrintJob& paper, int limit = kMaxPrintSheets,
                     SheetObserver* observer = nullptr);

// Refuses a print job that would need more than kMaxPrintSheets sheets:
// IoError with the text of "FogliKO", before anything is printed.
void CheckPrintSheets(TdmVorna& dm, const PrintJob& paper);

}  // namespace vorna
