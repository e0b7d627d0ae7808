/*
 * Decides at start whether a tool runs its command line or its dialog, and can replace the running
 * process with the program that holds the dialog. RunTool notes the program name and the full
 * argument list in two file-wide variables, then acts on the route chosen from the arguments and
 * the environment. The exec helpers read those variables later, so RunTool has to come first. On
 * the command line route the tool's own status is returned, unless its result cannot be flushed to
 * standard output.
 */
#include "velmora/tool_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace velmora {

namespace {

// What RunTool noted, for the restart in the dialog part.
std::string g_program;
std::vector<std::string> g_arguments;  // argument zero first

// A variable that is set but empty counts as not set.
bool Named(const char* variable) {
    const char* const value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Execs the dialog part; returns only when it could not, after the line on standard error.
void ExecDialogPart(std::string_view part) {
    const std::string path = DialogPartPath(OwnPath(), part, VELMORA_INSTALLED_PROGRAMS);
    const int error = ExecProgram(path, g_arguments);
    std::cerr << cli::SystemErrorLine(g_program, path, error) << std::endl;
}

constexpr int kExitDialogPartMissing = 127;  // as a shell says of a command it cannot start

}  // namespace

std::optional<std::string> OwnPath() {
    std::error_code error;
    // Where the link cannot be read, for instance without /proc, the caller gets nullopt and
    // DialogPartPath falls back to the installed folder.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return path.string();
}

int ExecProgram(const std::string& path, const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in `arguments`, which must stay unchanged until the exec;
    // execv also needs the closing null pointer.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // A successful exec discards this process's memory, and with it any text still buffered in the
    // streams.
    std::cout.flush();
    std::cerr.flush();
    execv(path.c_str(), argv.data());
    return errno;
}

ConsoleStreams::ConsoleStreams(std::ostream& output, std::ostream& errors, bool outputIsTerminal)
    : ConsoleStreams(std::cin, output, errors, outputIsTerminal) {}

ConsoleStreams::ConsoleStreams(std::istream& input, std::ostream& output, std::ostream& errors,
                               bool outputIsTerminal)
    : in(input), out(output), err(errors), outIsTerminal(outputIsTerminal) {}

// Having no dialog outranks everything else, and arguments outrank the display: with a dialog,
// "--help" gives CommandLine even where a display is named, and an empty list without a display
// gives NoDisplay.
Route ChooseRoute(const std::vector<std::string>& arguments, bool hasDialog, bool displayNamed) {
    if (!hasDialog) {
        return Route::CommandLine;
    }
    if (!arguments.empty()) {
        // The pictures are drawn on the offscreen platform, which needs no display.
        return arguments.front() == "--grab" ? Route::Dialog : Route::CommandLine;
    }
    return displayNamed ? Route::Dialog : Route::NoDisplay;
}

bool DisplayNamed() {
    return Named("QT_QPA_PLATFORM") || Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

void ReportNoDisplay(std::string_view tool) {
    const std::string typed = cli::TypedCommand(tool);
    std::fprintf(stderr,
                 "%.*s: no display to open the dialog on; the command line works without one: %s "
                 "--help\n",
                 static_cast<int>(tool.size()), tool.data(), typed.c_str());
    std::fflush(stderr);
}

int RunToolCommandLine(const Tool& tool, const std::vector<std::string>& arguments,
                       const ConsoleStreams& streams) {
    const int status = tool.commandLine(arguments, streams);
    // Buffered output may fail only when flushed, so a status of 0 is not final until then; a
    // failure the tool already reported keeps its own status.
    if (status == 0 && tool.standardOutput == StandardOutput::IsResult &&
        !cli::FlushResult(tool.declaration().program, streams.out, streams.err)) {
        return tool.outputFailed;
    }
    return status;
}

int RunTool(int argc, char** argv, const Tool& tool, const DialogRoute& dialog) {
    cli::NoteArgumentZero(argc > 0 ? argv[0] : nullptr);
    g_program = tool.declaration().program;
    g_arguments.assign(argv, argv + argc);
    // With argc 0 the list is empty, and skipping an element would step past its end.
    const std::vector<std::string> arguments(g_arguments.begin() + (argc > 0 ? 1 : 0),
                                             g_arguments.end());
    switch (ChooseRoute(arguments, static_cast<bool>(dialog), DisplayNamed())) {
        case Route::Dialog:
            return dialog(argc, argv);
        case Route::NoDisplay:
            ReportNoDisplay(g_program);
            return 1;
        case Route::CommandLine:
            break;
    }
    const ConsoleStreams streams(std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
    return RunToolCommandLine(tool, arguments, streams);
}

std::string DialogPartPath(const std::optional<std::string>& ownPath, std::string_view part,
                           std::string_view installedFolder) {
    // "/opt/a/tool" with the part "view" gives "/opt/a/view"; an unknown or relative own path uses
    // `installedFolder`.
    const bool ownFolderKnown = ownPath && std::filesystem::path(*ownPath).is_absolute();
    const std::filesystem::path folder = ownFolderKnown
                                             ? std::filesystem::path(*ownPath).parent_path()
                                             : std::filesystem::path(installedFolder);
    return (folder / part).string();
}

// An empty part gives an empty function, which RunTool takes as having no dialog. Otherwise the
// name is copied, as the view may not outlive the call.
DialogRoute StartDialogPart(std::string_view part) {
    if (part.empty()) {
        return {};
    }
    return [name = std::string(part)](int, char**) {
        ExecDialogPart(name);
        return kExitDialogPartMissing;
    };
}

// Comes back to the caller if the exec fails.
void RestartInDialogPart(std::string_view part) {
    ExecDialogPart(part);
}

}  // namespace velmora
