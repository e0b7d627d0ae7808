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

struct FormOption {
    velmora::cli::FlagHandle option;
    CodeForm form;
};

// The declaration and a handle for each of its options.
struct CommandLine {
    velmora::cli::Declaration declaration{
        "ordix",
        "shows the character codes of a string",
        {"[--hex | --unsigned | --codepoints] TEXT", "[--hex | --unsigned | --codepoints] -- TEXT"},
        "Prints the decimal code of every byte of TEXT, each followed by a space:\n"
        "ordix AB prints \"65 66 \". Bytes 128 to 255 count as signed, -128 to -1, so a\n"
        "character stored in several UTF-8 bytes gives several codes. --hex and --unsigned\n"
        "show the same bytes as 41 42 and 0 to 255; --codepoints reads TEXT as UTF-8 and\n"
        "shows one code point a character: an e with acute accent gives \"U+00E9 \". An\n"
        "empty TEXT prints nothing. A TEXT that starts with a dash is read as an option\n"
        "unless it follows --: ordix -- -x prints \"45 120 \", ordix -- --help the codes of\n"
        "\"--help\".\n"
        "\n"
        "Without arguments ordix opens its dialog; ordix --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"TEXT", velmora::cli::Completion::None}},
        "0 printed, 1 TEXT is not UTF-8 (with --codepoints) or standard output could not be\n"
        "written, 2 usage error.\n",
    };
    std::vector<FormOption> forms{
        {declaration.AddFlag("hex", '\0', "each byte as two upper-case hexadecimal digits"),
         CodeForm::Hex},
        {declaration.AddFlag("unsigned", '\0', "each byte as a number from 0 to 255"),
         CodeForm::Unsigned},
        {declaration.AddFlag("codepoints", '\0', "each UTF-8 character as its code point, U+00E9"),
         CodeForm::CodePoints},
    };
};

constexpr auto Declared = velmora::cli::DeclaredOnce<CommandLine>;

}  // namespace

const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const auto parsed =
        velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments, out, err);
    if (!parsed) {
        return parsed.answer;
    }
    const auto& texts = parsed->Operands();
    if (texts.size() != 1) {
        return UsageError(err, "expected one TEXT, got " + std::to_string(texts.size()) +
                                   " (quote a text that holds blanks)");
    }
    CodeForm form = CodeForm::Signed;
    int formsGiven = 0;
    for (const auto& option : Declared().forms) {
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
