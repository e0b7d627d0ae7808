#include "tidrak/command_line.h"

#include <optional>

#include "tidrak/cleaner.h"
#include "tidrak/local_file_system.h"
#include "velmora/terminal_text.h"

namespace tidrak {

namespace {

constexpr const char* kUsage =
    "usage: tidrak [--type=vc|builder|c] [--delete-exe] [--dry-run] DIRECTORY\n"
    "       tidrak --help | --version\n";

constexpr const char* kHelp =
    "Deletes the files a compiler and linker leave in a project directory.\n"
    "\n"
    "  --type=vc       Visual C++: the debug and release subdirectories (default)\n"
    "  --type=builder  Borland C++ Builder: the project directory itself\n"
    "  --type=c        plain C / C++: the project directory itself\n"
    "  --delete-exe    delete the executables (.exe) too\n"
    "  --dry-run       list the files that would be deleted, delete nothing\n"
    "\n"
    "Without arguments tidrak opens its dialog.\n"
    "Exit status: 0 cleaned, 1 nothing found, 2 usage error, 3 some files could not be deleted.\n";

struct Options {
    ProjectType type = ProjectType::VisualCpp;
    DeleteExe deleteExe = DeleteExe::No;
    bool dryRun = false;
    std::string directory;
};

std::optional<ProjectType> ParseType(const std::string& name) {
    if (name == "vc")
        return ProjectType::VisualCpp;
    if (name == "builder")
        return ProjectType::BorlandBuilder;
    if (name == "c")
        return ProjectType::PlainC;
    return std::nullopt;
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
            streams_.err << velmora::EscapeForTerminal(text) << '\n';  // it names a file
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

    // The dry run lists exactly what the same checks would let the real run delete.
    Removal RemoveFile(const std::string& path) override {
        if (!dryRun_) {
            return fileSystem_.RemoveFile(path);
        }
        const Removal removal = fileSystem_.CheckRemoval(path);
        if (removal == Removal::Removed) {
            streams_.out << velmora::EscapeForTerminal(path) << '\n';
        }
        return removal;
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
    unsigned progressUpper_ = 0;
    unsigned progressPosition_ = 0;
    unsigned shownPercent_ = ~0u;
    bool progressShown_ = false;
};

ExitStatus UsageError(std::ostream& err, const std::string& message) {
    err << "tidrak: " << message << '\n' << kUsage;
    return ExitStatus::UsageError;
}

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory) {
    Options options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            streams.out << kUsage << '\n' << kHelp;
            return ExitStatus::Cleaned;
        } else if (argument == "--version") {
            streams.out << "tidrak 1.0 (Velmora collection)\n";
            return ExitStatus::Cleaned;
        } else if (argument == "--delete-exe") {
            options.deleteExe = DeleteExe::Yes;
        } else if (argument == "--dry-run") {
            options.dryRun = true;
        } else if (argument.rfind("--type=", 0) == 0 || argument == "--type") {
            std::string name;
            if (argument == "--type") {
                if (i + 1 == arguments.size()) {
                    return UsageError(streams.err, "--type needs vc, builder or c");
                }
                name = arguments[++i];
            } else {
                name = argument.substr(7);
            }
            const auto type = ParseType(name);
            if (!type) {
                return UsageError(streams.err, "unknown project type '" +
                                                   velmora::EscapeForTerminal(name) +
                                                   "' (use vc, builder or c)");
            }
            options.type = *type;
        } else {
            return UsageError(streams.err,
                              "unknown option '" + velmora::EscapeForTerminal(argument) + "'");
        }
    }
    if (positional.empty()) {
        return UsageError(streams.err, "missing project directory");
    }
    if (positional.size() > 1) {
        return UsageError(streams.err, "only one project directory can be cleaned at a time");
    }

    options.directory = ResolveProjectDirectory(positional.front(), currentDirectory);
    ConsoleCleanerHost host(streams, options.dryRun);
    const bool anyDeleted = CleanProject(options.type, options.directory, options.deleteExe, host);
    if (host.failures() > 0) {
        return ExitStatus::SomeFailed;
    }
    return anyDeleted ? ExitStatus::Cleaned : ExitStatus::NothingFound;
}

}  // namespace tidrak
