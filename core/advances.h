// Advances in millimetres of the physical character pieces: one column per
// typeface slot and height name. The width of a row is not a font metric
// but the sum of these advances.
#pragma once

#include <string_view>
#include <vector>

#include "records.h"

namespace vorna {

// The advance of a character for typeface slot 0 or 1 and a height name
// ("2", "2.5", "3", "3.5", "4", "5"); 0 for an unknown slot, height or
// character, and for the cells the table leaves empty.
// The heights a typeface slot offers, in order: slot 0 has "2", "2.5",
// "3", "3.5", "4", "5" in the standard edition and "2.5", "3", "4", "5" in
// the customised one; slot 1 always has the latter four.
std::vector<TRecCorpi> HeightList(int slot, bool customised);

double TableAdvance(int slot, std::string_view heightName, unsigned char character);

}  // namespace vorna
