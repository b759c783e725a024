// The proof of a slab painted on QtGui: a vector PDF, or a PNG picture to
// send by mail. Both are written whole or not at all.
#pragma once

#include <QPainter>
#include <filesystem>

#include "proof.h"

namespace vorna {

class TGestMessaggi;

// Paints the page on `painter` at `dotsPerMM` device pixels per mm from the
// device's corner. Pieces are drawn filled: their outline files (of the
// program directory), or their pictures when the outline cannot be read,
// or their boxes.
void PaintProof(QPainter& painter, const std::filesystem::path& programDirectory, const ProofPage& page,
                double dotsPerMM);

// Writes the proof: a PNG for a file name ending in ".png", a PDF
// otherwise. Throws IoError; an older file stays as it was on failure.
void WriteProof(const std::filesystem::path& programDirectory, const ProofPage& page,
                const std::filesystem::path& target);

// The date of today, as the proof shows it in the catalogue's language.
std::string TodayForProof(const TGestMessaggi& messages);

}  // namespace vorna
