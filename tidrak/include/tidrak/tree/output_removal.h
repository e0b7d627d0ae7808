// Removes the outputs that the walk found, through the one FileDisposer (fs/disposal.h): each
// output is reached from the walk's root one name at a time without following a link, checked
// to be the very folder (or file) that was sized, and emptied entry by entry relative to each
// folder's descriptor, never through a link and never into another mount (told by its mount
// ID), on the threads of a WorkPool. A folder is read as a stream of entries, never held whole,
// and no folder stays open while its subfolders are emptied: the way back up goes through "..",
// checked to be the folder that was left, so an output deeper than the open-file limit is
// cleaned like any other.
//
// A dry run takes the same way with the same checks and removes nothing; it hears of what the
// real run would remove: an output that would go whole, or else what of it would go.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/fs/tally.h"
#include "tidrak/fs/trash.h"
#include "tidrak/tree/project_finder.h"

namespace tidrak {

struct OutputToRemove {
    std::string projectPath;  // below the root
    ProjectOutput output;
};

// An entry a removal could not remove, below the root.
struct RemovalFailure {
    std::string path;
    int error = 0;         // the system's error number, or 0 with `reason`
    std::string reason;    // why, when it is not a system error
    bool byTrash = false;  // the trash did not take it
};

// How the outputs go.
struct OutputRemoval {
    Disposal disposal = Disposal::Delete;
    bool dryRun = false;
    // The trash, and the root's path as the system resolves it, without a trailing slash (the
    // trash records where each entry was).
    Trash* trash = nullptr;
    std::string rootPath;
    // A dry run: what would go, in the order of the requests, each a path below the root and
    // whether it is a folder. An output that would go whole is named alone, one that would not
    // by what of it would.
    std::function<void(const std::string& location, bool folder)> wouldGo;
};

// Where an output lies below the root: "a/target" for "target/" of project "a", "a" for "./".
std::string OutputLocation(const OutputToRemove& request);

// What became of each request (one tally each), and the failures in path order.
struct OutputsRemoved {
    std::vector<TallyFigures> tallies;
    std::vector<RemovalFailure> failures;
};

// Removes every output, folders with what they hold; the output folder of a cache that is the
// root itself is emptied and kept. A hard-linked file counts its bytes once in the whole run.
OutputsRemoved RemoveOutputs(const SharedFolder& root, std::span<const OutputToRemove> requests,
                             const OutputRemoval& removal, unsigned threads);
// The same, deleting.
std::vector<TallyFigures> RemoveOutputs(const SharedFolder& root,
                                        std::span<const OutputToRemove> requests, unsigned threads,
                                        std::vector<RemovalFailure>& failures);

}  // namespace tidrak
