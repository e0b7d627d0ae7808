#include "tidrak/command_line.h"

#include <dirent.h>

#include <cerrno>

#include "tidrak/cleaner.h"
#include "tidrak/local_file_system.h"
#include "velmora/command_line.h"

namespace tidrak {

namespace {

struct Options {
    ProjectType type = ProjectType::VisualCpp;
    DeleteExe deleteExe = DeleteExe::No;
    bool dryRun = false;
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
    ConsoleCleanerHost(ConsoleStreams streams, bool dryRun) : streams_(streams), dryRun_(dryRun) {}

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
            streams_.err << text << '\n'
                         << velmora::cli::SystemErrorLine("tidrak", lastFailure_, lastFailureError_)
                         << '\n';
        } else if (dryRun_) {
            streams_.err << text << '\n';  // keeps standard output a plain list of paths
        } else {
            streams_.out << text << '\n';
        }
    }

    std::vector<std::string> ListFiles(const std::string& directory) override {
        return fileSystem_.ListFiles(directory);
    }

    std::vector<std::string> ListSubdirectories(const std::string& directory) override {
        return fileSystem_.ListSubdirectories(directory);
    }

    bool RemoveFile(const std::string& path) override {
        errno = 0;
        const bool removable = dryRun_ ? fileSystem_.CanRemove(path) : fileSystem_.RemoveFile(path);
        if (!removable) {
            // A file refused for its mode bits leaves errno alone: it is read-only, which the
            // system would answer with "Permission denied".
            lastFailure_ = path;
            lastFailureError_ = errno != 0 ? errno : EACCES;
            return false;
        }
        if (dryRun_) {
            streams_.out << path << '\n';
        }
        return true;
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

  private:
    void ClearProgressLine() {
        if (progressShown_) {
            streams_.out << "\r     \r" << std::flush;
            progressShown_ = false;
            shownPercent_ = ~0u;
        }
    }

    ConsoleStreams streams_;
    bool dryRun_;
    LocalFileSystem fileSystem_;
    unsigned failures_ = 0;
    std::string lastFailure_;  // the file the next error message is about, and why
    int lastFailureError_ = 0;
    unsigned progressUpper_ = 0;
    unsigned progressPosition_ = 0;
    unsigned shownPercent_ = ~0u;
    bool progressShown_ = false;
};

// The directory must be one this user can list: otherwise a missing or misspelt path would look
// like a clean project. The error number says why when it is not.
int DirectoryError(const std::string& directory) {
    DIR* const handle = opendir(directory.c_str());
    if (handle == nullptr) {
        return errno;
    }
    closedir(handle);
    return 0;
}

ExitStatus UsageError(std::ostream& err, std::string_view message) {
    return static_cast<ExitStatus>(
        velmora::cli::UsageError(CommandLineDeclaration(), err, message));
}

Options ReadOptions(const velmora::cli::ParsedCommandLine& commandLine) {
    Options options;
    options.type = TypeNamed(commandLine.Value("type").value_or("vc"));
    options.deleteExe = commandLine.Has("delete-exe") ? DeleteExe::Yes : DeleteExe::No;
    options.dryRun = commandLine.Has("dry-run");
    return options;
}

}  // namespace

const velmora::cli::CommandLineSpec& CommandLineDeclaration() {
    using velmora::cli::Completion;
    using velmora::cli::FlagOption;
    using velmora::cli::ValueOption;
    static const velmora::cli::CommandLineSpec declaration{
        "tidrak",
        "cleans the build intermediates out of a project directory",
        {"[--type=vc|builder|c] [--delete-exe] [--dry-run] DIRECTORY"},
        "Project types:\n"
        "  vc       Visual C++: the debug and release subdirectories (the default)\n"
        "  builder  Borland C++ Builder: the project directory itself\n"
        "  c        plain C / C++: the project directory itself\n"
        "\n"
        "Without arguments tidrak opens its dialog; tidrak --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {ValueOption("type", '\0', "TYPE", "the project type: vc, builder or c",
                     Completion::Choices, {"vc", "builder", "c"}),
         FlagOption("delete-exe", '\0', "delete the executables (.exe) too"),
         FlagOption("dry-run", '\0', "list the files that would be deleted, delete nothing")},
        {{"DIRECTORY", Completion::Directory}},
        "0 cleaned, 1 nothing found, 2 usage error or a directory that cannot be read,\n"
        "3 some files could not be deleted.\n",
    };
    return declaration;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory) {
    const auto& declaration = CommandLineDeclaration();
    const auto parsed = velmora::cli::Parse(declaration, arguments, streams.out, streams.err);
    if (!parsed.commandLine) {
        return static_cast<ExitStatus>(parsed.exitStatus);
    }
    const auto& operands = parsed.commandLine->Operands();
    if (operands.empty() || operands.front().empty()) {
        return UsageError(streams.err, "missing project directory");
    }
    if (operands.size() > 1) {
        return UsageError(streams.err, "only one project directory can be cleaned at a time");
    }
    auto options = ReadOptions(*parsed.commandLine);
    options.directory = ResolveProjectDirectory(operands.front(), currentDirectory);
    if (const int error = DirectoryError(options.directory); error != 0) {
        streams.err << velmora::cli::SystemErrorLine(declaration.program, options.directory, error)
                    << '\n';
        return ExitStatus::UsageError;
    }

    ConsoleCleanerHost host(streams, options.dryRun);
    const bool anyDeleted = CleanProject(options.type, options.directory, options.deleteExe, host);
    if (host.failures() > 0) {
        return ExitStatus::SomeFailed;
    }
    return anyDeleted ? ExitStatus::Cleaned : ExitStatus::NothingFound;
}

}  // namespace tidrak
