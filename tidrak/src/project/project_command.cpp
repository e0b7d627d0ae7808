#include "tidrak/project/project_command.h"

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/paths.h"
#include "tidrak/project/cleaner.h"
#include "tidrak/project/project_files.h"
#include "tidrak/tree/projects_hint.h"
#include "velmora/terminal_text.h"

namespace tidrak {

namespace {

constexpr const char* kProgram = "tidrak";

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

Options ReadOptions(const velmora::cli::ParsedCommandLine& line) {
    const CommandLineOptions& declared = DeclaredOptions();
    Options options;
    options.type = TypeNamed(line.Value(declared.type).value_or("vc"));
    options.deleteExe = line.Has(declared.deleteExe) ? DeleteExe::Yes : DeleteExe::No;
    options.dryRun = line.Has(declared.dryRun);
    options.disposal = line.Has(declared.trash) ? Disposal::Trash : Disposal::Delete;
    options.nullTerminated = line.Has(declared.null);
    return options;
}

// The console as the cleaner's host: statuses and the report on standard output (a dry run's
// report on standard error, so that standard output stays a list of paths), each refusal on
// standard error, a progress count only on a terminal.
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

    // Only the closing report comes here: refusals come as FileRefused.
    void ShowMessage(const std::string& text, const std::string&) override {
        ClearProgressLine();
        (dryRun_ ? streams_.err : streams_.out) << text << '\n';
    }

    void FileRefused(const Refusal& refusal) override {
        ClearProgressLine();
        streams_.err << velmora::EscapeForTerminal(CouldNotDeleteMessage(refusal.path)) << '\n'
                     << RefusalLine(kProgram, refusal.path, refusal.outcome) << '\n';
    }

    // The dry run lists exactly what the same checks let the real run delete.
    void FileDone(const std::string& path, const FileOutcome&) override {
        // NUL-terminated names go to xargs -0 exactly as they are; a list of lines is for
        // reading, so a name cannot break it or reach the terminal as a control.
        streams_.out << (nameEnd_ == '\0' ? path : velmora::EscapeForTerminal(path)) << nameEnd_;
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
    char nameEnd_;
    unsigned progressUpper_ = 0;
    unsigned progressPosition_ = 0;
    unsigned shownPercent_ = ~0u;
    bool progressShown_ = false;
};

}  // namespace

ExitStatus RunProjectCommandLine(const velmora::cli::ParsedCommandLine& line,
                                 ConsoleStreams streams, const std::string& currentDirectory,
                                 Trash& trash) {
    const auto& operands = line.Operands();
    if (operands.empty() || operands.front().empty()) {
        return UsageError(streams.err, "missing project directory");
    }
    if (operands.size() > 1) {
        return UsageError(streams.err, "only one project directory can be cleaned at a time");
    }
    auto options = ReadOptions(line);
    if (options.nullTerminated && !options.dryRun) {
        return UsageError(streams.err, "--null goes with --dry-run, which lists the names");
    }
    options.directory = ResolveProjectDirectory(operands.front(), currentDirectory);
    ProjectFiles files({options.disposal, options.dryRun, true, {}}, trash);
    // The directory must be one this user can list: otherwise a missing or misspelt path would
    // look like a clean project.
    if (const auto error = files.OpenProject(options.directory)) {
        streams.err << velmora::cli::SystemErrorLine(kProgram, *error) << '\n';
        return ExitStatus::UsageError;
    }

    ConsoleCleanerHost host(streams, options);
    const bool anyDeleted =
        CleanProject(options.type, options.directory, options.deleteExe, files, host);
    // The list (or the statuses) before the summary, on a terminal. The dry run's list is its
    // result: one that could not be written all is no success.
    const bool listed = velmora::cli::FlushResult(kProgram, streams.out, streams.err);
    const TallyFigures figures = files.Figures();
    streams.err << FormatSummary(figures, options.disposal, options.dryRun) << '\n';
    // Nothing of the type's rules here: perhaps the project is of a kind --projects knows.
    if (figures.files == 0 && figures.failed == 0) {
        if (const auto hint = ProjectsHint(operands.front(), options.directory, options.type)) {
            streams.err << *hint << '\n';
        }
    }
    if (options.dryRun && !listed) {
        return ExitStatus::OutputFailed;
    }
    if (figures.failed > 0) {
        return ExitStatus::SomeFailed;
    }
    return anyDeleted ? ExitStatus::Cleaned : ExitStatus::NothingFound;
}

}  // namespace tidrak
