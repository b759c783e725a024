/*
 * Converts between the core's texts and QString, always passing through UTF-8. Windows-1252 bytes
 * are first turned into UTF-8 by the core, and the reverse goes the same way.
 */
#include "qttext.h"

#include "files.h"
#include "messages.h"
#include "text.h"

namespace vorna {

QString FromCp1252(const std::string& text) { return FromUtf8(Cp1252ToUtf8(text)); }
std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

QString FromUtf8(const Utf8Text& text) { return QString::fromStdString(text.str()); }
Utf8Text ToUtf8(const QString& text) { return Utf8Text(text.toStdString()); }

// The key's catalogue text is Windows-1252, so it is converted before a window shows it.
QString Text(const TGestMessaggi& messages, const char* key) { return FromCp1252(messages.Lookup(key)); }

QString FromPath(const std::filesystem::path& path) { return FromUtf8(DisplayName(path)); }
// A name typed in a window becomes a path through its UTF-8 form.
std::filesystem::path ToPath(const QString& name) { return Utf8Path(ToUtf8(name)); }

}  // namespace vorna
