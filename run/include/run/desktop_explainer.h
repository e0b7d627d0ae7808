// Explaining on a Linux desktop: the checks and the choice that DesktopOpener makes, and the
// command line that GIO would execute for the chosen desktop entry, found without starting it.
#pragma once

#include <string>
#include <vector>

#include "run/explain.h"

namespace run {

class DesktopExplainer final : public Explainer {
  public:
    ExplainOutcome Explain(const std::string& path, const std::string& workingDirectory) override;
};

// The argument vector that GIO executes when a desktop entry opens one file, or why there is
// none.
struct EntryCommand {
    std::vector<std::string> arguments;
    std::string failure;
};

// The command of the desktop entry stored in `desktopFile` for the file at `path`; a failure
// too when the entry cannot be loaded.
EntryCommand CommandOfEntryFile(const std::string& desktopFile, const std::string& path);

}  // namespace run
