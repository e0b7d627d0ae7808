#include "tintra/command_line.h"

#include <charconv>
#include <optional>

#include "tintra/color_model.h"
#include "velmora/terminal_text.h"

namespace tintra {

namespace {

constexpr const char* kUsage =
    "usage: tintra RED GREEN BLUE\n"
    "       tintra --help\n";

constexpr const char* kHelp =
    "Prints the hexadecimal colour code and the decimal RGB text of a colour.\n"
    "Each component is a decimal number from 0 to 255, e.g. tintra 255 128 0.\n"
    "\n"
    "Without arguments tintra opens its dialog.\n"
    "Exit status: 0 printed, 2 usage error.\n";

constexpr const char* kComponentNames[] = {"red", "green", "blue"};

ExitStatus UsageError(std::ostream& err, const std::string& message) {
    err << "tintra: " << message << '\n' << kUsage;
    return ExitStatus::UsageError;
}

// Plain decimal digits only: no plus sign, no blanks, no hexadecimal prefix. A negative number
// and a number too large for the parser count as outside the range, not as "not a number".
enum class ParseError { NotANumber, OutOfRange };

struct ParsedComponent {
    int value = 0;
    std::optional<ParseError> error;
};

ParsedComponent ParseComponent(const std::string& text) {
    const bool negative = !text.empty() && text.front() == '-';
    const char* const begin = text.data() + (negative ? 1 : 0);
    const char* const end = text.data() + text.size();
    unsigned long value = 0;
    const auto [stop, code] = std::from_chars(begin, end, value);
    const bool digitsOnly = begin != end && stop == end &&
                            (code == std::errc() || code == std::errc::result_out_of_range);
    if (!digitsOnly) {
        return {0, ParseError::NotANumber};
    }
    if (negative && value != 0) {
        return {0, ParseError::OutOfRange};
    }
    if (code == std::errc::result_out_of_range || value > kComponentMaximum) {
        return {0, ParseError::OutOfRange};
    }
    return {static_cast<int>(value), std::nullopt};
}

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage << '\n' << kHelp;
        return ExitStatus::Printed;
    }
    if (arguments.size() != 3) {
        return UsageError(err, "expected three components, red, green and blue (got " +
                                   std::to_string(arguments.size()) + ")");
    }
    int components[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto parsed = ParseComponent(arguments[i]);
        if (parsed.error == ParseError::NotANumber) {
            return UsageError(err, std::string(kComponentNames[i]) + " component '" +
                                       velmora::EscapeForTerminal(arguments[i]) +
                                       "' is not a decimal number");
        }
        if (parsed.error == ParseError::OutOfRange) {
            return UsageError(err, std::string(kComponentNames[i]) + " component " +
                                       velmora::EscapeForTerminal(arguments[i]) +
                                       " is outside 0 to 255");
        }
        components[i] = parsed.value;
    }
    out << FormatHexColor(components[0], components[1], components[2]) << '\n'
        << FormatRgbText(components[0], components[1], components[2]) << '\n';
    return ExitStatus::Printed;
}

}  // namespace tintra
