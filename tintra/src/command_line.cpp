/*
 * Runs the program's command line from arguments to exit status. RunCommandLine has the arguments
 * parsed, refuses combinations that do not fit, takes one colour from the operands or the desktop,
 * and prints it in the requested form. The colour goes to out and complaints go to err. Helpers
 * signal failure with an empty optional, and the status to return then is either set by them or
 * chosen beforehand. The desktop is asked only after the usage checks have passed.
 */
#include "tintra/command_line.h"

#include <charconv>
#include <optional>

#include "tintra/color_code.h"
#include "tintra/color_model.h"
#include "velmora/command_line.h"

namespace tintra {

namespace {

// Indexed by operand position, so the order must stay that of the operands.
constexpr const char* kComponentNames[] = {"red", "green", "blue"};

constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

// Plain decimal digits only: no plus sign, no blanks, no hexadecimal prefix. A negative number
// and a number too large for the parser count as outside the range, not as "not a number".
enum class ParseError { NotANumber, OutOfRange };

// value counts only when error is empty.
struct ParsedComponent {
    int value = 0;
    std::optional<ParseError> error;
};

// Strips a single minus itself, because from_chars for an unsigned type accepts no sign. "-0" is
// thus 0, and "--5" is not a number.
ParsedComponent ParseComponent(const std::string& text) {
    const bool negative = !text.empty() && text.front() == '-';
    const char* const begin = text.data() + (negative ? 1 : 0);
    const char* const end = text.data() + text.size();
    unsigned long value = 0;
    const auto [stop, code] = std::from_chars(begin, end, value);
    // from_chars consumes all the digits even when the number is too large, so stop == end still
    // tells an overlong number from text with stray characters.
    const bool digitsOnly = begin != end && stop == end &&
                            (code == std::errc() || code == std::errc::result_out_of_range);
    if (!digitsOnly) {
        return {0, ParseError::NotANumber};
    }
    // On overflow from_chars leaves value at 0, so a hugely negative number passes this test and
    // is caught as out of range by the next one.
    if (negative && value != 0) {
        return {0, ParseError::OutOfRange};
    }
    if (code == std::errc::result_out_of_range || value > kComponentMaximum) {
        return {0, ParseError::OutOfRange};
    }
    return {static_cast<int>(value), std::nullopt};
}

// The three decimal components, or the usage error that names the first bad one.
std::optional<Rgb> ReadComponents(const std::vector<std::string>& operands, std::ostream& err,
                                  ExitStatus& status) {
    int components[3] = {};
    // Reads operands[0] to operands[2] unchecked; the caller has made sure that there are three.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto component = ParseComponent(operands[i]);
        if (component.error == ParseError::NotANumber) {
            status = UsageError(err, std::string(kComponentNames[i]) + " component '" +
                                         operands[i] + "' is not a decimal number");
            return std::nullopt;
        }
        if (component.error == ParseError::OutOfRange) {
            status = UsageError(err, std::string(kComponentNames[i]) + " component " + operands[i] +
                                         " is outside 0 to 255");
            return std::nullopt;
        }
        components[i] = component.value;
    }
    return Rgb{components[0], components[1], components[2]};
}

// Touches status only on failure.
std::optional<Rgb> ReadCode(const std::string& code, std::ostream& err, ExitStatus& status) {
    const auto color = ParseColorCode(code);
    if (!color) {
        status = UsageError(err, "'" + code + "' is not a colour code (#RRGGBB, RRGGBB or #RGB)");
    }
    return color;
}

// The colour of the clipboard's text, or of a pixel the user picks.
std::optional<Rgb> TakeFromDesktop(bool paste, DesktopColors& desktop, std::ostream& err) {
    if (paste) {
        const auto text = desktop.ClipboardText();
        // Quiet on purpose of the contract: no text means the desktop could not supply any, and
        // the caller only returns NoColor. An empty text is different; it fails to parse and gets
        // the message below.
        if (!text) {
            return std::nullopt;
        }
        const auto color = ParseColorText(*text);
        if (!color) {
            err << "tintra: the clipboard holds no colour code\n";
        }
        return color;
    }
    const PickResult pick = desktop.PickFromScreen();
    switch (pick.status) {
        case PickResult::Status::Picked:
            return pick.color;
        case PickResult::Status::Cancelled:
            err << "tintra: no colour picked\n";
            break;
        case PickResult::Status::Unreadable:
            err << "tintra: the colour under the pointer could not be read from the screen\n";
            break;
        case PickResult::Status::Unavailable:
            err << "tintra: picking a colour from the screen is not available here\n";
            break;
        // Adds no message, just like a clipboard that could not be reached.
        case PickResult::Status::NoDisplay:
            break;
    }
    return std::nullopt;
}

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err, DesktopColors& desktop) {
    const auto parsed =
        velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments, out, err);
    // Nothing parsed means that the run is already answered, with help, the version or a usage
    // error, and only the status is left to pass on.
    if (!parsed) {
        return parsed.answer;
    }
    const auto& operands = parsed->Operands();
    const bool paste = parsed->Has(Declared().paste);
    const bool pick = parsed->Has(Declared().pick);
    if (paste && pick) {
        return UsageError(err, "--paste and --pick cannot go together");
    }
    if ((paste || pick) && !operands.empty()) {
        return UsageError(
            err, std::string(paste ? "--paste" : "--pick") + " takes no components or colour code");
    }
    // Zero, two or more than three operands fit neither form. This check also guards the indexing
    // in ReadComponents and operands[0] below.
    if (!paste && !pick && operands.size() != 1 && operands.size() != 3) {
        return UsageError(err,
                          "expected three components, red, green and blue, or one colour code "
                          "(got " +
                              std::to_string(operands.size()) + ")");
    }
    // The layer lets only the declared choices through.
    const auto form =
        ParseColorForm(parsed->Value(Declared().format).value_or("")).value_or(ColorForm::Default);
    // Holds what to return if no colour is found. The operand readers overwrite it on failure;
    // TakeFromDesktop has no status of its own, so NoColor is set before it is called.
    ExitStatus status = ExitStatus::UsageError;
    std::optional<Rgb> color;
    if (paste || pick) {
        status = ExitStatus::NoColor;
        color = TakeFromDesktop(paste, desktop, err);
    } else {
        color = operands.size() == 1 ? ReadCode(operands[0], err, status)
                                     : ReadComponents(operands, err, status);
    }
    if (!color) {
        return status;
    }
    out << FormatColorLines(form, *color);
    return ExitStatus::Printed;
}

// The returned tool keeps a reference to desktop, which must therefore outlive it.
velmora::Tool ProgramTool(DesktopColors& desktop) {
    return {
        CommandLineDeclaration,
        [&desktop](const std::vector<std::string>& arguments,
                   const velmora::ConsoleStreams& streams) {
            return static_cast<int>(RunCommandLine(arguments, streams.out, streams.err, desktop));
        },
        velmora::StandardOutput::IsResult};
}

}  // namespace tintra
