#include "tidrak/command_line.h"

#include "tidrak/cleaner.h"
#include "tidrak/disposal.h"
#include "tidrak/local_file_system.h"
#include "tidrak/project_kinds.h"
#include "tidrak/project_walk.h"
#include "tidrak/projects_command.h"
#include "tidrak/trash.h"
#include "velmora/command_line.h"
#include "velmora/terminal_text.h"

namespace tidrak {

namespace {

struct Options {
    ProjectType type = ProjectType::VisualCpp;
    DeleteExe deleteExe = DeleteExe::No;
    bool dryRun = false;
    Disposal disposal = Disposal::Delete;
    bool nullTerminated = false;  // --null: the dry run's names end with NUL
    std::string directory;
};

// One of the declared choices of --type; the layer lets no other through.
ProjectType TypeNamed(const std::string& name) {
    if (name == "builder")
        return ProjectType::BorlandBuilder;
    if (name == "c")
        return ProjectType::PlainC;
    return ProjectType::VisualCpp;
}

// The console as the cleaner's host: statuses and the report on standard output, each error
// on standard error, a progress count only on a terminal.
class ConsoleCleanerHost : public CleanerHost {
  public:
    ConsoleCleanerHost(ConsoleStreams streams, const Options& options)
        : streams_(streams),
          dryRun_(options.dryRun),
          nameEnd_(options.nullTerminated ? '\0' : '\n') {}

    void SetStatus(const std::string& text) override {
        ClearProgressLine();
        if (!dryRun_) {
            streams_.out << text << '\n';
        }
    }

    void ShowMessage(const std::string& text, const std::string& title) override {
        ClearProgressLine();
        if (title == kErrorTitle) {
            failures_++;
            streams_.err << velmora::EscapeForTerminal(text) << '\n' << FailureLine() << '\n';
        } else if (dryRun_) {
            streams_.err << text << '\n';  // keeps standard output a plain list of paths
        } else {
            streams_.out << text << '\n';
        }
    }

    // The dry run lists exactly what the same checks let the real run delete.
    void FileDone(const std::string& path, const FileOutcome& outcome) override {
        tally_.Count(outcome);
        if (outcome.removal == Removal::Refused) {
            lastFailure_ = path;
            lastFailureError_ = RefusalError(outcome);
            lastTrashRefusal_ = outcome.reason;
        } else if (outcome.removal == Removal::Removed && dryRun_) {
            // NUL-terminated names go to xargs -0 exactly as they are; a list of lines is for
            // reading, so a name cannot break it or reach the terminal as a control.
            streams_.out << (nameEnd_ == '\0' ? path : velmora::EscapeForTerminal(path))
                         << nameEnd_;
        }
    }

    void BeginProgress(unsigned count) override {
        progressUpper_ = count;
        progressPosition_ = 0;
    }

    void StepProgress() override {
        progressPosition_++;
        if (streams_.outIsTerminal && !dryRun_) {
            const auto percent =
                progressUpper_ == 0 ? 100 : progressPosition_ * 100 / progressUpper_;
            if (percent != shownPercent_) {
                shownPercent_ = percent;
                streams_.out << '\r' << percent << "% " << std::flush;
                progressShown_ = true;
            }
        }
    }

    void ResetProgress() override {
        progressPosition_ = 0;
        ClearProgressLine();
    }

    unsigned failures() const { return failures_; }
    const DisposalTally& tally() const { return tally_; }

  private:
    // Why the last file stayed: the trash's own reason, or the system's.
    std::string FailureLine() const {
        if (!lastTrashRefusal_.empty()) {
            return "tidrak: " + velmora::EscapeForTerminal(lastFailure_) +
                   ": not moved to the trash, kept: " +
                   velmora::EscapeForTerminal(lastTrashRefusal_);
        }
        return velmora::cli::SystemErrorLine("tidrak", lastFailure_, lastFailureError_);
    }

    void ClearProgressLine() {
        if (progressShown_) {
            streams_.out << "\r     \r" << std::flush;
            progressShown_ = false;
            shownPercent_ = ~0u;
        }
    }

    ConsoleStreams streams_;
    bool dryRun_;
    char nameEnd_;
    DisposalTally tally_;
    std::string lastTrashRefusal_;
    unsigned failures_ = 0;
    std::string lastFailure_;  // the file the next error message is about, and why
    int lastFailureError_ = 0;
    unsigned progressUpper_ = 0;
    unsigned progressPosition_ = 0;
    unsigned shownPercent_ = ~0u;
    bool progressShown_ = false;
};

constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

Options ReadOptions(const velmora::cli::ParsedCommandLine& commandLine) {
    const CleaningOptions& declared = DeclaredOptions().cleaning;
    Options options;
    options.type = TypeNamed(commandLine.Value(declared.type).value_or("vc"));
    options.deleteExe = commandLine.Has(declared.deleteExe) ? DeleteExe::Yes : DeleteExe::No;
    options.dryRun = commandLine.Has(declared.dryRun);
    options.disposal = commandLine.Has(declared.trash) ? Disposal::Trash : Disposal::Delete;
    options.nullTerminated = commandLine.Has(declared.null);
    return options;
}

using velmora::cli::Completion;

// The declaration and a handle for each of its options.
struct CommandLine {
    velmora::cli::Declaration declaration{
        "tidrak",
        "cleans the build intermediates out of a project directory",
        {"[--type=vc|builder|c] [--delete-exe] [--trash] [--dry-run [--null]] DIRECTORY",
         "--projects [--kind=KIND[,KIND...]] [--older-than=DAYS] [--json] DIRECTORY",
         "--projects --clean [--dry-run [--null]] [--trash] [--kind=KIND[,KIND...]] "
         "[--older-than=DAYS] DIRECTORY"},
        "Project types:\n"
        "  vc       Visual C++: the debug and release subdirectories (the default)\n"
        "  builder  Borland C++ Builder: the project directory itself\n"
        "  c        plain C / C++: the project directory itself\n"
        "\n"
        "The run ends with a summary on standard error: the files deleted, the bytes freed\n"
        "(the sum of their sizes, exact and as 1.5 MiB) and the files that could not be\n"
        "deleted; a dry run says the same of what would be deleted. --trash moves the files\n"
        "to the desktop's trash instead, from where the file manager can restore them; a file\n"
        "whose file system has no trash is kept, never deleted instead, and counts as one\n"
        "that could not be deleted.\n"
        "\n"
        "--projects finds the projects below DIRECTORY and lists each with the bytes its\n"
        "build outputs hold, its kind and its age; --clean removes those outputs, nothing\n"
        "else. The kinds: vc, builder, cargo, cmake, node, python, gradle, maven, dotnet,\n"
        "zig, stack, swift and cache (a folder tagged with CACHEDIR.TAG).\n"
        "\n"
        "Without arguments tidrak opens its dialog; tidrak --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"DIRECTORY", Completion::Directory}},
        "0 cleaned, 1 nothing found, 2 usage error, a directory that cannot be read or a\n"
        "--dry-run list that could not be written, 3 some files could not be deleted (or\n"
        "moved to the trash). With --projects: 0 projects listed or cleaned, 1 none found.\n",
    };
    CommandLineOptions options{
        CleaningOptions{
            declaration.AddValue("type", '\0', "TYPE", "the project type: vc, builder or c",
                                 Completion::Choices, {"vc", "builder", "c"}),
            declaration.AddFlag("delete-exe", '\0', "delete the executables (.exe) too"),
            declaration.AddFlag("trash", '\0',
                                "move the files to the desktop's trash instead of deleting them"),
            declaration.AddFlag("dry-run", '\0',
                                "list the files that would be deleted, delete nothing"),
            declaration.AddFlag("null", '\0',
                                "with --dry-run: end each name with a NUL, for xargs -0"),
        },
        DeclareProjectsOptions(declaration),
    };
};

constexpr auto Declared = velmora::cli::DeclaredOnce<CommandLine>;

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
    DesktopTrash trash;
    return RunCommandLine(arguments, streams, currentDirectory, trash);
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory, Trash& trash) {
    const auto& declaration = CommandLineDeclaration();
    const auto parsed =
        velmora::cli::ParseOrAnswer<ExitStatus>(declaration, arguments, streams.out, streams.err);
    if (!parsed) {
        return parsed.answer;
    }
    if (parsed->Has(DeclaredOptions().projects.projects)) {
        return RunProjectsCommandLine(*parsed, streams, currentDirectory, trash);
    }
    if (const auto misplaced = ProjectsOptionMisplaced(*parsed)) {
        return UsageError(streams.err, *misplaced);
    }
    const auto& operands = parsed->Operands();
    if (operands.empty() || operands.front().empty()) {
        return UsageError(streams.err, "missing project directory");
    }
    if (operands.size() > 1) {
        return UsageError(streams.err, "only one project directory can be cleaned at a time");
    }
    auto options = ReadOptions(*parsed);
    if (options.nullTerminated && !options.dryRun) {
        return UsageError(streams.err, "--null goes with --dry-run, which lists the names");
    }
    options.directory = ResolveProjectDirectory(operands.front(), currentDirectory);
    ProjectWalk walk({options.disposal, options.dryRun, true, {}}, trash);
    // The directory must be one this user can list: otherwise a missing or misspelt path would
    // look like a clean project.
    if (const auto error = walk.OpenProject(options.directory)) {
        streams.err << velmora::cli::SystemErrorLine(declaration.program, *error) << '\n';
        return ExitStatus::UsageError;
    }

    ConsoleCleanerHost host(streams, options);
    const bool anyDeleted =
        CleanProject(options.type, options.directory, options.deleteExe, walk, host);
    // The list (or the statuses) before the summary, on a terminal. The dry run's list is its
    // result: one that could not be written all is no success.
    const bool listed = velmora::cli::FlushResult(declaration.program, streams.out, streams.err);
    streams.err << FormatSummary(host.tally(), options.disposal, options.dryRun) << '\n';
    if (options.dryRun && !listed) {
        return ExitStatus::OutputFailed;
    }
    if (host.failures() > 0) {
        return ExitStatus::SomeFailed;
    }
    return anyDeleted ? ExitStatus::Cleaned : ExitStatus::NothingFound;
}

}  // namespace tidrak
