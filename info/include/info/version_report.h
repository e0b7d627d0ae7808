// Everything a version block holds, written out for a person (info --all) or for a script
// (info --json).
#pragma once

#include <ostream>
#include <string>

#include "info/version_block.h"

namespace info {

// The fixed part, the translations and every string table with every key in file order, as
// lines of text. Everything taken from the file is escaped for the terminal.
void WriteVersionText(const VersionContents& contents, std::ostream& out);

// One JSON object on one line, ended by a newline:
//   {"path": ..., "fixed": {"file_version", "product_version", "flags", "os", "type",
//    "subtype"} or null, "translations": [...], "string_tables": [{"translation", "strings":
//    [{"key", "value"}, ...]}, ...]}
// Keys and values exactly as stored (JSON escapes only). Besides the C0 controls, DEL, the C1
// controls, the bidirectional controls and U+2028 and U+2029 are written as \uXXXX escapes,
// so the line holds no raw control. Bytes of the path that are not UTF-8 become U+FFFD, as
// unpaired UTF-16 units in the block already have.
void WriteVersionJson(const std::string& path, const VersionContents& contents, std::ostream& out);

}  // namespace info
