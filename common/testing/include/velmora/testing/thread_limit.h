// The same run of a built program twice, as an ordinary user: once as it is, once under a
// process limit of 1, where it can start no thread (its own process already counts), as at a
// container's pids limit or under `ulimit -u`. For the tables that check the second writes
// what the first does.
#pragma once

#include <functional>
#include <string>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace velmora::testing {

// Why such runs cannot be made here (root, which passes the limit, with no uid 65534 to
// become), or empty.
std::string NoOrdinaryUser();

struct UserRun {
    int status = -1;
    std::string result;  // the bytes of the file `prepare` named
    std::string errors;  // standard error
};

struct RunsWithAndWithoutThreads {
    UserRun unlimited;
    UserRun limited;
};

// A folder on tmpfs to run in (/dev/shm), where a tool may choose other helpers than on a
// disk; empty where there is none.
std::string MemoryFolder();

// `prepare` puts the run's files into its folder, made under `under` (by default the temporary
// directory) and given to the ordinary user afterwards, and sets the arguments and standard
// output; it returns the path of the file whose bytes count.
RunsWithAndWithoutThreads RunWithAndWithoutThreads(
    const std::string& program,
    const std::function<std::string(const TemporaryFolder& folder, ProgramOptions& options)>&
        prepare,
    const std::string& under = "");

}  // namespace velmora::testing
