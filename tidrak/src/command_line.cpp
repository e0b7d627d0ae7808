/*
 * Declares the options of the command line, parses the arguments against them and hands the run to
 * one of two commands. The declaration and the option handles live together in one CommandLine,
 * which two accessors give out, so a parsed line is asked about an option through the handle its
 * own declaration issued. The shorter RunCommandLine overloads fill in the current directory and
 * the desktop's trash, and end in the one that takes both. That one parses, sends a line with
 * --projects to RunProjectsCommandLine, refuses options that need --projects, and passes the rest
 * to RunProjectCommandLine.
 */
#include "tidrak/command_line.h"

#include "tidrak/fs/freedesktop_trash.h"
#include "tidrak/fs/paths.h"
#include "tidrak/project/project_command.h"
#include "tidrak/tree/project_kinds.h"
#include "tidrak/tree/projects_command.h"

namespace tidrak {

namespace {

using velmora::cli::Completion;

// The kinds at the end come from the kinds' table through KindsDescribed, so a new row there shows
// up here by itself; the project types at the top are plain text, to be kept in step by hand with
// the choices of --type.
std::string Description() {
    return std::string(
               "Project types:\n"
               "  vc       Visual C++: the debug and release subdirectories (the default)\n"
               "  builder  Borland C++ Builder: the project directory itself\n"
               "  c        plain C / C++: the project directory itself\n"
               "\n"
               "The run ends with a summary on standard error: the files deleted, the disk space\n"
               "freed (their blocks as du counts them, as 1.5 MiB and exact) and the files that\n"
               "could not be deleted; a dry run says the same of what would be deleted. --trash "
               "moves the "
               "files\n"
               "to the desktop's trash instead, from where the file manager can restore them; a "
               "file\n"
               "whose file system has no trash is kept, never deleted instead, and counts as one\n"
               "that could not be deleted.\n"
               "\n"
               "--projects finds the projects below DIRECTORY and lists each with the disk space\n"
               "its build outputs hold, its kind and its age; --clean removes those outputs,\n"
               "nothing else. A project whose folder, marker and outputs are not all one user's,\n"
               "and an output that holds a file git tracks, are not listed: standard error says\n"
               "why. Folders whose names begin with a dot are walked only with --hidden, and\n"
               "nothing inside node_modules, site-packages or dist-packages is a project. The\n"
               "kinds: ") +
           KindsDescribed() +
           ".\n"
           "\n"
           "Without arguments tidrak opens its dialog; tidrak --grab DIR writes pictures of its\n"
           "dialogs into DIR.\n";
}

// The declaration and a handle for each of its options, in the order --help lists them.
struct CommandLine {
    // Must stay above `options`: members are initialised in the order they are declared, and the
    // initialisers of `options` call AddValue and AddFlag on this one.
    velmora::cli::Declaration declaration{
        "tidrak",
        "cleans the build intermediates out of a project directory",
        {"[--type=vc|builder|c] [--delete-exe] [--trash] [--dry-run [--null]] DIRECTORY",
         "--projects [--kind=KIND[,KIND...]] [--older-than=DAYS] [--hidden] [--json] DIRECTORY",
         "--projects --clean [--dry-run [--null]] [--trash] [--kind=KIND[,KIND...]] "
         "[--older-than=DAYS] [--hidden] DIRECTORY"},
        Description(),
        {},
        {{"DIRECTORY", Completion::Directory}},
        "0 cleaned, 1 nothing found, 2 usage error, a directory that cannot be read or a\n"
        "--dry-run list that could not be written, 3 some files could not be deleted (or\n"
        "moved to the trash). With --projects: 0 projects listed or cleaned, 1 none found.\n",
    };
    // The handles are matched to CommandLineOptions by position, not by the option's name, so a
    // new option goes in at the same place in both. The calls in the braces run from left to
    // right, which makes this order the one that is declared.
    CommandLineOptions options{
        declaration.AddValue("type", '\0', "TYPE", "the project type: vc, builder or c",
                             Completion::Choices, {"vc", "builder", "c"}),
        declaration.AddFlag("delete-exe", '\0', "delete the executables (.exe) too"),
        declaration.AddFlag("trash", '\0',
                            "move the files to the desktop's trash instead of deleting them"),
        declaration.AddFlag("dry-run", '\0',
                            "list the files that would be deleted, delete nothing"),
        declaration.AddFlag("null", '\0', "with --dry-run: end each name with a NUL, for xargs -0"),
        declaration.AddFlag("projects", '\0',
                            "find the projects of every kind below DIRECTORY and list them"),
        declaration.AddValue("kind", '\0', "KIND[,KIND...]",
                             "with --projects: only projects of these kinds"),
        declaration.AddValue("older-than", '\0', "DAYS",
                             "with --projects: only projects unchanged for more than DAYS days"),
        declaration.AddFlag("json", '\0',
                            "with --projects: one JSON object a line instead of the list"),
        declaration.AddFlag("clean", '\0', "with --projects: clean the projects listed"),
        declaration.AddFlag("hidden", '\0',
                            "with --projects: walk the folders whose names begin with a dot too"),
    };
};

constexpr auto Declared = velmora::cli::DeclaredOnce<CommandLine>;

// The usage error for an option of --projects given without it; nothing when there is none.
std::optional<std::string> ProjectsOptionMisplaced(const velmora::cli::ParsedCommandLine& line) {
    // --trash, --dry-run and --null are not looked for here, since both forms of the command take
    // them.
    const CommandLineOptions& declared = DeclaredOptions();
    // Each handle is converted to OptionHandle because a braced list needs one common type.
    for (const velmora::cli::OptionHandle& option :
         {velmora::cli::OptionHandle(declared.kind), velmora::cli::OptionHandle(declared.olderThan),
          velmora::cli::OptionHandle(declared.json), velmora::cli::OptionHandle(declared.clean),
          velmora::cli::OptionHandle(declared.hidden)}) {
        // The first in the list's order is named, not the first typed: "--clean --json DIR" is
        // answered for --json, which stands before --clean here.
        if (line.Has(option)) {
            return CommandLineDeclaration().Spelling(option) + " goes with --projects";
        }
    }
    return std::nullopt;
}

}  // namespace

const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

const CommandLineOptions& DeclaredOptions() {
    return Declared().options;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const ConsoleStreams& streams) {
    return RunCommandLine(arguments, streams, CurrentDirectory());
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory) {
    // Made for every run, with or without --trash, and kept alive by this frame until the run
    // returns, as the commands only borrow it.
    FreedesktopTrash trash;
    return RunCommandLine(arguments, streams, currentDirectory, trash);
}

// The trash comes in by reference, so a caller can pass another implementation of Trash.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory, Trash& trash) {
    const auto parsed = velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments,
                                                                streams.out, streams.err);
    // No parsed line means that the arguments were already answered, and the answer is the exit
    // status to return.
    if (!parsed) {
        return parsed.answer;
    }
    // Has to come before the check for misplaced options, which does not look for --projects
    // itself and would refuse "--projects --kind=cargo DIR".
    if (parsed->Has(DeclaredOptions().projects)) {
        return RunProjectsCommandLine(*parsed, streams, currentDirectory, trash);
    }
    // Stops before anything is cleaned: "--clean DIR" without --projects would otherwise go on to
    // the one-project run, which deletes by other rules than the user asked for.
    if (const auto misplaced = ProjectsOptionMisplaced(*parsed)) {
        return UsageError(streams.err, *misplaced);
    }
    return RunProjectCommandLine(*parsed, streams, currentDirectory, trash);
}

}  // namespace tidrak
