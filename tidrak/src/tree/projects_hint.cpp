#include "tidrak/tree/projects_hint.h"

#include <algorithm>
#include <vector>

#include "tidrak/fs/work_pool.h"
#include "tidrak/tree/project_finder.h"
#include "velmora/command_line.h"
#include "velmora/shell_words.h"
#include "velmora/terminal_text.h"

namespace tidrak {

std::optional<std::string> ProjectsHint(const std::string& given, const std::string& resolved,
                                        ProjectType runType) {
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(resolved));
    if (!root->isOpen()) {
        return std::nullopt;
    }
    RaiseDescriptorLimit();
    // The walk of the command the hint names: the same owner, git and hidden-folder checks.
    WalkSettings settings{WalkThreads(), resolved};
    settings.sizing = Sizing::Unsized;
    auto projects = FindProjects(root, settings).projects;
    // The run itself has looked for its own type's files in the folder.
    std::erase_if(projects, [&](const FoundProject& project) {
        return project.path.empty() && project.kind->ruleFiles == runType;
    });
    if (projects.empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> kinds;
    for (const auto& project : projects) {
        if (std::find(kinds.begin(), kinds.end(), project.kind->name) == kinds.end()) {
            kinds.push_back(project.kind->name);
        }
    }
    std::sort(kinds.begin(), kinds.end());
    // The command last, as a shell reads it back, for the user to copy.
    const std::string command =
        velmora::cli::TypedCommand("tidrak") + " --projects " + velmora::QuoteForShell(given);
    const std::string folder = "tidrak: " + velmora::EscapeForTerminal(given) + " holds ";
    if (projects.size() == 1) {
        return folder + "a " + std::string(kinds.front()) +
               " project, whose outputs --projects lists: " + command;
    }
    std::string names;
    for (const auto kind : kinds) {
        names += (names.empty() ? "" : ", ") + std::string(kind);
    }
    return folder + std::to_string(projects.size()) + " projects of other kinds (" + names +
           "), which --projects lists: " + command;
}

}  // namespace tidrak
