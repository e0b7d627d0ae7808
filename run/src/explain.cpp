/*
 * Answers a request to tell what opening a file would start, instead of opening it. The arguments
 * are first checked for the option with a name or the option alone; a name is then made absolute
 * and put to an Explainer, whose answer is printed as labelled lines. The lines go to one stream
 * and failures to the other, and the exit status tells whether there is a usable command.
 */
#include "run/explain.h"

#include <cerrno>

#include "run/command_line.h"
#include "run/launcher.h"
#include "velmora/command_line.h"
#include "velmora/shell_words.h"
#include "velmora/terminal_text.h"

namespace run {

namespace {

std::string ProgramLine(const Explanation& explanation) {
    switch (explanation.program) {
        case Explanation::Program::Itself:
            return "the file itself (executable)";
        case Explanation::Program::Entry:
            return explanation.entryId + " (" + explanation.entryName + ")";
        case Explanation::Program::None:
            // Leaves the switch for the return below; with no default label, a compiler can still
            // warn about an enumerator left out here.
            break;
    }
    return "none";
}

void WriteLine(std::ostream& out, std::string_view label, std::string_view text) {
    out << label << ": " << velmora::EscapeForTerminal(text) << '\n';
}

}  // namespace

std::optional<std::string> ExplainRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && IsExplainOption(arguments[0])) {
        return arguments[1];
    }
    return std::nullopt;
}

std::optional<int> RefuseExplainWithoutFile(const std::vector<std::string>& arguments,
                                            std::ostream& err) {
    // An option followed by two names is not refused here: {"-n", "a", "b"} gives nothing and goes
    // on as an ordinary command line.
    if (arguments.size() != 1 || !IsExplainOption(arguments[0])) {
        return std::nullopt;
    }
    return velmora::cli::UsageError(CommandLineDeclaration(), err,
                                    "option '" + arguments[0] + "' needs a FILENAME");
}

void WriteExplanation(const Explanation& explanation, std::ostream& out) {
    WriteLine(out, "type", explanation.contentType + " (" + explanation.typeDescription + ")");
    WriteLine(out, "program", ProgramLine(explanation));
    // No command line is printed when no program was chosen or the entry's command failed.
    if (!explanation.command.empty()) {
        WriteLine(out, "command", velmora::ShellCommandLine(explanation.command));
    }
    WriteLine(out, "folder", explanation.folder);
}

int ExplainCommandLine(const std::string& name, Explainer& explainer,
                       const std::optional<std::string>& currentDirectory, std::ostream& out,
                       std::ostream& err) {
    // A relative name in a current directory that is gone names nothing, as for the system.
    const bool canName = !name.empty() && name.find('\0') == std::string::npos &&
                         (name.front() == '/' || currentDirectory);
    if (!canName) {
        err << velmora::cli::SystemErrorLine("run", name, ENOENT) << '\n';
        return kExitNothingToStart;
    }
    // "/" is used only for an absolute name, as canName has ruled out the others.
    const std::string base = currentDirectory.value_or("/");
    const ExplainOutcome outcome = explainer.Explain(
        AbsolutePath(name, base), AbsolutePath(WorkingDirectoryFor(name, base), base));
    if (!outcome.explanation) {
        err << velmora::cli::SystemErrorLine("run", name, outcome.error) << '\n';
        return kExitNothingToStart;
    }
    const Explanation& explanation = *outcome.explanation;
    WriteExplanation(explanation, out);
    // Lines that could not be delivered must not end in a success status.
    if (!velmora::cli::FlushResult("run", out, err)) {
        return kExitNothingToStart;
    }
    // The lines above stay valid: the entry is known, only its command is not.
    if (!explanation.commandFailure.empty()) {
        err << "run: " << velmora::EscapeForTerminal(explanation.entryId) << ": "
            << velmora::EscapeForTerminal(explanation.commandFailure) << '\n';
        return kExitNothingToStart;
    }
    return explanation.program == Explanation::Program::None ? kExitNothingToStart : kExitExplained;
}

}  // namespace run
