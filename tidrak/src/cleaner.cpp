#include "tidrak/cleaner.h"

#include <algorithm>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

std::string JoinPath(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}

// The directories one rule scans. For the project directory itself that is the directory
// alone; for a subdirectory rule it is every subdirectory whose name matches ignoring ASCII
// case (a Visual C++ project copied from Windows has Debug and Release). A rule whose
// subdirectory is missing (or only a link) still scans once, an empty listing that reads
// nothing, so the progress is set up for it as for any other row.
struct ScannedDirectory {
    std::string path;
    bool listable;
};

std::vector<ScannedDirectory> DirectoriesOfRule(const CleanRule& rule,
                                                const std::string& projectDirectory,
                                                CleanerHost& host) {
    // An empty directory field names no directory: nothing is listed, neither the working
    // directory nor the root.
    const bool named = !projectDirectory.empty();
    if (rule.subdirectory.empty()) {
        return {{projectDirectory, named}};
    }
    std::vector<ScannedDirectory> matching;
    if (named) {
        for (const auto& name : host.ListSubdirectories(projectDirectory)) {
            if (velmora::EqualsIgnoringAsciiCase(name, rule.subdirectory)) {
                matching.push_back({JoinPath(projectDirectory, name), true});
            }
        }
    }
    std::sort(matching.begin(), matching.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    if (matching.empty()) {
        matching.push_back({JoinPath(projectDirectory, std::string(rule.subdirectory)), false});
    }
    return matching;
}

bool IsSelected(const CleanRule& rule, const std::string& name, DeleteExe deleteExe) {
    return IsCleanable(rule, velmora::GetFileExtension(name), deleteExe);
}

// Count pass, then delete pass over the same names; returns whether anything was deleted.
bool CleanDirectory(const CleanRule& rule, const ScannedDirectory& directory, DeleteExe deleteExe,
                    CleanerHost& host) {
    const auto names =
        directory.listable ? host.ListFiles(directory.path) : std::vector<std::string>{};
    const auto selected = std::count_if(names.begin(), names.end(), [&](const std::string& name) {
        return IsSelected(rule, name, deleteExe);
    });
    host.BeginProgress(static_cast<unsigned>(selected));

    bool anyDeleted = false;
    for (const auto& name : names) {
        if (!IsSelected(rule, name, deleteExe)) {
            continue;
        }
        const auto path = JoinPath(directory.path, name);
        switch (host.RemoveFile(path)) {
            case Removal::Removed:
                anyDeleted = true;
                break;
            case Removal::Vanished:
                break;
            case Removal::Refused:
                host.ShowMessage(CouldNotDeleteMessage(path), kErrorTitle);
                break;
        }
        host.StepProgress();
    }
    return anyDeleted;
}

}  // namespace

std::string CouldNotDeleteMessage(const std::string& path) {
    return "Error : " + path + " could not be deleted !";
}

bool CleanProject(ProjectType type, const std::string& projectDirectory, DeleteExe deleteExe,
                  CleanerHost& host) {
    host.SetStatus(kStatusCleaning);
    bool anyDeleted = false;

    for (const auto& rule : CleanRulesFor(type)) {
        for (const auto& directory : DirectoriesOfRule(rule, projectDirectory, host)) {
            anyDeleted = CleanDirectory(rule, directory, deleteExe, host) || anyDeleted;
        }
    }
    host.ResetProgress();

    if (anyDeleted) {
        host.SetStatus(kStatusCleaned);
    } else {
        host.SetStatus(kStatusNothingFound);
        host.ShowMessage(kReportText, kReportTitle);
    }
    return anyDeleted;
}

}  // namespace tidrak
