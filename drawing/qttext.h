// The core's texts as Qt strings, and back, for every Qt layer (windows,
// reports, drawing) without the canvas.
#pragma once

#include <QString>
#include <string>

namespace vorna {

// Windows-1252 bytes of the core as a QString, and back.
QString FromCp1252(const std::string& text);
std::string ToCp1252(const QString& text);

}  // namespace vorna
