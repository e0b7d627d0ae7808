/*
 * Parses the arguments against the tool's declaration, settles on one TEXT and one form, and
 * prints the codes in that form. Parsing comes first and may end the run with its own answer; then
 * the number of operands is checked, then the clash of forms, and PrintCodes runs only after all
 * of these. Usage errors and invalid UTF-8 are told on err and leave out untouched.
 */
#include "ordix/command_line.h"

#include "ordix/char_codes.h"
#include "ordix/code_forms.h"
#include "velmora/command_line.h"

namespace ordix {

namespace {

constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

enum class CodeForm { Signed, Hex, Unsigned, CodePoints };

// "byte offset 2 (0xE9)": where, and what, for the message about invalid UTF-8.
std::string DescribeOffset(const std::string& text, std::size_t offset) {
    // The offset has to lie inside the text: at text.size() substr gives an empty string, so there
    // is no byte to show, and beyond it substr throws.
    std::string hex = FormatHexCodes(text.substr(offset, 1));  // "E9 "
    hex.pop_back();
    return "byte offset " + std::to_string(offset) + " (0x" + hex + ")";
}

ExitStatus PrintCodes(const std::string& text, CodeForm form, std::ostream& out,
                      std::ostream& err) {
    // Nothing for the empty text, as the dialog leaves its codes box alone then.
    if (text.empty()) {
        return ExitStatus::Printed;
    }
    switch (form) {
        case CodeForm::Signed:
            out << FormatCharCodes(text) << '\n';
            break;
        case CodeForm::Hex:
            out << FormatHexCodes(text) << '\n';
            break;
        case CodeForm::Unsigned:
            out << FormatUnsignedCodes(text) << '\n';
            break;
        case CodeForm::CodePoints: {
            const auto codePoints = FormatCodePoints(text);
            // Checked before anything is written, so a text that turns invalid halfway prints none
            // of its codes: "caf\xE9" gives only the message for offset 3.
            if (codePoints.badOffset) {
                err << "ordix: TEXT is not valid UTF-8 at "
                    << DescribeOffset(text, *codePoints.badOffset) << '\n';
                return ExitStatus::InvalidText;
            }
            out << codePoints.text << '\n';
            break;
        }
    }
    return ExitStatus::Printed;
}

// The options that choose a form, and the form each chooses.
struct FormOption {
    const velmora::cli::FlagHandle& option;
    CodeForm form;
};

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const auto parsed =
        velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments, out, err);
    if (!parsed) {
        return parsed.answer;
    }
    const auto& texts = parsed->Operands();
    // Checked ahead of the forms, so --hex --unsigned without a TEXT is reported as a missing
    // TEXT.
    if (texts.size() != 1) {
        return UsageError(err, "expected one TEXT, got " + std::to_string(texts.size()) +
                                   " (quote a text that holds blanks)");
    }
    CodeForm form = CodeForm::Signed;
    int formsGiven = 0;
    const FormOption forms[] = {
        {Declared().hex, CodeForm::Hex},
        {Declared().unsignedCodes, CodeForm::Unsigned},
        {Declared().codepoints, CodeForm::CodePoints},
    };
    // Counts the options given, not their occurrences: --hex --hex leaves formsGiven at 1 and
    // passes, --hex --unsigned brings it to 2 and is refused below. With none given the form stays
    // Signed.
    for (const auto& option : forms) {
        if (parsed->Has(option.option)) {
            form = option.form;
            formsGiven++;
        }
    }
    if (formsGiven > 1) {
        return UsageError(err, "--hex, --unsigned and --codepoints exclude each other");
    }
    return PrintCodes(texts.front(), form, out, err);
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const velmora::ConsoleStreams& streams) {
    return RunCommandLine(arguments, streams.out, streams.err);
}

velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(RunCommandLine),
            velmora::StandardOutput::IsResult};
}

}  // namespace ordix
