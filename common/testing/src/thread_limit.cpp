/*
 * Runs a program twice on the same preparation, with process limits of -1 and then 1, and returns
 * the status, result and errors of both runs. Each run gets a fresh folder, so nothing is left
 * over from the other. Under root the program runs as uid 65534, which must own the folder before
 * it starts.
 */
#include "velmora/testing/thread_limit.h"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace velmora::testing {

namespace {

constexpr uid_t kNobody = 65534;

UserRun RunAsOrdinaryUser(
    const std::string& program, long long processLimit,
    const std::function<std::string(const TemporaryFolder&, ProgramOptions&)>& prepare,
    const std::string& under) {
    TemporaryFolder folder(under);
    ProgramOptions options;
    options.asNobody = RunningAsRoot();
    options.processLimit = processLimit;
#if defined(__SANITIZE_ADDRESS__)
    if (processLimit >= 0) {
        // The leak check at exit stops the program's threads from a thread of its own, which
        // the limit refuses; the rest of the sanitizers' checks still run.
        const char* given = std::getenv("ASAN_OPTIONS");
        options.environment.push_back(std::string("ASAN_OPTIONS=") + (given ? given : "") +
                                      ":detect_leaks=0");
    }
#endif
    const std::string result = prepare(folder, options);
    options.error = folder.Path("errors");
    if (options.asNobody) {
        // This comes after prepare, so that the files it made at the top of the folder change
        // owner too; what lies in subfolders keeps its owner.
        for (const auto& name : folder.Names()) {
            EXPECT_EQ(chown(folder.Path(name).c_str(), kNobody, kNobody), 0) << name;
        }
        EXPECT_EQ(chown(folder.root().c_str(), kNobody, kNobody), 0);
    }
    UserRun run;
    run.status = RunProgram(program, options);
    // A program that wrote no result gives an empty string, but an absent error file makes
    // ReadFile throw.
    run.result = Exists(result) ? ReadFile(result) : "";
    run.errors = ReadFile(folder.Path("errors"));
    return run;
}

}  // namespace

std::string NoOrdinaryUser() {
    if (RunningAsRoot() && !CanRunAsNobody()) {
        return "no ordinary user to run as (uid 65534 is not mapped here), and root passes the "
               "process limit";
    }
    return "";
}

std::string MemoryFolder() {
    struct statfs system {};
    // Existing is not enough: the path must be a tmpfs mount and writable, else the answer is
    // empty.
    const bool tmpfs = statfs("/dev/shm", &system) == 0 && system.f_type == TMPFS_MAGIC &&
                       access("/dev/shm", W_OK) == 0;
    return tmpfs ? "/dev/shm" : "";
}

RunsWithAndWithoutThreads RunWithAndWithoutThreads(
    const std::string& program,
    const std::function<std::string(const TemporaryFolder&, ProgramOptions&)>& prepare,
    const std::string& under) {
    // A braced list is evaluated from left to right, so the run with -1 is finished before the
    // limited one starts.
    return {RunAsOrdinaryUser(program, -1, prepare, under),
            RunAsOrdinaryUser(program, 1, prepare, under)};
}

}  // namespace velmora::testing
