// The core's texts as Qt strings, and back, for every Qt layer (windows,
// reports, drawing) without the canvas.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "text.h"

namespace vorna {

class TGestMessaggi;

// Windows-1252 bytes of the core as a QString, and back.
QString FromCp1252(const std::string& text);
std::string ToCp1252(const QString& text);

// A UTF-8 text of the core (a message, a name in a message) as a QString,
// and the text of a window as UTF-8.
QString FromUtf8(const Utf8Text& text);
Utf8Text ToUtf8(const QString& text);

// The text of a key of the language file, as the windows show it.
QString Text(const TGestMessaggi& messages, const char* key);

// A file's name as a QString (UTF-8), and a name from a window or a dialog
// as a path.
QString FromPath(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& name);

}  // namespace vorna
