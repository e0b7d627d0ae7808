#include "ordix/command_line.h"

#include "ordix/char_codes.h"

namespace ordix {

namespace {

constexpr const char* kUsage =
    "usage: ordix TEXT\n"
    "       ordix -- TEXT\n"
    "       ordix --help\n";

constexpr const char* kHelp =
    "Prints the decimal code of every byte of TEXT, each followed by a space:\n"
    "ordix AB prints \"65 66 \". Bytes 128 to 255 count as signed, -128 to -1, so a\n"
    "character stored in several UTF-8 bytes gives several codes. An empty TEXT\n"
    "prints nothing. Use -- before a TEXT that starts with a dash.\n"
    "\n"
    "Without arguments ordix opens its dialog; ordix --grab DIR writes pictures of its\n"
    "dialogs into DIR.\n"
    "Exit status: 0 printed, 2 usage error.\n";

ExitStatus UsageError(std::ostream& err, const std::string& message) {
    err << "ordix: " << message << '\n' << kUsage;
    return ExitStatus::UsageError;
}

ExitStatus PrintCodes(const std::string& text, std::ostream& out) {
    // Nothing for the empty text, as the dialog leaves its codes box alone then.
    if (!text.empty()) {
        out << FormatCharCodes(text) << '\n';
    }
    return ExitStatus::Printed;
}

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage << '\n' << kHelp;
        return ExitStatus::Printed;
    }
    // Everything after a leading "--" is text, even "--help".
    const bool endOfOptions = !arguments.empty() && arguments[0] == "--";
    const std::size_t textCount = arguments.size() - (endOfOptions ? 1 : 0);
    if (textCount != 1) {
        return UsageError(err, "expected one TEXT, got " + std::to_string(textCount) +
                                   " (quote a text that holds blanks)");
    }
    return PrintCodes(arguments.back(), out);
}

}  // namespace ordix
