// Whether a job gets helper threads, how many processors a process may use, and a thread that
// the system refuses.
#include "velmora/helper_threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "velmora/testing/program_run.h"

namespace velmora {
namespace {

TEST(HelpersThatPay, NoneForASmallJobOrOneProcessorElseOnePerFurtherProcessor) {
    constexpr std::size_t kBuffer = 1 << 20;
    const struct {
        const char* note;
        long long size;
        std::size_t processors;
        std::size_t most;
        std::size_t expected;
    } cases[] = {
        {"unknown size (a pipe)", 0, 15, 2, 0},
        {"fits the buffer", kBuffer, 15, 2, 0},
        {"one byte more, one processor", kBuffer + 1, 1, 2, 0},
        {"one byte more, two processors", kBuffer + 1, 2, 2, 1},
        {"three processors", 1LL << 30, 3, 2, 2},
        {"fifteen processors, at most one", 1LL << 30, 15, 1, 1},
        {"fifteen processors, at most eight", 1LL << 30, 15, 8, 8},
        {"more than 2 GiB", 5LL << 30, 4, 8, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpersThatPay(c.size, kBuffer, c.processors, c.most), c.expected) << c.note;
    }
}

// Runs `check` in a child process (so that its affinity or limits stay there); its exit
// status: 0 passed, 1 failed, 2 could not be set up.
int InChild(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

TEST(UsableProcessors, FollowsTheAffinityMask) {
    const std::size_t all = UsableProcessors();
    ASSERT_GE(all, 1u);
    EXPECT_LE(all, static_cast<std::size_t>(sysconf(_SC_NPROCESSORS_CONF)));
    for (const std::size_t wanted : {std::size_t{1}, std::size_t{2}}) {
        if (wanted > all) {
            continue;
        }
        const int status = InChild([wanted] {
            cpu_set_t current;
            CPU_ZERO(&current);
            if (sched_getaffinity(0, sizeof current, &current) != 0) {
                return 2;
            }
            cpu_set_t set;
            CPU_ZERO(&set);
            std::size_t taken = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
                if (CPU_ISSET(cpu, &current)) {
                    CPU_SET(cpu, &set);
                    ++taken;
                }
            }
            if (sched_setaffinity(0, sizeof set, &set) != 0) {
                return 2;
            }
            return UsableProcessors() == wanted ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "restricted to " << wanted;
    }
}

// An ordinary user whose process limit is 1 may start no thread: StartThread says so and
// leaves nothing to join; with the limit raised again it starts one.
TEST(StartThread, RefusedAtTheProcessLimitAndStartedWithoutIt) {
    const bool root = geteuid() == 0;
    if (root && !testing::CanRunAsNobody()) {
        GTEST_SKIP() << "no ordinary user to run as (uid 65534 is not mapped here), and root "
                        "passes the process limit";
    }
    const int status = InChild([root] {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 2;
        }
        struct rlimit limit {};
        getrlimit(RLIMIT_NPROC, &limit);
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = 1;
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) {
            return 2;
        }
        std::atomic<bool> ran{false};
        std::thread refused;
        if (StartThread(refused, [&ran] { ran = true; }) || refused.joinable()) {
            return 1;
        }
        limit.rlim_cur = before;
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) {
            return 2;
        }
        std::thread started;
        if (!StartThread(started, [&ran] { ran = true; })) {
            return 1;
        }
        started.join();
        return ran ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace velmora
