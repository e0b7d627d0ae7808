/*
 * Checks a decimal text, converts it to a 32-bit code and fetches the system's text for it. A
 * failed conversion and a missing text both end as kNoDescriptionText, so a caller that wants to
 * refuse a text with other characters has to ask IsErrorCodeText first.
 */
#include "ermino/error_code.h"

#include <algorithm>
#include <limits>

#include "ermino/system_messages.h"

namespace ermino {

namespace {

bool IsDecimalDigit(char character) {
    return character >= '0' && character <= '9';
}

}  // namespace

bool IsErrorCodeText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDecimalDigit);
}

std::optional<ErrorCode> ErrorCodeFromText(std::string_view text) {
    if (!IsErrorCodeText(text)) {
        return std::nullopt;
    }
    constexpr ErrorCode kLargest = std::numeric_limits<ErrorCode>::max();
    ErrorCode value = 0;
    for (const char digit : text) {
        const auto digitValue = static_cast<ErrorCode>(digit - '0');
        // Checked before each step, so leading zeros of any number cost nothing and no step
        // can wrap.
        if (value > (kLargest - digitValue) / 10) {
            // After 429496729, a 5 passes, as (4294967295 - 5) / 10 is 429496729; a 6 lowers the
            // limit to 429496728 and ends here.
            return std::nullopt;
        }
        value = value * 10 + digitValue;
    }
    return value;
}

std::string DescribeErrorCode(ErrorCode code) {
    auto text = LookUpSystemMessage(code);
    return text ? *std::move(text) : std::string(kNoDescriptionText);
}

std::string DescribeErrorCodeText(std::string_view text) {
    const auto code = ErrorCodeFromText(text);
    return code ? DescribeErrorCode(*code) : std::string(kNoDescriptionText);
}

}  // namespace ermino
