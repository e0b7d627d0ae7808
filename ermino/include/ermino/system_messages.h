// The system's table of error texts. Everything Ermino knows of the platform's messages passes
// through this one function, so another platform's table can take the place of the C library's.
#pragma once

#include <optional>
#include <string>

#include "ermino/error_code.h"

namespace ermino {

// The system's text for the code, as the system gives it, or nullopt when the system has no
// text for it (the C library answers "Unknown error N" for such a number; that is no text).
std::optional<std::string> LookUpSystemMessage(ErrorCode code);

}  // namespace ermino
