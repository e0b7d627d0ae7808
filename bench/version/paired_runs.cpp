// Starts two commands in turn RUNS times each (which of the two goes first alternates), each
// with its output on /dev/null, and prints the median wall time of each and the median of the
// pairs' ratios A/B, so that a machine whose speed drifts moves both sides of a pair.
//   bench_paired_runs RUNS A [ARG...] -- B [ARG...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Command = std::vector<char*>;

// The wall time of one run in milliseconds; a negative time when it could not be started or
// did not exit with status 0.
double TimeRun(const Command& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = posix_spawn(&child, command[0], &actions, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto separator = std::find_if(
        argv + 2, argv + argc, [](const char* word) { return std::strcmp(word, "--") == 0; });
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || argc < 5 || separator == argv + 2 || separator + 1 >= argv + argc) {
        std::fprintf(stderr, "usage: bench_paired_runs RUNS A [ARG...] -- B [ARG...]\n");
        return 2;
    }
    Command a(argv + 2, separator);
    Command b(separator + 1, argv + argc);
    a.push_back(nullptr);
    b.push_back(nullptr);
    TimeRun(a);  // warm-up: both in the page cache
    TimeRun(b);
    std::vector<double> timesA, timesB, ratios;
    for (int run = 0; run < runs; ++run) {
        double timeA = 0;
        double timeB = 0;
        if (run % 2 == 0) {
            timeA = TimeRun(a);
            timeB = TimeRun(b);
        } else {
            timeB = TimeRun(b);
            timeA = TimeRun(a);
        }
        if (timeA < 0 || timeB < 0) {
            std::fprintf(stderr, "bench_paired_runs: %s failed\n", timeA < 0 ? a[0] : b[0]);
            return 1;
        }
        timesA.push_back(timeA);
        timesB.push_back(timeB);
        ratios.push_back(timeA / timeB);
    }
    std::printf("%.3f %.3f %.3f\n", Median(timesA), Median(timesB), Median(ratios));
    return 0;
}
