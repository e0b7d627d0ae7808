#include "ermino/command_line.h"

#include "ermino/error_code.h"

namespace ermino {

namespace {

constexpr const char* kUsage =
    "usage: ermino CODE\n"
    "       ermino --help\n";

constexpr const char* kHelp =
    "Prints the system's description of a decimal error code, e.g. ermino 2, or\n"
    "\"no description available\" for a code the system does not know. CODE is\n"
    "digits only (no sign, blank or 0x); leading zeros are allowed and an empty\n"
    "CODE is 0. A code above 4294967295 is never wrapped round: it has no description.\n"
    "\n"
    "Without arguments ermino opens its dialog; ermino --grab DIR writes pictures of its\n"
    "dialogs into DIR.\n"
    "Exit status: 0 printed, 2 not a number or usage error.\n";

ExitStatus UsageError(std::ostream& err, const std::string& message) {
    err << "ermino: " << message << '\n' << kUsage;
    return ExitStatus::UsageError;
}

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage << '\n' << kHelp;
        return ExitStatus::Described;
    }
    if (arguments.size() != 1) {
        return UsageError(err, "expected one CODE, got " + std::to_string(arguments.size()));
    }
    const std::string& text = arguments[0];
    if (!IsErrorCodeText(text)) {
        err << kNotANumberText << '\n';
        return ExitStatus::UsageError;
    }
    const auto description = DescribeErrorCodeText(text);
    out << description;
    // The system's text may bring its own line end; one is enough.
    if (description.empty() || description.back() != '\n') {
        out << '\n';
    }
    return ExitStatus::Described;
}

}  // namespace ermino
