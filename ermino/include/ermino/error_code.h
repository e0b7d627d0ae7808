// Ermino's logic: a decimal code text, its value and the system's description of that value.
// It knows nothing of edit boxes or message boxes; the dialog and the command line decide what
// the user sees for a refused text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ermino {

// Codes are 32-bit message identifiers: 0 to 4294967295.
using ErrorCode = std::uint32_t;

inline constexpr const char* kNoDescriptionText = "no description available";
inline constexpr const char* kNotANumberText =
    "You can only enter numberic data as your error code !";
inline constexpr const char* kNotANumberTitle = "Check";

// True when every character is one of the digits 0 to 9: no sign, blank, hexadecimal prefix or
// separator. The empty text is accepted (it is code 0). The length is not limited.
bool IsErrorCodeText(std::string_view text);

// The decimal value of a text that IsErrorCodeText accepts; leading zeros are allowed and the
// empty text gives 0. No value is wrapped into the 32 bits: a value above 4294967295, however
// many digits it takes, gives nullopt, and so does a text that is not all digits.
std::optional<ErrorCode> ErrorCodeFromText(std::string_view text);

// The system's text for the code, unchanged (line break included, if the system gives one),
// or kNoDescriptionText when the system has none.
std::string DescribeErrorCode(ErrorCode code);

// The description shown for a code text that IsErrorCodeText accepts: the system's text for its
// value, or kNoDescriptionText when the value lies beyond the 32 bits of a code.
std::string DescribeErrorCodeText(std::string_view text);

}  // namespace ermino
