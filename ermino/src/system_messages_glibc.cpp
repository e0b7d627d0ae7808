// The C library's table of error numbers stands in for the system's message table. Error
// numbers are positive ints; a code above the largest int is no error number, and is never
// narrowed into one.
#include <string.h>

#include <array>
#include <limits>

#include "ermino/system_messages.h"

namespace ermino {

std::optional<std::string> LookUpSystemMessage(ErrorCode code) {
    if (code > static_cast<ErrorCode>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const int number = static_cast<int>(code);
    // strerrordesc_np tells which numbers the table holds (it has no "Unknown error N"); the
    // text itself comes from strerror_r, in the language of the user's locale. For a number
    // the table holds, the GNU strerror_r returns the table's own text and leaves the buffer
    // alone, so the buffer cannot cut a text short.
    if (strerrordesc_np(number) == nullptr) {
        return std::nullopt;
    }
    std::array<char, 256> buffer{};
    return std::string(strerror_r(number, buffer.data(), buffer.size()));
}

}  // namespace ermino
