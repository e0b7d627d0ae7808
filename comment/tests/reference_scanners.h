// The scanners' rules as written, one character at a time and nothing else, for differential
// tests of the block-wise scanners.
#pragma once

#include <string>

#include "comment/scanners.h"

namespace comment::testing {

// The extract that the rules give for a source's bytes, replacing (append false) or appending.
std::string ReferenceExtract(Language language, const std::string& source, bool append);

}  // namespace comment::testing
