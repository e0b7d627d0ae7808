/*
 * Builds the one description of ermino's command line that parsing, help and usage errors work
 * from. BareDeclaration supplies the texts and operands, and the CommandLine constructor adds the
 * two flags and keeps the handles by which RunCommandLine later asks whether they were given.
 */
#include "ermino/declaration.h"

namespace ermino {

namespace {

// The program, its texts and its operands; CommandLine adds the options with their handles.
velmora::cli::Declaration BareDeclaration() {
    // The fields are given by position, so their order must stay that of the Declaration type. The
    // empty braces are the options, which the constructor fills in.
    return {
        "ermino",
        "describes a numeric error code",
        {"CODE", "NAME", "--list", "--search WORD..."},
        "Prints the system's description of a decimal error code, e.g. ermino 2, or\n"
        "\"no description available\" for a code the system does not know. CODE is\n"
        "digits only (no sign, blank or 0x); leading zeros are allowed and an empty\n"
        "CODE is 0. A code above 4294967295 is never wrapped round: it has no description.\n"
        "A CODE that starts with a dash is read as an option (ermino -2); after -- it is\n"
        "refused as not all digits.\n"
        "\n"
        "NAME is an error number's name such as ENOENT, in any letter case: ermino prints\n"
        "its code, its name and its description, \"2 ENOENT No such file or directory\".\n"
        "--list prints that line for every error number the C library knows, in code\n"
        "order; --search prints the lines whose name or description holds every WORD,\n"
        "without regard to letter case. These names and descriptions are the C library's\n"
        "own, in English.\n"
        "\n"
        "Without arguments ermino opens its dialog; ermino --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"CODE", velmora::cli::Completion::None},
         {"NAME", velmora::cli::Completion::None},
         {"WORD...", velmora::cli::Completion::None}},
        "0 printed, 1 unknown NAME or nothing found by --search, 2 not a number, usage "
        "error\nor standard output that could not be written.\n",
    };
}

}  // namespace

// AddFlag is called on the declaration, so the class must declare that member ahead of list and
// search: members are initialized in the order of their declaration, whatever the order written
// here.
CommandLine::CommandLine()
    : declaration(BareDeclaration()),
      list(declaration.AddFlag("list", '\0', "print every error number: code, name, description")),
      search(declaration.AddFlag(
          "search", '\0', "print the error numbers whose name or description holds every WORD")) {}

// CommandLineDeclaration hands out a reference into this object, so the object has to outlive each
// use of that reference.
const CommandLine& Declared() {
    return velmora::cli::DeclaredOnce<CommandLine>();
}

// UsageErrorOf and ProgramTool take this function itself, not its result, so a change of its
// signature must suit both.
const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

}  // namespace ermino
