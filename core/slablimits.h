// What a slab can be, for every layout however it was made: the window and
// vorna-cli bring a layout file within these limits (and tell the operator
// when they had to), and no print job starts that would need more sheets
// than a workshop would ever print for one slab.
#pragma once

#include <cstddef>
#include <cstdint>

#include "paging.h"

namespace vorna {

class PrintJob;
class TGestMessaggi;
struct Layout;
struct TemplateInput;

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

// The sheets the print list takes on the paper of `paper` with the choice
// of sheets and overlap of `choice`: only the sheets that will be printed
// count. Counting stops past `limit`, which then gives limit + 1. Nothing
// is printed. Throws IoError as the print job would before it prints (no
// printable area, an overlap too wide).
int CountPrintSheets(const TemplateInput& input, const PrintJob& paper, int limit = kMaxPrintSheets,
                     const SheetChoice& choice = {});

// Refuses a print job that would need more than kMaxPrintSheets sheets:
// IoError with the text of "FogliKO" in `messages`, before anything is
// printed.
void CheckPrintSheets(const TGestMessaggi& messages, const TemplateInput& input, const PrintJob& paper,
                      const SheetChoice& choice = {});

}  // namespace vorna
