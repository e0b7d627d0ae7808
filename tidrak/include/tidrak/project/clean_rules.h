// The cleaning-rule table: for each project type, which directories are scanned and which file
// extensions count as build intermediates there. The table is constant; nothing here touches
// the file system.
#pragma once

#include <span>
#include <string_view>

namespace tidrak {

enum class ProjectType : int {
    VisualCpp = 1,
    BorlandBuilder = 2,
    PlainC = 3,
};

// Whether the executables are deleted too ("Delete EXE also").
enum class DeleteExe : bool { No = false, Yes = true };

struct CleanRule {
    ProjectType type;
    // The subdirectory of the project directory that is scanned; empty for the project
    // directory itself. Matched without regard to ASCII case on file systems that keep it.
    std::string_view subdirectory;
    std::span<const std::string_view> extensions;
};

// The rows of a project type in scan order; empty for a value outside the enumeration.
std::span<const CleanRule> CleanRulesFor(ProjectType type);

// True when the extension is in the rule's set (compared in full, ignoring ASCII case), or is
// "exe" while the option is on.
bool IsCleanable(const CleanRule& rule, std::string_view extension, DeleteExe deleteExe);

}  // namespace tidrak
