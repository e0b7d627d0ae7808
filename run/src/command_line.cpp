/*
 * Keeps the texts of run's command line and the handle of its --explain option in one object,
 * which both public functions reach through Declared. One hands out the declaration, the other
 * uses it to recognize the option in an argument.
 */
#include "run/command_line.h"

namespace run {

namespace cli = velmora::cli;

namespace {

// The declaration and the handle of its option.
struct CommandLine {
    cli::Declaration declaration{
        .program = "run",
        .summary = "opens a file by its desktop association, in its own folder",
        .synopses = {"[--] FILENAME", "--explain FILENAME", "?", ""},
        .description =
            "Opens FILENAME in its own folder and says in one sentence how it went. "
            "A program is started directly, any other file opens in the application "
            "that the desktop associates with its type. '?' shows the help; without "
            "a FILENAME, or with more than one argument, run asks for the name. "
            "--explain (-n) followed by one FILENAME starts nothing: it prints the file's "
            "type, the program that would open it, its command line and the folder it would "
            "work in; without the FILENAME it is a usage error. -- before a FILENAME makes it the "
            "name whatever it starts with "
            "(run -- -h, run -- ?).",
        .options = {},
        .operands = {{"FILENAME", velmora::cli::Completion::File}},
        .exitStatus =
            "always 0 when run opens or asks, the sentence tells how it went; "
            "--explain: 0 a program would open the file, 1 none would or the file "
            "cannot be opened, 2 no FILENAME after it; 1 when --help or --version could not "
            "be written",
    };
    // This initializer calls AddFlag on declaration, so it must stay below that member: members
    // are initialized in the order they are declared.
    cli::FlagHandle explain = declaration.AddFlag(
        "explain", 'n', "tell what would open FILENAME, and how, without starting it");
};

constexpr auto Declared = cli::DeclaredOnce<CommandLine>;

}  // namespace

const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

bool IsExplainOption(std::string_view argument) {
    // The spellings come from the declaration, so --explain and -n both match without being
    // repeated here, and a change to the flag's name or letter above also changes what is
    // accepted.
    return Declared().declaration.Spells(Declared().explain, argument);
}

}  // namespace run
