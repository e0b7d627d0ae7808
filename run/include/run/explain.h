// `run --explain FILE` (or -n): what `run FILE` would start, told without starting anything.
//
//   type: text/plain (plain text document)
//   program: org.gnome.TextEditor.desktop (Text Editor)
//   command: gnome-text-editor /home/u/notes/todo.txt
//   folder: /home/u/notes
//
// The command is the argument vector that would be executed, each argument quoted so that a
// shell reads it back unchanged whatever bytes it holds (velmora/shell_words.h). Every line
// goes through the terminal escaping, which leaves such a command line as it is. With no
// program for the file's type the program line says "none" and there is no command line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace run {

inline constexpr int kExitExplained = 0;       // something would be started, and it is told
inline constexpr int kExitNothingToStart = 1;  // no program, or the file cannot be opened

struct Explanation {
    enum class Program {
        None,    // no application is associated with the type
        Itself,  // the file is a program and is started directly
        Entry,   // the desktop entry that opens the type
    };
    std::string contentType;
    std::string typeDescription;
    Program program = Program::None;
    std::string entryId;    // Entry: "org.gnome.TextEditor.desktop"
    std::string entryName;  // Entry: "Text Editor"
    // The argument vector that would be executed; empty when none can be built.
    std::vector<std::string> command;
    // Why an entry's command cannot be built (its Exec line cannot be read, no terminal for
    // an entry that wants one); empty when it can.
    std::string commandFailure;
    std::string folder;
};

// Either what would happen, or the errno value of the check that stops the file from opening.
struct ExplainOutcome {
    std::optional<Explanation> explanation;
    int error = 0;
};

// Finds out what opening one file would do. Both paths are absolute, as Opener receives them.
class Explainer {
  public:
    virtual ~Explainer() = default;
    virtual ExplainOutcome Explain(const std::string& path,
                                   const std::string& workingDirectory) = 0;
};

// The file named by an explain request: exactly two arguments, "--explain" or "-n" and the
// file. Any other command line is not one and is read as before.
std::optional<std::string> ExplainRequest(const std::vector<std::string>& arguments);

// "--explain" or "-n" alone, without the file: writes "run: option '-n' needs a FILENAME" and
// the hint to --help on `err` and returns the usage error's status; nothing for any other
// command line.
std::optional<int> RefuseExplainWithoutFile(const std::vector<std::string>& arguments,
                                            std::ostream& err);

// The three or four lines, escaped for the terminal.
void WriteExplanation(const Explanation& explanation, std::ostream& out);

// Explains the file as `run FILE` would take the name: against the current directory, with the
// same working directory. Writes the lines to `out` and a failure, "run: NAME: reason" with the
// name as given, to `err`. Returns the exit status.
int ExplainCommandLine(const std::string& name, Explainer& explainer,
                       const std::optional<std::string>& currentDirectory, std::ostream& out,
                       std::ostream& err);

}  // namespace run
