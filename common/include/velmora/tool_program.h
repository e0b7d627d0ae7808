// The skeleton of every program of the collection: its main names the tool's declaration, its
// command line and its dialog, and RunTool does the rest.
//
//     int main(int argc, char** argv) {
//         return velmora::RunTool(argc, argv, {ordix::CommandLineDeclaration,
//                                              velmora::CommandLineOf(ordix::RunCommandLine),
//                                              velmora::StandardOutput::IsResult},
//                                 velmora::StartDialogPart("ordix-dialog"));
//     }
//
// Without arguments, or with --grab first, a tool that has a dialog opens it; any other
// command line is the tool's. A dialog program is two executables in one folder: the tool's own,
// Qt-free, which runs the command line, and its dialog part (TOOL-dialog), which links Qt and
// is started with the same arguments only when the dialog (or, for Tintra, the desktop) is
// asked for. So the command line neither loads nor links Qt.
//
// No Qt here: the dialog part uses this same skeleton with its dialog run in-process.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/command_line.h"

namespace velmora {

// The console a command line runs on.
struct ConsoleStreams {
    // Without an input stream of its own the command line reads standard input.
    ConsoleStreams(std::ostream& output, std::ostream& errors, bool outputIsTerminal = false);
    ConsoleStreams(std::istream& input, std::ostream& output, std::ostream& errors,
                   bool outputIsTerminal = false);

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal;  // progress and colour are drawn only on a terminal
};

// A tool's command line: arguments without the program name; returns the exit status.
using CommandLineFunction =
    std::function<int(const std::vector<std::string>&, const ConsoleStreams&)>;

// The one shape of a tool's command-line function, whatever enumeration its statuses are.
template <class Status>
CommandLineFunction CommandLineOf(Status (*run)(const std::vector<std::string>&,
                                                const ConsoleStreams&)) {
    return [run](const std::vector<std::string>& arguments, const ConsoleStreams& streams) {
        return static_cast<int>(run(arguments, streams));
    };
}

// Whether what a command line writes on standard output is its result, so that a run whose
// output was not all written is no success; or only a report beside the result.
enum class StandardOutput { IsResult, IsReport };

struct Tool {
    const cli::Declaration& (*declaration)();
    CommandLineFunction commandLine;
    StandardOutput standardOutput;
    // The status of a success whose result could not all be written: 1, unless the tool's 1
    // means something else (Ermino's "nothing found").
    int outputFailed = cli::kExitWriteError;
};

// Starts the dialog with the program's argc and argv; returns the exit status. Empty for a tool
// without a dialog.
using DialogRoute = std::function<int(int argc, char** argv)>;

enum class Route {
    Dialog,       // no arguments, or --grab first (which needs no display)
    CommandLine,  // any other arguments, and every command line of a tool without dialog
    NoDisplay,    // the dialog was asked for where none can be shown
};

Route ChooseRoute(const std::vector<std::string>& arguments, bool hasDialog, bool displayNamed);

// Whether the environment names a display (X11, Wayland) or a platform that needs none for Qt
// to open. Qt's own choice on Linux without QT_QPA_PLATFORM needs an X or Wayland display.
bool DisplayNamed();
// "TOOL: no display to open the dialog on; the command line works without one: TOOL --help"
// on standard error (the typed command: "velmora TOOL" when started through the front).
void ReportNoDisplay(std::string_view tool);

// Notes argument zero and the arguments, chooses the route and runs it. The command line runs
// on the process's standard streams; a success whose result (StandardOutput::IsResult) could
// not all be written becomes "TOOL: standard output: reason" and Tool::outputFailed. This is
// the one place that checks it: the tools' command lines write their result and return.
int RunTool(int argc, char** argv, const Tool& tool, const DialogRoute& dialog);
// The command-line route alone, on `streams`.
int RunToolCommandLine(const Tool& tool, const std::vector<std::string>& arguments,
                       const ConsoleStreams& streams);

// This program's own path with every link resolved (/proc/self/exe), so that a link to it
// still finds the folder beside the real one; nothing when the system cannot tell (argv[0]
// may be anything, a bare name relative to wherever the user stands included).
std::optional<std::string> OwnPath();
// Replaces the process by the program at `path` with `arguments` (argument zero first), by
// execv: no shell, no search of the PATH; the standard streams are flushed first. Returns the
// errno when it could not.
int ExecProgram(const std::string& path, const std::vector<std::string>& arguments);

// The dialog part's path: beside the program's own file (its path with every link resolved),
// or in the folder the programs were installed into when the program cannot tell its own path.
// Never relative to the current folder.
std::string DialogPartPath(const std::optional<std::string>& ownPath, std::string_view part,
                           std::string_view installedFolder);
// The route that replaces this process by the dialog part `part` (the file name, "tidrak-dialog")
// with the same arguments; empty when `part` is empty (a tool without dialog, or a build
// without Qt). When it cannot be started, "TOOL: PATH: reason" and status 127.
DialogRoute StartDialogPart(std::string_view part);
// Replaces the process by the dialog part with the arguments RunTool noted, for a command-line
// form that needs the desktop; returns only when it could not be started, after
// "TOOL: PATH: reason" on standard error.
void RestartInDialogPart(std::string_view part);

}  // namespace velmora
