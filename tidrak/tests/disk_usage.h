// What du says the paths hold on disk together (`du -B1 -s -c -x`, never into another mount):
// the measure Tidrak's "freed" and "could be freed" figures must agree with, sparse and
// hard-linked files included (du counts a file with several names once in one run).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tidrak::testing {

// du's output, run without a shell (any byte may be in a name).
inline std::string RunDu(const std::vector<std::string>& paths) {
    std::vector<std::string> words = {"du", "-B1", "-s", "-c", "-x", "--"};
    words.insert(words.end(), paths.begin(), paths.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe for du";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        execvp("du", argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string output;
    std::array<char, 4096> chunk{};
    for (ssize_t n; (n = read(ends[0], chunk.data(), chunk.size())) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
}

inline std::uint64_t DiskUsage(const std::vector<std::string>& paths) {
    const std::string output = RunDu(paths);
    // The last line is the total: "N<TAB>total" (the word as the locale has it).
    const auto start = output.rfind('\n', output.size() >= 2 ? output.size() - 2 : 0);
    const std::string last = output.substr(start == std::string::npos ? 0 : start + 1);
    return last.empty() ? 0 : std::stoull(last);
}

}  // namespace tidrak::testing
