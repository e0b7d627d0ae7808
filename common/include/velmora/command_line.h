// The collection's one command-line convention. Each tool declares its options and operands once
// in a Declaration, whose AddFlag and AddValue hand back the handle that reads each option back;
// Parse reads an argument vector by that declaration, and the same declaration gives the usage
// text, --help, the man pages' option lists and the shell completion.
//
// The rules are GNU's (getopt_long): long options take "--opt=value" and "--opt value", short
// options may be bundled ("-ab", "-tvc" for -t vc), an option's value may be the next argument
// even when it starts with a dash, options and operands may be mixed, "--" ends the options and
// "-" alone is an operand. Two differences, both on purpose:
//   - a long name must be given whole: GNU's unique prefixes ("--dry" for "--dry-run") would
//     break the scripts that use them as soon as a tool gains an option with the same start;
//   - POSIXLY_CORRECT is not read (the tools read no environment), so options after operands
//     always count.
// A text that starts with a dash is an operand only after "--" (tintra -- -5 0 0).
// The arguments are read from left to right and the first answer wins: "--help --bogus" shows
// the help, "--bogus --help" is a usage error. A Choices option's value must be one of its
// choices. Every tool has -h/--help and -V/--version without declaring them. What the operands
// mean, and how many there must be, is the tool's business: it checks them and reports through
// UsageError.
//
// This layer does not print anything but its own answers (help, version, usage errors) and does
// not know the tools' dialogs: a program that opens its dialog without arguments decides that
// before it calls Parse.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/system_error.h"

namespace velmora::cli {

// What a shell offers for an option's value or for an operand.
enum class Completion {
    None,       // free text (a number, a password, a string)
    File,       // any path
    Directory,  // a directory
    Choices,    // one of Option::choices
};

struct Option {
    std::string name;       // the long name without its dashes: "type"
    char shortName = '\0';  // the one-letter form, '\0' for none
    std::string valueName;  // "TYPE"; empty for an option that takes no value
    std::string help;       // one line for --help and the man page
    Completion completion = Completion::None;
    std::vector<std::string> choices;  // the values of a Choices option, in the order shown
};

// A declared option, as Declaration::AddFlag or AddValue hands it back. Options are read back from
// a parsed command line only through their handles, so that a misspelt option does not compile.
class OptionHandle {
  protected:
    explicit OptionHandle(std::size_t index) : index_(index) {}

  private:
    friend struct Declaration;
    friend class ParsedCommandLine;
    std::size_t index_;  // in Declaration::options
};

// An option that takes no value: it is given or not.
class FlagHandle : public OptionHandle {
    friend struct Declaration;
    using OptionHandle::OptionHandle;
};

// An option that takes a value.
class ValueHandle : public OptionHandle {
    friend struct Declaration;
    using OptionHandle::OptionHandle;
};

struct Operand {
    std::string name;  // as the usage writes it: "DIRECTORY", "SOURCE..."
    Completion completion = Completion::File;
};

struct Declaration {
    std::string program;                // "tidrak"
    std::string summary;                // one line, lower case, no full stop: what the tool does
    std::vector<std::string> synopses;  // usage forms after the program's name, without the
                                        // "--help | --version" form, which WriteUsage adds
    std::string description;            // the paragraphs --help shows after the option list
    std::vector<Option> options;        // without --help and --version
    std::vector<Operand> operands;
    std::string exitStatus;  // "0 cleaned, 1 nothing found, 2 usage error, ..."

    // Adds an option at the end of `options` and hands back the handle that reads it; a handle
    // reads only what Parse made of this declaration. A tool keeps its declaration and its
    // handles in one struct, the declaration first and each handle initialised by the call that
    // adds its option, so that the options come in the order --help lists them.
    FlagHandle AddFlag(std::string name, char shortName, std::string help);
    ValueHandle AddValue(std::string name, char shortName, std::string valueName, std::string help,
                         Completion completion = Completion::None,
                         std::vector<std::string> choices = {});

    // "--type": the option's long form, for the messages that name it.
    std::string Spelling(const OptionHandle& option) const;
    // Whether `argument` is the option written alone, "--type" or "-t": for a program that reads
    // its few fixed forms itself.
    bool Spells(const OptionHandle& option, std::string_view argument) const;
};

// One option as given.
struct GivenOption {
    std::size_t index;  // in Declaration::options
    std::string name;   // its long name
    std::string value;  // empty for an option without value
};

// The options given and the operands, in the order given.
class ParsedCommandLine {
  public:
    // True when the option was given at least once.
    bool Has(const OptionHandle& option) const;
    // The value of the option's last occurrence; nothing when it was not given.
    std::optional<std::string> Value(const ValueHandle& option) const;
    // Every value the option was given, in order.
    std::vector<std::string> Values(const ValueHandle& option) const;
    // The options given, in order, one entry per occurrence.
    const std::vector<GivenOption>& OptionsGiven() const { return given_; }
    const std::vector<std::string>& Operands() const { return operands_; }

    void AddOption(GivenOption option);
    void AddOperand(std::string operand);

  private:
    std::vector<GivenOption> given_;
    std::vector<std::string> operands_;
};

// Exit statuses the layer itself returns.
inline constexpr int kExitAnswered = 0;    // --help or --version was answered
inline constexpr int kExitWriteError = 1;  // the help or version could not all be written
inline constexpr int kExitUsageError = 2;  // the message is already on standard error

// The front command starts a tool with "velmora TOOL" as its argument zero. Noted at the start
// of main, it makes every text that tells the user what to type (the usage lines, "Try ...",
// the dialog programs' no-display line) name "velmora TOOL", what the user types; a program
// started any other way names itself. Messages keep the program's own name as their prefix.
void NoteArgumentZero(const char* argumentZero);
// "velmora tidrak" or "tidrak".
std::string TypedCommand(std::string_view program);

// Either a command line to run, or the status to exit with because the layer has answered
// (help or version on `out`) or refused (a usage error on `err`).
struct ParseResult {
    std::optional<ParsedCommandLine> commandLine;
    int exitStatus = kExitAnswered;
};

// Reads `arguments` (without the program name) by `declaration`. An unknown option, a missing value
// or a value given to an option that takes none is a usage error: "PROGRAM: unknown option '--x'"
// (or the like) and "Try 'PROGRAM --help'." on `err`; an unknown long option near one of the
// tool's (NearestName) ends with "; did you mean '--name'?". A help or version that cannot all be
// written is a failure like any other output: "PROGRAM: write error: reason", kExitWriteError.
ParseResult Parse(const Declaration& declaration, const std::vector<std::string>& arguments,
                  std::ostream& out, std::ostream& err);

// Parse's outcome in a tool's own exit statuses: the command line to run, or the status to
// return at once because the layer has answered or refused. Every tool starts with
//     const auto parsed = cli::ParseOrAnswer<ExitStatus>(declaration, arguments, out, err);
//     if (!parsed) {
//         return parsed.answer;
//     }
// and reads the options and operands through *parsed.
template <class Status>
struct ParsedOrAnswer {
    std::optional<ParsedCommandLine> commandLine;
    Status answer{};  // when there is no command line

    explicit operator bool() const { return commandLine.has_value(); }
    const ParsedCommandLine& operator*() const { return *commandLine; }
    const ParsedCommandLine* operator->() const { return &*commandLine; }
};

// Parse, with the layer's exit statuses as the tool's: kExitWriteError (the help or version not
// all written) as `writeError`, which a tool whose 1 means something else names.
template <class Status>
ParsedOrAnswer<Status> ParseOrAnswer(const Declaration& declaration,
                                     const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err,
                                     Status writeError = static_cast<Status>(kExitWriteError)) {
    ParseResult result = Parse(declaration, arguments, out, err);
    const Status answer =
        result.exitStatus == kExitWriteError ? writeError : static_cast<Status>(result.exitStatus);
    return {std::move(result.commandLine), answer};
}

// For a program that reads its few fixed forms itself: when `arguments` is -h, --help, -V or
// --version alone, answers it as Parse would (the help or the version on `out`) and returns
// FinishAnswer's status; nothing for any other command line.
std::optional<int> AnswerStandardOption(const Declaration& declaration,
                                        const std::vector<std::string>& arguments,
                                        std::ostream& out, std::ostream& err);

// A tool's declaration and its options' handles, kept in one struct (see AddFlag), built once
// on first use and kept for the program's life:
//     constexpr auto Declared = velmora::cli::DeclaredOnce<CommandLine>;
template <class CommandLine>
const CommandLine& DeclaredOnce() {
    static const CommandLine commandLine;
    return commandLine;
}

// The number of edits that turn one text into the other, each edit a character inserted,
// removed or replaced, or two neighbours swapped ("projetcs" is one edit from "projects").
std::size_t EditDistance(std::string_view from, std::string_view to);

// The one of `names` that `typed` most likely meant, for a "did you mean": the nearest within
// two edits, and nearer than the typed text is long (a suggestion keeps something of what was
// typed); the first so near in the order given. Nothing when none is that near.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

// "; did you mean 'SPELLING'?", to end a usage error's message with.
std::string DidYouMean(std::string_view spelling);

// Writes "PROGRAM: message" and "Try 'PROGRAM --help'." on `err`; returns kExitUsageError. The
// message is escaped for the terminal, so it may quote arguments as they were given.
int UsageError(const Declaration& declaration, std::ostream& err, std::string_view message);
// The same as a tool's own exit status, for its declaration:
//     constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;
template <class Status, const Declaration& (*declaration)()>
Status UsageErrorOf(std::ostream& err, std::string_view message) {
    return static_cast<Status>(UsageError(declaration(), err, message));
}

// The usage lines ("usage: tidrak ...", then "       tidrak ..." for each further synopsis and
// "       tidrak --help | --version").
void WriteUsage(const Declaration& declaration, std::ostream& out);
// Usage, the summary as a sentence, the option list (the declared options, then --help and
// --version), the description and "Exit status: " with the exit statuses.
void WriteHelp(const Declaration& declaration, std::ostream& out);
// "tidrak 1.0 (Velmora collection)"
std::string VersionText(const Declaration& declaration);

// The options of `declaration` with the two that every tool has (-h/--help, -V/--version) appended,
// as --help, the man pages and the completion list them.
std::vector<Option> AllOptions(const Declaration& declaration);

// "PROGRAM: SUBJECT: system reason" for a failed system call on SUBJECT (a path, usually),
// with SUBJECT escaped for the terminal ('' when it is empty) and the reason from
// strerror(errorNumber); no line end.
std::string SystemErrorLine(std::string_view program, std::string_view subject, int errorNumber);
// The same for the error value a failed call handed back.
std::string SystemErrorLine(std::string_view program, const SystemError& error);

// Flushes `out`, where a command wrote its result, and tells whether all of it got there. When
// some was lost (a full disk, a closed descriptor, an I/O error), writes "PROGRAM: standard
// output: reason" on `err` and returns false, so that a script is not handed a cut result with
// a status of success.
bool FlushResult(std::string_view program, std::ostream& out, std::ostream& err);

// Flushes the help or version a program wrote on `out`: kExitAnswered when all of it got there,
// else "PROGRAM: write error: reason" on `err` and kExitWriteError.
int FinishAnswer(std::string_view program, std::ostream& out, std::ostream& err);

}  // namespace velmora::cli
