// Removes the outputs that the project walk found, by descriptor: each output is reached from
// the walk's root one name at a time without following a link, checked to be the very folder
// (or file) that was sized, and emptied with unlinkat relative to each listed folder's
// descriptor, never through a link and never into another file system. Folders are emptied on
// several threads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/tree/project_finder.h"

namespace tidrak {

struct OutputToRemove {
    std::string projectPath;  // below the root
    ProjectOutput output;
};

struct RemovalTally {
    std::uint64_t files = 0;  // entries that are not folders, removed
    std::uint64_t bytes = 0;  // the sum of their sizes, a hard-linked file counted once
    std::uint64_t failed = 0;
};

struct RemovalFailure {
    std::string path;    // below the root
    int error = 0;       // the system's error number, or 0 with `reason`
    std::string reason;  // why, when it is not a system error
};

// Where an output lies below the root: "a/target" for "target/" of project "a", "a" for "./".
std::string OutputLocation(const OutputToRemove& request);

// Whether the output's path (below `root`, reached without a link) still leads to the folder or
// file that was found; the reason when it does not.
bool StillTheOutput(const SharedFolder& root, const OutputToRemove& request, std::string& reason);

// Removes every output, folders with what they hold; the output folder of a cache that is the
// root itself is emptied and kept. One tally per request; the failures in path order.
std::vector<RemovalTally> RemoveOutputs(const SharedFolder& root,
                                        std::span<const OutputToRemove> requests, unsigned threads,
                                        std::vector<RemovalFailure>& failures);

}  // namespace tidrak
