// The key file of Murkel's command line: the key is its first line.
#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "velmora/system_error.h"

namespace murkel {

// Opens the key file at `path` into `file`; the error value when it cannot be read. A folder
// opens as a stream but reads as nothing, which is not an empty key file: it is refused as
// EISDIR.
std::optional<velmora::SystemError> OpenKeyFile(const std::string& path, std::ifstream& file);

}  // namespace murkel
