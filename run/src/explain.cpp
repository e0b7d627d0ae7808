/*
 * Answers a request to explain what would open a file, without starting anything itself.
 * ExplainRequest recognises the request, and ExplainCommandLine makes the name and its folder
 * absolute, asks the Explainer and prints the result through WriteExplanation. The result goes to
 * out, error lines go to err, and the return value is the exit status. Text is quoted for the
 * shell first and escaped for the terminal last.
 */
#include "run/explain.h"

#include <cerrno>

#include "run/command_line.h"
#include "run/launcher.h"
#include "velmora/command_line.h"
#include "velmora/terminal_text.h"

namespace run {

namespace {

// An equals sign is bare only in arguments, since a first word like A=1 would be read by the shell
// as an assignment. Whatever is not listed, such as blanks, "~" or non-ASCII bytes, forces quotes.
bool IsBareInShell(char character, bool isCommandName) {
    const bool isLetterOrDigit = (character >= 'a' && character <= 'z') ||
                                 (character >= 'A' && character <= 'Z') ||
                                 (character >= '0' && character <= '9');
    return isLetterOrDigit ||
           std::string_view("_-./,:@%+").find(character) != std::string_view::npos ||
           (character == '=' && !isCommandName);
}

std::string ProgramLine(const Explanation& explanation) {
    switch (explanation.program) {
        case Explanation::Program::Itself:
            return "the file itself (executable)";
        case Explanation::Program::Entry:
            return explanation.entryId + " (" + explanation.entryName + ")";
        case Explanation::Program::None:
            break;
    }
    return "none";
}

// Escapes the text but writes the label as it is, so labels should be plain literals.
void WriteLine(std::ostream& out, std::string_view label, std::string_view text) {
    out << label << ": " << velmora::EscapeForTerminal(text) << '\n';
}

}  // namespace

std::optional<std::string> ExplainRequest(const std::vector<std::string>& arguments) {
    // Both the option and exactly one name are required; any other shape gives nothing, and the
    // caller treats the arguments as an ordinary run.
    if (arguments.size() == 2 && IsExplainOption(arguments[0])) {
        return arguments[1];
    }
    return std::nullopt;
}

std::string QuoteForShell(std::string_view word, bool isCommandName) {
    // An empty word must become '' or it would disappear from the command line.
    bool isBare = !word.empty();
    for (const char character : word) {
        isBare = isBare && IsBareInShell(character, isCommandName);
    }
    if (isBare) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char character : word) {
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped
        // quote and reopens them: it's becomes 'it'\''s'.
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

std::string ShellCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (std::size_t index = 0; index < words.size(); ++index) {
        // Only the word at index 0 is a command name: {"vi", "x=1"} gives vi x=1, but {"x=1", "a
        // b"} gives 'x=1' 'a b'.
        line += (index == 0 ? "" : " ") + QuoteForShell(words[index], index == 0);
    }
    return line;
}

void WriteExplanation(const Explanation& explanation, std::ostream& out) {
    WriteLine(out, "type", explanation.contentType + " (" + explanation.typeDescription + ")");
    WriteLine(out, "program", ProgramLine(explanation));
    if (!explanation.command.empty()) {
        WriteLine(out, "command", ShellCommandLine(explanation.command));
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
    // The "/" fallback is reached only with an absolute name, for which AbsolutePath ignores the
    // base.
    const std::string base = currentDirectory.value_or("/");
    // With docs/a.txt in /home/u, the explainer gets /home/u/docs/a.txt and /home/u/docs.
    const ExplainOutcome outcome = explainer.Explain(
        AbsolutePath(name, base), AbsolutePath(WorkingDirectoryFor(name, base), base));
    if (!outcome.explanation) {
        err << velmora::cli::SystemErrorLine("run", name, outcome.error) << '\n';
        return kExitNothingToStart;
    }
    const Explanation& explanation = *outcome.explanation;
    WriteExplanation(explanation, out);
    // The output is flushed before the status is chosen, so a reported output failure cannot end
    // as kExitExplained.
    if (!velmora::cli::FlushResult("run", out, err)) {
        return kExitNothingToStart;
    }
    // By now the type, program and folder are already on out; a command failure adds its reason on
    // err and changes the status.
    if (!explanation.commandFailure.empty()) {
        err << "run: " << velmora::EscapeForTerminal(explanation.entryId) << ": "
            << velmora::EscapeForTerminal(explanation.commandFailure) << '\n';
        return kExitNothingToStart;
    }
    return explanation.program == Explanation::Program::None ? kExitNothingToStart : kExitExplained;
}

}  // namespace run
