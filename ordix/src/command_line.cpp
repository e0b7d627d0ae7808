#include "ordix/command_line.h"

#include "ordix/char_codes.h"
#include "velmora/command_line.h"

namespace ordix {

namespace {

ExitStatus UsageError(std::ostream& err, std::string_view message) {
    return static_cast<ExitStatus>(
        velmora::cli::UsageError(CommandLineDeclaration(), err, message));
}

ExitStatus PrintCodes(const std::string& text, std::ostream& out) {
    // Nothing for the empty text, as the dialog leaves its codes box alone then.
    if (!text.empty()) {
        out << FormatCharCodes(text) << '\n';
    }
    return ExitStatus::Printed;
}

}  // namespace

const velmora::cli::CommandLineSpec& CommandLineDeclaration() {
    static const velmora::cli::CommandLineSpec declaration{
        "ordix",
        "shows the character codes of a string",
        {"TEXT", "-- TEXT"},
        "Prints the decimal code of every byte of TEXT, each followed by a space:\n"
        "ordix AB prints \"65 66 \". Bytes 128 to 255 count as signed, -128 to -1, so a\n"
        "character stored in several UTF-8 bytes gives several codes. An empty TEXT\n"
        "prints nothing. A TEXT that starts with a dash is read as an option unless it\n"
        "follows --: ordix -- -x prints \"45 120 \", ordix -- --help the codes of \"--help\".\n"
        "\n"
        "Without arguments ordix opens its dialog; ordix --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"TEXT", velmora::cli::Completion::None}},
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
    const auto& texts = parsed.commandLine->Operands();
    if (texts.size() != 1) {
        return UsageError(err, "expected one TEXT, got " + std::to_string(texts.size()) +
                                   " (quote a text that holds blanks)");
    }
    return PrintCodes(texts.front(), out);
}

}  // namespace ordix
