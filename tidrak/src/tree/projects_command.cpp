#include "tidrak/tree/projects_command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/paths.h"
#include "tidrak/tree/output_removal.h"
#include "tidrak/tree/project_finder.h"
#include "tidrak/fs/work_pool.h"
#include "velmora/terminal_text.h"

namespace tidrak {

namespace {

using Json = nlohmann::ordered_json;  // keys in the order the format gives them

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr const char* kProgram = "tidrak";

struct ProjectsRun {
    std::vector<ProjectKind> kinds;  // empty: every kind
    std::optional<std::int64_t> olderThanDays;
    bool json = false;
    bool clean = false;
    bool dryRun = false;
    bool nullTerminated = false;
    bool trash = false;
    std::string given;     // DIRECTORY as typed
    std::string resolved;  // against the current directory
};

// "1.5 MiB (1572864 bytes)"
std::string SizeAndBytes(std::uint64_t bytes) {
    return FormatByteSize(bytes) + " (" + Counted(bytes, "byte", "bytes") + ")";
}

ExitStatus UsageError(std::ostream& err, std::string_view message) {
    return static_cast<ExitStatus>(
        velmora::cli::UsageError(CommandLineDeclaration(), err, message));
}

std::optional<std::vector<ProjectKind>> ReadKinds(const std::vector<std::string>& values,
                                                  std::string& unknown) {
    std::vector<ProjectKind> kinds;
    for (const auto& value : values) {
        std::string_view rest = value;
        for (;;) {
            const auto comma = rest.find(',');
            const auto name = rest.substr(0, comma);
            const auto kind = KindNamed(name);
            if (!kind) {
                unknown = name;
                return std::nullopt;
            }
            kinds.push_back(*kind);
            if (comma == std::string_view::npos) {
                break;
            }
            rest = rest.substr(comma + 1);
        }
    }
    return kinds;
}

std::optional<std::int64_t> ReadDays(const std::string& text) {
    std::int64_t days = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || days < 0 ||
        days > std::numeric_limits<std::int64_t>::max() / kSecondsPerDay) {
        return std::nullopt;
    }
    return days;
}

// The mixes that make no sense are refused, not ignored: a script that asks for --json with
// --clean must not get a cleaning it did not read about.
std::optional<std::string> MisfitOption(const velmora::cli::ParsedCommandLine& line) {
    const CleaningOptions& cleaning = DeclaredOptions().cleaning;
    const ProjectsOptions& projects = DeclaredOptions().projects;
    if (line.Has(cleaning.type) || line.Has(cleaning.deleteExe)) {
        return std::string(line.Has(cleaning.type) ? "--type" : "--delete-exe") +
               " does not go with --projects, which finds each project's kind";
    }
    if (line.Has(projects.json) && line.Has(projects.clean)) {
        return "--json goes with the list, not with --clean";
    }
    if (line.Has(cleaning.dryRun) && !line.Has(projects.clean)) {
        return "--dry-run goes with --projects --clean";
    }
    if (line.Has(cleaning.trash) && !line.Has(projects.clean)) {
        return "--trash goes with --projects --clean";
    }
    if (line.Has(cleaning.null) && !line.Has(cleaning.dryRun)) {
        return "--null goes with --dry-run, which lists the names";
    }
    return std::nullopt;
}

std::string DisplayPath(const std::string& given, const std::string& below) {
    if (below.empty()) {
        return given;
    }
    return given + (!given.empty() && given.back() == '/' ? "" : "/") + below;
}

std::string Escaped(const std::string& text) {
    return velmora::EscapeForTerminal(text);
}

std::int64_t AgeInDays(const FoundProject& project, std::int64_t now) {
    return std::max<std::int64_t>(0, (now - project.newestModification) / kSecondsPerDay);
}

bool Wanted(const FoundProject& project, const ProjectsRun& options, std::int64_t now) {
    if (!options.kinds.empty() && std::find(options.kinds.begin(), options.kinds.end(),
                                            project.kind) == options.kinds.end()) {
        return false;
    }
    return !options.olderThanDays ||
           now - project.newestModification > *options.olderThanDays * kSecondsPerDay;
}

std::string OutputDisplayPath(const std::string& given, const FoundProject& project,
                              const ProjectOutput& output) {
    if (output.path == "./") {
        const std::string folder = DisplayPath(given, project.path);
        return folder.back() == '/' ? folder : folder + "/";
    }
    return DisplayPath(given,
                       project.path.empty() ? output.path : project.path + "/" + output.path);
}

// The bytes of the listed projects, an output that two kinds share (Cargo's and Maven's
// target/) counted once.
std::uint64_t TotalBytes(const std::vector<FoundProject>& projects) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::uint64_t total = 0;
    for (const auto& project : projects) {
        for (const auto& output : project.outputs) {
            if (seen.insert({output.device, output.inode}).second) {
                total += output.bytes;
            }
        }
    }
    return total;
}

void WriteList(const std::vector<FoundProject>& projects, const ProjectsRun& options,
               std::int64_t now, std::ostream& out) {
    for (const auto& project : projects) {
        const auto days = AgeInDays(project, now);
        out << FormatByteSize(project.bytes) << '\t' << KindName(project.kind) << '\t' << days
            << (days == 1 ? " day" : " days") << '\t'
            << Escaped(DisplayPath(options.given, project.path)) << '\n';
    }
}

void WriteJson(const std::vector<FoundProject>& projects, const ProjectsRun& options,
               std::int64_t now, std::ostream& out) {
    for (const auto& project : projects) {
        Json outputs = Json::array();
        for (const auto& output : project.outputs) {
            outputs.push_back(output.path);
        }
        const Json line{
            {"path", DisplayPath(options.given, project.path)},
            {"kind", KindName(project.kind)},
            {"bytes", project.bytes},
            {"files", project.files},
            {"age_days", AgeInDays(project, now)},
            {"outputs", std::move(outputs)},
        };
        out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
}

// The error lines of a run, each once: a folder that the walk could not read inside an output
// is one the cleaning cannot empty either.
class ErrorLines {
  public:
    explicit ErrorLines(std::ostream& err) : err_(err) {}
    void Write(const std::string& line) {
        if (shown_.insert(line).second) {
            err_ << line << '\n';
        }
    }

  private:
    std::ostream& err_;
    std::set<std::string> shown_;
};

void ReportProblems(const std::vector<WalkProblem>& problems, const std::string& given,
                    ErrorLines& errors) {
    for (const auto& problem : problems) {
        errors.Write(velmora::cli::SystemErrorLine(kProgram, DisplayPath(given, problem.path),
                                                   problem.error));
    }
}

// What a cleaning run does: every output of the listed projects once, even one that two kinds
// share.
struct CleaningPlan {
    std::vector<OutputToRemove> requests;
    std::vector<std::vector<std::size_t>> requestsOf;  // per project, indexes into requests
};

CleaningPlan PlanCleaning(const std::vector<FoundProject>& projects) {
    CleaningPlan plan;
    std::map<std::pair<dev_t, ino_t>, std::size_t> indexOf;
    for (const auto& project : projects) {
        auto& mine = plan.requestsOf.emplace_back();
        for (const auto& output : project.outputs) {
            const auto [at, added] =
                indexOf.insert({{output.device, output.inode}, plan.requests.size()});
            if (added) {
                plan.requests.push_back({project.path, output});
            }
            mine.push_back(at->second);
        }
    }
    return plan;
}

std::uint64_t CountProjectsCleaned(const CleaningPlan& plan,
                                   const std::vector<RemovalTally>& tallies) {
    std::uint64_t cleaned = 0;
    for (const auto& mine : plan.requestsOf) {
        if (std::all_of(mine.begin(), mine.end(),
                        [&](std::size_t i) { return tallies[i].failed == 0; })) {
            cleaned++;
        }
    }
    return cleaned;
}

class Cleaning {
  public:
    Cleaning(const ProjectsRun& options, ConsoleStreams streams, Trash& trash,
             const SharedFolder& root, ErrorLines& errors)
        : options_(options), streams_(streams), trash_(trash), root_(root), errors_(errors) {}

    ExitStatus Run(const std::vector<FoundProject>& projects) {
        plan_ = PlanCleaning(projects);
        std::vector<RemovalTally> tallies;
        if (options_.dryRun) {
            tallies = List(projects);
        } else if (options_.trash) {
            tallies = MoveToTrash();
        } else {
            tallies = Remove();
        }
        const bool written = velmora::cli::FlushResult(kProgram, streams_.out, streams_.err);
        RemovalTally total;
        for (const auto& tally : tallies) {
            total.files += tally.files;
            total.bytes += tally.bytes;
            total.failed += tally.failed;
        }
        streams_.err << Summary(CountProjectsCleaned(plan_, tallies), total) << '\n';
        if (options_.dryRun && !written) {
            return ExitStatus::OutputFailed;
        }
        if (total.failed > 0) {
            return ExitStatus::SomeFailed;
        }
        return projects.empty() ? ExitStatus::NothingFound : ExitStatus::Cleaned;
    }

  private:
    // "3 projects cleaned, 2.1 GiB freed (2254857830 bytes), 0 files could not be deleted"; a
    // dry run says what "would be" done, a run into the trash what was "moved to the trash".
    std::string Summary(std::uint64_t cleaned, const RemovalTally& total) const {
        const std::string would = options_.dryRun ? " would be " : " ";
        const std::string done = options_.trash ? "moved to the trash" : "freed";
        return Counted(cleaned, "project", "projects") + would + "cleaned, " +
               FormatByteSize(total.bytes) + would + done + " (" +
               Counted(total.bytes, "byte", "bytes") + "), " +
               Counted(total.failed, "file", "files") + " could not be " +
               (options_.trash ? "moved to the trash" : "deleted");
    }

    // The dry run: each output once, folders with a trailing slash; with --trash only those the
    // trash would take.
    std::vector<RemovalTally> List(const std::vector<FoundProject>& projects) {
        std::vector<RemovalTally> tallies(plan_.requests.size());
        const char end = options_.nullTerminated ? '\0' : '\n';
        for (std::size_t i = 0; i < plan_.requests.size(); ++i) {
            const auto& request = plan_.requests[i];
            const auto& project =
                *std::find_if(projects.begin(), projects.end(),
                              [&](const FoundProject& p) { return p.path == request.projectPath; });
            if (request.output.readOnly) {
                tallies[i].failed = 1;
                errors_.Write(velmora::cli::SystemErrorLine(
                    kProgram, DisplayPath(options_.given, OutputLocation(request)), EACCES));
                continue;
            }
            std::string reason;
            if (options_.trash && !trash_.CanTrash(FullPath(request), reason)) {
                TrashRefused(request, reason, tallies[i]);
                continue;
            }
            const auto shown = OutputDisplayPath(options_.given, project, request.output);
            streams_.out << (options_.nullTerminated ? shown : Escaped(shown)) << end;
            tallies[i].files = request.output.files;
            tallies[i].bytes = request.output.bytes;
        }
        return tallies;
    }

    std::vector<RemovalTally> Remove() {
        std::vector<RemovalFailure> failures;
        auto tallies = RemoveOutputs(root_, plan_.requests, WalkThreads(), failures);
        for (const auto& failure : failures) {
            const auto shown = DisplayPath(options_.given, failure.path);
            errors_.Write(failure.error != 0
                              ? velmora::cli::SystemErrorLine(kProgram, shown, failure.error)
                              : std::string(kProgram) + ": " + Escaped(shown) + ": " +
                                    failure.reason);
        }
        return tallies;
    }

    // GIO moves by path: each output folder is checked to be the one found just before it is
    // moved as one entry.
    std::vector<RemovalTally> MoveToTrash() {
        std::vector<RemovalTally> tallies(plan_.requests.size());
        for (std::size_t i = 0; i < plan_.requests.size(); ++i) {
            const auto& request = plan_.requests[i];
            std::string reason;
            if (!StillTheOutput(root_, request, reason) ||
                !trash_.MoveToTrash(FullPath(request), reason)) {
                TrashRefused(request, reason, tallies[i]);
                continue;
            }
            tallies[i].files = request.output.files;
            tallies[i].bytes = request.output.bytes;
        }
        return tallies;
    }

    void TrashRefused(const OutputToRemove& request, const std::string& reason,
                      RemovalTally& tally) {
        tally.failed = std::max<std::uint64_t>(1, request.output.files);
        errors_.Write(std::string(kProgram) + ": " +
                      Escaped(DisplayPath(options_.given, OutputLocation(request))) +
                      ": not moved to the trash, kept: " + Escaped(reason));
    }

    std::string FullPath(const OutputToRemove& request) const {
        return DisplayPath(options_.resolved, OutputLocation(request));
    }

    const ProjectsRun& options_;
    ConsoleStreams streams_;
    Trash& trash_;
    SharedFolder root_;
    ErrorLines& errors_;
    CleaningPlan plan_;
};

}  // namespace

ProjectsOptions DeclareProjectsOptions(velmora::cli::Declaration& declaration) {
    return {
        declaration.AddFlag("projects", '\0',
                            "find the projects of every kind below DIRECTORY and list them"),
        declaration.AddValue("kind", '\0', "KIND[,KIND...]",
                             "with --projects: only projects of these kinds"),
        declaration.AddValue("older-than", '\0', "DAYS",
                             "with --projects: only projects unchanged for more than DAYS days"),
        declaration.AddFlag("json", '\0',
                            "with --projects: one JSON object a line instead of the list"),
        declaration.AddFlag("clean", '\0', "with --projects: clean the projects listed"),
    };
}

std::optional<std::string> ProjectsOptionMisplaced(const velmora::cli::ParsedCommandLine& line) {
    const ProjectsOptions& projects = DeclaredOptions().projects;
    for (const velmora::cli::OptionHandle& option :
         {velmora::cli::OptionHandle(projects.kind), velmora::cli::OptionHandle(projects.olderThan),
          velmora::cli::OptionHandle(projects.json), velmora::cli::OptionHandle(projects.clean)}) {
        if (line.Has(option)) {
            return CommandLineDeclaration().Spelling(option) + " goes with --projects";
        }
    }
    return std::nullopt;
}

ExitStatus RunProjectsCommandLine(const velmora::cli::ParsedCommandLine& line,
                                  ConsoleStreams streams, const std::string& currentDirectory,
                                  Trash& trash) {
    const auto& operands = line.Operands();
    if (operands.empty() || operands.front().empty()) {
        return UsageError(streams.err, "missing directory to look for projects in");
    }
    if (operands.size() > 1) {
        return UsageError(streams.err, "only one directory can be walked at a time");
    }
    if (const auto misfit = MisfitOption(line)) {
        return UsageError(streams.err, *misfit);
    }
    ProjectsRun options;
    std::string unknown;
    const CleaningOptions& cleaning = DeclaredOptions().cleaning;
    const ProjectsOptions& projects = DeclaredOptions().projects;
    const auto kinds = ReadKinds(line.Values(projects.kind), unknown);
    if (!kinds) {
        return UsageError(streams.err,
                          "unknown kind '" + unknown + "'; the kinds are: " + KindNameList());
    }
    options.kinds = *kinds;
    if (const auto days = line.Value(projects.olderThan)) {
        options.olderThanDays = ReadDays(*days);
        if (!options.olderThanDays) {
            return UsageError(streams.err,
                              "--older-than takes a whole number of days: '" + *days + "'");
        }
    }
    options.json = line.Has(projects.json);
    options.clean = line.Has(projects.clean);
    options.dryRun = line.Has(cleaning.dryRun);
    options.nullTerminated = line.Has(cleaning.null);
    options.trash = line.Has(cleaning.trash);
    options.given = operands.front();
    options.resolved = ResolveProjectDirectory(options.given, currentDirectory);

    // The folder the user named may be reached through a link; nothing below it is.
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(options.resolved));
    if (!root->isOpen()) {
        streams.err << velmora::cli::SystemErrorLine(kProgram, options.given, root->error())
                    << '\n';
        return ExitStatus::UsageError;
    }
    RaiseDescriptorLimit();
    auto search = FindProjects(root, WalkThreads());
    ErrorLines errors(streams.err);
    ReportProblems(search.problems, options.given, errors);
    const std::int64_t now = std::time(nullptr);
    std::erase_if(search.projects,
                  [&](const FoundProject& project) { return !Wanted(project, options, now); });

    if (options.clean) {
        return Cleaning(options, streams, trash, root, errors).Run(search.projects);
    }
    if (options.json) {
        WriteJson(search.projects, options, now, streams.out);
    } else {
        WriteList(search.projects, options, now, streams.out);
    }
    const bool written = velmora::cli::FlushResult(kProgram, streams.out, streams.err);
    if (!options.json) {
        streams.err << Counted(search.projects.size(), "project", "projects") << ", "
                    << SizeAndBytes(TotalBytes(search.projects)) << " could be freed\n";
    }
    if (!written) {
        return ExitStatus::OutputFailed;
    }
    return search.projects.empty() ? ExitStatus::NothingFound : ExitStatus::Cleaned;
}

}  // namespace tidrak
