/*
 * Carries out the --projects command: it checks the options, opens the directory, finds the
 * projects below it, drops those of another kind or too young, and then lists them as text or JSON
 * or removes their outputs. Results go to the output stream, problems and closing totals to the
 * error stream, and one ErrorLines serves both the walk and the cleaning. Two kinds may claim the
 * same output, so outputs are told apart by device and inode wherever they are totalled or
 * removed. Paths are shown starting with the directory as typed, while the file system is reached
 * through the resolved one.
 */
#include "tidrak/tree/projects_command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <limits>
#include <map>
#include <set>

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/paths.h"
#include "tidrak/fs/tally.h"
#include "tidrak/fs/work_pool.h"
#include "tidrak/tree/output_removal.h"
#include "tidrak/tree/project_finder.h"
#include "velmora/json_writer.h"
#include "velmora/terminal_text.h"

namespace tidrak {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr const char* kProgram = "tidrak";

// The options after checking. An empty olderThanDays sets no age limit, which differs from a limit
// of 0 days.
struct ProjectsRun {
    std::vector<ProjectKind> kinds;  // empty: every kind
    std::optional<std::int64_t> olderThanDays;
    bool json = false;
    bool clean = false;
    bool dryRun = false;
    bool nullTerminated = false;
    bool trash = false;
    bool hidden = false;
    std::string given;     // DIRECTORY as typed
    std::string resolved;  // against the current directory
};

// Splits every value at its commas, so a repeated option and a comma list add up. No values give
// an empty list, which stands for every kind; an unknown name gives nullopt and is left in unknown
// for the message. A kind named twice stays twice, which does no harm, as the list is only
// searched.
std::optional<std::vector<ProjectKind>> ReadKinds(const std::vector<std::string>& values,
                                                  std::string& unknown) {
    std::vector<ProjectKind> kinds;
    for (const auto& value : values) {
        std::string_view rest = value;
        for (;;) {
            const auto comma = rest.find(',');
            // Without a comma the length is npos and substr takes all that is left. "node,cargo"
            // gives "node", then "cargo". "node," gives "node", then an empty name, which is
            // refused as unknown.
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

// Accepts a whole number and nothing around it: from_chars stops at the first character that does
// not fit, so "30d" fails the test against the end of the text, and " 30" fails at once.
std::optional<std::int64_t> ReadDays(const std::string& text) {
    std::int64_t days = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    // The upper bound, 106751991167300 days, is the largest count whose seconds still fit in 64
    // bits, so the multiplication in Wanted cannot overflow.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || days < 0 ||
        days > std::numeric_limits<std::int64_t>::max() / kSecondsPerDay) {
        return std::nullopt;
    }
    return days;
}

// The mixes that make no sense are refused, not ignored: a script that asks for --json with
// --clean must not get a cleaning it did not read about.
std::optional<std::string> MisfitOption(const velmora::cli::ParsedCommandLine& line) {
    const CommandLineOptions& cleaning = DeclaredOptions();
    const CommandLineOptions& projects = DeclaredOptions();
    if (line.Has(cleaning.type) || line.Has(cleaning.deleteExe)) {
        // When both options are given, the message names --type.
        return std::string(line.Has(cleaning.type) ? "--type" : "--delete-exe") +
               " does not go with --projects, which finds each project's kind";
    }
    if (line.Has(projects.json) && line.Has(projects.clean)) {
        return "--json goes with the list, not with --clean";
    }
    // Together with the check above, this shuts out --json with --dry-run in every mix: with
    // --clean it fails there, without it here.
    if (line.Has(cleaning.dryRun) && !line.Has(projects.clean)) {
        return "--dry-run goes with --projects --clean";
    }
    if (line.Has(cleaning.trash) && !line.Has(projects.clean)) {
        return "--trash goes with --projects --clean";
    }
    // A --dry-run that gets this far has --clean beside it, so --null in effect asks for both.
    // That relies on the --dry-run check coming first.
    if (line.Has(cleaning.null) && !line.Has(cleaning.dryRun)) {
        return "--null goes with --dry-run, which lists the names";
    }
    return std::nullopt;
}

// An empty path below means the directory itself. A slash is added only where the typed name lacks
// one: "src" and "src/" both give "src/app", and "/" gives "/app". An empty given would turn the
// result into an absolute path; the command refuses an empty directory before it gets here.
std::string DisplayPath(const std::string& given, const std::string& below) {
    if (below.empty()) {
        return given;
    }
    return given + (!given.empty() && given.back() == '/' ? "" : "/") + below;
}

std::string Escaped(const std::string& text) {
    return velmora::EscapeForTerminal(text);
}

// Whole days, rounded down: 172799 seconds are 1 day. A modification time in the future gives 0,
// not a negative age.
std::int64_t AgeInDays(const FoundProject& project, std::int64_t now) {
    return std::max<std::int64_t>(0, (now - project.newestModification) / kSecondsPerDay);
}

bool Wanted(const FoundProject& project, const ProjectsRun& options, std::int64_t now) {
    if (!options.kinds.empty() && std::find(options.kinds.begin(), options.kinds.end(),
                                            project.kind) == options.kinds.end()) {
        return false;
    }
    // Compares seconds, not the rounded days of AgeInDays, and strictly. With --older-than 30 the
    // limit is 2592000 seconds: a project exactly that old is left out, one a second older is
    // kept, though both are shown as 30 days.
    return !options.olderThanDays ||
           now - project.newestModification > *options.olderThanDays * kSecondsPerDay;
}

// A folder as the dry run lists it: with a trailing slash.
std::string FolderDisplayPath(const std::string& given, const std::string& below) {
    // Needed where DIRECTORY itself is the output: "cache/" typed with its slash must not become
    // "cache//".
    const std::string folder = DisplayPath(given, below);
    return folder.ends_with('/') ? folder : folder + "/";
}

// The disk space of the listed projects' outputs, an output that two kinds share (Cargo's and
// Maven's target/) counted once.
ByteTotal TotalDiskSpace(const std::vector<FoundProject>& projects) {
    std::set<std::pair<dev_t, ino_t>> seen;
    ByteTotal total;
    for (const auto& project : projects) {
        for (const auto& output : project.outputs) {
            // The insertion tells whether the output is new. Each project's own line still shows
            // its full size, so the total can be smaller than the sum of the lines.
            if (seen.insert({output.device, output.inode}).second) {
                total.Add(output.diskBytes);
            }
        }
    }
    return total;
}

// Four fields parted by tabs: size, kind, age and path. The path is escaped, so a tab or line
// break in a name cannot be mistaken for the list's own.
void WriteList(const std::vector<FoundProject>& projects, const ProjectsRun& options,
               std::int64_t now, std::ostream& out) {
    for (const auto& project : projects) {
        const auto days = AgeInDays(project, now);
        out << FormatByteSize(project.diskBytes) << '\t' << project.kind->name << '\t' << days
            << (days == 1 ? " day" : " days") << '\t'
            << Escaped(DisplayPath(options.given, project.path)) << '\n';
    }
}

// One object a line, through the collection's one JSON writer: the sizes and the disk space; a
// total past 2^64 bytes is written as the largest count.
void WriteJson(const std::vector<FoundProject>& projects, const ProjectsRun& options,
               std::int64_t now, std::ostream& out) {
    for (const auto& project : projects) {
        // A fresh string for each project makes every line a complete object, to be read without
        // waiting for the rest. No projects means no output at all, not an empty array.
        std::string line;
        velmora::JsonWriter json(line);
        json.BeginObject();
        json.Key("path").String(DisplayPath(options.given, project.path));
        json.Key("kind").String(project.kind->name);
        json.Key("bytes").Number(project.bytes.bytes());
        json.Key("disk_bytes").Number(project.diskBytes.bytes());
        json.Key("files").Number(project.files);
        json.Key("age_days").Number(AgeInDays(project, now));
        json.Key("outputs").BeginArray();
        for (const auto& output : project.outputs) {
            // Written as the search gave it, without the typed directory that "path" starts with.
            json.String(output.path);
        }
        json.EndArray().EndObject();
        out << line << '\n';
    }
}

// The error lines of a run, each once: a folder that the walk could not read inside an output
// is one the cleaning cannot empty either.
class ErrorLines {
  public:
    // Keeps a reference to the stream, which must outlive this object.
    explicit ErrorLines(std::ostream& err) : err_(err) {}
    // Two reports count as one only if their text is the same to the letter, so the walk and the
    // cleaning must build their paths alike, through DisplayPath.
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

// "tidrak: shared/proj: pom.xml belongs to another user; not listed", for the kinds asked for.
void ReportPassedOver(const std::vector<PassedOver>& passedOver, const ProjectsRun& options,
                      ErrorLines& errors) {
    // Filters by kind as Wanted does, but not by age, so --older-than does not silence these
    // lines.
    for (const auto& project : passedOver) {
        if (options.kinds.empty() || std::find(options.kinds.begin(), options.kinds.end(),
                                               project.kind) != options.kinds.end()) {
            errors.Write(std::string(kProgram) + ": " +
                         Escaped(DisplayPath(options.given, project.path)) + ": " +
                         Escaped(project.reason) + "; not listed");
        }
    }
}

// What a cleaning run does: every output of the listed projects once, even one that two kinds
// share.
struct CleaningPlan {
    std::vector<OutputToRemove> requests;
    std::vector<std::vector<std::size_t>> requestsOf;  // per project, indexes into requests
};

// Gives each distinct output one request and each project the indexes of its own. For a cargo and
// a maven project sharing target/, the first adds request 0 and the second finds it again: one
// request, and requestsOf is {0} and {0}. The request carries the path of the project that came
// first.
CleaningPlan PlanCleaning(const std::vector<FoundProject>& projects) {
    CleaningPlan plan;
    std::map<std::pair<dev_t, ino_t>, std::size_t> indexOf;
    for (const auto& project : projects) {
        // Added even for a project without outputs, so that requestsOf keeps one list per project.
        auto& mine = plan.requestsOf.emplace_back();
        for (const auto& output : project.outputs) {
            // The size of requests is the index the new request is about to get, so the push must
            // follow before anything else is added. For a known output the insertion changes
            // nothing, and at leads to the earlier index.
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

// Expects one tally per request, in the same order. A project counts when none of its outputs had
// a failure, so a failure in a shared output counts against every project that lists it, and a
// project with no outputs counts as cleaned.
std::uint64_t CountProjectsCleaned(const CleaningPlan& plan,
                                   const std::vector<TallyFigures>& tallies) {
    std::uint64_t cleaned = 0;
    for (const auto& mine : plan.requestsOf) {
        if (std::all_of(mine.begin(), mine.end(),
                        [&](std::size_t i) { return tallies[i].failed == 0; })) {
            cleaned++;
        }
    }
    return cleaned;
}

// The line of a failure, the path as the user gave DIRECTORY.
std::string FailureLine(const RemovalFailure& failure, const std::string& given) {
    // Puts the failure into the form of a refused file's outcome, so that RefusalLine can word it.
    FileOutcome outcome(Removal::Refused);
    outcome.error = failure.error;
    outcome.reason = failure.reason;
    outcome.byTrash = failure.byTrash;
    return RefusalLine(kProgram, DisplayPath(given, failure.path), outcome);
}

// The cleaning of the listed projects' outputs, each once, through the one removal; a dry run
// takes the same way and lists what the real run would remove.
ExitStatus Clean(const std::vector<FoundProject>& projects, const ProjectsRun& options,
                 ConsoleStreams streams, Trash& trash, const SharedFolder& root,
                 ErrorLines& errors) {
    const CleaningPlan plan = PlanCleaning(projects);
    const char end = options.nullTerminated ? '\0' : '\n';
    OutputRemoval removal;
    removal.disposal = options.trash ? Disposal::Trash : Disposal::Delete;
    removal.dryRun = options.dryRun;
    // A borrowed pointer: the caller's trash must stay alive until the removal has returned.
    removal.trash = &trash;
    removal.rootPath = options.resolved;
    // Cuts the slashes at the end but keeps the root: "/srv/work//" becomes "/srv/work", and "//"
    // becomes "/".
    while (removal.rootPath.size() > 1 && removal.rootPath.ends_with('/')) {
        removal.rootPath.pop_back();
    }
    // Captures by reference, the locals of this function among them, so it must not be called once
    // Clean has returned. Locations arrive relative to the root and are shown below the typed
    // directory.
    removal.wouldGo = [&](const std::string& location, bool folder) {
        const auto shown = folder ? FolderDisplayPath(options.given, location)
                                  : DisplayPath(options.given, location);
        // With --null the name goes out byte for byte, for a program to use; a path cannot contain
        // the null character that ends it. For a reader the name is escaped.
        streams.out << (options.nullTerminated ? shown : Escaped(shown)) << end;
    };
    const auto removed = RemoveOutputs(root, plan.requests, removal, WalkThreads());
    for (const auto& failure : removed.failures) {
        errors.Write(FailureLine(failure, options.given));
    }
    // Flushed before the summary is written, so that the names come out ahead of it where both
    // streams share a terminal.
    const bool written = velmora::cli::FlushResult(kProgram, streams.out, streams.err);
    // Summing over the requests, not over the projects, counts a shared output once.
    TallyFigures total;
    for (const auto& tally : removed.tallies) {
        total.files += tally.files;
        total.bytes.Add(tally.bytes);
        total.diskBytes.Add(tally.diskBytes);
        total.failed += tally.failed;
    }
    streams.err << FormatSummary(CountProjectsCleaned(plan, removed.tallies), total,
                                 removal.disposal, options.dryRun)
                << '\n';
    // The names are the whole result of a dry run, so failing to write them outranks the failures
    // below. In a real run the removal is the result, and a failed flush does not change the
    // status.
    if (options.dryRun && !written) {
        return ExitStatus::OutputFailed;
    }
    if (total.failed > 0) {
        return ExitStatus::SomeFailed;
    }
    // The list was filtered before it came here, so projects that were found but did not fit the
    // options also end as NothingFound.
    return projects.empty() ? ExitStatus::NothingFound : ExitStatus::Cleaned;
}

}  // namespace

// Checks the whole command line before it opens any folder, so a mistake in an option costs no
// walk and removes nothing.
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
    const CommandLineOptions& cleaning = DeclaredOptions();
    const CommandLineOptions& projects = DeclaredOptions();
    const auto kinds = ReadKinds(line.Values(projects.kind), unknown);
    // Tells a wrong name from no names: an empty list is a valid answer and lets every kind
    // through.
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
    options.hidden = line.Has(projects.hidden);
    options.given = operands.front();
    options.resolved = ResolveProjectDirectory(options.given, currentDirectory);

    // The folder the user named may be reached through a link; nothing below it is.
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(options.resolved));
    // A directory that cannot be opened ends the run with the status of a usage error, under the
    // name the user typed.
    if (!root->isOpen()) {
        streams.err << velmora::cli::SystemErrorLine(kProgram, options.given, root->error())
                    << '\n';
        return ExitStatus::UsageError;
    }
    // Comes ahead of the walk and the removal, the two steps that are given several threads.
    RaiseDescriptorLimit();
    auto search = FindProjects(root, {WalkThreads(), options.resolved, options.hidden});
    // Handed on to Clean as well, so that a line already shown for the walk is not shown again for
    // the removal.
    ErrorLines errors(streams.err);
    ReportProblems(search.problems, options.given, errors);
    ReportPassedOver(search.passedOver, options, errors);
    // Read once, so that the age limit and the ages shown are measured from the same moment.
    const std::int64_t now = std::time(nullptr);
    // Must come before the branches below: Clean removes the outputs of every project that is
    // still in the list.
    std::erase_if(search.projects,
                  [&](const FoundProject& project) { return !Wanted(project, options, now); });

    if (options.clean) {
        return Clean(search.projects, options, streams, trash, root, errors);
    }
    if (options.json) {
        WriteJson(search.projects, options, now, streams.out);
    } else {
        WriteList(search.projects, options, now, streams.out);
    }
    const bool written = velmora::cli::FlushResult(kProgram, streams.out, streams.err);
    // The total goes to the error stream, so a script reading the list sees project lines alone.
    // With --json it is left out.
    if (!options.json) {
        streams.err << Counted(search.projects.size(), "project", "projects") << ", "
                    << SizeAndBytes(TotalDiskSpace(search.projects)) << " could be freed\n";
    }
    if (!written) {
        return ExitStatus::OutputFailed;
    }
    // The list has no status of its own: Cleaned here means that at least one project was listed.
    return search.projects.empty() ? ExitStatus::NothingFound : ExitStatus::Cleaned;
}

}  // namespace tidrak
