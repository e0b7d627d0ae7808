/*
 * Turns command-line arguments or a typed line into one file name, has an Opener open it and
 * prints one sentence about the outcome. RunCommandLine picks between help, prompt and direct
 * name; Launch rejects unusable names and passes on absolute paths; MessageFor words the result.
 * The Opener and the streams are passed in, so nothing here touches the file system directly.
 */
#include "run/launcher.h"

namespace run {

// Ends without a line break so that the answer is typed on the same line; it therefore needs an
// explicit flush when written.
const std::string_view kPrompt =
    "\nSyntax : run filename\nIf you want help : run ?\nEnter the application (file) name : ";

const std::string_view kHelp =
    "run opens one file in its own folder.\n"
    "\n"
    "  run filename   a program (an executable ELF image or #! script) is started;\n"
    "                 any other file opens in the application that the desktop\n"
    "                 associates with its type.\n"
    "  run --explain filename\n"
    "                 (or -n) starts nothing and tells what would open the file:\n"
    "                 its type, the program, the command line and the folder.\n"
    "  run            asks for the file name; the whole line is the name, blanks\n"
    "                 included.\n"
    "  run ?          shows this help.\n"
    "\n"
    "What is started works in the folder of the file; a name without a folder\n"
    "works in the current directory. One sentence tells how it went.\n"
    "\n"
    "run 1.0, part of the Velmora collection of small utilities for programmers.\n";

// The views refer to string literals and stay valid for the whole run. Zero is a failure here, not
// success, and a code without its own case gets the success sentence, so a new failure code needs
// a case.
std::string_view MessageFor(std::uint32_t code) {
    switch (code) {
        case 0:
            return "There is not enough free memory to perform the action.";
        case 2:
            return "The specified file was not found.";
        case 3:
            return "The path was not found.";
        case 5:
            return "Access has been denied to the specified file.";
        case 8:
            return "There is not enough memory to complete the action.";
        case 11:
            return "The file is not a valid Win32 file.";
        case 26:
            return "A sharing violation has occured, therefore the file cound not be run.";
        case 27:
            return "No association was found for this file.";
        case 28:
            return "Request timed out, therefore the file cound not be run.";
        case 29:
            return "DDE transaction failed because of which the file could not be run.";
        case 30:
            return "DDE transactions are being processed therefore the file cound not be "
                   "processed.";
        case 31:
            return "No association could be found for the specified file, therefore the file "
                   "cound not be run.";
        case 32:
            return "A required DLL file could not be found, therefore the file cound not be run.";
        default:
            return "application launched successfully !";
    }
}

// Works on the text alone: docs/a.txt gives docs, /a.txt gives /, and a.txt gives the current
// directory. The result can be relative, so callers pass it through AbsolutePath.
std::string WorkingDirectoryFor(std::string_view name, std::string_view currentDirectory) {
    const auto lastSeparator = name.rfind('/');
    if (lastSeparator == std::string_view::npos) {
        return std::string(currentDirectory);
    }
    if (lastSeparator == 0) {
        return "/";  // an empty directory part would mean the current directory, not the root
    }
    return std::string(name.substr(0, lastSeparator));
}

// Joins without simplifying "." or "..", leaving those to later steps.
std::string AbsolutePath(std::string_view name, std::string_view currentDirectory) {
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    std::string path(currentDirectory);
    // Adds a separator only where one is lacking: "/" and a.txt give /a.txt, not //a.txt.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

OpenResult Launch(const std::string& name, Opener& opener,
                  const std::optional<std::string>& currentDirectory) {
    // A C string ends at its first NUL, so a name with one inside would reach the system cut short
    // and could open a different file.
    if (name.empty() || name.find('\0') != std::string::npos) {
        return OpenResult::FileNotFound;
    }
    const bool isAbsolute = name.front() == '/';
    if (!isAbsolute && !currentDirectory) {
        return OpenResult::PathNotFound;
    }
    const std::string base = currentDirectory.value_or("/");
    return opener.Open(AbsolutePath(name, base),
                       AbsolutePath(WorkingDirectoryFor(name, base), base));
}

// A last line without a line break still counts as a name. An empty line returns true with an
// empty name, which Launch answers with FileNotFound.
bool ReadName(std::istream& in, std::string& name) {
    name.clear();
    if (!std::getline(in, name)) {
        return false;  // nothing at all before the end of the input
    }
    return true;
}

void RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    Opener& opener, const std::optional<std::string>& currentDirectory) {
    // Only the first character is compared, so "?x" shows the help too; after "--" there are two
    // arguments and this test does not apply.
    if (arguments.size() == 1 && !arguments.front().empty() && arguments.front().front() == '?') {
        out << kHelp << std::flush;
        return;
    }
    // "--" before a name that starts with a dash, or with '?'; "--" alone names no file.
    const bool endsOptions = !arguments.empty() && arguments.front() == "--";
    // {"--", "?"} leaves one name, "?". {"--"} leaves none and {"a", "b"} leaves two, and both of
    // these lead to the prompt.
    const std::size_t names = arguments.size() - (endsOptions ? 1 : 0);
    std::string name;
    if (names == 1) {
        name = arguments.back();
    } else {
        out << kPrompt << std::flush;
        if (!ReadName(in, name)) {
            // Ends the prompt's line when the input is already exhausted, so later terminal output
            // starts on a fresh line.
            out << '\n' << std::flush;
            return;
        }
    }
    out << MessageFor(Launch(name, opener, currentDirectory)) << '\n' << std::flush;
}

}  // namespace run
