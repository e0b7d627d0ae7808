/*
 * Turns ermino's arguments into a listing, a search, or the description of one name or code, and
 * reports the outcome as an exit status. The shared parser goes first and may settle the call by
 * itself; then the options are checked against each other and against the operands before anything
 * is looked up. Results go to the out stream and complaints to err, both handed in by the caller.
 */
#include "ermino/command_line.h"

#include <clocale>

#include "ermino/error_code.h"
#include "ermino/error_names.h"
#include "velmora/command_line.h"
#include "velmora/terminal_text.h"

namespace ermino {

namespace {

// For wrong combinations of options and operands. Such messages end with the "Try 'ermino
// --help'." line, which the refusal in DescribeCode goes without.
constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

// One line per number; NotFound when there is none.
ExitStatus PrintNumbers(const std::vector<ErrorNumber>& numbers, std::ostream& out) {
    for (const auto& number : numbers) {
        out << FormatErrorNumber(number) << '\n';
    }
    // An empty list prints nothing at all, so only the status tells the caller that a search found
    // nothing.
    return numbers.empty() ? ExitStatus::NotFound : ExitStatus::Described;
}

ExitStatus DescribeName(const std::string& name, std::ostream& out, std::ostream& err) {
    if (const auto number = FindErrorNumber(name)) {
        return PrintNumbers({*number}, out);
    }
    err << "ermino: no error number is named " << velmora::EscapeForTerminal(name) << '\n';
    return ExitStatus::NotFound;
}

// A number the system does not know still ends as Described: 4000 prints "no description
// available" with status 0. Only text that is not all digits is refused; the empty text passes as
// code 0.
ExitStatus DescribeCode(const std::string& text, std::ostream& out, std::ostream& err) {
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

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const auto parsed = velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments,
                                                                out, err, ExitStatus::OutputFailed);
    // No value means the parser has already answered, as for --version or an unknown option; the
    // answer is then the status to return.
    if (!parsed) {
        return parsed.answer;
    }
    const auto& commandLine = *parsed;
    const auto& operands = commandLine.Operands();
    const bool list = commandLine.Has(Declared().list);
    const bool search = commandLine.Has(Declared().search);
    // Tested before the operands are, so "--list --search x" is told of the clash and not of the
    // operand x.
    if (list && search) {
        return UsageError(err, "--list and --search exclude each other");
    }
    if (list) {
        if (!operands.empty()) {
            return UsageError(err, "--list takes no operand, got " + operands.front());
        }
        return PrintNumbers(ListErrorNumbers(), out);
    }
    if (search) {
        if (operands.empty()) {
            return UsageError(err, "--search needs at least one WORD");
        }
        return PrintNumbers(SearchErrorNumbers(operands), out);
    }
    if (operands.size() != 1) {
        return UsageError(err, "expected one CODE or NAME, got " + std::to_string(operands.size()));
    }
    const std::string& text = operands.front();
    // Whatever does not have the form of a name is taken for a code, so "2E" ends in the
    // not-a-number message and "two" in the unknown-name one.
    return IsErrorNameText(text) ? DescribeName(text, out, err) : DescribeCode(text, out, err);
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const velmora::ConsoleStreams& streams) {
    // The descriptions come in the user's language, as in the dialog (where Qt sets the locale).
    std::setlocale(LC_ALL, "");
    return RunCommandLine(arguments, streams.out, streams.err);
}

velmora::Tool ProgramTool() {
    // A result not all written is 2, since 1 is a valid "nothing found".
    return {CommandLineDeclaration, velmora::CommandLineOf(RunCommandLine),
            velmora::StandardOutput::IsResult, static_cast<int>(ExitStatus::OutputFailed)};
}

}  // namespace ermino
