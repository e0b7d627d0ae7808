#include "ermino/command_line.h"

#include "ermino/error_code.h"
#include "velmora/command_line.h"

namespace ermino {

namespace {

ExitStatus UsageError(std::ostream& err, std::string_view message) {
    return static_cast<ExitStatus>(
        velmora::cli::UsageError(CommandLineDeclaration(), err, message));
}

}  // namespace

const velmora::cli::CommandLineSpec& CommandLineDeclaration() {
    static const velmora::cli::CommandLineSpec declaration{
        "ermino",
        "describes a numeric error code",
        {"CODE"},
        "Prints the system's description of a decimal error code, e.g. ermino 2, or\n"
        "\"no description available\" for a code the system does not know. CODE is\n"
        "digits only (no sign, blank or 0x); leading zeros are allowed and an empty\n"
        "CODE is 0. A code above 4294967295 is never wrapped round: it has no description.\n"
        "A CODE that starts with a dash is read as an option (ermino -2); after -- it is\n"
        "refused as not all digits.\n"
        "\n"
        "Without arguments ermino opens its dialog; ermino --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"CODE", velmora::cli::Completion::None}},
        "0 printed, 2 not a number or usage error.\n",
    };
    return declaration;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const auto parsed = velmora::cli::Parse(CommandLineDeclaration(), arguments, out, err);
    if (!parsed.commandLine) {
        return static_cast<ExitStatus>(parsed.exitStatus);
    }
    const auto& codes = parsed.commandLine->Operands();
    if (codes.size() != 1) {
        return UsageError(err, "expected one CODE, got " + std::to_string(codes.size()));
    }
    const std::string& text = codes.front();
    if (!IsErrorCodeText(text)) {
        err << "ermino: " << kNotANumberText << '\n';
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
