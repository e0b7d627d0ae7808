// The git program, for tests that make real repositories (and only for that: Tidrak itself
// reads a repository's index with libgit2 and never runs git).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tidrak::testing {

// Runs git in `folder` with no configuration of the machine's or the user's; its exit status.
inline int Git(const std::string& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"git",
                                      "-C",
                                      folder,
                                      "-c",
                                      "init.defaultBranch=main",
                                      "-c",
                                      "protocol.file.allow=always",
                                      "-c",
                                      "commit.gpgsign=false"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::vector<std::string> settings = {
        "GIT_CONFIG_NOSYSTEM=1",   "GIT_CONFIG_GLOBAL=/dev/null",
        "GIT_AUTHOR_NAME=Test",    "GIT_AUTHOR_EMAIL=t@example.org",
        "GIT_COMMITTER_NAME=Test", "GIT_COMMITTER_EMAIL=t@example.org"};
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        if (entry.rfind("GIT_", 0) != 0) {
            environment.emplace_back(entry);
        }
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "git", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asserts that git ran and succeeded.
#define GIT_OK(folder, ...) ASSERT_EQ(::tidrak::testing::Git(folder, __VA_ARGS__), 0)

}  // namespace tidrak::testing
