/*
 * Answers help and version requests itself and otherwise replaces the process with the tool named
 * by the first argument. RunFrontCommand looks at that argument alone; the rest belong to the tool
 * and are passed on unread. Only a name from the given tool list gets as far as StartTool, which
 * builds the path from the programs' folder and returns only if the start failed. The starter and
 * both streams are passed in, so the logic does not depend on a real process replacement.
 */
#include "front/front_command.h"

#include <algorithm>
#include <cerrno>

#include "velmora/terminal_text.h"
#include "velmora/text_layout.h"

namespace front {

namespace cli = velmora::cli;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const cli::Declaration& CommandLineDeclaration() {
    static const cli::Declaration declaration{
        .program = "velmora",
        .summary = "starts a tool of the Velmora collection",
        .synopses = {"TOOL [ARGUMENT...]"},
        .description =
            "Starts TOOL with the ARGUMENTs as they are given: 'velmora tidrak "
            "--dry-run .' runs 'tidrak --dry-run .'. Without a TOOL, lists the tools.",
        .options = {},
        .operands = {{"TOOL", cli::Completion::None}, {"ARGUMENT...", cli::Completion::File}},
        .exitStatus =
            "the tool's own status once it runs; 0 the list or the version was "
            "printed, 2 no such tool or an unknown option, 126 the tool could not be "
            "started, 127 the tool is not installed",
    };
    return declaration;
}

// A tool that reads its arguments its own way is listed with its declared options only, so that no
// help, man page or completion offers a --help it does not take.
std::vector<cli::Option> OptionsOf(const Tool& tool) {
    return tool.standardOptions ? cli::AllOptions(*tool.declaration) : tool.declaration->options;
}

void WriteToolList(const std::vector<Tool>& tools, std::ostream& out) {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(tools.size());
    for (const Tool& tool : tools) {
        // The two leading blanks are part of the first column, so they count in its width.
        rows.emplace_back("  " + tool.declaration->program, tool.declaration->summary);
    }
    out << velmora::TwoColumns(rows);
}

namespace {

void WriteHelp(const std::vector<Tool>& tools, std::ostream& out) {
    cli::WriteUsage(CommandLineDeclaration(), out);
    out << "\nThe tools:\n";
    WriteToolList(tools, out);
    out << "\nEach tool explains itself: velmora TOOL --help\n";
}

// The match is exact, including letter case. The typed text becomes part of a path later on, so
// this test has to come before StartTool.
bool IsTool(const std::vector<Tool>& tools, const std::string& name) {
    return std::any_of(tools.begin(), tools.end(),
                       [&](const Tool& tool) { return tool.declaration->program == name; });
}

// Returns the empty string when no name is near enough, so the caller can append the result to its
// message as it is.
std::string SuggestedTool(const std::vector<Tool>& tools, const std::string& typed) {
    std::vector<std::string> names;
    names.reserve(tools.size());
    for (const Tool& tool : tools) {
        names.push_back(tool.declaration->program);
    }
    const auto nearest = cli::NearestName(typed, names);
    return nearest ? cli::DidYouMean(*nearest) : "";
}

// An option before the tool's name: one of the front command's own, mistyped, or one meant
// for the tool.
std::string HintForOption(const std::string& typed) {
    // The dashes are cut off before the comparison, so "--versoin" is compared as "versoin" with
    // "version". A short option such as -x gets no suggestion, only the general hint.
    if (typed.starts_with("--")) {
        if (const auto nearest = cli::NearestName(typed.substr(2), {"help", "version"})) {
            return cli::DidYouMean("--" + *nearest);
        }
    }
    return "; the options go after the tool's name";
}

// The arguments still begin with the tool's name, so there must be at least one.
int StartTool(const std::string& name, const std::vector<std::string>& arguments,
              const std::string& programFolder, std::ostream& err, ProgramStarter& starter) {
    const std::string path = programFolder + "/" + name;
    // Argument zero tells the tool how the user started it, so that its hints name it so.
    std::vector<std::string> toolArguments{"velmora " + name};
    // Leaves out the tool's name, which is already in argument zero: "velmora tidrak --dry-run ."
    // gives the tool "velmora tidrak", "--dry-run" and ".".
    toolArguments.insert(toolArguments.end(), arguments.begin() + 1, arguments.end());
    // A successful start never comes back, so everything after this line deals with a failure.
    const int error = starter.Start(path, toolArguments);
    err << cli::SystemErrorLine("velmora", path, error) << '\n';
    // A missing program gives 127; any other reason, such as EACCES for a file that may not be
    // executed, gives 126.
    return error == ENOENT ? kNotInstalled : kCannotStart;
}

}  // namespace

int RunFrontCommand(const std::vector<std::string>& arguments, const std::vector<Tool>& tools,
                    const std::string& programFolder, std::ostream& out, std::ostream& err,
                    ProgramStarter& starter) {
    const cli::Declaration& declaration = CommandLineDeclaration();
    // The test for an empty list must come first, since front() needs an element. "velmora tidrak
    // --help" does not end here, because its first argument is the tool's name.
    if (arguments.empty() || arguments.front() == "--help" || arguments.front() == "-h") {
        WriteHelp(tools, out);
        return cli::FinishAnswer(declaration.program, out, err);
    }
    const std::string& first = arguments.front();
    if (first == "--version" || first == "-V") {
        out << cli::VersionText(declaration) << '\n';
        return cli::FinishAnswer(declaration.program, out, err);
    }
    // The front command's own options are dealt with above, so any dash left at the start is an
    // error.
    if (first.starts_with('-')) {
        return cli::UsageError(
            declaration, err,
            "unknown option '" + velmora::EscapeForTerminal(first) + "'" + HintForOption(first));
    }
    if (!IsTool(tools, first)) {
        return cli::UsageError(declaration, err,
                               "'" + velmora::EscapeForTerminal(first) +
                                   "' is not a tool of the collection" +
                                   SuggestedTool(tools, first));
    }
    return StartTool(first, arguments, programFolder, err, starter);
}

std::string ProgramFolderFor(const std::optional<std::string>& executable,
                             const std::string& relativeFolder,
                             const std::string& installedFolder) {
    // A relative path would be resolved against the current folder, and programs would then be
    // started from wherever the user happens to be.
    if (!executable || !executable->starts_with('/')) {
        return installedFolder;
    }
    // The leading slash checked above guarantees that rfind finds one. "/usr/bin/velmora" with
    // "../libexec/velmora" gives "/usr/bin/../libexec/velmora"; for a program directly in the root
    // the first part is empty and the path still starts with a slash.
    return executable->substr(0, executable->rfind('/')) + "/" + relativeFolder;
}

}  // namespace front
