#include "tintra/command_line.h"

#include <charconv>
#include <optional>

#include "tintra/color_model.h"
#include "velmora/command_line.h"

namespace tintra {

namespace {

constexpr const char* kComponentNames[] = {"red", "green", "blue"};

ExitStatus UsageError(std::ostream& err, std::string_view message) {
    return static_cast<ExitStatus>(
        velmora::cli::UsageError(CommandLineDeclaration(), err, message));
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

const velmora::cli::CommandLineSpec& CommandLineDeclaration() {
    using velmora::cli::Completion;
    static const velmora::cli::CommandLineSpec declaration{
        "tintra",
        "mixes a colour from three sliders",
        {"RED GREEN BLUE"},
        "Prints the hexadecimal colour code and the decimal RGB text of a colour.\n"
        "Each component is a decimal number from 0 to 255, e.g. tintra 255 128 0.\n"
        "A text that starts with a dash is read as an option (tintra -5 0 0 is an unknown\n"
        "option '-5'); after -- it is a component: tintra -- -5 0 0 says that -5 is outside\n"
        "0 to 255.\n"
        "\n"
        "Without arguments tintra opens its dialog; tintra --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"RED", Completion::None}, {"GREEN", Completion::None}, {"BLUE", Completion::None}},
        "0 printed, 2 usage error.\n",
    };
    return declaration;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const auto parsed = velmora::cli::Parse(CommandLineDeclaration(), arguments, out, err);
    if (!parsed.commandLine) {
        return static_cast<ExitStatus>(parsed.exitStatus);
    }
    const auto& operands = parsed.commandLine->Operands();
    if (operands.size() != 3) {
        return UsageError(err, "expected three components, red, green and blue (got " +
                                   std::to_string(operands.size()) + ")");
    }
    int components[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto component = ParseComponent(operands[i]);
        if (component.error == ParseError::NotANumber) {
            return UsageError(err, std::string(kComponentNames[i]) + " component '" + operands[i] +
                                       "' is not a decimal number");
        }
        if (component.error == ParseError::OutOfRange) {
            return UsageError(err, std::string(kComponentNames[i]) + " component " + operands[i] +
                                       " is outside 0 to 255");
        }
        components[i] = component.value;
    }
    out << FormatHexColor(components[0], components[1], components[2]) << '\n'
        << FormatRgbText(components[0], components[1], components[2]) << '\n';
    return ExitStatus::Printed;
}

}  // namespace tintra
